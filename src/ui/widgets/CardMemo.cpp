#include "ui/widgets/CardMemo.h"

#include "ui/platform/EmptyClipboardPaste.h"
#include "ui/platform/FractionalScaleFrame.h"
#include "ui/platform/LongRunWrap.h"
#include "ui/widgets/FieldText.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace leafcraft {

TCardMemo::TCardMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    DrawFrameOnTop(*this);
    WrapLongRunsAnywhere(*this);
}

void TCardMemo::keyPressEvent(QKeyEvent* event) {
    if (IsAltChord(*event)) {
        event->accept();
        return;
    }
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
    return HoldsTextToPaste(source);
}

void TCardMemo::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !HoldsTextToPaste(source))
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

} // namespace leafcraft
