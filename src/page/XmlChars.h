#pragma once

namespace leafcraft {

// Whether XML allows the character `code` anywhere in a document: tab, line feed, carriage
// return and every character from U+0020 to U+10FFFF but the halves of surrogate pairs
// (U+D800 to U+DFFF), U+FFFE and U+FFFF. A deck holds no other, and no field takes one.
constexpr bool IsXmlChar(char32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

} // namespace leafcraft
