#pragma once

#include "page/PageInputs.h"

#include <stdexcept>

namespace leafcraft {

// A page could not be composed: the page index text does not read as an integer.
class CompositionError : public std::runtime_error {
public:
    explicit CompositionError(const std::string& what) : std::runtime_error(what) {}
};

// Reads a page index text as a decimal integer: an optional sign, then one or
// more digits, nothing else. Throws CompositionError for any other text, the
// empty text included, and for a number out of the range of int.
int PageNumber(const Text& indexText);

// A link target is a URI reference relative to the page's own deck: "#card"
// and a card number, or the file name of a deck, optionally followed by one.
// Every page of a series lies in one folder, so the file name is the file's own
// name, without the folders that the base name may name before it. It is a
// relative reference (RFC 3986) that any client resolves to that file: every
// ASCII character that a path segment may not hold as it is, ":" included, is
// percent-encoded ("a b" as "a%20b", "Re: x" as "Re%3A%20x", "%" as "%25");
// characters beyond ASCII stand as they are.

// The target of the back link at the foot of card `card` (1 to CardCount):
// the previous card, or the last card of the previous page, or for card 1 of
// page 0 the last card of the deck named by the base name alone.
// Throws CompositionError when it needs IndexText as a number and it is not one.
Text BackTarget(const PageInputs& page, int card);

// The target of the forward link at the foot of card `card`: the next card, or
// for the last card the deck of the next page.
// Throws CompositionError when it needs IndexText as a number and it is not one.
Text NextTarget(const PageInputs& page, int card);

} // namespace leafcraft
