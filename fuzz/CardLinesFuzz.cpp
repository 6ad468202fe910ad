// The line list of a card's text box, for any pasted text at several widths: no line
// holds a line break, no line is longer than the cut, the lines joined give
// back the box's text without its line breaks (where a line was cut, the rest
// of it is missing and nothing else), and no wrap breaks a tag or another piece
// that the deck keeps whole.
#include "FuzzApplication.h"
#include "FuzzCheck.h"

#include "page/Escaping.h"
#include "ui/widgets/CardLines.h"
#include "ui/widgets/CardMemo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace leafcraft;

namespace {

// Characters that make line breaking hard, picked by the high bytes of the input.
const char16_t kHardCharacters[] = {
    0x2028, 0x2029, 0x0085, 0x000B, 0x000C, 0x0000, // separators, controls
    0x0301, 0x0336, 0x20DD, 0x0489,                 // combining marks
    0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, 0x00AD, // zero-width characters, soft hyphen
    0x00A0, 0x2007, 0x202F, 0x3000, 0x1680,         // spaces, no-break and wide
    0x0416, 0x044F, 0x05D0, 0x0627, 0x0E01, 0x0915, // letters of other scripts
    0x4E00, 0x3042, 0xAC00, 0xFF21,                 // wide letters
    0xD83D, 0xDE00, 0xD800, 0xDFFF,                 // surrogates, paired or lone
    0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF, 0xFDD0, 0xFDD1, // object marks and non-characters
    0x202E, 0x200F, 0x0009,                         // direction marks, tab
};
constexpr std::size_t kHardCount = sizeof kHardCharacters / sizeof kHardCharacters[0];

const int kWidths[] = {1, 30, 120, 209, 400};

// Long enough for a line past the cut, short enough to lay out in a moment.
constexpr qsizetype kLongestText = 6000;

// ASCII bytes stand for themselves; a high byte stands for a hard character, a
// run of the character before it, or a raw UTF-16 unit from the next two bytes.
QString TextFrom(const std::uint8_t* data, std::size_t size) {
    QString text;
    for (std::size_t i = 0; i < size && text.size() < kLongestText; ++i) {
        const unsigned byte = data[i];
        if (byte < 0x80) {
            text += QChar(static_cast<char16_t>(byte));
        } else if (byte < 0x80 + kHardCount) {
            text += QChar(kHardCharacters[byte - 0x80]);
        } else if (byte >= 0xF0 && i + 1 < size) {
            // A long word: the character before, repeated up to some thousands of times.
            const QChar last = text.isEmpty() ? QChar(u'w') : text.back();
            text += QString(static_cast<qsizetype>(data[++i]) * (byte - 0xEF), last);
        } else if (i + 2 < size) {
            text += QChar(static_cast<char16_t>(data[i + 1] | data[i + 2] << 8));
            i += 2;
        }
    }
    return text;
}

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QString WithoutLineBreaks(const QString& text) {
    QString kept;
    for (const QChar c : text)
        if (!IsLineBreak(c))
            kept += c;
    return kept;
}

// The number of characters, a surrogate pair counting as one.
qsizetype Characters(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return count;
}

std::string Shown(const QString& text) {
    std::string shown;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'\\') {
            shown += static_cast<char>(u);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(u));
            shown += buffer;
        }
    }
    return '"' + shown.substr(0, 2000) + (shown.size() > 2000 ? "\"..." : "\"");
}

// Whether lines[from...] are the text from `at` on: each line stands where the
// one before it ended, except after a line cut at the longest length, where the
// rest of that line is missing and the next line may stand at any later place
// that holds it; each such place is tried. With no line cut, the lines use up
// the whole text.
bool LinesFollowOn(const QStringList& lines, const QString& text, qsizetype from, qsizetype at) {
    for (qsizetype i = from; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (text.mid(at, line.size()) != line)
            return false;
        at += line.size();
        if (Characters(line) < kMaxCardLineLength)
            continue;
        if (i + 1 == lines.size())
            return true; // the text's end was cut off with the last line
        for (qsizetype next = text.indexOf(lines[i + 1], at); next >= 0;
             next = text.indexOf(lines[i + 1], next + 1)) {
            if (LinesFollowOn(lines, text, i + 1, next))
                return true;
        }
        return false;
    }
    return at == text.size();
}

// A line as the box showed it: U+FEFF at its start stays, where fromUtf8 would take it for a
// byte-order mark.
QString Decoded(const Text& line) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
}

TCardMemo* Memo() {
    static TCardMemo* memo = [] {
        fuzz::StartApplication();
        return new TCardMemo;
    }();
    return memo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    TCardMemo* memo = Memo();
    const int width = kWidths[data[0] % (sizeof kWidths / sizeof kWidths[0])];
    // Emptied before the new width, so that the last input's text is not laid out again.
    memo->clear();
    memo->resize(width, 141);
    // The text goes in as a paste does, through whatever the box makes of it.
    const QString text = TextFrom(data + 1, size - 1);
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
        memo->paste();
    }

    // The text as the box holds it: blocks and soft line breaks stand as separators.
    const QString held = memo->document()->toRawText();
    const QString expected = WithoutLineBreaks(held);
    QStringList lines;
    for (const Text& line : CardLines(*memo))
        lines << Decoded(line);
    const auto context = [&] { return "width " + std::to_string(width) + ", text " + Shown(held); };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const auto which = [&] {
            return "line " + std::to_string(i) + " " + Shown(line) + "; " + context();
        };
        fuzz::Check(std::none_of(line.begin(), line.end(), IsLineBreak),
                    "no line holds a line break", which);
        fuzz::Check(Characters(line) <= kMaxCardLineLength, "no line is longer than the cut",
                    which);
    }
    fuzz::Check(LinesFollowOn(lines, expected, 0, 0),
                "the lines are the text, in order, each one where the one before ended, and "
                "only a cut line loses the rest of itself",
                [&] { return std::to_string(lines.size()) + " lines; " + context(); });
    // Every paragraph shows at least one line; an empty last one gives none.
    const qsizetype paragraphs = held.count(QChar::ParagraphSeparator) + 1 -
                                 (held.isEmpty() || held.back() == QChar::ParagraphSeparator);
    // Each piece that the deck keeps whole stands whole in a line, where no
    // line was cut. The check reads the paragraph as UTF-8, the form the deck
    // reads; a paragraph with a lone surrogate has no such form.
    const bool cut = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return Characters(line) >= kMaxCardLineLength;
    });
    if (!cut && lines.size() < 200) {
        for (const QString& paragraph : held.split(QChar::ParagraphSeparator)) {
            const std::string bytes = paragraph.toStdString();
            if (QString::fromStdString(bytes) != paragraph)
                continue;
            for (const WholePiece& piece : WholePieces(bytes)) {
                const QString whole =
                    QString::fromStdString(bytes.substr(piece.begin, piece.end - piece.begin));
                fuzz::Check(std::any_of(lines.begin(), lines.end(),
                                        [&](const QString& line) { return line.contains(whole); }),
                            "no wrap breaks a piece that the deck keeps whole",
                            [&] { return Shown(whole) + "; " + context(); });
            }
        }
    }
    fuzz::Check(lines.size() >= paragraphs, "every paragraph gives at least one line", [&] {
        return std::to_string(lines.size()) + " lines for " + std::to_string(paragraphs) +
               " paragraphs; " + context();
    });
    return 0;
}
