#include "ui/widgets/DirectoryEdit.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Lets GoogleTest show texts as texts in its messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace leafcraft {
namespace {

namespace fs = std::filesystem;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Replaces "{tmp}" in a case's text with the test's temporary directory, and "{root}" with the
// file system's root ("/", or the system drive's on Windows).
QString InTemp(const std::string& text, const test::TempDir& temp) {
    return Q(text)
        .replace(QStringLiteral("{tmp}"), Q(temp.path()))
        .replace(QStringLiteral("{root}"), QDir::rootPath());
}

// By its UTF-16 name: Windows would take a narrow name in its ANSI code page.
void MakeFolder(const QString& path) { fs::create_directories(fs::path(path.toStdU16String())); }

// The main window stands in as the field's parent: it records the keys that
// the field leaves to it, and has a second edit to hold the focus elsewhere.
class FieldWindow : public QWidget {
public:
    FieldWindow() {
        auto* layout = new QVBoxLayout(this);
        field = new TDirectoryEdit(this);
        other = new QLineEdit(this);
        layout->addWidget(field);
        layout->addWidget(other);
        resize(300, 80);
    }

    TDirectoryEdit* field = nullptr;
    QLineEdit* other = nullptr;
    std::vector<int> keysReachingWindow;

protected:
    void keyPressEvent(QKeyEvent* event) override { keysReachingWindow.push_back(event->key()); }
};

// Answers the folder picker that the next step opens, from inside the
// picker's own event loop. Whatever the answer does, the picker is closed
// afterwards, so that a failing test cannot hang on it.
class PickerAnswer {
public:
    explicit PickerAnswer(std::function<void(QFileDialog&)> answer) {
        QTimer::singleShot(0, &context_, [this, answer = std::move(answer)] {
            auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (picker == nullptr)
                return;
            opened_ = true;
            startFolder_ = picker->directory().absolutePath();
            answer(*picker);
            if (picker->isVisible()) {
                leftOpen_ = true;
                picker->reject();
            }
        });
    }

    bool opened() const { return opened_; }
    const QString& startFolder() const { return startFolder_; }
    // The answer did not manage to close the picker.
    bool leftOpen() const { return leftOpen_; }

private:
    QObject context_; // cancels the answer when no picker came up
    bool opened_ = false;
    bool leftOpen_ = false;
    QString startFolder_;
};

void PressPickerButton(QFileDialog& picker, QDialogButtonBox::ButtonRole role) {
    auto* buttons = picker.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == role) {
            ASSERT_TRUE(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "the picker has no button of role " << role;
}

// What a user does to choose a folder: go there, then press the OK button.
void ChooseFolder(QFileDialog& picker, const QString& folder) {
    picker.setDirectory(folder);
    PressPickerButton(picker, QDialogButtonBox::AcceptRole);
}

void CancelPicker(QFileDialog& picker) { PressPickerButton(picker, QDialogButtonBox::RejectRole); }

void EscapePicker(QFileDialog& picker) { QTest::keyClick(&picker, Qt::Key_Escape); }

// Moves the process into `folder` for one test.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const QString& folder) : saved_(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~CurrentDirectory() { QDir::setCurrent(saved_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    QString saved_;
};

class DirectoryEditTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openFreshWindow()); }

    // A new window with a new field, which has not chosen any folder yet.
    void openFreshWindow() {
        window_ = std::make_unique<FieldWindow>();
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        field().setFocus();
    }

    FieldWindow& window() { return *window_; }
    TDirectoryEdit& field() { return *window_->field; }

    // Types `text` into the emptied field.
    void typeText(const QString& text) {
        field().setFocus();
        field().selectAll();
        QTest::keyClick(&field(), Qt::Key_Delete);
        QTest::keyClicks(&field(), text);
        ASSERT_EQ(field().text(), text);
    }

    QToolButton* browseButton() {
        const QList<QToolButton*> buttons = field().findChildren<QToolButton*>();
        return buttons.size() == 1 ? buttons.front() : nullptr;
    }

    void clickBrowseButton() {
        QToolButton* button = browseButton();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens the picker with the mouse while another control has the focus, as
    // a user does who comes from elsewhere in the window.
    void browseByButton(PickerAnswer& answer) {
        window().other->setFocus();
        clickBrowseButton();
        QCoreApplication::processEvents();
        ASSERT_TRUE(answer.opened());
        ASSERT_FALSE(answer.leftOpen());
    }

    // The offscreen platform has no window manager to hand the activation back
    // to the window when the picker goes: the field must see to it itself.
    void expectFocusBackInField() {
        EXPECT_EQ(window().focusWidget(), &field());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        EXPECT_TRUE(field().hasFocus());
    }

    test::TempDir temp;

private:
    std::unique_ptr<FieldWindow> window_;
};

// --- Keys -------------------------------------------------------------------

TEST_F(DirectoryEditTest, TypedTextStaysAsTyped) {
    const std::vector<QString> typed = {
        "no/such/folder/", "relative", "  spaced out  ", "C:\\Windows\\", "/", "",
    };
    for (const QString& text : typed) {
        SCOPED_TRACE(text.toStdString());
        typeText(text);
        // Leaving the field must not tidy the text either.
        QTest::keyClick(&field(), Qt::Key_Tab);
        EXPECT_FALSE(field().hasFocus());
        EXPECT_EQ(field().text(), text);
    }
}

TEST_F(DirectoryEditTest, EnterIsLeftToTheWindow) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        typeText("some/folder");
        window().keysReachingWindow.clear();
        QTest::keyClick(&field(), key);
        EXPECT_EQ(window().keysReachingWindow, std::vector<int>{key});
        EXPECT_EQ(field().text(), "some/folder");
    }
}

TEST_F(DirectoryEditTest, TypedOrComposedLineBreaksAndForbiddenCharactersStayOut) {
    typeText("ab");
    // Keys whose text is a separator, or a printable character and then a
    // control character, as a compose sequence can give.
    for (const QString& keyText : {QString(QChar::LineSeparator), QString("c") + QChar(0x1B) + "d",
                                   QString(QChar::ParagraphSeparator)})
        QTest::sendKeyEvent(QTest::Click, &field(), Qt::Key_unknown, keyText, Qt::NoModifier);
    // An input method committing two lines.
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf16(u"e\u2028f"));
    QApplication::sendEvent(&field(), &composed);
    EXPECT_EQ(field().text(), "abcde");
}

// --- Pasting ----------------------------------------------------------------

enum class PasteRoute { CtrlV, ShiftInsert, ContextMenu };

std::string RouteName(PasteRoute route) {
    switch (route) {
    case PasteRoute::CtrlV:
        return "CtrlV";
    case PasteRoute::ShiftInsert:
        return "ShiftInsert";
    case PasteRoute::ContextMenu:
        return "ContextMenu";
    }
    return "Unknown";
}

void PrintTo(PasteRoute route, std::ostream* out) { *out << RouteName(route); }

class DirectoryEditPasteTest : public DirectoryEditTest,
                               public ::testing::WithParamInterface<PasteRoute> {
protected:
    void paste() {
        switch (GetParam()) {
        case PasteRoute::CtrlV:
            QTest::keyClick(&field(), Qt::Key_V, Qt::ControlModifier);
            return;
        case PasteRoute::ShiftInsert:
            QTest::keyClick(&field(), Qt::Key_Insert, Qt::ShiftModifier);
            return;
        case PasteRoute::ContextMenu:
            pasteFromContextMenu();
            return;
        }
    }

    void pasteFromContextMenu() {
        // Through the window, as the platform delivers it, so that the click
        // turns into a context menu request. A right click leaves the caret and
        // the selection where they are.
        const QPoint inField = field().mapTo(&window(), field().rect().center());
        QTest::mouseClick(window().windowHandle(), Qt::RightButton, {}, inField);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* pasteItem = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith("&Paste"))
                pasteItem = action;
        }
        ASSERT_NE(pasteItem, nullptr);
        ASSERT_TRUE(pasteItem->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pasteItem).center());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
};

TEST_P(DirectoryEditPasteTest, TakesTheFirstLineOnly) {
    struct Case {
        QString before;
        int selectionStart;
        int selectionLength; // 0: just the caret at selectionStart
        QString clipboard;
        QString after;
        int caretAfter;
    };
    const std::vector<Case> cases = {
        {"XY", 1, 0, "abc\ndef", "XabcY", 4},
        {"XY", 1, 0, "abc\r\ndef", "XabcY", 4},
        {"XY", 1, 0, "abc\rdef\nghi", "XabcY", 4},
        {"XY", 1, 0, "abc", "XabcY", 4},
        {"XY", 2, 0, "/home/user/\n", "XY/home/user/", 13},
        {"X--Y", 1, 2, "abc\ndef", "XabcY", 4},
        {"XY", 1, 0, "\nabc", "XY", 1},
        {"X--Y", 1, 2, "\nabc", "XY", 1},
        {"XY", 1, 0, QString::fromUtf16(u"abc\u2028def"), "XabcY", 4},
        {"XY", 1, 0, QString::fromUtf16(u"abc\u2029def"), "XabcY", 4},
        // Characters XML forbids are left out, tab and a surrogate pair stay.
        {"XY", 1, 0,
         QString::fromUtf16(u"a\x01\x1F"
                            u"b\uFFFE\uFFFFc\t\U0001F600") +
             QChar(0xDC00),
         QString::fromUtf16(u"Xabc\t\U0001F600Y"), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(("before " + c.before + ", pasting " + c.clipboard).toStdString());
        field().setText(c.before);
        if (c.selectionLength > 0)
            field().setSelection(c.selectionStart, c.selectionLength);
        else
            field().setCursorPosition(c.selectionStart);
        QApplication::clipboard()->setText(c.clipboard);

        paste();

        EXPECT_EQ(field().text(), c.after);
        EXPECT_EQ(field().cursorPosition(), c.caretAfter);
        // The paste is one ordinary edit: one undo takes it back.
        QTest::keyClick(&field(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field().text(), c.before);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, DirectoryEditPasteTest,
                         ::testing::Values(PasteRoute::CtrlV, PasteRoute::ShiftInsert,
                                           PasteRoute::ContextMenu),
                         [](const auto& info) { return RouteName(info.param); });

// --- The folder picker --------------------------------------------------------

// The picker these tests answer is Qt's own dialog, which the field shows everywhere but on
// Windows; there it shows the shell's folder dialog, which the Windows platform tests drive.
class DirectoryEditPickerTest : public DirectoryEditTest {
protected:
    void SetUp() override {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "the folder picker on Windows is the shell's dialog, not Qt's";
#endif
        DirectoryEditTest::SetUp();
    }
};

TEST_F(DirectoryEditPickerTest, ButtonAndAltDownOpenTheFolderPicker) {
    struct Case {
        const char* how;
        std::function<void()> act;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"browse button", [this] { clickBrowseButton(); }, true},
        {"Alt+Down", [this] { QTest::keyClick(&field(), Qt::Key_Down, Qt::AltModifier); }, true},
        {"Down alone", [this] { QTest::keyClick(&field(), Qt::Key_Down); }, false},
        {"Alt+Up", [this] { QTest::keyClick(&field(), Qt::Key_Up, Qt::AltModifier); }, false},
    };
    // The picker opens in the typed folder, which any user may write to, so that
    // its new-folder button is there to use.
    MakeFolder(InTemp("{tmp}/typed", temp));
    const CurrentDirectory inTemp(Q(temp.path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        typeText("typed");
        PickerAnswer answer([this](QFileDialog& picker) {
            EXPECT_EQ(picker.windowTitle(), QString::fromUtf8("Обзор папок"));
            EXPECT_TRUE(picker.isModal());
            EXPECT_EQ(picker.parentWidget(), &window());
            EXPECT_EQ(picker.fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(picker.testOption(QFileDialog::ShowDirsOnly));
            // The desktop's picker is asked for; with none on the test platform Qt's own comes.
            EXPECT_FALSE(picker.testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_FALSE(picker.testOption(QFileDialog::ReadOnly));
            auto* newFolder = picker.findChild<QToolButton*>("newFolderButton");
            ASSERT_NE(newFolder, nullptr);
            EXPECT_TRUE(newFolder->isVisible());
            EXPECT_TRUE(newFolder->isEnabled());
            CancelPicker(picker);
        });
        c.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.opened(), c.opens);
        EXPECT_FALSE(answer.leftOpen());
        EXPECT_EQ(field().text(), "typed");
    }
}

TEST_F(DirectoryEditPickerTest, PickerStartsAtTheNamedFolderOrTheLastChoiceOrTheRoot) {
    const QString work = InTemp("{tmp}/work", temp);
    const QString chosen = InTemp("{tmp}/chosen", temp);
    MakeFolder(work + "/sub");
    MakeFolder(chosen);
    test::WriteFile(temp / "file.txt", "x");
    const CurrentDirectory inTemp(Q(temp.path()));

    enum class Before { Nothing, ChoseFolder, CancelledInFolder };
    struct Case {
        const char* what;
        Before before;
        std::string text;
        std::string start;
    };
    const std::vector<Case> cases = {
        {"absolute folder", Before::Nothing, "{tmp}/work", "{tmp}/work"},
        {"trailing delimiter", Before::Nothing, "{tmp}/work/", "{tmp}/work"},
        {"relative folder", Before::Nothing, "work/sub", "{tmp}/work/sub"},
        {"relative with dots", Before::Nothing, "./work/sub/..", "{tmp}/work"},
        {"missing folder", Before::Nothing, "{tmp}/missing", "/"},
        {"missing relative folder", Before::Nothing, "missing", "/"},
        {"a file, not a folder", Before::Nothing, "{tmp}/file.txt", "/"},
        {"empty, nothing chosen yet", Before::Nothing, "", "/"},
        {"empty after a choice", Before::ChoseFolder, "", "{tmp}/chosen"},
        {"named folder over the last choice", Before::ChoseFolder, "work", "{tmp}/work"},
        {"missing folder after a choice", Before::ChoseFolder, "{tmp}/missing", "/"},
        {"empty after a cancelled browse", Before::CancelledInFolder, "", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last choice is remembered by the field, so every case needs a new one.
        ASSERT_NO_FATAL_FAILURE(openFreshWindow());

        if (c.before != Before::Nothing) {
            PickerAnswer earlier([&](QFileDialog& picker) {
                if (c.before == Before::ChoseFolder)
                    ChooseFolder(picker, chosen);
                else {
                    picker.setDirectory(chosen);
                    CancelPicker(picker);
                }
            });
            browseByButton(earlier);
        }
        typeText(InTemp(c.text, temp));

        PickerAnswer answer(CancelPicker);
        browseByButton(answer);
        EXPECT_EQ(answer.startFolder(), InTemp(c.start, temp));
    }
}

TEST_F(DirectoryEditPickerTest, OkPutsTheChosenFolderAsAFullPath) {
    MakeFolder(InTemp("{tmp}/work/sub", temp));
    MakeFolder(InTemp("{tmp}/рабочая папка", temp));
    const CurrentDirectory inTemp(Q(temp.path()));

    struct Case {
        std::string textBefore;
        std::string choice;
        std::string textAfter;
    };
    const std::vector<Case> cases = {
        {"typed", "{tmp}/work", "{tmp}/work"},
        {"", "{tmp}/work/sub", "{tmp}/work/sub"},
        {"work", "{tmp}/work", "{tmp}/work"},
        {"{tmp}/work/", "{tmp}/work/", "{tmp}/work"},
        {"{tmp}", "{tmp}/рабочая папка", "{tmp}/рабочая папка"},
        {"{tmp}", "/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // Set as the window sets it at start, so that the choice is the only
        // edit there is to undo.
        const QString before = InTemp(c.textBefore, temp);
        field().setText(before);
        PickerAnswer answer(
            [&](QFileDialog& picker) { ChooseFolder(picker, InTemp(c.choice, temp)); });
        browseByButton(answer);
        EXPECT_EQ(field().text(), InTemp(c.textAfter, temp));
        expectFocusBackInField();
        // Choosing is an edit like typing: one undo gives back the old text.
        QTest::keyClick(&field(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field().text(), before);
    }
}

TEST_F(DirectoryEditPickerTest, CancelLeavesTheTextAndGivesBackTheFocus) {
    MakeFolder(InTemp("{tmp}/work", temp));
    const std::vector<std::string> texts = {"{tmp}/work", "{tmp}/work/", "no such folder", ""};
    const std::vector<std::pair<const char*, void (*)(QFileDialog&)>> closings = {
        {"Cancel button", CancelPicker},
        {"Escape", EscapePicker},
    };
    for (const auto& [how, close] : closings) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(how) + " with " + text);
            const QString before = InTemp(text, temp);
            typeText(before);
            // Wander elsewhere in the picker before giving up.
            PickerAnswer answer([&, close = close](QFileDialog& picker) {
                picker.setDirectory(Q(temp.path()));
                close(picker);
            });
            browseByButton(answer);
            EXPECT_EQ(field().text(), before);
            expectFocusBackInField();
        }
    }
}

TEST_F(DirectoryEditPickerTest, FocusComesBackToTheFieldEitherWay) {
    MakeFolder(InTemp("{tmp}/work", temp));
    struct Opening {
        const char* how;
        std::function<void()> open;
    };
    const std::vector<Opening> openings = {
        {"browse button",
         [this] {
             window().other->setFocus();
             clickBrowseButton();
         }},
        {"Alt+Down", [this] { QTest::keyClick(&field(), Qt::Key_Down, Qt::AltModifier); }},
        // The window may open the picker while another of its controls has
        // the focus; the picker still hands it to the field.
        {"browse() from the window",
         [this] {
             window().other->setFocus();
             field().browse();
         }},
    };
    const std::vector<std::pair<const char*, std::function<void(QFileDialog&)>>> answers = {
        {"OK", [this](QFileDialog& picker) { ChooseFolder(picker, InTemp("{tmp}/work", temp)); }},
        {"Cancel", CancelPicker},
    };
    for (const Opening& opening : openings) {
        for (const auto& [name, answer] : answers) {
            SCOPED_TRACE(std::string(opening.how) + ", " + name);
            field().setFocus();
            PickerAnswer picker(answer);
            opening.open();
            QCoreApplication::processEvents();
            ASSERT_TRUE(picker.opened());
            ASSERT_FALSE(picker.leftOpen());
            expectFocusBackInField();
        }
    }
}

// --- Drops ------------------------------------------------------------------

struct DropResult {
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction proposed = Qt::IgnoreAction;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Drags `data` onto the field from outside and drops it, as a file manager
// does, with `keys` held.
DropResult DragAndDrop(QWidget& target, const QMimeData& data, QPoint at,
                       Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    DropResult result;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(&target, &enter);
    result.enterAccepted = enter.isAccepted();
    if (!result.enterAccepted)
        return result;
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(&target, &move);
    if (!move.isAccepted())
        return result;
    QDropEvent drop(at, offered, &data, Qt::LeftButton, keys);
    result.proposed = drop.proposedAction();
    QApplication::sendEvent(&target, &drop);
    result.dropAccepted = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

TEST_F(DirectoryEditTest, DroppedFolderOrFileGivesAFolderPath) {
    MakeFolder(InTemp("{tmp}/work/sub", temp));
    MakeFolder(InTemp("{tmp}/рабочая папка", temp));
    test::WriteFile(temp / "work/page.wml", "x");
    test::WriteFile(temp / "top file.txt", "x");
    ASSERT_TRUE(field().acceptDrops());

    struct Case {
        std::vector<std::string> dropped;
        bool alsoAsText; // some file managers offer the paths as text too
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"{tmp}/work"}, false, "{tmp}/work"},
        {{"{tmp}/work/"}, false, "{tmp}/work"},
        {{"{tmp}/рабочая папка"}, false, "{tmp}/рабочая папка"},
        {{"{tmp}/work/page.wml"}, false, "{tmp}/work/"},
        {{"{tmp}/top file.txt"}, false, "{tmp}/"},
        {{"{root}"}, false, "{root}"},
        {{"{tmp}/work/sub", "{tmp}/work"}, false, "{tmp}/work/sub"},
        {{"{tmp}/work/page.wml"}, true, "{tmp}/work/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped.front());
        typeText("typed before");
        QList<QUrl> urls;
        for (const std::string& path : c.dropped)
            urls.push_back(QUrl::fromLocalFile(InTemp(path, temp)));
        QMimeData data;
        data.setUrls(urls);
        if (c.alsoAsText)
            data.setText(InTemp(c.dropped.front(), temp));

        // Shift asks the file manager for a move; the field only names the
        // item, so it must take a copy and leave the item where it is.
        const DropResult result =
            DragAndDrop(field(), data, field().rect().center(), Qt::ShiftModifier);

        ASSERT_EQ(result.proposed, Qt::MoveAction);
        EXPECT_TRUE(result.enterAccepted);
        EXPECT_TRUE(result.dropAccepted);
        EXPECT_EQ(result.action, Qt::CopyAction);
        // The path as the system writes it: with backslashes on Windows.
        EXPECT_EQ(field().text(), QDir::toNativeSeparators(InTemp(c.text, temp)));
        QTest::keyClick(&field(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field().text(), "typed before");
    }
}

TEST_F(DirectoryEditTest, WebLinkDropIsRefused) {
    typeText("typed before");
    QMimeData data;
    data.setUrls({QUrl("https://example.org/folder/")});

    const DropResult result = DragAndDrop(field(), data, field().rect().center());

    EXPECT_FALSE(result.enterAccepted);
    EXPECT_EQ(field().text(), "typed before");
}

TEST_F(DirectoryEditTest, DroppedTextGoesInUpToItsFirstLineBreak) {
    struct Case {
        QString before;
        QString dragged;
        QString after;
    };
    const std::vector<Case> cases = {
        {"", "abc\ndef", "abc"},
        {"XY", "abc\r\ndef", "abcXY"},
        {"XY", QString::fromUtf16(u"abc\u2029def"), "abcXY"},
        {"XY", "abc", "abcXY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged.toStdString());
        typeText(c.before);
        QMimeData data;
        data.setText(c.dragged);

        // At the left edge, so that the text goes in before everything else.
        const DropResult result = DragAndDrop(field(), data, QPoint(1, field().height() / 2));

        EXPECT_TRUE(result.dropAccepted);
        EXPECT_EQ(field().text(), c.after);
    }
}

} // namespace
} // namespace leafcraft
