#pragma once

#include "page/PageInputs.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace leafcraft {

// How the user's texts enter a deck, one function for each place a text can
// stand. Whatever was typed, the deck is well-formed XML, also to a reader that
// knows namespaces, and valid WML 1.1; markup typed on purpose is kept where
// WML 1.1's document type allows it, what cannot be markup is escaped, and a
// text holding none of "&", "<", ">", "\"", "$", a tab or a character XML
// forbids is written unchanged.
//
// The texts are UTF-8; every character that decides where markup stands is
// ASCII. Other characters weigh only in a typed attribute value that must be
// an XML name or name token.
//
// The rules that hold wherever they apply:
// - A character XML allows nowhere (IsXmlChar: a control character other than
//   tab, line feed and carriage return; U+FFFE; U+FFFF) stands as a space. The window's
//   fields never hand one over. Text that is not valid UTF-8 is left as it is,
//   and writing the page file refuses it.
// - References: "&" stays only where it begins a reference to one of the
//   entities WML 1.1 defines ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
//   "&nbsp;", "&shy;") or a character reference ("&#digits;", "&#xhex;") to a
//   character XML allows. "&nbsp;" and "&shy;" are written "&#160;" and
//   "&#173;", which a reader that reads no document type knows too. Every other
//   "&" is written "&amp;", so "&copy;" shows as typed rather than as nothing.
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

// The ids of a deck's elements: the cards' own, and those of the markup typed
// in the cards, so that no id stands twice.
class DeckIds {
public:
    void Add(std::string id);
    bool Holds(const std::string& id) const;

private:
    std::unordered_set<std::string> ids_;
};

// The text of one card: each line, then `lineBreak` where the element open at
// the line's end takes a line break (the card's paragraph does, so does text
// emphasis, "a", "td"...; "select", "table", "do" and their like do not), then
// `lineEnd`. The reference and variable rules hold in the text and in the
// attribute values of its tags. Markup typed in a line is kept where it is
// well-formed there and leaves the card valid:
// - a comment "<!-- ... -->" (no "--" inside, not ending in "-"), a processing
//   instruction "<?target ...?>" (target not "xml" in any case) and a CDATA
//   section "<![CDATA[ ... ]]>", each complete within its line and written as
//   typed: WML reads no variable in a CDATA section.
// - a tag: a start tag "<name attributes>", an end tag "</name>" or an
//   empty-element tag "<name attributes/>", each complete within its line,
//   with ASCII names (a letter or "_", then letters, digits, ".", "-", "_"; no
//   ":", which would ask for a namespace), attribute values in double or
//   single quotes holding no "<", no attribute named twice and none named
//   "xmlns". A tag of an element that WML 1.1 does not allow in a card
//   (IsCardElement) is text. The tags of those it allows must balance: every
//   end tag closes the innermost element still open, across the card's lines,
//   and none is left open at the end; when they do not, every tag of the card
//   is written as text, so that what the user sees on the phone shows the
//   markup that went wrong, and the comments, processing instructions and
//   CDATA sections stay. When they do, an element is markup where WML 1.1's
//   document type allows it: its parent's content model takes it there, it
//   has only attributes its list declares, with values of their declared kind
//   (a name, a name token, one of a list) and all those it requires, an id
//   the deck does not hold yet (`ids`, which then holds it), and content that
//   its own model takes. Any other element is text, with all that stands
//   inside it.
// Every other "<" is written "&lt;", and ">" is written "&gt;" where it would
// close "]]>" outside a CDATA section. The card is read in time that grows with
// the length of its text, whatever it holds.
void AppendCardText(const std::vector<Text>& lines, std::string_view lineBreak,
                    std::string_view lineEnd, DeckIds& ids, Text& out);

// Whether WML 1.1 allows an element of this name in a card's paragraph, or
// inside one of the elements it allows there: text emphasis, "br", "img",
// "a", "anchor" and its tasks, "table", "select", "input", "fieldset", "do",
// and their own children.
bool IsCardElement(std::string_view name);

// A piece of a text that a card keeps whole: from `begin` up to `end`, bytes.
struct WholePiece {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The pieces of a paragraph of card text that a line break must not fall into,
// in order: every comment, processing instruction, CDATA section and tag as
// AppendCardText reads them within a line (whether or not the card then keeps
// the tag as markup), and every kept reference and variable. A break inside
// one would turn it into text.
std::vector<WholePiece> WholePieces(std::string_view paragraph);

// The lines of one paragraph of card text as its box shows them, top to bottom,
// given where the box wraps it: `wraps` are the byte offsets, in order, at
// which the box begins the lines after the first. A wrap never falls inside a
// piece the card keeps whole (WholePieces), which the break would turn into
// text: such a wrap moves to the start of the piece, or goes when that start is
// at or before the start of its line. A wrap adds or removes no character.
std::vector<Text> WrappedCardLines(std::string_view paragraph,
                                   const std::vector<std::size_t>& wraps);

} // namespace leafcraft
