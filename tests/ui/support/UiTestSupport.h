#pragma once

#include "ui/widgets/CardMemo.h"
#include "ui/window/Main.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <vector>

#include <sys/types.h>

// Lets test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace leafcraft::test {

// What a message box showed, taken while it was up.
struct SeenMessageBox {
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    bool modal = false;
    QWidget* owner = nullptr;
};

// Answers the message boxes the program shows, as a user would: by a mouse
// click on the button with the given caption. A box that comes when no answer
// is waiting is recorded and closed with Escape, so a test never hangs on it.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer();

    // The caption of the button to press in the next box; answers queue up.
    void answer(const QString& caption) { answers_.push_back(caption); }
    const std::vector<SeenMessageBox>& seen() const { return seen_; }
    int unexpected() const { return unexpected_; }

private:
    void poll();

    std::deque<QString> answers_;
    std::vector<SeenMessageBox> seen_;
    int unexpected_ = 0;
    std::unique_ptr<QTimer> timer_;
};

// The name of the window's control that has the focus: the focused widget or
// the nearest of its parents with a name (the tab strip counts as tcCards).
QString FocusedControl();

// The lines of a card's text box (CardLines) as text, to compare with what a test typed.
QStringList CardLineTexts(const QPlainTextEdit& box);

// Presses a key where the focus is, as the keyboard would.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types text where the focus is.
void TypeText(const QString& text);

// A shown, active main window on a fresh card-count setting.
std::unique_ptr<TMainFrame> ShowMainWindow();

// A test with the main window shown and the focus in the first card's text.
class CardTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = ShowMainWindow();
        window->memText1->setFocus();
    }
    void TearDown() override {
        MainFrame = nullptr;
        window.reset();
    }

    std::unique_ptr<TMainFrame> window;
};

// While alive, the process's file accesses are checked as the unprivileged
// user "nobody" when the tests run as root (root ignores file modes).
class UnprivilegedScope {
public:
    UnprivilegedScope();
    ~UnprivilegedScope();
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

private:
    bool switched_ = false;
};

} // namespace leafcraft::test
