#include "ui/widgets/CardLines.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <optional>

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
        if (blockLayout->lineCount() == 0)
            next(blockText);
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            next(blockText.mid(line.textStart(), line.textLength()));
        }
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
