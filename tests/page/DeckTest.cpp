#include "page/Deck.h"

#include "support/XmlCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace leafcraft {
namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(LEAFCRAFT_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PageInputs ForecastPage() {
    PageInputs page;
    page.Author = "Weather desk";
    page.Title = "Forecast";
    page.CardCount = 2;
    page.CardLines = {{"Monday: sun", "Tuesday: rain"}, {"Friday: snow", "Sunday: fog"}};
    page.BaseName = "index";
    page.IndexText = "5";
    page.IndexValue = 5;
    page.WorkDir = "/tmp";
    return page;
}

// clang-format off
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                          "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
                          "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\r\n"
                          "<wml>\r\n"
                          "<head>\r\n"
                          "<meta name=\"author\" content=\"Weather desk\"/>\r\n"
                          "<meta name=\"generator\" content=\"Deckwright\"/>\r\n"
                          "</head>";
// clang-format on

TEST(ComposeDeck, ForecastPageMatchesTheGoldenBytes) {
    const Text deck = ComposeDeck(ForecastPage());
    EXPECT_EQ(deck, Fixture("forecast-page5.wml"));
    EXPECT_EQ(deck.front(), '<');
    EXPECT_EQ(deck.substr(deck.size() - 8), "\r\n</wml>");
    EXPECT_EQ(test::XmlError(deck), std::nullopt);
}

TEST(ComposeDeck, ThreeCardsWithEmptyLinesEmptyCardsCyrillicAndMarkup) {
    PageInputs page;
    page.Author = "";
    page.Title = "";
    page.CardCount = 3;
    page.CardLines = {{"Первая & <b>жирная</b>", "", "100% \"%s\" %d"}, {}, {""}};
    page.BaseName = "стр";
    page.IndexText = "0";
    page.IndexValue = 0;

    // clang-format off
    const Text expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
        "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\r\n"
        "<wml>\r\n"
        "<head>\r\n"
        "<meta name=\"author\" content=\"\"/>\r\n"
        "<meta name=\"generator\" content=\"Deckwright\"/>\r\n"
        "</head>\r\n"
        "<card id=\"card1\" title=\"\">\r\n"
        "<p align=\"left\">Первая & <b>жирная</b><br/>\r\n"
        "<br/>\r\n"
        "100% \"%s\" %d<br/>\r\n"
        "</p>\r\n"
        "<p align=\"center\"><small><a href=\"стр.wml#card3\">0 &lt;-</a> 0 "
        "<a href=\"#card2\">-&gt; 0</a></small></p>\r\n"
        "</card>\r\n"
        "<card id=\"card2\" title=\"\">\r\n"
        "<p align=\"left\"></p>\r\n"
        "<p align=\"center\"><small><a href=\"#card1\">0 &lt;-</a> 0 "
        "<a href=\"#card3\">-&gt; 0</a></small></p>\r\n"
        "</card>\r\n"
        "<card id=\"card3\" title=\"\">\r\n"
        "<p align=\"left\"><br/>\r\n"
        "</p>\r\n"
        "<p align=\"center\"><small><a href=\"#card2\">0 &lt;-</a> 0 "
        "<a href=\"стр1.wml\">-&gt; 0</a></small></p>\r\n"
        "</card>\r\n"
        "</wml>";
    // clang-format on
    EXPECT_EQ(ComposeDeck(page), expected);
}

TEST(ComposeDeck, HasEightLinesPlusFourAndTheLinesOfEachCard) {
    PageInputs page = ForecastPage();
    page.CardCount = 3;
    page.CardLines = {{"a"}, {}, {"b", "c", "d"}};
    const Text deck = ComposeDeck(page);
    std::size_t lineEnds = 0;
    for (std::size_t at = deck.find("\r\n"); at != Text::npos; at = deck.find("\r\n", at + 2))
        ++lineEnds;
    EXPECT_EQ(lineEnds + 1, 8u + (1 + 4) + (0 + 4) + (3 + 4));
    // Every line end is CR LF: no lone CR or LF anywhere.
    EXPECT_EQ(static_cast<std::size_t>(std::count(deck.begin(), deck.end(), '\n')), lineEnds);
    EXPECT_EQ(static_cast<std::size_t>(std::count(deck.begin(), deck.end(), '\r')), lineEnds);
}

TEST(ComposeDeck, AppendsToTheCallersText) {
    Text deck = "kept";
    ComposeDeck(ForecastPage(), deck);
    EXPECT_EQ(deck, "kept" + Fixture("forecast-page5.wml"));
}

TEST(ComposeDeck, FailureOnANonZeroPageStopsAfterTheTextOfCardOne) {
    PageInputs page = ForecastPage();
    page.IndexText = "five";
    Text deck;
    EXPECT_THROW(ComposeDeck(page, deck), CompositionError);
    EXPECT_EQ(deck, kHead + "\r\n<card id=\"card1\" title=\"Forecast\">\r\n"
                            "<p align=\"left\">Monday: sun<br/>\r\n"
                            "Tuesday: rain<br/>\r\n");
}

TEST(ComposeDeck, FailureOnPageZeroStopsAfterTheTextOfTheLastCard) {
    PageInputs page = ForecastPage();
    page.IndexValue = 0;
    page.IndexText = "";
    Text deck;
    EXPECT_THROW(ComposeDeck(page, deck), CompositionError);
    const std::size_t card2 = deck.find("<card id=\"card2\"");
    ASSERT_NE(card2, Text::npos);
    EXPECT_EQ(deck.substr(0, card2),
              kHead + "\r\n<card id=\"card1\" title=\"Forecast\">\r\n"
                      "<p align=\"left\">Monday: sun<br/>\r\n"
                      "Tuesday: rain<br/>\r\n"
                      "</p>\r\n"
                      "<p align=\"center\"><small><a href=\"index.wml#card2\">0 "
                      "&lt;-</a> 0 <a href=\"#card2\">-&gt; 0</a></small></p>\r\n"
                      "</card>\r\n");
    EXPECT_EQ(deck.substr(card2), "<card id=\"card2\" title=\"Forecast\">\r\n"
                                  "<p align=\"left\">Friday: snow<br/>\r\n"
                                  "Sunday: fog<br/>\r\n");
}

TEST(ComposeDeck, RefusesACardCountOtherThanTwoOrThree) {
    PageInputs page = ForecastPage();
    page.CardCount = 4;
    page.CardLines.resize(4);
    EXPECT_THROW(ComposeDeck(page), std::invalid_argument);
    page.CardCount = 3; // one list of lines too many
    EXPECT_THROW(ComposeDeck(page), std::invalid_argument);
}

} // namespace
} // namespace leafcraft
