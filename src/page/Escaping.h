#pragma once

#include "page/PageInputs.h"

#include <string_view>

namespace leafcraft {

// How the user's texts enter a deck. Markup typed on purpose (a tag such as
// "<b>", a reference such as "&amp;" or "&nbsp;", a variable such as "$name")
// is written as typed; only what can never be intended markup is escaped, so
// that the deck is well-formed XML whatever plain text the user typed. A text
// holding none of the characters named below is written unchanged.
//
// The texts are 8-bit text of the user's narrow code page; every character
// looked at here is ASCII, which stands for itself in every such code page
// (the second byte of a double-byte character is never one of them). In every
// text:
// - a control character other than tab, line feed and carriage return, which
//   XML allows nowhere, stands as a space; where narrow text is UTF-8 (every
//   platform but Windows), so do U+FFFE and U+FFFF. The window's fields never
//   hand them over. Text that is not valid in its code page is left as it is,
//   and writing the page file refuses it.
// - "&" stays only where it begins a reference: "&name;" (an ASCII name:
//   letter or "_", then letters, digits, ".", "-", "_"), "&#digits;" or
//   "&#xhex;" naming a character XML allows. Any other "&" becomes "&amp;".
//
// Where WML substitutes variables (card text and the card title), "$" stays
// where it begins "$$", "$name" or "$(name)" / "$(name:conversion)"; a lone
// "$" becomes "$$", which a WML browser shows as one dollar sign.

// A text written into an attribute value in double quotes, where markup cannot
// stand: "<" becomes "&lt;" and "\"" becomes "&quot;". `substitutesVariables`
// tells whether WML reads variables in this attribute.
void AppendAttributeText(std::string_view text, bool substitutesVariables, Text& out);

// A name that is no markup at all, such as a file name in a link target: every
// "&", "<" and "\"" is escaped, every "$" doubled and every tab written as a
// character reference, so that the link names the file exactly as it is called.
void AppendLiteralAttributeText(std::string_view text, Text& out);

// One line of a card's text. "<" stays where a tag, comment, declaration,
// processing instruction or CDATA section can begin (followed by a letter, by
// "/" and a letter, by "!--", by "!" and a letter, by "?" and a letter, or by
// "![CDATA[") and becomes "&lt;" elsewhere, as in "1 < 2" or "</3"; a CDATA
// section is written as typed up to its end in the line. ">" becomes "&gt;"
// where it would close "]]>" outside one.
void AppendCardText(std::string_view line, Text& out);

} // namespace leafcraft
