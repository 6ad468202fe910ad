#include "ui/widgets/CardLines.h"

#include "page/Escaping.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace leafcraft {

namespace {

// Cuts a line after `count` characters without splitting a surrogate pair.
QStringView FirstCharacters(QStringView line, int count) {
    if (line.size() <= count)
        return line; // no more code units than characters allowed
    qsizetype end = 0;
    for (int characters = 0; characters < count && end < line.size(); ++characters)
        end += line.at(end).isHighSurrogate() && end + 1 < line.size() ? 2 : 1;
    return line.first(end);
}

// The paragraph with one byte for each UTF-16 unit, so that a byte's place is
// the unit's: ASCII as itself, any other unit as a byte that the deck reads as
// plain text. Only ASCII decides where markup stands.
std::string UnitBytes(QStringView paragraph) {
    std::string bytes(static_cast<std::size_t>(paragraph.size()), '\x80');
    for (qsizetype i = 0; i < paragraph.size(); ++i)
        if (paragraph.at(i).unicode() < 0x80)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(paragraph.at(i).unicode());
    return bytes;
}

// Where the box wraps a paragraph, except that a wrap never falls inside a
// piece that the deck keeps whole (a tag, a comment, a reference...), which
// the break would turn into text: such a wrap moves to the start of the piece,
// or goes when that start is already at or before the line's own start.
// `wraps` are the positions where the lines after the first begin, in order.
std::vector<qsizetype> WrapsOutsidePieces(QStringView paragraph, std::vector<qsizetype> wraps) {
    const std::vector<WholePiece> pieces = WholePieces(UnitBytes(paragraph));
    std::vector<qsizetype> kept;
    auto piece = pieces.begin();
    for (qsizetype wrap : wraps) {
        while (piece != pieces.end() && static_cast<qsizetype>(piece->end) <= wrap)
            ++piece;
        if (piece != pieces.end() && static_cast<qsizetype>(piece->begin) < wrap)
            wrap = static_cast<qsizetype>(piece->begin);
        if (wrap > (kept.empty() ? 0 : kept.back()))
            kept.push_back(wrap);
    }
    return kept;
}

// Hands each line of the line list, in order, to `take`.
template <typename Take> void ForEachLine(const QPlainTextEdit& box, Take take) {
    QTextDocument* document = box.document();
    // The document's characters in one piece, each block's text at its position:
    // one pass over the document instead of a copy of every block.
    const QString text = document->toRawText();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // A line is handed on only once the next one is known, so that an empty
    // last line can be left out.
    std::optional<QStringView> pending;
    const auto next = [&](QStringView line) {
        if (pending)
            take(*pending);
        pending = FirstCharacters(line, kMaxCardLineLength);
    };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block); // lays the block out if it is not yet
        // The block's own text, without its separator.
        const QStringView blockText =
            QStringView(text).mid(block.position(), std::max(block.length() - 1, 0));
        const QTextLayout* blockLayout = block.layout();
        std::vector<qsizetype> wraps;
        for (int i = 1; i < blockLayout->lineCount(); ++i)
            wraps.push_back(blockLayout->lineAt(i).textStart());
        if (!wraps.empty())
            wraps = WrapsOutsidePieces(blockText, std::move(wraps));
        qsizetype start = 0;
        for (const qsizetype wrap : wraps) {
            next(blockText.mid(start, wrap - start));
            start = wrap;
        }
        next(blockText.mid(start));
    }
    if (pending && !pending->isEmpty())
        take(*pending);
}

} // namespace

QStringList CardLineList(const QPlainTextEdit& box) {
    QStringList lines;
    ForEachLine(box, [&lines](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QString JoinedCardLines(const QPlainTextEdit& box, QChar separator) {
    QString joined;
    qsizetype count = 0;
    ForEachLine(box, [&](QStringView line) {
        if (count++ > 0)
            joined += separator;
        joined += line;
    });
    return joined;
}

} // namespace leafcraft
