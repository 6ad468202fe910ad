// Composing a deck from any inputs never crashes, and fails only for a page
// index text that is not an integer. Whatever the texts hold, as long as they
// are valid UTF-8 (the page file refuses any other), the deck is well-formed
// XML to two real parsers and valid against the whole WML 1.1 document type,
// has its cards, texts and links where they belong, and each link, decoded,
// names the file and card the inputs give. Where the user typed no markup of
// their own, every text reads back as typed, "$$" as "$". Where the markup
// typed in the cards would leave the deck valid as it was typed, it is written
// exactly so.
#include "FuzzCheck.h"

#include "page/Deck.h"
#include "support/WmlCheck.h"
#include "support/XmlCheck.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace leafcraft;

namespace {

// What high bytes of the input stand for: characters of other scripts and the
// pieces that decks are made of.
const char* const kPieces[] = {
    "\xD0\x96",
    "\xD1\x8F",
    "\xE2\x82\xAC",
    "\xE4\xB8\x80",
    "\xF0\x9F\x98\x80", // Ж я € 一 😀
    "\xE2\x80\xA8",
    "\xE2\x80\xA9",
    "\xC2\x85",
    "\xC2\xA0",
    "\xEF\xBB\xBF", // separators, BOM
    "\xEF\xBF\xBE",
    "\xEF\xBF\xBF",
    "\xED\xA0\x80", // non-characters
    "&amp;",
    "&lt;",
    "&#38;",
    "&#x3C;",
    "&nbsp;",
    "&",
    "&#",
    "&#x",
    ";", // references
    "<b>",
    "</b>",
    "<br/>",
    "<!--",
    "-->",
    "<![CDATA[",
    "]]>",
    "<?",
    "?>", // markup
    "<a href=\"",
    "\">",
    "</a>",
    "</p>",
    "</card>",
    "</wml>", //
    "$",
    "$$",
    "$(x)",
    "$x",
    "\"",
    "'",
    "<",
    ">",
    "\t",
    "\r\n",
    "\n",
    "\r", // signs
    "%s",
    "%d",
    "\\",
    "/",
    "#card1",
    ".wml",
    "0",
    "-1",
    "+7",
    "999",
    "1000", //
    "&copy;",
    "&foo;",
    "&shy;",
    "#",
    "?",
    "%",
    "%41",
    "<br>",
    "<i>",
    "</i>",
    "<!",
    "' x='",
    "$(x:e)", // prose and markup that looks alike
    "<card>",
    "<p>",
    "<div>",
    " xmlns=\"http://www.w3.org/2000/xmlns/\"",
    "<w:b>",
    " w:x='1'",
    "<![CDATA[$5",
    "<anchor><prev/>",
    "</anchor>", // markup WML has no place for in a card, and some it has
    "<select name=\"s\">",
    "</select>",
    "<option>",
    "</option>",
    "<optgroup>",
    "</optgroup>",
    "<table columns=\"1\">",
    "</table>",
    "<tr>",
    "</tr>",
    "<td>",
    "</td>",
    "<do type=\"accept\">",
    "</do>",
    "<noop/>",
    "<go href=\"x\">",
    "</go>",
    "<onevent type=\"onpick\">",
    "</onevent>",
    "<img alt=\"a\" src=\"i\"/>",
    "<img/>",
    "<input name=\"n\"/>",
    "<fieldset>",
    "</fieldset>",
    "<b id=\"x\">",
    "<i id=\"card1\">",
    " id=\"y\"",
    " align=\"top\"",
    " onclick=\"x\"",
    " ", // elements, attributes and ids the document type weighs
};
constexpr std::size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

std::string ReadText(FuzzedDataProvider& input, std::size_t maxLength = 64) {
    const std::string raw = input.ConsumeRandomLengthString(maxLength);
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto byte = static_cast<unsigned char>(raw[i]);
        if (byte < 0x80)
            text += raw[i];
        else if (byte == 0xFF && i + 1 < raw.size())
            text += raw[++i]; // a raw byte, which may break UTF-8
        else
            text += kPieces[(byte - 0x80) % kPieceCount];
    }
    return text;
}

// Decodes UTF-8; false for bytes that are not well-formed UTF-8.
bool DecodeUtf8(const std::string& text, std::vector<char32_t>& codePoints) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80                ? 1
                           : b >= 0xC2 && b < 0xE0 ? 2
                           : b >= 0xE0 && b < 0xF0 ? 3
                           : b >= 0xF0 && b < 0xF5 ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            return false;
        codePoints.push_back(c);
        i += length;
    }
    return true;
}

// Text the window's fields can hold: UTF-8 (the user's narrow code page here)
// of characters XML allows, and no line break.
bool IsFieldText(const std::string& text) {
    std::vector<char32_t> codePoints;
    if (!DecodeUtf8(text, codePoints))
        return false;
    for (const char32_t c : codePoints) {
        if ((c < 0x20 && c != '\t') || c == 0xFFFE || c == 0xFFFF || c == 0x2028 || c == 0x2029)
            return false;
    }
    return true;
}

// Text as typed, as a WML reader takes it: "$$" stands for one dollar sign.
QString AsTyped(QString text) { return text.replace(QStringLiteral("$$"), QStringLiteral("$")); }

// Text read from a deck as a WML reader shows it: "$$" is one dollar sign, and
// any other "$" begins a variable, which no text without markup may hold.
std::optional<QString> AsWmlShowsIt(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'$') {
            if (i + 1 >= text.size() || text[i + 1] != u'$')
                return std::nullopt;
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

// UTF-8 as it is: a byte-order mark at the start stays a character, as it does
// inside the deck.
QString FromUtf8(const std::string& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

// Where a link leads: the file, empty for this deck, and the card.
struct Target {
    std::string file;
    std::string fragment;
    bool operator==(const Target&) const = default;
};

// The file's own name in a base name: every page lies in the folder it names.
std::string OwnName(const std::string& baseName) {
    const std::size_t slash = baseName.rfind('/');
    return slash == std::string::npos ? baseName : baseName.substr(slash + 1);
}

// The link targets that the inputs give, worked out here on their own.
Target ExpectedBack(const PageInputs& page, int card, long long number) {
    const std::string lastCard = "card" + std::to_string(page.CardCount);
    if (card > 1)
        return {"", "card" + std::to_string(card - 1)};
    if (page.IndexValue == 0)
        return {OwnName(page.BaseName) + ".wml", lastCard};
    return {OwnName(page.BaseName) + std::to_string(number - 1) + ".wml", lastCard};
}
Target ExpectedNext(const PageInputs& page, int card, long long number) {
    if (card < page.CardCount)
        return {"", "card" + std::to_string(card + 1)};
    return {OwnName(page.BaseName) + std::to_string(number + 1) + ".wml", ""};
}

// Whether a byte may stand as it is in a relative reference's path that is one
// segment without ":" (RFC 3986), or is part of a character beyond ASCII.
bool StandsInPath(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=@%").find(c) != std::string_view::npos;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return -1;
}

// A link's target as a WML browser resolves it: variables read, then split at
// the fragment and percent-decoded. Empty when the target is no relative
// reference to a file of this folder and a card: a variable, a scheme, a
// folder, a query, a character that a path may not hold as it is, or a "%"
// that encodes nothing.
std::optional<Target> Decoded(const QString& href) {
    const std::optional<QString> shown = AsWmlShowsIt(href);
    if (!shown)
        return std::nullopt;
    const QByteArray bytes = shown->toUtf8();
    const qsizetype hash = bytes.indexOf('#');
    const QByteArray path = hash < 0 ? bytes : bytes.left(hash);
    Target target;
    target.fragment = hash < 0 ? std::string() : bytes.mid(hash + 1).toStdString();
    if (!std::all_of(path.begin(), path.end(), StandsInPath))
        return std::nullopt;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            target.file += path[i];
            continue;
        }
        const int high = i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
        const int low = i + 2 < path.size() ? HexValue(path[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        target.file += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return target;
}

// What a reader finds in the deck's own elements: the author's meta element,
// the cards, each card's text paragraph and the links of its link line. The
// elements typed in a card stand deeper and are read only as text.
struct ReadDeck {
    QString author;
    QStringList cardIds, titles;
    QStringList texts;              // each card's text, a \x01 standing for each <br/>
    std::vector<QStringList> links; // each card's link line
};

ReadDeck Read(const std::string& deck) {
    ReadDeck read;
    QXmlStreamReader reader(QByteArray(deck.data(), static_cast<qsizetype>(deck.size())));
    int depth = 0; // of the element open, <wml> being 1
    bool inText = false, inLinks = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            const auto attributes = reader.attributes();
            const auto name = reader.name();
            if (depth == 3 && name == u"meta" &&
                attributes.value(QLatin1String("name")) == u"author")
                read.author = attributes.value(QLatin1String("content")).toString();
            if (depth == 2 && name == u"card") {
                read.cardIds << attributes.value(QLatin1String("id")).toString();
                read.titles << attributes.value(QLatin1String("title")).toString();
                read.links.emplace_back();
            }
            if (depth == 3 && name == u"p") {
                inText = attributes.value(QLatin1String("align")) == u"left";
                inLinks = attributes.value(QLatin1String("align")) == u"center";
                if (inText)
                    read.texts << QString();
            }
            if (depth == 4 && name == u"br" && inText)
                read.texts.last() += u'\x01';
            if (depth == 5 && name == u"a" && inLinks)
                read.links.back() << attributes.value(QLatin1String("href")).toString();
        } else if (reader.isEndElement()) {
            if (depth == 3)
                inText = inLinks = false;
            --depth;
        } else if (reader.isCharacters() && inText) {
            read.texts.last() += reader.text();
        }
    }
    return read;
}

std::string Shown(const QString& text) { return fuzz::Shown(text.toStdString()); }

// The deck with each card's text as typed: every line as it is, then "<br/>".
std::string DeckAsTyped(std::string deck, const PageInputs& page) {
    std::size_t at = 0;
    for (const auto& lines : page.CardLines) {
        const std::size_t begin = deck.find("<p align=\"left\">", at) + 16;
        const std::size_t end = deck.find("</p>\r\n<p align=\"center\">", begin);
        std::string text;
        for (const std::string& line : lines)
            text += line + "<br/>\r\n";
        deck.replace(begin, end - begin, text);
        at = begin + text.size();
    }
    return deck;
}

// Checks that `read`, as WML shows it, is `typed` as typed.
void CheckReadsBack(const QString& read, const QString& typed, const char* property,
                    const std::string& shownDeck) {
    const std::optional<QString> shown = AsWmlShowsIt(read);
    fuzz::Check(shown.has_value() && *shown == AsTyped(typed), property,
                [&] { return Shown(read) + " for " + Shown(typed) + shownDeck; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    PageInputs page;
    page.CardCount = input.ConsumeBool() ? 2 : 3;
    if (input.ConsumeProbability<float>() < 0.8f) {
        // As the window gives it: the plain decimal form of the value.
        page.IndexValue = input.ConsumeIntegralInRange(0, 999);
        page.IndexText = std::to_string(page.IndexValue);
    } else {
        page.IndexValue = input.ConsumeIntegral<int>();
        page.IndexText = ReadText(input, 16);
    }
    page.Author = ReadText(input);
    page.Title = ReadText(input);
    page.BaseName = ReadText(input);
    page.CardLines.resize(static_cast<std::size_t>(page.CardCount));
    for (auto& lines : page.CardLines) {
        const int count = input.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < count; ++i)
            lines.push_back(ReadText(input));
    }

    const std::optional<long long> number = fuzz::ReadDecimal(page.IndexText);
    const std::string index =
        "page index " + fuzz::Shown(page.IndexText) + " (" + std::to_string(page.IndexValue) + ")";
    std::string deck;
    try {
        ComposeDeck(page, deck);
    } catch (const CompositionError&) {
        fuzz::Check(!number.has_value(), "composing fails only for an index that is no integer",
                    index);
        return 0;
    }
    fuzz::Check(number.has_value(), "an index that is no integer fails composition", index);
    fuzz::Check(deck.rfind("<?xml ", 0) == 0 && deck.size() >= 6 &&
                    deck.compare(deck.size() - 6, 6, "</wml>") == 0,
                "the deck runs from the XML declaration to </wml>", fuzz::Shown(deck));

    std::vector<std::string> texts = {page.Author, page.Title, page.BaseName};
    for (const auto& lines : page.CardLines)
        texts.insert(texts.end(), lines.begin(), lines.end());
    std::vector<char32_t> codePoints;
    for (const std::string& text : texts)
        if (!DecodeUtf8(text, codePoints))
            return 0; // writing the page file refuses it
    // The window's Save writes its deck unchecked, on the strength of this.
    if (DecodeUtf8(page.IndexText, codePoints))
        fuzz::Check(DecodeUtf8(deck, codePoints), "the deck of UTF-8 texts is UTF-8",
                    [&] { return fuzz::Shown(deck); });

    // Whatever the texts hold.
    const std::string shownDeck = "\n" + fuzz::Shown(deck);
    const std::optional<std::string> error = test::XmlError(deck);
    fuzz::Check(!error.has_value(), "the deck is well-formed XML to Qt",
                [&] { return *error + shownDeck; });
    const std::optional<std::string> libxmlError = test::WmlWellFormednessError(deck);
    fuzz::Check(!libxmlError.has_value(), "the deck is well-formed XML to libxml2",
                [&] { return *libxmlError + shownDeck; });
    const std::optional<std::string> invalid = test::WmlValidityError(deck);
    fuzz::Check(!invalid.has_value(), "the deck is valid WML 1.1",
                [&] { return *invalid + shownDeck; });
    const ReadDeck read = Read(deck);
    fuzz::Check(read.cardIds.size() == page.CardCount && read.texts.size() == page.CardCount &&
                    read.links.size() == static_cast<std::size_t>(page.CardCount),
                "the deck has each card with its text and link line", shownDeck);
    for (int card = 1; card <= page.CardCount; ++card) {
        const auto at = static_cast<qsizetype>(card - 1);
        fuzz::Check(read.cardIds[at] == QStringLiteral("card%1").arg(card),
                    "the cards are numbered from 1",
                    [&] { return Shown(read.cardIds[at]) + shownDeck; });
        const QStringList& links = read.links[static_cast<std::size_t>(at)];
        fuzz::Check(links.size() == 2, "every link line holds two links", shownDeck);
        if (!IsFieldText(page.BaseName))
            continue;
        const Target expected[] = {ExpectedBack(page, card, *number),
                                   ExpectedNext(page, card, *number)};
        for (int k = 0; k < 2; ++k) {
            const std::optional<Target> target = Decoded(links[k]);
            fuzz::Check(target.has_value() && *target == expected[k],
                        "a link, decoded, names the file and card the inputs give", [&] {
                            return Shown(links[k]) + " for " + fuzz::Shown(expected[k].file) +
                                   " #" + expected[k].fragment + shownDeck;
                        });
        }
    }

    // Where the user typed no markup of their own.
    const auto plain = [](const std::string& text) {
        return IsFieldText(text) && !test::HoldsMarkup(text);
    };
    if (plain(page.Author))
        CheckReadsBack(read.author, FromUtf8(page.Author), "the deck names the author as typed",
                       shownDeck);
    for (int card = 1; card <= page.CardCount; ++card) {
        const auto at = static_cast<qsizetype>(card - 1);
        if (plain(page.Title))
            CheckReadsBack(read.titles[at], FromUtf8(page.Title),
                           "every card bears the title as typed", shownDeck);
        const auto& lines = page.CardLines[static_cast<std::size_t>(card - 1)];
        if (!std::all_of(lines.begin(), lines.end(), plain))
            continue;
        QString text;
        for (const std::string& line : lines)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + FromUtf8(line) + u'\x01';
        if (!text.isEmpty())
            text += u'\n';
        CheckReadsBack(read.texts[at], text, "a card's text reads back as its lines", shownDeck);
    }

    // Where the cards' markup, as typed, would leave the deck valid. Only
    // tags and text: references, variables, comments, processing
    // instructions and prefixed names have rules of their own.
    const auto tagsAndText = [](const std::string& line) {
        return IsFieldText(line) &&
               std::none_of(line.begin(), line.end(),
                            [](char c) { return c == '&' || c == '$'; }) &&
               line.find("<!") == std::string::npos && line.find("<?") == std::string::npos &&
               line.find(':') == std::string::npos;
    };
    if (std::all_of(page.CardLines.begin(), page.CardLines.end(), [&](const auto& lines) {
            return std::all_of(lines.begin(), lines.end(), tagsAndText);
        })) {
        const std::string typed = DeckAsTyped(deck, page);
        if (!test::WmlValidityError(typed))
            fuzz::Check(deck == typed, "markup that leaves the deck valid is written as typed",
                        [&] { return fuzz::Shown(typed) + shownDeck; });
    }
    return 0;
}
