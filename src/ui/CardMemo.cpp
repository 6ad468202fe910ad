#include "ui/CardMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace leafcraft {

namespace {

// Cuts a line after `count` characters without splitting a surrogate pair.
QString FirstCharacters(const QString& line, int count) {
    QString cut;
    int characters = 0;
    for (qsizetype i = 0; i < line.size() && characters < count; ++characters) {
        const qsizetype width = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        cut += line.mid(i, width);
        i += width;
    }
    return cut;
}

// A widget that has never been shown (a card on a tab not yet opened) has
// not been told its size; the text box wraps by its viewport's width, so it
// must know it before its lines are read.
void DeliverPendingResize(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_PendingResizeEvent))
        return;
    widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent resize(widget->size(), QSize());
    QCoreApplication::sendEvent(widget, &resize);
}

} // namespace

TCardMemo::TCardMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
}

QStringList TCardMemo::lineList() {
    DeliverPendingResize(this);
    DeliverPendingResize(viewport());

    QStringList lines;
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block); // lays the block out if it is not yet
        const QString text = block.text();
        const QTextLayout* blockLayout = block.layout();
        if (blockLayout->lineCount() == 0) {
            lines << FirstCharacters(text, kMaxLineLength);
            continue;
        }
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            lines << FirstCharacters(text.mid(line.textStart(), line.textLength()), kMaxLineLength);
        }
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace leafcraft
