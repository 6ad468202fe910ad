// Composing a deck from any inputs never crashes, and fails only for a page
// index text that is not an integer. Where no input holds markup of its own and
// every input is text the window can hold, the deck is well-formed XML, and read
// back by a real parser it gives the author, the title, the card lines and the
// link targets that the inputs give.
#include "FuzzCheck.h"

#include "page/Deck.h"
#include "support/XmlCheck.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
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

// A WML browser reads "$$" as one dollar sign.
QString AsWmlReadsIt(QString text) {
    return text.replace(QStringLiteral("$$"), QStringLiteral("$"));
}
// Every XML parser reads a tab in an attribute value as a blank.
QString Blanked(QString text) { return text.replace(u'\t', u' '); }
// UTF-8 as it is: a byte-order mark at the start stays a character, as it does
// inside the deck.
QString FromUtf8(const std::string& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}
QString AsWmlReadsIt(const std::string& text) { return AsWmlReadsIt(FromUtf8(text)); }

// The link targets that the inputs give, worked out here on their own.
std::string ExpectedBack(const PageInputs& page, int card, long long number) {
    const std::string lastCard = "#card" + std::to_string(page.CardCount);
    if (card > 1)
        return "#card" + std::to_string(card - 1);
    if (page.IndexValue == 0)
        return page.BaseName + ".wml" + lastCard;
    return page.BaseName + std::to_string(number - 1) + ".wml" + lastCard;
}
std::string ExpectedNext(const PageInputs& page, int card, long long number) {
    if (card < page.CardCount)
        return "#card" + std::to_string(card + 1);
    return page.BaseName + std::to_string(number + 1) + ".wml";
}

// What a reader finds in the deck.
struct ReadDeck {
    QString author;
    QStringList cardIds, titles;
    QStringList texts; // each card's text, a \x01 standing for each <br/>
    QStringList links; // every href, in order
};

ReadDeck Read(const std::string& deck) {
    ReadDeck read;
    QXmlStreamReader reader(QByteArray(deck.data(), static_cast<qsizetype>(deck.size())));
    bool inText = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto attributes = reader.attributes();
            if (reader.name() == u"meta" && attributes.value(QLatin1String("name")) == u"author")
                read.author = attributes.value(QLatin1String("content")).toString();
            if (reader.name() == u"card") {
                read.cardIds << attributes.value(QLatin1String("id")).toString();
                read.titles << attributes.value(QLatin1String("title")).toString();
            }
            if (reader.name() == u"p" && attributes.value(QLatin1String("align")) == u"left") {
                inText = true;
                read.texts << QString();
            }
            if (reader.name() == u"br" && inText)
                read.texts.last() += u'\x01';
            if (reader.name() == u"a")
                read.links << attributes.value(QLatin1String("href")).toString();
        } else if (reader.isEndElement() && reader.name() == u"p") {
            inText = false;
        } else if (reader.isCharacters() && inText) {
            read.texts.last() += reader.text();
        }
    }
    return read;
}

std::string Shown(const QString& text) { return fuzz::Shown(text.toStdString()); }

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
    for (const std::string& text : texts)
        if (!IsFieldText(text) || test::HoldsMarkup(text))
            return 0;

    // From here on no input holds markup of its own.
    const std::optional<std::string> error = test::XmlError(deck);
    fuzz::Check(!error.has_value(), "the deck is well-formed XML",
                (error ? *error : std::string()) + "\n" + fuzz::Shown(deck));
    const ReadDeck read = Read(deck);
    const std::string shownDeck = "\n" + fuzz::Shown(deck);
    fuzz::Check(Blanked(AsWmlReadsIt(read.author)) == Blanked(AsWmlReadsIt(page.Author)),
                "the deck names the author as typed", Shown(read.author) + shownDeck);
    fuzz::Check(read.cardIds.size() == page.CardCount && read.texts.size() == page.CardCount &&
                    read.links.size() == 2 * page.CardCount,
                "the deck has each card with its text and two links", shownDeck);
    for (int card = 1; card <= page.CardCount; ++card) {
        const auto at = static_cast<qsizetype>(card - 1);
        fuzz::Check(read.cardIds[at] == QStringLiteral("card%1").arg(card),
                    "the cards are numbered from 1", Shown(read.cardIds[at]) + shownDeck);
        fuzz::Check(Blanked(AsWmlReadsIt(read.titles[at])) == Blanked(AsWmlReadsIt(page.Title)),
                    "every card bears the title as typed", Shown(read.titles[at]) + shownDeck);
        QString text;
        for (const std::string& line : page.CardLines[static_cast<std::size_t>(card - 1)])
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + FromUtf8(line) + u'\x01';
        if (!text.isEmpty())
            text += u'\n';
        fuzz::Check(AsWmlReadsIt(read.texts[at]) == AsWmlReadsIt(text),
                    "a card's text reads back as its lines", Shown(read.texts[at]) + shownDeck);
        // A target names a file: the base name in it is read as it is, "$$" included.
        const QString back = FromUtf8(ExpectedBack(page, card, *number));
        const QString next = FromUtf8(ExpectedNext(page, card, *number));
        fuzz::Check(AsWmlReadsIt(read.links[2 * at]) == back,
                    "the back link leads where the inputs say",
                    Shown(read.links[2 * at]) + " instead of " + Shown(back) + shownDeck);
        fuzz::Check(AsWmlReadsIt(read.links[2 * at + 1]) == next,
                    "the forward link leads where the inputs say",
                    Shown(read.links[2 * at + 1]) + " instead of " + Shown(next) + shownDeck);
    }
    return 0;
}
