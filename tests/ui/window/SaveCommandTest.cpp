#include "ui/support/UiTestSupport.h"

#include "support/TempDir.h"
#include "support/XmlCheck.h"
#include "ui/widgets/CardMemo.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/SpinEdit.h"

#include <QByteArrayView>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <sys/stat.h>

namespace leafcraft {
namespace {

using test::FocusedControl;
using test::MessageBoxAnswerer;
using test::PressKey;
using test::ReadFile;
using test::TempDir;
using test::TypeText;

const QString kYes = QString::fromUtf8("Да");
const QString kNo = QString::fromUtf8("Нет");
const QString kOk = QString::fromUtf8("OK");

class SaveCommand : public ::testing::Test {
protected:
    void SetUp() override {
        window = test::ShowMainWindow();
        // Set the working directory as a user would: select the field's text and type over it.
        window->edtWorkDir->setFocus();
        window->edtWorkDir->selectAll();
        TypeText(QString::fromStdString(dir.path()));
        window->edtAuthor->setFocus();
    }
    void TearDown() override {
        MainFrame = nullptr;
        window.reset();
    }

    // Types lines into a card's box, Enter between them.
    void TypeCard(TCardMemo* memo, const QStringList& lines) {
        memo->setFocus();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                PressKey(Qt::Key_Return);
            TypeText(lines[i]);
        }
    }

    // Pastes text into a field with Ctrl+V, over its selection.
    static void Paste(QWidget* field, const QString& text) {
        field->setFocus();
        QGuiApplication::clipboard()->setText(text);
        PressKey(Qt::Key_V, Qt::ControlModifier);
    }

    // Presses Save with the mouse; the boxes that follow are answered by a MessageBoxAnswerer.
    void ClickSave() {
        QTest::mouseClick(window->btnSave, Qt::LeftButton);
        WaitForWindow();
    }
    // Presses Enter where the focus is.
    void PressEnter(Qt::Key key = Qt::Key_Return,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        PressKey(key, modifiers);
        WaitForWindow();
    }
    // Once a message box has gone, the window manager hands the window back its activation.
    void WaitForWindow() { EXPECT_TRUE(QTest::qWaitForWindowActive(window.get())); }

    // Where the page saved question says the file went.
    static QString SavedQuestion(const std::string& path) {
        // The path as the system writes it: with backslashes on Windows.
        return QString::fromUtf8("Страница сохранена в файл: ") +
               QDir::toNativeSeparators(QString::fromStdString(path)) + "\n\n" +
               QString::fromUtf8("Начать следующую страницу?");
    }

    TempDir dir;
    std::unique_ptr<TMainFrame> window;
};

TEST_F(SaveCommand, TheForecastPageTypedAndSavedMatchesTheGoldenBytes) {
    TypeText("Weather desk");
    PressKey(Qt::Key_Tab);
    TypeText("Forecast");
    window->rbtnTwo->setFocus();
    PressKey(Qt::Key_Space);
    TypeCard(window->memText1, {"Monday: sun", "Tuesday: rain"});
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    TypeCard(window->memText2, {"Friday: snow", "Sunday: fog"});
    window->spinIndex->setFocus();
    for (int i = 0; i < 5; ++i)
        PressKey(Qt::Key_Up);
    ASSERT_EQ(window->spinIndex->text(), "5");

    MessageBoxAnswerer boxes;
    boxes.answer(kNo);
    ClickSave();

    const std::string path = dir / "index5.wml";
    EXPECT_EQ(ReadFile(path), ReadFile(std::string(LEAFCRAFT_FIXTURES) + "/forecast-page5.wml"));
    ASSERT_EQ(boxes.seen().size(), 1u);
    const test::SeenMessageBox& box = boxes.seen()[0];
    EXPECT_EQ(box.title, "Leafcraft");
    EXPECT_EQ(box.text, SavedQuestion(path));
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.buttons, (QStringList{kYes, kNo}));
    EXPECT_EQ(box.defaultButton, kYes);
    EXPECT_TRUE(box.modal);
    EXPECT_EQ(box.owner, window.get());
    EXPECT_EQ(boxes.unexpected(), 0);

    // No: every input stays; the first card comes to the front with the focus.
    EXPECT_EQ(window->spinIndex->text(), "5");
    EXPECT_EQ(window->memText2->toPlainText(), "Friday: snow\nSunday: fog");
    EXPECT_EQ(window->tcCards->currentIndex(), 0);
    EXPECT_EQ(FocusedControl(), "memText1");
}

TEST_F(SaveCommand, PastedProseReachesAWellFormedPageAndThePlainMessage) {
    // Longer than Qt's default limit of 32767 characters, and with a second line.
    const QString author = QString(40000, QChar('a')) + " & <i>";
    Paste(window->edtAuthor, author + "\nsecond line");
    Paste(window->edtTitle, "T1\r\nT2");
#ifdef Q_OS_WIN
    // Windows allows no < or > in a file name.
    const QString baseName = "[b] x&lt;";
    const std::string linkName = "%5Bb%5D%20x&amp;lt;";
#else
    const QString baseName = "<b>x&lt;";
    const std::string linkName = "%3Cb%3Ex&amp;lt;";
#endif
    window->edtFileName->selectAll();
    Paste(window->edtFileName, baseName + "\n");
    TypeCard(window->memText1, {"Fish & chips", "$5 <b>now</b>"});
    MessageBoxAnswerer boxes;
    boxes.answer(kNo);
    ClickSave();

    EXPECT_EQ(window->edtAuthor->text(), author);
    EXPECT_EQ(window->edtTitle->text(), "T1");
    EXPECT_EQ(window->edtFileName->text(), baseName);
    // The file is named by the base name as typed; its links name it percent-encoded.
    const std::string fileName = baseName.toStdString() + "0.wml";
    const std::string path = dir / fileName;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{fileName});
    const std::string deck = ReadFile(path);
    EXPECT_EQ(test::XmlError(deck), std::nullopt);
    EXPECT_NE(deck.find("content=\"" + std::string(40000, 'a') + " &amp; &lt;i>\"/>\r\n"),
              std::string::npos);
    EXPECT_NE(deck.find("<card id=\"card1\" title=\"T1\">\r\n"), std::string::npos);
    EXPECT_NE(deck.find("<p align=\"left\">Fish &amp; chips<br/>\r\n$$5 <b>now</b><br/>\r\n"),
              std::string::npos);
    EXPECT_NE(deck.find("<a href=\"" + linkName + ".wml#card3\">"), std::string::npos);
    EXPECT_NE(deck.find("<a href=\"" + linkName + "1.wml\">"), std::string::npos);

    // The message shows the path as written, and the empty line before the question.
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, SavedQuestion(path));
    EXPECT_EQ(boxes.seen()[0].textFormat, Qt::PlainText);
}

// The window's texts reach the page as UTF-8 without being checked again on the way: whatever is
// pasted, halves of surrogate pairs included, the file holds UTF-8 and the texts as the fields
// took them.
TEST_F(SaveCommand, WhatIsPastedReachesThePageAsUtf8) {
    const QChar high(0xD83D), low(0xDE00); // the two halves of U+1F600
    Paste(window->edtAuthor, QString::fromUtf8("Отдел") + high + QString::fromUtf8(" погоды"));
    Paste(window->edtTitle, low + QString::fromUtf8("Прогноз №5"));
    window->edtFileName->selectAll();
    Paste(window->edtFileName, QString::fromUtf8("сводка") + high);
    Paste(window->memText1, QString::fromUtf8("Понедельник") + low + QString::fromUtf8("\nсолнце ") +
                                high + low + QString::fromUtf8(" д"));
    ASSERT_EQ(window->edtAuthor->text(), QString::fromUtf8("Отдел погоды"));
    ASSERT_EQ(window->memText1->toPlainText(), QString::fromUtf8("Понедельник\nсолнце 😀 д"));
    MessageBoxAnswerer boxes;
    boxes.answer(kNo);
    ClickSave();
    ASSERT_EQ(boxes.seen().size(), 1u);
    ASSERT_EQ(boxes.seen()[0].title, "Leafcraft");

    const std::string deck = ReadFile(dir / "сводка0.wml");
    EXPECT_TRUE(QByteArrayView(deck.data(), static_cast<qsizetype>(deck.size())).isValidUtf8());
    EXPECT_EQ(test::XmlError(deck), std::nullopt);
    EXPECT_NE(deck.find("content=\"Отдел погоды\""), std::string::npos);
    EXPECT_NE(deck.find("title=\"Прогноз №5\""), std::string::npos);
    EXPECT_NE(deck.find("Понедельник<br/>\r\nсолнце 😀 д<br/>\r\n"), std::string::npos);
}

TEST_F(SaveCommand, YesStartsTheNextPageAndTheSeriesChains) {
    TypeText("Ann");
    window->edtTitle->setFocus();
    TypeText("Story");
    MessageBoxAnswerer boxes;
    for (int page = 0; page < 3; ++page) {
        TypeCard(window->memText1, {QString("page %1, card 1").arg(page)});
        TypeCard(window->memText3, {QString("page %1, card 3").arg(page)});
        window->tcCards->setCurrentIndex(2);
        boxes.answer(kYes);
        ClickSave();

        EXPECT_EQ(window->spinIndex->text(), QString::number(page + 1));
        for (TCardMemo* memo : {window->memText1, window->memText2, window->memText3})
            EXPECT_EQ(memo->toPlainText(), "");
        EXPECT_EQ(window->tcCards->currentIndex(), 0);
        EXPECT_EQ(FocusedControl(), "memText1");
        EXPECT_EQ(window->edtAuthor->text(), "Ann");
        EXPECT_EQ(window->edtTitle->text(), "Story");
        EXPECT_EQ(window->edtFileName->text(), "index");
        EXPECT_EQ(window->edtWorkDir->text().toStdString(), dir.path());
    }
    EXPECT_EQ(boxes.unexpected(), 0);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"index0.wml", "index1.wml", "index2.wml"}));

    // Each page's last card leads to the next page, whose first card leads back to it.
    const std::regex href("href=\"([^\"]*)\"");
    std::vector<std::vector<std::string>> targets;
    for (const char* name : {"index0.wml", "index1.wml", "index2.wml"}) {
        const std::string deck = ReadFile(dir / name);
        auto& links = targets.emplace_back();
        for (auto it = std::sregex_iterator(deck.begin(), deck.end(), href);
             it != std::sregex_iterator(); ++it)
            links.push_back((*it)[1]);
    }
    EXPECT_EQ(targets[0], (std::vector<std::string>{"index.wml#card3", "#card2", "#card1", "#card3",
                                                    "#card2", "index1.wml"}));
    EXPECT_EQ(targets[1].front(), "index0.wml#card3");
    EXPECT_EQ(targets[1].back(), "index2.wml");
    EXPECT_EQ(targets[2].front(), "index1.wml#card3");
    EXPECT_NE(ReadFile(dir / "index1.wml").find("page 1, card 3<br/>"), std::string::npos);
}

TEST_F(SaveCommand, NoThenSaveAgainReplacesTheSameFile) {
    TypeCard(window->memText1, {"a first version that is rather long"});
    MessageBoxAnswerer boxes;
    boxes.answer(kNo);
    ClickSave();
    window->memText1->selectAll();
    TypeText("short");
    boxes.answer(kNo);
    ClickSave();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"index0.wml"});
    const std::string deck = ReadFile(dir / "index0.wml");
    EXPECT_NE(deck.find("<p align=\"left\">short<br/>"), std::string::npos);
    EXPECT_EQ(deck.find("first version"), std::string::npos);
    EXPECT_EQ(deck.substr(deck.size() - 6), "</wml>");
}

TEST_F(SaveCommand, YesAtTheLastIndexStaysThere) {
    window->spinIndex->setFocus();
    window->spinIndex->selectAll();
    TypeText("999");
    MessageBoxAnswerer boxes;
    boxes.answer(kYes);
    ClickSave();
    EXPECT_EQ(window->spinIndex->text(), "999");
    boxes.answer(kNo);
    ClickSave();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"index999.wml"});
    EXPECT_NE(ReadFile(dir / "index999.wml").find("href=\"index1000.wml\""), std::string::npos);
    EXPECT_EQ(boxes.seen().size(), 2u);
}

TEST_F(SaveCommand, EscapeOnTheQuestionCountsAsNo) {
    window->memText1->setPlainText("text");
    MessageBoxAnswerer boxes; // no answer waiting: the box is closed with Escape
    ClickSave();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(window->spinIndex->text(), "0");
    EXPECT_EQ(window->memText1->toPlainText(), "text");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"index0.wml"});
}

// A failed save shows only the save error and changes nothing in the window.
class FailedSave : public SaveCommand {
protected:
    void PrepareWindow() {
        window->edtAuthor->setText("author");
        window->memText2->setPlainText("card two");
        window->tcCards->setCurrentIndex(1);
        window->edtTitle->setFocus();
    }
    void ExpectErrorAndNothingChanged(const MessageBoxAnswerer& boxes) {
        ASSERT_EQ(boxes.seen().size(), 1u);
        const test::SeenMessageBox& box = boxes.seen()[0];
        EXPECT_EQ(box.title, "Leafcraft");
        EXPECT_EQ(box.text, QString::fromUtf8("Ошибка сохранения файла!"));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QStringList{kOk});
        EXPECT_EQ(box.owner, window.get());
        EXPECT_EQ(boxes.unexpected(), 0);
        EXPECT_EQ(window->spinIndex->text(), "0");
        EXPECT_EQ(window->memText2->toPlainText(), "card two");
        EXPECT_EQ(window->edtAuthor->text(), "author");
        EXPECT_EQ(window->tcCards->currentIndex(), 1);
        EXPECT_EQ(FocusedControl(), "edtTitle");
    }
};

TEST_F(FailedSave, IntoAMissingDirectory) {
    window->edtWorkDir->setText(QString::fromStdString(dir / "missing"));
    PrepareWindow();
    MessageBoxAnswerer boxes;
    boxes.answer(kOk);
    PressEnter();
    ExpectErrorAndNothingChanged(boxes);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

TEST_F(FailedSave, OverAReadOnlyPageFile) {
    test::WriteFile(dir / "index0.wml", "earlier page");
    ::chmod((dir / "index0.wml").c_str(), 0444);
    PrepareWindow();
    MessageBoxAnswerer boxes;
    boxes.answer(kOk);
    {
        test::UnprivilegedScope asUser;
        PressKey(Qt::Key_Return);
    }
    WaitForWindow();
    ExpectErrorAndNothingChanged(boxes);
    EXPECT_EQ(ReadFile(dir / "index0.wml"), "earlier page");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"index0.wml"});
}

TEST_F(FailedSave, WhereAFolderHasThePageFilesName) {
    std::filesystem::create_directory(dir / "index0.wml");
    PrepareWindow();
    MessageBoxAnswerer boxes;
    boxes.answer(kOk);
    PressEnter();
    ExpectErrorAndNothingChanged(boxes);
}

TEST_F(SaveCommand, EnterSavesFromEveryFieldButACardText) {
    QTest::mouseClick(window->rbtnTwo, Qt::LeftButton);
    const char* fields[] = {"edtAuthor", "edtTitle", "edtWorkDir", "edtFileName",
                            "spinIndex", "rbtnTwo",  "tcCards",    "btnSave"};
    MessageBoxAnswerer boxes;
    for (const char* name : fields) {
        SCOPED_TRACE(name);
        std::filesystem::remove(dir / "index0.wml");
        window->findChild<QWidget*>(name)->setFocus();
        ASSERT_EQ(FocusedControl(), name);
        boxes.answer(kNo);
        PressEnter();
        EXPECT_TRUE(std::filesystem::exists(dir / "index0.wml"));
    }
    EXPECT_EQ(boxes.seen().size(), std::size(fields));
    EXPECT_EQ(boxes.unexpected(), 0);

    // The keypad's Enter too; Shift+Enter does not count.
    std::filesystem::remove(dir / "index0.wml");
    window->edtAuthor->setFocus();
    boxes.answer(kNo);
    PressEnter(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(std::filesystem::exists(dir / "index0.wml"));
    std::filesystem::remove(dir / "index0.wml");
    PressKey(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(std::filesystem::exists(dir / "index0.wml"));
}

TEST_F(SaveCommand, EnterInACardTextStartsANewLine) {
    MessageBoxAnswerer boxes;
    TypeCard(window->memText1, {"A", "B"});
    EXPECT_EQ(window->memText1->toPlainText(), "A\nB");
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(SaveCommand, EnterDoesNothingWhileSaveIsDisabled) {
    window->edtFileName->setFocus();
    window->edtFileName->selectAll();
    PressKey(Qt::Key_Backspace);
    ASSERT_FALSE(window->btnSave->isEnabled());
    MessageBoxAnswerer boxes;
    for (QWidget* field :
         {static_cast<QWidget*>(window->edtFileName), static_cast<QWidget*>(window->edtAuthor),
          static_cast<QWidget*>(window->spinIndex)}) {
        field->setFocus();
        PressKey(Qt::Key_Return);
    }
    // Whatever the keys or clicks posted has run; no box is up.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(SaveCommand, EnterAndSpaceOnClearOrExitPressThatButton) {
    MessageBoxAnswerer boxes;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        window->edtAuthor->setText("someone");
        window->btnClear->setFocus();
        PressKey(key);
        EXPECT_EQ(window->edtAuthor->text(), "");
    }
    window->btnExit->setFocus();
    PressKey(Qt::Key_Return);
    // Whatever the keys or clicks posted has run; no box is up.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(dir.entries().empty());
}

// What each control holds, to tell whether a key changed any of them.
QStringList ControlTexts(const TMainFrame& window) {
    return {window.edtAuthor->text(),       window.edtTitle->text(),
            window.edtFileName->text(),     window.edtWorkDir->text(),
            window.spinIndex->text(),       window.memText1->toPlainText(),
            window.memText2->toPlainText(), window.memText3->toPlainText()};
}

// A chord on a control: what it types there ("" for nothing); it runs no command anywhere.
struct Chord {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text; // the key's text, as the keyboard layout gives it
    const char* typed;
};

TEST_F(SaveCommand, ChordsTypeOnlyWithAltGrAndRunNothing) {
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Chord fieldChords[] = {
        {"Alt+S", Qt::Key_S, alt, "s", ""},
        {"Alt+Shift+S", Qt::Key_S, alt | Qt::ShiftModifier, "S", ""},
        {"Alt+С (Russian layout)", Qt::Key_S, alt, "с", ""},
        {"Alt+5", Qt::Key_5, alt, "5", ""},
        {"AltGr+Q (X11)", Qt::Key_At, Qt::GroupSwitchModifier, "@", "@"},
        {"AltGr+E (Windows: Ctrl+Alt)", Qt::Key_E, alt | Qt::ControlModifier, "€", "€"},
    };
    const Chord buttonChords[] = {
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, "\r", ""},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, "\r", ""},
        {"Alt+Enter", Qt::Key_Return, alt, "\r", ""},
        {"Shift+keypad Enter", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, "\r", ""},
    };
    struct Row {
        const char* control;
        const Chord& chord;
    };
    std::vector<Row> rows;
    for (const char* field : {"edtAuthor", "edtTitle", "edtFileName", "edtWorkDir", "memText1"})
        for (const Chord& chord : fieldChords)
            rows.push_back({field, chord});
    // The page index takes no character but digits and signs, whatever the chord that typed it.
    const Chord indexAltGr{"AltGr+E (Windows: Ctrl+Alt)", Qt::Key_E, alt | Qt::ControlModifier, "€",
                           ""};
    rows.push_back({"spinIndex", fieldChords[0]});
    rows.push_back({"spinIndex", fieldChords[3]});
    rows.push_back({"spinIndex", indexAltGr});
    for (const char* button : {"btnSave", "btnClear", "btnExit"})
        for (const Chord& chord : buttonChords)
            rows.push_back({button, chord});

    window->edtAuthor->setText("author");
    window->edtTitle->setText("title");
    window->memText1->setPlainText("card");
    window->spinIndex->setValue(7);
    MessageBoxAnswerer boxes; // any box would be an unexpected one
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.control) + ", " + row.chord.name);
        auto* control = window->findChild<QWidget*>(row.control);
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->end(false);
        else if (auto* memo = qobject_cast<TCardMemo*>(control))
            memo->moveCursor(QTextCursor::End);
        else if (auto* spin = qobject_cast<TSpinEdit*>(control))
            spin->findChild<QLineEdit*>()->end(false);
        QStringList expected = ControlTexts(*window);
        const QStringList names{"edtAuthor",  "edtTitle",  "edtFileName",
                                "edtWorkDir", "spinIndex", "memText1"};
        if (const qsizetype at = names.indexOf(QString::fromLatin1(row.control)); at >= 0)
            expected[at] += QString::fromUtf8(row.chord.typed);

        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), row.chord.key,
                            QString::fromUtf8(row.chord.text), row.chord.modifiers);
        QCoreApplication::processEvents();

        EXPECT_EQ(ControlTexts(*window), expected);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(FocusedControl(), row.control);
    }
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(dir.entries().empty());
}

} // namespace
} // namespace leafcraft
