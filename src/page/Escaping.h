#pragma once

#include "page/PageInputs.h"

#include <string_view>
#include <vector>

namespace leafcraft {

// How the user's texts enter a deck, one function for each place a text can
// stand. Whatever was typed, the deck is well-formed XML; markup typed on
// purpose is kept, what cannot be markup is escaped, and a text holding none
// of "&", "<", ">", "\"", "$", a tab or a character XML forbids is written
// unchanged.
//
// The texts are 8-bit text of the user's narrow code page; every character
// looked at here is ASCII, which stands for itself in every such code page
// (the second byte of a double-byte character is never one of them).
//
// The rules that hold wherever they apply:
// - A control character other than tab, line feed and carriage return, which
//   XML allows nowhere, stands as a space; where narrow text is UTF-8 (every
//   platform but Windows), so do U+FFFE and U+FFFF. The window's fields never
//   hand them over. Text that is not valid in its code page is left as it is,
//   and writing the page file refuses it.
// - References: "&" stays only where it begins a reference to one of the
//   entities WML 1.1 defines ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
//   "&nbsp;", "&shy;") or a character reference ("&#digits;", "&#xhex;") to a
//   character XML allows. Every other "&" is written "&amp;", so "&copy;"
//   shows as typed rather than as nothing.
// - Variables: WML reads "$" as the start of a variable in text and in every
//   attribute value. "$" stays only where it begins "$$" (one dollar sign as
//   WML shows it), "$(name)" or "$(name:conversion)" (name: an ASCII letter or
//   "_", then letters, digits and "_"; conversion: e, escape, n, noesc, u or
//   unesc in any case), which a person writes only on purpose. Every other "$"
//   is written "$$": "$5" and "$USD" show as typed.
// - In an attribute value, "<" is written "&lt;", "\"" "&quot;" and a tab
//   "&#9;" (a parser would read a bare tab as a blank).

// The content of the author's meta element: an attribute value, with the
// reference and variable rules (compilers of WAP gateways read variables in
// every attribute value, whatever the document type says).
void AppendMetaContent(std::string_view text, Text& out);

// The title attribute of a card: an attribute value, with the reference and
// variable rules.
void AppendCardTitle(std::string_view text, Text& out);

// A link target, which is a URI reference and never markup: an attribute
// value in which every "&" is written "&amp;" and every "$" "$$".
void AppendLinkTarget(std::string_view target, Text& out);

// The text of one card: each line, then `lineBreak`. The reference and
// variable rules hold in the text and in the attribute values of its tags.
// Markup typed in a line is kept where it is well-formed there:
// - a comment "<!-- ... -->" (no "--" inside, not ending in "-"), a processing
//   instruction "<?target ...?>" (target not "xml" in any case) and a CDATA
//   section "<![CDATA[ ... ]]>", each complete within its line. WML reads
//   variables in a CDATA section as in any text, so the variable rule holds
//   there too; nothing else in it is touched.
// - a start tag "<name attributes>", an end tag "</name>" and an
//   empty-element tag "<name attributes/>", each complete within its line,
//   with ASCII names (a letter or "_", then letters, digits, ".", "-", "_"),
//   attribute values in double or single quotes holding no "<", and no
//   attribute named twice; but only when the card's tags balance: every end
//   tag closes the innermost element still open, across the card's lines, and
//   none is left open at the end. When they do not, every tag of the card is
//   written as text, so that what the user sees on the phone shows the markup
//   that went wrong; the comments, processing instructions and CDATA sections
//   stay.
// Every other "<" is written "&lt;", and ">" is written "&gt;" where it would
// close "]]>" outside a CDATA section.
void AppendCardText(const std::vector<Text>& lines, std::string_view lineBreak, Text& out);

} // namespace leafcraft
