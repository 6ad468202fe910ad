#pragma once

#include <QClipboard>
#include <QLineEdit>

class QContextMenuEvent;
class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;

namespace leafcraft {

// A one-line field: it holds no line break and no character XML forbids, and
// no length limit cuts what is typed or pasted. Pasted or dropped text goes in
// up to its first line break (CR, LF, U+2028, U+2029), as one undoable edit.
class TLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TLineEdit(QWidget* parent = nullptr);
    TLineEdit(const QString& text, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Inserts what the field takes of the clipboard's text in place of the
    // selection, as one undoable edit.
    void pasteFirstLine(QClipboard::Mode mode);
};

} // namespace leafcraft
