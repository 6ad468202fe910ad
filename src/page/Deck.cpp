#include "page/Deck.h"

#include "page/Escaping.h"

#include <stdexcept>
#include <string_view>

namespace leafcraft {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::string_view kDoctypeOpen =
    "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" \"";
constexpr std::string_view kDoctypeClose = "\">";
constexpr std::string_view kWmlOpen = "<wml>";
constexpr std::string_view kHeadOpen = "<head>";
constexpr std::string_view kAuthorOpen = "<meta name=\"author\" content=\"";
constexpr std::string_view kAuthorClose = "\"/>";
constexpr std::string_view kGenerator = "<meta name=\"generator\" content=\"Deckwright\"/>";
constexpr std::string_view kHeadClose = "</head>";

constexpr std::string_view kCardOpen = "<card id=\"";
constexpr std::string_view kCardTitle = "\" title=\"";
constexpr std::string_view kCardOpenClose = "\">";
constexpr std::string_view kTextOpen = "<p align=\"left\">";
// What ends each line of a card's text, where the element open there takes it.
constexpr std::string_view kLineBreak = "<br/>";
constexpr std::string_view kTextClose = "</p>";
constexpr std::string_view kLinksOpen = "<p align=\"center\"><small><a href=\"";
constexpr std::string_view kLinksMiddle = "\">0 &lt;-</a> 0 <a href=\"";
constexpr std::string_view kLinksClose = "\">-&gt; 0</a></small></p>";
constexpr std::string_view kCardClose = "</card>";

constexpr std::string_view kWmlClose = "</wml>";

// The id of card `card` in its deck.
Text CardId(int card) { return "card" + std::to_string(card); }

void AppendHead(const PageInputs& page, Text& deck) {
    deck.append(kXmlDeclaration).append(kLineEnd);
    deck.append(kDoctypeOpen).append(kDtdSystemId).append(kDoctypeClose).append(kLineEnd);
    deck.append(kWmlOpen).append(kLineEnd);
    deck.append(kHeadOpen).append(kLineEnd);
    deck.append(kAuthorOpen);
    AppendMetaContent(page.Author, deck);
    deck.append(kAuthorClose).append(kLineEnd);
    deck.append(kGenerator).append(kLineEnd);
    deck.append(kHeadClose);
}

void AppendCard(const PageInputs& page, int card, DeckIds& ids, Text& deck) {
    deck.append(kCardOpen).append(CardId(card));
    deck.append(kCardTitle);
    AppendCardTitle(page.Title, deck);
    deck.append(kCardOpenClose).append(kLineEnd);
    deck.append(kTextOpen);
    AppendCardText(page.CardLines[static_cast<std::size_t>(card - 1)], kLineBreak, kLineEnd, ids,
                   deck);
    // The targets are worked out only now: when one fails, the card's text is
    // already in the deck and its link line is not.
    const Text back = BackTarget(page, card);
    const Text next = NextTarget(page, card);
    deck.append(kTextClose).append(kLineEnd);
    deck.append(kLinksOpen);
    AppendLinkTarget(back, deck);
    deck.append(kLinksMiddle);
    AppendLinkTarget(next, deck);
    deck.append(kLinksClose);
    deck.append(kLineEnd);
    deck.append(kCardClose);
}

std::size_t DeckSize(const PageInputs& page) {
    std::size_t size = 512 + page.Author.size();
    for (const auto& lines : page.CardLines) {
        size += 256 + page.Title.size() + 2 * page.BaseName.size();
        for (const Text& line : lines)
            size += line.size() + kLineBreak.size() + kLineEnd.size();
    }
    return size;
}

} // namespace

void ComposeDeck(const PageInputs& page, Text& deckText) {
    if (page.CardCount < kFewestCards || page.CardCount > kMostCards ||
        page.CardLines.size() != static_cast<std::size_t>(page.CardCount))
        throw std::invalid_argument("a page has 2 or 3 cards, with one list of lines each");
    deckText.reserve(deckText.size() + DeckSize(page));
    AppendHead(page, deckText);
    // The cards' own ids, which the markup typed in them may not take.
    DeckIds ids;
    for (int card = 1; card <= page.CardCount; ++card)
        ids.Add(CardId(card));
    for (int card = 1; card <= page.CardCount; ++card) {
        deckText.append(kLineEnd);
        AppendCard(page, card, ids, deckText);
    }
    deckText.append(kLineEnd).append(kWmlClose);
}

Text ComposeDeck(const PageInputs& page) {
    Text deckText;
    ComposeDeck(page, deckText);
    return deckText;
}

} // namespace leafcraft
