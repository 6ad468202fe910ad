#pragma once

#include "page/NavigationLinks.h"
#include "page/PageInputs.h"

namespace leafcraft {

// The system identifier of the WML 1.1 document type.
inline constexpr char kDtdSystemId[] = "http://www.wapforum.org/DTD/wml_1.1.xml";

// Appends the WML 1.1 deck of one page to `deckText`: the head, then one card
// for each of the page's CardCount cards, each closed by its two navigation
// links; lines separated by CR LF and none after the closing "</wml>".
//
// The author, the title and the card lines are written as typed, markup
// included, except for what can never be intended markup, which is escaped
// (see Escaping.h); the base name in the link targets is escaped whole, as the
// file name it is. So a deck whose texts hold no markup of their own is
// well-formed XML. A character XML forbids stands as a space: the window's
// fields never hold one. Text that is not valid in its code page goes through
// as it is, and writing the page file refuses it.
//
// Throws CompositionError when a link target needs IndexText as a number and it
// is not one. The deck then stops where that happened: `deckText` keeps the
// head, the complete cards before the failing one and the failing card's
// opening line and text lines.
void ComposeDeck(const PageInputs& page, Text& deckText);

// The deck of one page as a new text; see above. Throws CompositionError.
Text ComposeDeck(const PageInputs& page);

} // namespace leafcraft
