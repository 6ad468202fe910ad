#include "ui/widgets/CardLines.h"

#include "ui/widgets/FieldText.h"

#include "page/Escaping.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace leafcraft {

namespace {

// Cuts a line of UTF-8 after `count` characters.
void KeepFirstCharacters(Text& line, int count) {
    if (line.size() <= static_cast<std::size_t>(count))
        return; // no more bytes than characters allowed
    int characters = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const bool startsCharacter = (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == count) {
            line.resize(at);
            return;
        }
    }
}

} // namespace

std::vector<Text> CardLines(const QPlainTextEdit& box) {
    QTextDocument* document = box.document();
    // The document's characters in one piece, each block's text at its position:
    // one pass over the document instead of a copy of every block.
    const QString text = document->toRawText();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    std::vector<Text> lines;
    std::vector<std::size_t> wraps;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block); // lays the block out if it is not yet
        // The block's own text, without its separator.
        const QStringView blockText =
            QStringView(text).mid(block.position(), std::max(block.length() - 1, 0));
        // Where the box begins the block's lines after the first, in bytes of its UTF-8.
        wraps.clear();
        const QTextLayout* blockLayout = block.layout();
        std::size_t offset = 0;
        qsizetype unit = 0;
        for (int i = 1; i < blockLayout->lineCount(); ++i) {
            const qsizetype start = blockLayout->lineAt(i).textStart();
            offset += PageTextLength(blockText.mid(unit, start - unit));
            unit = start;
            wraps.push_back(offset);
        }
        for (Text& line : WrappedCardLines(ToPageText(blockText), wraps)) {
            KeepFirstCharacters(line, kMaxCardLineLength);
            lines.push_back(std::move(line));
        }
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace leafcraft
