#pragma once

#include <QPlainTextEdit>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;

namespace leafcraft {

// A card's text box: words wrap at the box's width, a vertical scroll bar and
// no sideways scrolling; Enter starts a new line and Tab leaves the box.
// Shift+Enter and a typed or pasted line or paragraph separator end a line just
// as Enter does, and the box takes no character that XML forbids, so its text
// holds line feeds as its only line breaks. Its lines are read by CardLines
// (CardLines.h).
class TCardMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TCardMemo(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Every paste, middle-click paste and drop comes here. Only text is taken:
    // a paste with no text to paste does nothing.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts text in place of the selection as one undoable edit.
    void insertCardText(const QString& text);
};

} // namespace leafcraft
