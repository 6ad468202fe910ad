#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace leafcraft::test {

// Reads UTF-8 bytes with a real XML parser (Qt's stream reader, which checks
// well-formedness but fetches no document type). Empty when the bytes are one
// well-formed document; otherwise the parser's complaint with its line and
// column. Entity references that only the document type could define, such as
// "&nbsp;", are taken as they stand.
std::optional<std::string> XmlError(std::string_view utf8);

// Whether text holds markup of its own: a "<" that can begin a tag, comment,
// declaration or processing instruction (a letter, "/", "!" or "?" after it),
// or an "&" that begins a character or entity reference ("&name;", "&#digits;",
// "&#xhex;"). Any byte above ASCII counts as a letter of a name.
bool HoldsMarkup(std::string_view text);

} // namespace leafcraft::test
