#pragma once

#include "page/NavigationLinks.h"
#include "page/PageInputs.h"

namespace leafcraft {

// The system identifier of the WML 1.1 document type.
inline constexpr char kDtdSystemId[] = "http://www.wapforum.org/DTD/wml_1.1.xml";

// Appends the WML 1.1 deck of one page to `deckText`: the head, then one card
// for each of the page's CardCount cards, each closed by its two navigation
// links; lines separated by CR LF and none after the closing "</wml>". No text
// of the page is escaped.
//
// Throws CompositionError when a link target needs IndexText as a number and it
// is not one. The deck then stops where that happened: `deckText` keeps the
// head, the complete cards before the failing one and the failing card's
// opening line and text lines.
void ComposeDeck(const PageInputs& page, Text& deckText);

// The deck of one page as a new text; see above. Throws CompositionError.
Text ComposeDeck(const PageInputs& page);

} // namespace leafcraft
