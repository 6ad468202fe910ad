#include "ui/widgets/LineEdit.h"

#include "ui/widgets/ContextMenuPaste.h"
#include "ui/widgets/FieldText.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <limits>

namespace leafcraft {

TLineEdit::TLineEdit(QWidget* parent) : TLineEdit(QString(), parent) {}

TLineEdit::TLineEdit(const QString& text, QWidget* parent) : QLineEdit(parent) {
    // Qt's default limit of 32767 characters would cut a long paste without a word.
    setMaxLength(std::numeric_limits<int>::max());
    setText(text);
}

void TLineEdit::keyPressEvent(QKeyEvent* event) {
    if (IsAltChord(*event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        event->accept();
        pasteFirstLine(QClipboard::Clipboard);
        return;
    }
    // A key whose text holds a line break or a forbidden character (a compose
    // sequence can give one) puts in what the field takes of it.
    const QString typed = event->text();
    if (InsertsText(typed) && !isReadOnly() && OneLineText(typed) != typed) {
        event->accept();
        if (const QString taken = OneLineText(typed); !taken.isEmpty())
            insert(taken);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    PassTakenCommit(event, OneLineText,
                    [this](QInputMethodEvent* taken) { QLineEdit::inputMethodEvent(taken); });
}

void TLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    // Where the desktop has a selection clipboard (X11), a middle click pastes
    // it; that is a paste like any other.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        event->accept();
        deselect();
        pasteFirstLine(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (menu == nullptr)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    RoutePasteItem(*menu, *this, [this] { pasteFirstLine(QClipboard::Clipboard); });
    menu->popup(event->globalPos());
}

void TLineEdit::dropEvent(QDropEvent* event) {
    const QMimeData* dragged = event->mimeData();
    if (dragged == nullptr || !dragged->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // Dropped text goes in like pasted text: QLineEdit places it, but only
    // what the field takes of it.
    QMimeData taken;
    taken.setText(OneLineText(dragged->text()));
    QDropEvent cut(event->position(), event->possibleActions(), &taken, event->buttons(),
                   event->modifiers(), event->type());
    cut.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&cut);
    event->setDropAction(cut.dropAction());
    event->setAccepted(cut.isAccepted());
}

void TLineEdit::pasteFirstLine(QClipboard::Mode mode) {
    if (isReadOnly())
        return;
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    // As with QLineEdit's own paste, pasting nothing over a selection deletes it.
    if (pasted.isEmpty() && !hasSelectedText())
        return;
    insert(OneLineText(pasted));
}

} // namespace leafcraft
