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

// Whether text may hold markup of its own that a deck keeps: a "<" that can
// begin a tag, comment, declaration or processing instruction (a letter, "/",
// "!" or "?" after it) with a ">" somewhere after it; an "&" that begins a
// reference WML knows ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;",
// "&shy;", "&#digits;", "&#xhex;"); or a "$(" with a ")" after it. Any byte
// above ASCII counts as a letter of a name. Text without any of these reads
// back from a deck as typed, "$$" as "$".
bool HoldsMarkup(std::string_view text);

} // namespace leafcraft::test
