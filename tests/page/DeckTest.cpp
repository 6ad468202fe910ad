#include "page/Deck.h"

#include "support/TempDir.h"
#include "support/WmlCheck.h"
#include "support/XmlCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

// The deck compiled by the compiler of a WAP gateway (Kannel's wml_tester),
// as the gateway compiles a deck served in UTF-8, then decoded again with
// libwbxml's wbxml2xml: empty when it compiles to WML 1.1 in UTF-8 and decodes
// to well-formed XML with `cards` cards; otherwise what went wrong.
std::optional<std::string> GatewayCompileError(const Text& deck, int cards) {
    if (std::string(LEAFCRAFT_WML_TESTER).empty() || std::string(LEAFCRAFT_WBXML2XML).empty())
        return "wml_tester or wbxml2xml is missing: bash scripts/setup.sh test installs them";
    test::TempDir dir;
    test::WriteFile(dir / "deck.wml", deck);
    const std::string compile = std::string(LEAFCRAFT_WML_TESTER) + " -b -c UTF-8 -f '" +
                                (dir / "deck.wbxml") + "' '" + (dir / "deck.wml") + "' > '" +
                                (dir / "compile.log") + "' 2>&1";
    if (std::system(compile.c_str()) != 0)
        return "the gateway's compiler refuses the deck: " + test::ReadFile(dir / "compile.log");
    const std::string binary = test::ReadFile(dir / "deck.wbxml");
    // WBXML 1.1 to 1.3, WML 1.1's public identifier, UTF-8 (106).
    if (binary.size() < 3 || binary[0] < 1 || binary[0] > 3 || binary[1] != 0x04 ||
        binary[2] != 0x6A)
        return "the gateway's compiler gives no WML 1.1 in UTF-8: " + binary.substr(0, 40);
    const std::string decode = std::string(LEAFCRAFT_WBXML2XML) + " -m 0 -o '" +
                               (dir / "deck.xml") + "' '" + (dir / "deck.wbxml") + "' > '" +
                               (dir / "decode.log") + "' 2>&1";
    if (std::system(decode.c_str()) != 0)
        return "wbxml2xml cannot decode the compiled deck: " + test::ReadFile(dir / "decode.log");
    const std::string decoded = test::ReadFile(dir / "deck.xml");
    if (const auto error = test::WmlWellFormednessError(decoded))
        return "the decoded deck is not well-formed: " + *error + "\n" + decoded;
    std::size_t found = 0;
    for (std::size_t at = decoded.find("<card "); at != Text::npos;
         at = decoded.find("<card ", at + 1))
        ++found;
    if (found != static_cast<std::size_t>(cards))
        return "the decoded deck holds " + std::to_string(found) + " cards:\n" + decoded;
    return std::nullopt;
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
        {Field::Author, "O'Neil > 3 @ 5% #1 [x] {y} ]]>", "O'Neil > 3 @ 5% #1 [x] {y} ]]>"},
        {Field::CardLine, "O'Neil > 3 @ 5% #1 [x] {y} \"q\"", "O'Neil > 3 @ 5% #1 [x] {y} \"q\""},
        // Attribute values hold no markup: "<" and "\"" always, "&" unless a reference.
        {Field::Author, "Fish & chips", "Fish &amp; chips"},
        {Field::Author, "Tom <tj@x.org>", "Tom &lt;tj@x.org>"},
        {Field::Title, "the \"best\" <b>1</b>", "the &quot;best&quot; &lt;b>1&lt;/b>"},
        // "&nbsp;" and "&shy;" as character references, which need no document type.
        {Field::Title, "AT&amp;T&nbsp;&#169;&#xA9;&shy;&lt;&gt;&quot;&apos;",
                       "AT&amp;T&#160;&#169;&#xA9;&#173;&lt;&gt;&quot;&apos;"},
        // A parser reads a bare tab in an attribute as a blank.
        {Field::Title, "a\tb", "a&#9;b"},
        // Only a reference to a character XML allows is one.
        {Field::Title, "&#0; &#xD800; &#x110000; &#99999999999; &#X41; &1a; &a b; &;",
                       "&amp;#0; &amp;#xD800; &amp;#x110000; &amp;#99999999999; &amp;#X41; "
                       "&amp;1a; &amp;a b; &amp;;"},
        // Only the entities WML defines are references; any other name is text.
        {Field::CardLine, "&copy; 2024", "&amp;copy; 2024"},
        {Field::CardLine, "&foo;", "&amp;foo;"},
        {Field::CardLine, "salt&pepper; oil", "salt&amp;pepper; oil"},
        {Field::CardLine, "&AMP; &Amp; &nbsp &nbsp;", "&amp;AMP; &amp;Amp; &amp;nbsp &#160;"},
        {Field::CardLine, "Привет,&nbsp;мир&shy;!", "Привет,&#160;мир&#173;!"},
        {Field::Author, "&copy; 2024", "&amp;copy; 2024"},
        {Field::Title, "&foo; &amp;", "&amp;foo; &amp;"},
        // WML reads variables in text and in every attribute value; only "$$" and the
        // explicit "$(name)" forms stay, any other dollar is doubled.
        {Field::Title, "$5 $$ $name $(name) $(n_1:E) $(5) $(x:q) $(x $",
                       "$$5 $$ $$name $(name) $(n_1:E) $$(5) $$(x:q) $$(x $$"},
        {Field::CardLine, "Price: $5, $$5, $total $(total:unesc).",
                          "Price: $$5, $$5, $$total $(total:unesc)."},
        {Field::CardLine, "Price in $USD", "Price in $$USD"},
        {Field::Author, "$5 off $$ $(a:noesc)", "$$5 off $$ $(a:noesc)"},
        // Card text: markup typed on purpose stays, prose around it is escaped.
        {Field::CardLine, "Fish & chips <b>now</b> &amp; &nbsp;", "Fish &amp; chips <b>now</b> &amp; &#160;"},
        {Field::CardLine, "1 < 2, 3 <= 4, a<>b, </3, <!, <!-x, <? , <",
                          "1 &lt; 2, 3 &lt;= 4, a&lt;>b, &lt;/3, &lt;!, &lt;!-x, &lt;? , &lt;"},
        {Field::CardLine, "<a href=\"x.wml?a=1&b=2&$c\">go</a>",
                          "<a href=\"x.wml?a=1&amp;b=2&amp;$$c\">go</a>"},
        {Field::CardLine, "<br/> <br /> <img alt='a \"b\"' src=\"i.wbmp\"/> <i  >x</i >",
                          "<br/> <br /> <img alt='a \"b\"' src=\"i.wbmp\"/> <i  >x</i >"},
        // WML reads no variable in a CDATA section: it stays as typed.
        {Field::CardLine, "a]]>b <!-- a & $b --> <?wap x?> <?y?> <![CDATA[1 & 2 < 3 $5 ]]> & $",
                          "a]]&gt;b <!-- a & $b --> <?wap x?> <?y?> <![CDATA[1 & 2 < 3 $5 ]]> &amp; $$"},
        // A "<" that begins no well-formed markup is text.
        {Field::CardLine, "a<b", "a&lt;b"},
        {Field::CardLine, "if x <y then z", "if x &lt;y then z"},
        {Field::CardLine, "see <http://x.org>", "see &lt;http://x.org>"},
        {Field::CardLine, "<!-- x", "&lt;!-- x"},
        {Field::CardLine, "<!Note> read", "&lt;!Note> read"},
        {Field::CardLine, "<!-- a -- b --> <!---> <!-- c --->",
                          "&lt;!-- a -- b --> &lt;!---> &lt;!-- c --->"},
        {Field::CardLine, "<?xml version=\"1.0\"?> <?XmL x?> <?a:b?> <?wap", 
                          "&lt;?xml version=\"1.0\"?> &lt;?XmL x?> &lt;?a:b?> &lt;?wap"},
        {Field::CardLine, "<![CDATA[x <i/>", "&lt;![CDATA[x <i/>"},
        {Field::CardLine, "<a x=\"1\"y=\"2\"/> <a x=1/> <a x=\"<\"/> <a:b/> <Ж/>",
                          "&lt;a x=\"1\"y=\"2\"/> &lt;a x=1/> &lt;a x=\"&lt;\"/> &lt;a:b/> &lt;Ж/>"},
        // A card whose tags do not balance has every tag written as text; the
        // comments, processing instructions and CDATA sections stay.
        {Field::CardLine, "one<br>two", "one&lt;br>two"},
        {Field::CardLine, "<b>x", "&lt;b>x"},
        {Field::CardLine, "x</b>", "x&lt;/b>"},
        {Field::CardLine, "<b><i>x</b></i> <br/> <!--c--> <![CDATA[<]]>",
                          "&lt;b>&lt;i>x&lt;/b>&lt;/i> &lt;br/> <!--c--> <![CDATA[<]]>"},
        {Field::CardLine, "<a href=\"1\" href=\"2\">x</a>", "&lt;a href=\"1\" href=\"2\">x&lt;/a>"},
        // Only the elements WML allows in a card's paragraph are markup; any
        // other tag is text, and the card's own tags still balance without it.
        {Field::CardLine, "<card id=\"x\"><p>a</p></card><wml/><head/>",
                          "&lt;card id=\"x\">&lt;p>a&lt;/p>&lt;/card>&lt;wml/>&lt;head/>"},
        {Field::CardLine, "<div><b>bold</b> <span>s</span></div><script>x()</script><font color='red'>r</font>",
                          "&lt;div><b>bold</b> &lt;span>s&lt;/span>&lt;/div>&lt;script>x()&lt;/script>&lt;font color='red'>r&lt;/font>"},
        {Field::CardLine, "<B>x</B> <Br/>", "&lt;B>x&lt;/B> &lt;Br/>"},
        {Field::CardLine, "<em>a</em><strong>b</strong><u>c</u><big>d</big><small>e</small>",
                          "<em>a</em><strong>b</strong><u>c</u><big>d</big><small>e</small>"},
        {Field::CardLine, "<anchor>Go<go href=\"#card1\"><postfield name=\"a\" value=\"1\"/>"
                          "<setvar name=\"b\" value=\"2\"/></go></anchor> <anchor>Back<prev/></anchor>",
                          "<anchor>Go<go href=\"#card1\"><postfield name=\"a\" value=\"1\"/>"
                          "<setvar name=\"b\" value=\"2\"/></go></anchor> <anchor>Back<prev/></anchor>"},
        {Field::CardLine, "<table columns=\"1\"><tr><td>x</td></tr></table>",
                          "<table columns=\"1\"><tr><td>x</td></tr></table>"},
        {Field::CardLine, "<select name=\"s\"><optgroup title=\"g\"><option value=\"1\">"
                          "<onevent type=\"onpick\"><refresh/></onevent>one</option></optgroup></select>",
                          "<select name=\"s\"><optgroup title=\"g\"><option value=\"1\">"
                          "<onevent type=\"onpick\"><refresh/></onevent>one</option></optgroup></select>"},
        {Field::CardLine, "<fieldset title=\"f\"><input name=\"n\"/></fieldset>"
                          "<do type=\"accept\"><noop/></do>",
                          "<fieldset title=\"f\"><input name=\"n\"/></fieldset>"
                          "<do type=\"accept\"><noop/></do>"},
        // No WML element takes a namespace declaration or a prefixed name.
        {Field::CardLine, "<b xmlns=\"http://www.w3.org/2000/xmlns/\">x</b>",
                          "&lt;b xmlns=\"http://www.w3.org/2000/xmlns/\">x&lt;/b>"},
        {Field::CardLine, "<b xmlns:w=\"urn:w\">x</b> <w:b>y</w:b> <i w:a=\"1\">z</i>",
                          "&lt;b xmlns:w=\"urn:w\">x&lt;/b> &lt;w:b>y&lt;/w:b> &lt;i w:a=\"1\">z&lt;/i>"},
        // A character XML forbids stands as a space, which joins nothing; tab stays.
        {Field::Author, std::string("a\x01" "b\x1F\tc\0d", 8), "a b &#9;c d"},
        {Field::CardLine, "x\xEF\xBF\xBEy\xEF\xBF\xBF\x7F", "x y \x7F"},
        {Field::CardLine, "<\x01" "b>]]\x02>&\x03" "amp;", "&lt; b>]] >&amp; amp;"},
        // The base name is a file name in the links: nothing in it is markup, and
        // what a path segment may not hold is percent-encoded.
        {Field::BaseName, "a&b<\"$x", "a&amp;b%3C%22$$x"},
        {Field::BaseName, "&amp; $(x)", "&amp;amp;%20$$(x)"},
        {Field::BaseName, "a\tb", "a%09b"},
        {Field::BaseName, "a#b", "a%23b"},
        {Field::BaseName, "q?x", "q%3Fx"},
        {Field::BaseName, "%41 100%", "%2541%20100%25"},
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
        EXPECT_EQ(test::WmlWellFormednessError(deck), std::nullopt) << deck;
        EXPECT_EQ(GatewayCompileError(deck, page.CardCount), std::nullopt) << deck;
        EXPECT_EQ(test::WmlValidityError(deck), std::nullopt) << deck;
    }
}

TEST(ComposeDeck, TagsBalanceAcrossTheLinesOfACardAndNotAcrossCards) {
    PageInputs page = ForecastPage();
    page.CardLines = {{"<b>Sale", "today</b> $5"}, {"<i>open", "</i> <u>shut"}};
    const Text deck = ComposeDeck(page);
    EXPECT_NE(deck.find("<p align=\"left\"><b>Sale<br/>\r\ntoday</b> $$5<br/>\r\n</p>"), Text::npos)
        << deck;
    // The second card leaves <u> open: none of its tags is markup.
    EXPECT_NE(deck.find("<p align=\"left\">&lt;i>open<br/>\r\n&lt;/i> &lt;u>shut<br/>\r\n</p>"),
              Text::npos)
        << deck;
    EXPECT_EQ(test::XmlError(deck), std::nullopt) << deck;
    EXPECT_EQ(test::WmlWellFormednessError(deck), std::nullopt) << deck;
}

// The deck of the forecast page with `lines` as the second card's lines.
Text DeckWithCard2(const std::vector<Text>& lines) {
    PageInputs page = ForecastPage();
    page.CardLines[1] = lines;
    return ComposeDeck(page);
}

// Where the second card's text stands in that deck.
std::string_view Card2Text(const Text& deck) {
    const std::size_t card2 = deck.find("<card id=\"card2\"");
    const std::size_t begin = deck.find("<p align=\"left\">", card2) + 16;
    return std::string_view(deck).substr(begin,
                                         deck.find("</p>\r\n<p align=\"center\">", begin) - begin);
}

TEST(ComposeDeck, KeepsAsMarkupOnlyWhatLeavesTheCardValid) {
    struct Case {
        Text typed;
        Text written;
    };
    // clang-format off
    const Case cases[] = {
        // Elements where the paragraph's or their parent's content model has no place for them.
        {"<td>cell</td> <tr></tr> <option>o</option>", "&lt;td>cell&lt;/td> &lt;tr>&lt;/tr> &lt;option>o&lt;/option>"},
        {"<go href=\"x.wml\"/> <prev/> <noop/> <refresh/>", "&lt;go href=\"x.wml\"/> &lt;prev/> &lt;noop/> &lt;refresh/>"},
        {"<postfield name=\"a\" value=\"1\"/><setvar name=\"b\" value=\"2\"/><onevent type=\"x\"><noop/></onevent>",
         "&lt;postfield name=\"a\" value=\"1\"/>&lt;setvar name=\"b\" value=\"2\"/>&lt;onevent type=\"x\">&lt;noop/>&lt;/onevent>"},
        {"<optgroup><option>o</option></optgroup>", "&lt;optgroup>&lt;option>o&lt;/option>&lt;/optgroup>"},
        // Inside a link only text, br and img; the rest of the card stays markup.
        {"<a href=\"x\">1 <a href=\"y\">2</a> <b>3</b> <br/></a> <i>i</i>",
         "<a href=\"x\">1 &lt;a href=\"y\">2&lt;/a> &lt;b>3&lt;/b> <br/></a> <i>i</i>"},
        // Required attributes and content.
        {"<img/> <img alt=\"a\"/> <img src=\"s\"/> <img alt=\"a\" src=\"s\"/>",
         "&lt;img/> &lt;img alt=\"a\"/> &lt;img src=\"s\"/> <img alt=\"a\" src=\"s\"/>"},
        {"<input/> <input name=\"n\"/> <a>x</a>", "&lt;input/> <input name=\"n\"/> &lt;a>x&lt;/a>"},
        {"<do><noop/></do>", "&lt;do>&lt;noop/>&lt;/do>"},
        {"<do type=\"accept\"></do> <do type=\"a\"><noop/><prev/></do>",
         "&lt;do type=\"accept\">&lt;/do> &lt;do type=\"a\">&lt;noop/>&lt;prev/>&lt;/do>"},
        {"<table><tr><td>x</td></tr></table>", "&lt;table>&lt;tr>&lt;td>x&lt;/td>&lt;/tr>&lt;/table>"},
        {"<select></select> <select name=\"s\"/> <table columns=\"2\"></table>",
         "&lt;select>&lt;/select> &lt;select name=\"s\"/> &lt;table columns=\"2\">&lt;/table>"},
        // Text where only elements may stand undoes the element, and so its parent.
        {"<select>pick <option>o</option></select>", "&lt;select>pick &lt;option>o&lt;/option>&lt;/select>"},
        {"<table columns=\"1\"><tr>x<td>y</td></tr></table>",
         "&lt;table columns=\"1\">&lt;tr>x&lt;td>y&lt;/td>&lt;/tr>&lt;/table>"},
        {"<select> <!-- c --> <option>o &amp; p</option> </select>",
         "<select> <!-- c --> <option>o &amp; p</option> </select>"},
        {"<select><![CDATA[ ]]><option>o</option></select> <br> </br> <br></br>",
         "&lt;select><![CDATA[ ]]>&lt;option>o&lt;/option>&lt;/select> &lt;br> &lt;/br> <br></br>"},
        // Only declared attributes, with values of their kind.
        {"<b onclick=\"x\">b</b> <a href=\"x\" target=\"_blank\">a</a> <i class=\"c\">i</i>",
         "&lt;b onclick=\"x\">b&lt;/b> &lt;a href=\"x\" target=\"_blank\">a&lt;/a> <i class=\"c\">i</i>"},
        {"<img alt=\"a\" src=\"s\" align=\"diagonal\"/> <img alt=\"a\" src=\"s\" align=\" top \"/>",
         "&lt;img alt=\"a\" src=\"s\" align=\"diagonal\"/> <img alt=\"a\" src=\"s\" align=\" top \"/>"},
        {"<input name=\"n\" type=\"number\"/> <input name=\"a b\"/> <input name=\"$(n)\"/> <input name=\"&#49;\" size=\"\"/>",
         "&lt;input name=\"n\" type=\"number\"/> &lt;input name=\"a b\"/> &lt;input name=\"$(n)\"/> &lt;input name=\"&#49;\" size=\"\"/>"},
        {"<input name=\"имя\" type=\"password\" maxlength=\" 8\"/> <table columns=\"&#49;\"><tr><td/></tr></table>",
         "<input name=\"имя\" type=\"password\" maxlength=\" 8\"/> <table columns=\"&#49;\"><tr><td/></tr></table>"},
        // Ids unique in the deck, the cards' own among them.
        {"<a href=\"x\" id=\"card1\">a</a> <b id=\"card3\">b</b> <i id=\"k\">i</i> <u id=\" k\">u</u>",
         "&lt;a href=\"x\" id=\"card1\">a&lt;/a> <b id=\"card3\">b</b> <i id=\"k\">i</i> &lt;u id=\" k\">u&lt;/u>"},
        {"<b id=\"1x\">1</b> <b id=\"a:b\">2</b> <b id=\"\">3</b> <b id=\"x.y-z_\">4</b>",
         "&lt;b id=\"1x\">1&lt;/b> <b id=\"a:b\">2</b> &lt;b id=\"\">3&lt;/b> <b id=\"x.y-z_\">4</b>"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const Text deck = DeckWithCard2({c.typed});
        EXPECT_EQ(Card2Text(deck), c.written + "<br/>\r\n");
        EXPECT_EQ(test::WmlValidityError(deck), std::nullopt) << deck;
        EXPECT_EQ(GatewayCompileError(deck, 2), std::nullopt) << deck;
    }
}

TEST(ComposeDeck, IdsStayUniqueAcrossTheCardsOfTheDeck) {
    PageInputs page = ForecastPage();
    page.CardCount = 3;
    // Card 2's tags do not balance, so its id is no id, and card 3 may take it.
    page.CardLines = {
        {"<b id=\"x\">1</b>"}, {"<i id=\"y\">2", "</u>"}, {"<u id=\"x\">3</u> <i id=\"y\">4</i>"}};
    const Text deck = ComposeDeck(page);
    EXPECT_NE(deck.find("<p align=\"left\"><b id=\"x\">1</b><br/>"), Text::npos) << deck;
    EXPECT_NE(deck.find("<p align=\"left\">&lt;i id=\"y\">2<br/>\r\n&lt;/u><br/>"), Text::npos)
        << deck;
    EXPECT_NE(deck.find("<p align=\"left\">&lt;u id=\"x\">3&lt;/u> <i id=\"y\">4</i><br/>"),
              Text::npos)
        << deck;
    EXPECT_EQ(test::WmlValidityError(deck), std::nullopt) << deck;
}

TEST(ComposeDeck, LinesInsideElementsThatTakeNoLineBreakEndWithoutOne) {
    struct Case {
        std::vector<Text> lines;
        Text written;
    };
    // clang-format off
    const Case cases[] = {
        {{"Pick:", "<select name=\"s\">", "<option value=\"1\">One", "or so</option>", "</select>", "done"},
         "Pick:<br/>\r\n<select name=\"s\">\r\n<option value=\"1\">One\r\nor so</option>\r\n</select><br/>\r\ndone<br/>\r\n"},
        {{"<table columns=\"1\">", "<tr>", "<td><b>a", "b</b></td></tr></table>"},
         "<table columns=\"1\">\r\n<tr>\r\n<td><b>a<br/>\r\nb</b></td></tr></table><br/>\r\n"},
        {{"<do type=\"accept\">", "<go href=\"x.wml\">", "<postfield name=\"a\" value=\"1\"/>", "</go>", "</do>"},
         "<do type=\"accept\">\r\n<go href=\"x.wml\">\r\n<postfield name=\"a\" value=\"1\"/>\r\n</go>\r\n</do><br/>\r\n"},
        {{"<fieldset><anchor>go", "<prev/></anchor>", "</fieldset>"},
         "<fieldset><anchor>go<br/>\r\n<prev/></anchor><br/>\r\n</fieldset><br/>\r\n"},
        // A select that turns out to be text takes its line breaks as text does.
        {{"<select name=\"s\">", "<option>1</option>", "x</select>"},
         "&lt;select name=\"s\"><br/>\r\n&lt;option>1&lt;/option><br/>\r\nx&lt;/select><br/>\r\n"},
        // Nothing at all may stand inside an EMPTY element, not even a line end.
        {{"<br>", "</br>"}, "&lt;br><br/>\r\n&lt;/br><br/>\r\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const Text deck = DeckWithCard2(c.lines);
        EXPECT_EQ(Card2Text(deck), c.written);
        EXPECT_EQ(test::WmlValidityError(deck), std::nullopt) << deck;
        EXPECT_EQ(GatewayCompileError(deck, 2), std::nullopt) << deck;
    }
}

// Markup made from the declarations of WML 1.1's document type as libxml2 reads
// them, to judge the deck's rules against the document type itself.
class Declared {
public:
    Declared() {
        for (const test::DeclaredElement& element : test::WmlDeclarations())
            elements_[element.name] = &element;
        // Where each element can stand below a card's paragraph: the first
        // parent found, going down from the paragraph.
        std::vector<std::string> queue = {"p"};
        for (std::size_t at = 0; at < queue.size(); ++at) {
            for (const std::string& child : elements_.at(queue[at])->children) {
                if (child != "p" && !parent_.count(child)) {
                    parent_[child] = queue[at];
                    queue.push_back(child);
                }
            }
        }
    }

    const std::map<std::string, const test::DeclaredElement*>& Elements() const {
        return elements_;
    }
    bool Reachable(const std::string& name) const { return parent_.count(name) > 0; }

    // The start tag of `name` with every attribute it requires, `changed` set
    // to `value` (or left out when `value` is empty) and `extra` added.
    std::string StartTag(const std::string& name, const std::string& changed = {},
                         const std::optional<std::string>& value = {},
                         const std::string& extra = {}) {
        std::string tag = "<" + name;
        bool set = false;
        for (const test::DeclaredAttribute& attribute : elements_.at(name)->attributes) {
            if (attribute.name == changed) {
                set = true;
                if (value)
                    tag += " " + changed + "=\"" + *value + "\"";
            } else if (attribute.required) {
                tag += " " + attribute.name + "=\"" + ValueOf(attribute) + "\"";
            }
        }
        if (!set && value)
            tag += " " + changed + "=\"" + *value + "\"";
        return tag + extra;
    }

    // The element with what it requires and no more, or none within `depth`.
    std::optional<std::string> Least(const std::string& name, int depth = 6) {
        for (int limit = 1; limit <= depth; ++limit)
            if (auto least = LeastWithin(name, limit))
                return least;
        return std::nullopt;
    }

    // The markup that holds `inner` where the element `name` can stand below
    // the paragraph: its ancestors' tags around it.
    std::string InPlace(const std::string& name, const std::string& inner) {
        std::string markup = inner;
        for (std::string at = parent_.at(name); at != "p"; at = parent_.at(at))
            markup = StartTag(at) + ">" + markup + "</" + at + ">";
        return markup;
    }

private:
    std::string ValueOf(const test::DeclaredAttribute& attribute) {
        switch (attribute.type) {
        case test::DeclaredAttribute::Type::Id:
            return "i" + std::to_string(++ids_);
        case test::DeclaredAttribute::Type::Nmtoken:
            return "1";
        case test::DeclaredAttribute::Type::Enumeration:
            return attribute.values.front();
        default:
            return "x";
        }
    }

    std::optional<std::string> LeastWithin(const std::string& name, int limit) {
        if (limit == 0)
            return std::nullopt;
        if (!elements_.at(name)->needsChild)
            return StartTag(name) + "/>";
        for (const std::string& child : elements_.at(name)->children)
            if (auto inner = LeastWithin(child, limit - 1))
                return StartTag(name) + ">" + *inner + "</" + name + ">";
        return std::nullopt;
    }

    std::map<std::string, const test::DeclaredElement*> elements_;
    std::map<std::string, std::string> parent_;
    int ids_ = 0;
};

// Counts how often a typed line was kept whole and how often written as text.
struct Verdicts {
    int kept = 0;
    int text = 0;
};

// A card line whose markup leaves the card valid is kept byte for byte;
// any other is written so that the deck is valid all the same.
void ExpectKeptExactlyWhereValid(const std::string& line, Verdicts& verdicts) {
    SCOPED_TRACE(line);
    const Text deck = DeckWithCard2({line, "Sunday: fog"});
    Text typed = ComposeDeck(ForecastPage());
    typed.replace(typed.find("Friday: snow"), 12, line);
    if (!test::WmlValidityError(typed)) {
        ++verdicts.kept;
        EXPECT_EQ(deck, typed);
    } else {
        ++verdicts.text;
        EXPECT_NE(deck, typed);
        EXPECT_EQ(test::WmlValidityError(deck), std::nullopt) << deck;
    }
}

TEST(ComposeDeck, KeepsEachElementWhereTheDocumentTypeTakesIt) {
    Declared declared;
    Verdicts verdicts;
    for (const auto& parentEntry : declared.Elements()) {
        const std::string& parent = parentEntry.first;
        if (!declared.Reachable(parent))
            continue;
        const auto inParent = [&](const std::string& inner) {
            return declared.InPlace(parent,
                                    declared.StartTag(parent) + ">" + inner + "</" + parent + ">");
        };
        ExpectKeptExactlyWhereValid(inParent(""), verdicts);
        ExpectKeptExactlyWhereValid(inParent("text"), verdicts);
        ExpectKeptExactlyWhereValid(inParent(" "), verdicts);
        for (const auto& childEntry : declared.Elements()) {
            const std::string& child = childEntry.first;
            const std::optional<std::string> least = declared.Least(child);
            ASSERT_TRUE(least.has_value()) << child;
            ExpectKeptExactlyWhereValid(inParent(*least), verdicts);
            ExpectKeptExactlyWhereValid(inParent(*least + " " + *least), verdicts);
        }
    }
    // Both verdicts came up often: the markup made above is valid where it should be.
    EXPECT_GT(verdicts.kept, 100);
    EXPECT_GT(verdicts.text, 100);
}

TEST(ComposeDeck, KeepsEachAttributeWithAValueOfItsDeclaredKind) {
    Declared declared;
    Verdicts verdicts;
    const std::string values[] = {"x",     "",    "1",    " 1 ",   "a b",   "-1.5", "true",
                                  "false", "top", "left", "text",  "get",   "wrap", "card1",
                                  "_i",    "i:j", "$(v)", "&#49;", "&amp;", "Ж",    "1\t2"};
    for (const auto& entry : declared.Elements()) {
        const std::string& name = entry.first;
        const test::DeclaredElement* element = entry.second;
        if (!declared.Reachable(name))
            continue;
        const std::optional<std::string> least = declared.Least(name);
        ASSERT_TRUE(least.has_value()) << name;
        // The rest of the element as its least form has it, after the start tag's name and
        // attributes.
        const std::string rest = least->substr(declared.StartTag(name).size());
        const auto with = [&](const std::string& attribute, const std::optional<std::string>& value,
                              const std::string& extra = {}) {
            return declared.InPlace(name, declared.StartTag(name, attribute, value, extra) + rest);
        };
        ExpectKeptExactlyWhereValid(with("", std::nullopt, " onclick=\"x\""), verdicts);
        for (const test::DeclaredAttribute& attribute : element->attributes) {
            // A prefixed name ("xml:lang") is never markup here: it would ask
            // a reader for a namespace.
            if (attribute.name.find(':') != std::string::npos)
                continue;
            if (attribute.required)
                ExpectKeptExactlyWhereValid(with(attribute.name, std::nullopt), verdicts);
            for (const std::string& value : values)
                ExpectKeptExactlyWhereValid(with(attribute.name, value), verdicts);
        }
    }
    EXPECT_GT(verdicts.kept, 100);
    EXPECT_GT(verdicts.text, 100);
}

TEST(ComposeDeck, TheDocumentTypeOfTheTestsRefusesWhatWmlRefuses) {
    // The validity check must be able to fail: an element WML does not have,
    // an entity it does not define, a link without its required target, a
    // value outside its list, an element where WML has no place for it, one
    // without its required attribute, an id the deck holds already.
    Text deck = Fixture("forecast-page5.wml");
    EXPECT_EQ(test::WmlValidityError(deck), std::nullopt);
    for (const auto& [from, to] : {std::pair<Text, Text>{"Monday", "<blink>Monday</blink>"},
                                   {"Monday", "&copy;Monday"},
                                   {"<a href=\"#card1\">", "<a>"},
                                   {"<p align=\"left\">", "<p align=\"justify\">"},
                                   {"Monday", "<td>Monday</td>"},
                                   {"Monday", "<img src=\"x\"/>Monday"},
                                   {"Monday", "<b id=\"card2\">Monday</b>"}}) {
        SCOPED_TRACE(to);
        Text broken = deck;
        broken.replace(broken.find(from), from.size(), to);
        EXPECT_NE(test::WmlValidityError(broken), std::nullopt) << broken;
    }
}

TEST(ComposeDeck, TheGatewaysCompilerRefusesWhatWouldNotReachAPhone) {
    // The offline gateway check must be able to fail: a deck that is not
    // well-formed, and one with a card too many.
    const Text deck = Fixture("forecast-page5.wml");
    EXPECT_EQ(GatewayCompileError(deck, 2), std::nullopt);
    Text broken = deck;
    broken.replace(broken.find("Monday"), 6, "<b>Monday");
    EXPECT_NE(GatewayCompileError(broken, 2), std::nullopt);
    EXPECT_NE(GatewayCompileError(deck, 3), std::nullopt);
}

TEST(ComposeDeck, TheXmlChecksOfTheTestsRefuseNamespaceErrors) {
    // libxml2 keeps its well-formed flag for these; a reader that knows
    // namespaces refuses the deck all the same, and so must the checks.
    const Text deck = Fixture("forecast-page5.wml");
    for (const Text& to : {Text("<b xmlns=\"http://www.w3.org/2000/xmlns/\">Monday</b>"),
                           Text("<w:b>Monday</w:b>"), Text("<b w:x=\"1\">Monday</b>")}) {
        SCOPED_TRACE(to);
        Text broken = deck;
        broken.replace(broken.find("Monday"), 6, to);
        EXPECT_NE(test::XmlError(broken), std::nullopt) << broken;
        EXPECT_NE(test::WmlWellFormednessError(broken), std::nullopt) << broken;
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
