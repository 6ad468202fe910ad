#include "ui/CardMemo.h"

#include "ui/FieldText.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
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

void TCardMemo::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Shift+Enter would put a line separator inside the paragraph.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent enter(event->type(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        event->isAutoRepeat(), static_cast<quint16>(event->count()));
        QPlainTextEdit::keyPressEvent(&enter);
        event->setAccepted(enter.isAccepted());
        return;
    }
    const QString typed = event->text();
    if (InsertsText(typed) && CardText(typed) != typed) {
        event->accept();
        insertCardText(CardText(typed));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TCardMemo::inputMethodEvent(QInputMethodEvent* event) {
    PassTakenCommit(event, CardText,
                    [this](QInputMethodEvent* taken) { QPlainTextEdit::inputMethodEvent(taken); });
}

bool TCardMemo::canInsertFromMimeData(const QMimeData* source) const {
    return source != nullptr && source->hasText() && !source->text().isEmpty();
}

void TCardMemo::insertFromMimeData(const QMimeData* source) {
    // Qt 6.4's own insertFromMimeData reads the first format of the data
    // unchecked, and an empty clipboard has none: never hand it the data.
    if (isReadOnly() || !canInsertFromMimeData(source))
        return;
    insertCardText(CardText(source->text()));
}

void TCardMemo::insertCardText(const QString& text) {
    if (text.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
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
