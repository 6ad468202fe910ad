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
// The author, the title and the card lines keep the markup typed on purpose
// that is well-formed where it stands and that WML 1.1's document type allows
// there, and everything else in them is written as text (see Escaping.h); a
// link target names its file whatever the base name holds (see
// NavigationLinks.h). So the deck is well-formed XML, namespaces included, and
// valid WML 1.1, whatever the texts hold, as long as they are valid UTF-8: text that is not goes through as it is, and writing the
// page file refuses it. A character XML forbids stands as a space: the window's
// fields never hold one.
//
// Throws CompositionError when a link target needs IndexText as a number and it
// is not one. The deck then stops where that happened: `deckText` keeps the
// head, the complete cards before the failing one and the failing card's
// opening line and text lines.
void ComposeDeck(const PageInputs& page, Text& deckText);

// The deck of one page as a new text; see above. Throws CompositionError.
Text ComposeDeck(const PageInputs& page);

} // namespace leafcraft
