#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;

namespace leafcraft {

// A card's text box: words wrap at the box's width, a vertical scroll bar and
// no sideways scrolling; Enter starts a new line and Tab leaves the box.
// Shift+Enter and a typed or pasted line or paragraph separator end a line just
// as Enter does, and the box takes no character that XML forbids, so its text
// holds line feeds as its only line breaks.
class TCardMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    // The longest line a card takes; the rest of a longer line is dropped.
    static constexpr int kMaxLineLength = 4096;

    // A paragraph holding a run of more characters than this without a place
    // where a line may break makes the box wrap anywhere, not at words.
    static constexpr int kLongestWrappedWord = 1000;

    explicit TCardMemo(QWidget* parent = nullptr);

    // The lines the box displays, top to bottom: every line break the user
    // typed and every place the box wraps a long line ends a line, and a wrap
    // adds or removes no character. An empty last line is left out, so an
    // empty box has no lines. Each line is cut at kMaxLineLength characters.
    QStringList lineList();

    // The line list in one text, the lines joined by `separator`.
    QString joinedLines(QChar separator);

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
    // Hands each line of the line list, in order, to `take`.
    template <typename Take> void forEachLine(Take take);
    void chooseWrapMode(int position, int charsRemoved, int charsAdded);
};

} // namespace leafcraft
