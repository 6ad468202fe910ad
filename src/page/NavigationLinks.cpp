#include "page/NavigationLinks.h"

#include <charconv>

namespace leafcraft {

namespace {

const char kCardFragment[] = "#card";

Text CardOfThisDeck(int card) { return kCardFragment + std::to_string(card); }

// The base name as it stands in a URI path.
Text InLinkPath(const Text& baseName) {
    Text path;
    path.reserve(baseName.size());
    for (const char c : baseName) {
        switch (c) {
        case '%':
            path += "%25";
            break;
        case '#':
            path += "%23";
            break;
        case '?':
            path += "%3F";
            break;
        default:
            path += c;
        }
    }
    return path;
}

} // namespace

int PageNumber(const Text& indexText) {
    const char* first = indexText.data();
    const char* const last = first + indexText.size();
    // from_chars takes a minus sign but not a plus sign; a plus sign is still a number.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int number = 0;
    const auto [end, error] = std::from_chars(first, last, number, 10);
    if (error != std::errc() || end != last || first == last)
        throw CompositionError("the page index \"" + indexText + "\" is not an integer");
    return number;
}

Text BackTarget(const PageInputs& page, int card) {
    if (card != 1)
        return CardOfThisDeck(card - 1);
    const Text lastCardThere = kPageExtension + CardOfThisDeck(page.CardCount);
    if (page.IndexValue == 0)
        return InLinkPath(page.BaseName) + lastCardThere;
    return InLinkPath(page.BaseName) +
           std::to_string(static_cast<long long>(PageNumber(page.IndexText)) - 1) + lastCardThere;
}

Text NextTarget(const PageInputs& page, int card) {
    if (card != page.CardCount)
        return CardOfThisDeck(card + 1);
    return InLinkPath(page.BaseName) +
           std::to_string(static_cast<long long>(PageNumber(page.IndexText)) + 1) + kPageExtension;
}

} // namespace leafcraft
