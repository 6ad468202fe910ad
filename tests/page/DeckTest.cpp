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
        "<p align=\"left\">Первая &amp; <b>жирная</b><br/>\r\n"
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
    EXPECT_EQ(test::XmlError(expected), std::nullopt);
}

enum class Field { Author, Title, CardLine, BaseName };

struct Hostile {
    Field field;
    Text typed;
    Text written; // what stands for it in the deck
};

// Where a field's text stands in the forecast page's deck.
Text InDeck(Field field, const Text& written) {
    switch (field) {
    case Field::Author:
        return "<meta name=\"author\" content=\"" + written + "\"/>\r\n";
    case Field::Title:
        return "<card id=\"card2\" title=\"" + written + "\">\r\n";
    case Field::CardLine:
        return "<p align=\"left\">" + written + "<br/>\r\n";
    case Field::BaseName:
        return "<a href=\"" + written + "4.wml#card2\">";
    }
    return {};
}

TEST(ComposeDeck, EscapesWhatCanNeverBeMarkupAndKeepsWhatWasTypedAsMarkup) {
    // clang-format off
    const Hostile cases[] = {
        // Plain prose: written as it is where nothing in it can break the deck.
        {Field::Author, "O'Neil > 3 @ 5% #1 [x] {y} $5 ]]>", "O'Neil > 3 @ 5% #1 [x] {y} $5 ]]>"},
        {Field::CardLine, "O'Neil > 3 @ 5% #1 [x] {y} \"q\"", "O'Neil > 3 @ 5% #1 [x] {y} \"q\""},
        // Attribute values hold no markup: "<" and "\"" always, "&" unless a reference.
        {Field::Author, "Fish & chips", "Fish &amp; chips"},
        {Field::Author, "Tom <tj@x.org>", "Tom &lt;tj@x.org>"},
        {Field::Title, "the \"best\" <b>1</b>", "the &quot;best&quot; &lt;b>1&lt;/b>"},
        {Field::Title, "AT&amp;T&nbsp;&#169;&#xA9;&shy;", "AT&amp;T&nbsp;&#169;&#xA9;&shy;"},
        // Only a reference to a character XML allows is one.
        {Field::Title, "&#0; &#xD800; &#x110000; &#99999999999; &#X41; &1a; &a b; &;",
                       "&amp;#0; &amp;#xD800; &amp;#x110000; &amp;#99999999999; &amp;#X41; "
                       "&amp;1a; &amp;a b; &amp;;"},
        // The title and the card text take WML variables; a lone dollar is doubled.
        {Field::Title, "$5 $$ $name $(name) $(n_1:E) $(5) $(x:q) $(x $",
                       "$$5 $$ $name $(name) $(n_1:E) $$(5) $$(x:q) $$(x $$"},
        {Field::CardLine, "Price: $5, $$5, $total $(total:unesc).",
                          "Price: $$5, $$5, $total $(total:unesc)."},
        // Card text: markup typed on purpose stays, prose around it is escaped.
        {Field::CardLine, "Fish & chips <b>now</b> &amp; &nbsp;", "Fish &amp; chips <b>now</b> &amp; &nbsp;"},
        {Field::CardLine, "1 < 2, 3 <= 4, a<>b, </3, <!, <!-x, <? , <",
                          "1 &lt; 2, 3 &lt;= 4, a&lt;>b, &lt;/3, &lt;!, &lt;!-x, &lt;? , &lt;"},
        {Field::CardLine, "<a href=\"x.wml?a=1&b=2\">go</a>", "<a href=\"x.wml?a=1&amp;b=2\">go</a>"},
        {Field::CardLine, "a]]>b <!-- note --> <?wap x?> <![CDATA[1 & 2 < 3 $ ]]> & $",
                          "a]]&gt;b <!-- note --> <?wap x?> <![CDATA[1 & 2 < 3 $ ]]> &amp; $$"},
        // A character XML forbids stands as a space, which joins nothing; tab stays.
        {Field::Author, std::string("a\x01" "b\x1F\tc\0d", 8), "a b \tc d"},
        {Field::CardLine, "x\xEF\xBF\xBEy\xEF\xBF\xBF\x7F", "x y \x7F"},
        {Field::CardLine, "<\x01" "b>]]\x02>&\x03" "amp;", "&lt; b>]] >&amp; amp;"},
        // The base name is a file name in the links: nothing in it is markup.
        {Field::BaseName, "a&b<\"$x", "a&amp;b&lt;&quot;$$x"},
        {Field::BaseName, "&amp;", "&amp;amp;"},
        // A parser reads a bare tab in an attribute as a blank, which names another file.
        {Field::BaseName, "a\tb", "a&#9;b"},
    };
    // clang-format on
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.typed);
        PageInputs page = ForecastPage();
        switch (c.field) {
        case Field::Author:
            page.Author = c.typed;
            break;
        case Field::Title:
            page.Title = c.typed;
            break;
        case Field::CardLine:
            page.CardLines[1][0] = c.typed;
            break;
        case Field::BaseName:
            page.BaseName = c.typed;
            break;
        }
        const Text deck = ComposeDeck(page);
        EXPECT_NE(deck.find(InDeck(c.field, c.written)), Text::npos) << deck;
        EXPECT_EQ(test::XmlError(deck), std::nullopt) << deck;
    }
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
