#include "UiTestSupport.h"

#include "support/TempDir.h"
#include "ui/CardMemo.h"
#include "ui/DirectoryEdit.h"
#include "ui/SpinEdit.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

namespace leafcraft {
namespace {

using test::FocusedControl;
using test::PressKey;
using test::ShowMainWindow;
using test::TypeText;

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override { window = ShowMainWindow(); }
    void TearDown() override {
        MainFrame = nullptr;
        window.reset();
    }

    QStringList TabCycle(Qt::KeyboardModifiers modifiers, int presses) {
        QStringList visited{FocusedControl()};
        for (int i = 0; i < presses; ++i) {
            PressKey(modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
            visited << FocusedControl();
        }
        return visited;
    }

    QStringList VisibleTabs() const {
        QStringList tabs;
        for (int i = 0; i < window->tcCards->count(); ++i) {
            if (window->tcCards->isTabVisible(i))
                tabs << window->tcCards->tabText(i);
        }
        return tabs;
    }

    std::unique_ptr<TMainFrame> window;
};

TEST_F(MainWindow, ControlsCarryTheirNamesAndCaptions) {
    struct Row {
        const char* name;
        const char* kind;
        QString caption;
    };
    const Row rows[] = {
        {"gbAuthor", "QGroupBox", " Автор "},
        {"edtAuthor", "leafcraft::TLineEdit", ""},
        {"gbTitle", "QGroupBox", " Заголовок "},
        {"edtTitle", "leafcraft::TLineEdit", ""},
        {"tcCards", "QTabWidget", ""},
        {"TabSheet1", "QWidget", ""},
        {"memText1", "leafcraft::TCardMemo", ""},
        {"TabSheet2", "QWidget", ""},
        {"memText2", "leafcraft::TCardMemo", ""},
        {"TabSheet3", "QWidget", ""},
        {"memText3", "leafcraft::TCardMemo", ""},
        {"gbCardCount", "QGroupBox", " Карт "},
        {"rbtnTwo", "QRadioButton", "2"},
        {"rbtnThree", "QRadioButton", "3"},
        {"btnSave", "QPushButton", "Сохранить"},
        {"btnClear", "QPushButton", "Очистить"},
        {"btnExit", "QPushButton", "Выход"},
        {"gbWorkDir", "QGroupBox", " Рабочий каталог "},
        {"edtWorkDir", "leafcraft::TDirectoryEdit", QDir::toNativeSeparators(QDir::currentPath())},
        {"gbFileName", "QGroupBox", " Имя файла "},
        {"edtFileName", "leafcraft::TLineEdit", "index"},
        {"spinIndex", "leafcraft::TSpinEdit", "0"},
        {"lblWml", "QLabel", ".wml"},
        {"StatusBar", "QStatusBar", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.kind);
        QString caption;
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            caption = box->title();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            caption = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            caption = edit->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            caption = label->text();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
            caption = spin->text();
        EXPECT_EQ(caption, row.caption);
    }
    EXPECT_EQ(window->windowTitle(), "Deckwright 1.1");
    EXPECT_EQ(VisibleTabs(), (QStringList{"Карта 1", "Карта 2", "Карта 3"}));
    EXPECT_TRUE(window->btnSave->font().bold());
    EXPECT_TRUE(window->lblWml->font().bold());
    EXPECT_FALSE(window->StatusBar->isSizeGripEnabled());
    EXPECT_FALSE(window->StatusBar->findChild<QLabel*>()->text().isEmpty());
}

TEST_F(MainWindow, StartsReadyForPageZero) {
    EXPECT_EQ(FocusedControl(), "edtAuthor");
    EXPECT_EQ(window->tcCards->currentIndex(), 0);
    EXPECT_TRUE(window->rbtnThree->isChecked());
    EXPECT_FALSE(window->rbtnTwo->isChecked());
    EXPECT_EQ(CardCount, 3);
    EXPECT_TRUE(window->btnSave->isEnabled());
    EXPECT_TRUE(window->btnSave->isDefault());
    EXPECT_EQ(window->spinIndex->value(), 0);

    const PageInputs page = GatherPageInputs(*window);
    EXPECT_EQ(page.Author, "");
    EXPECT_EQ(page.Title, "");
    EXPECT_EQ(page.CardCount, 3);
    EXPECT_EQ(page.CardLines, (std::vector<std::vector<Text>>(3)));
    EXPECT_EQ(page.BaseName, "index");
    EXPECT_EQ(page.IndexText, "0");
    EXPECT_EQ(page.IndexValue, 0);
    EXPECT_EQ(page.IndexStep, 1);
    EXPECT_EQ(page.WorkDir, QDir::currentPath().toStdString());
}

TEST_F(MainWindow, IsFixedInSizeWithoutAMaximiseButton) {
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->size(), window->minimumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(MainWindow, EveryControlFitsItsParentAndShowsItsCaptionWhole) {
    for (const char* name :
         {"gbAuthor", "edtAuthor", "gbTitle", "edtTitle", "tcCards", "memText1", "gbCardCount",
          "rbtnTwo", "rbtnThree", "btnSave", "btnClear", "btnExit", "gbWorkDir", "edtWorkDir",
          "gbFileName", "edtFileName", "spinIndex", "lblWml", "StatusBar"}) {
        SCOPED_TRACE(name);
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()));
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_LE(button->sizeHint().width(), button->width());
        }
        if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->title()) + 16, box->width());
        }
    }
    const QFontMetrics label(window->lblWml->font());
    EXPECT_LE(label.horizontalAdvance(window->lblWml->text()), window->lblWml->width());
}

TEST_F(MainWindow, TabVisitsTheControlsInOrderAndBack) {
    const QStringList forward{"edtAuthor",  "edtTitle",    "tcCards",   "memText1",
                              "rbtnThree",  "btnSave",     "btnClear",  "btnExit",
                              "edtWorkDir", "edtFileName", "spinIndex", "edtAuthor"};
    EXPECT_EQ(TabCycle(Qt::NoModifier, 11), forward);
    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(TabCycle(Qt::ShiftModifier, 11), backward);
}

TEST_F(MainWindow, TabReachesTheShownCardAndTheSelectedRadioButton) {
    window->rbtnTwo->click();
    window->tcCards->setCurrentIndex(1);
    window->edtTitle->setFocus();
    EXPECT_EQ(TabCycle(Qt::NoModifier, 4),
              (QStringList{"edtTitle", "tcCards", "memText2", "rbtnTwo", "btnSave"}));
}

TEST_F(MainWindow, ArrowKeysMoveBetweenTheCardCountButtonsAndSelectThem) {
    window->rbtnThree->setFocus();
    PressKey(Qt::Key_Left);
    EXPECT_EQ(FocusedControl(), "rbtnTwo");
    EXPECT_TRUE(window->rbtnTwo->isChecked());
    EXPECT_EQ(CardCount, 2);
    EXPECT_EQ(VisibleTabs(), (QStringList{"Карта 1", "Карта 2"}));

    PressKey(Qt::Key_Right);
    EXPECT_EQ(FocusedControl(), "rbtnThree");
    EXPECT_TRUE(window->rbtnThree->isChecked());
    EXPECT_EQ(CardCount, 3);
    EXPECT_EQ(VisibleTabs(), (QStringList{"Карта 1", "Карта 2", "Карта 3"}));
}

TEST_F(MainWindow, CtrlTabCyclesThroughTheShownCards) {
    struct Row {
        bool twoCards;
        const char* start; // the tab strip or a card text
        Qt::KeyboardModifiers modifiers;
        std::vector<int> tabs;
    };
    const Row rows[] = {
        {false, "tcCards", Qt::ControlModifier, {1, 2, 0, 1}},
        {false, "tcCards", Qt::ControlModifier | Qt::ShiftModifier, {2, 1, 0, 2}},
        {false, "memText1", Qt::ControlModifier, {1, 2, 0}},
        {true, "tcCards", Qt::ControlModifier, {1, 0, 1}},
        {true, "tcCards", Qt::ControlModifier | Qt::ShiftModifier, {1, 0, 1}},
        {true, "memText1", Qt::ControlModifier, {1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.start) + (row.twoCards ? ", two cards" : ", three cards") +
                     (row.modifiers & Qt::ShiftModifier ? ", backwards" : ""));
        (row.twoCards ? window->rbtnTwo : window->rbtnThree)->click();
        window->tcCards->setCurrentIndex(0);
        window->findChild<QWidget*>(row.start)->setFocus();
        std::vector<int> visited;
        for (std::size_t i = 0; i < row.tabs.size(); ++i) {
            PressKey(row.modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab,
                     row.modifiers);
            visited.push_back(window->tcCards->currentIndex());
        }
        EXPECT_EQ(visited, row.tabs);
    }
}

TEST_F(MainWindow, ArrowKeysOnTheTabStripPassOverTheHiddenCard) {
    window->rbtnTwo->click();
    window->tcCards->tabBar()->setFocus();
    PressKey(Qt::Key_Right);
    EXPECT_EQ(window->tcCards->currentIndex(), 1);
    PressKey(Qt::Key_Right);
    EXPECT_EQ(window->tcCards->currentIndex(), 1);
    PressKey(Qt::Key_Left);
    EXPECT_EQ(window->tcCards->currentIndex(), 0);
}

TEST_F(MainWindow, TwoCardsHideTheThirdTabAndThreeBringItBackWithItsText) {
    window->tcCards->setCurrentIndex(2);
    window->memText3->setFocus();
    TypeText("третья");

    QTest::mouseClick(window->rbtnTwo, Qt::LeftButton);
    EXPECT_EQ(CardCount, 2);
    EXPECT_EQ(VisibleTabs(), (QStringList{"Карта 1", "Карта 2"}));
    EXPECT_EQ(window->tcCards->currentIndex(), 1);
    EXPECT_EQ(FocusedControl(), "rbtnTwo");
    EXPECT_EQ(GatherPageInputs(*window).CardLines.size(), 2u);

    QTest::mouseClick(window->rbtnTwo, Qt::LeftButton); // already selected: nothing more
    EXPECT_EQ(CardCount, 2);
    EXPECT_EQ(window->tcCards->currentIndex(), 1);

    QTest::mouseClick(window->rbtnThree, Qt::LeftButton);
    EXPECT_EQ(CardCount, 3);
    EXPECT_EQ(VisibleTabs(), (QStringList{"Карта 1", "Карта 2", "Карта 3"}));
    EXPECT_EQ(window->tcCards->currentIndex(), 1);
    EXPECT_EQ(window->memText3->toPlainText(), "третья");
}

TEST_F(MainWindow, ClearEmptiesAuthorTitleAndAllThreeCards) {
    window->edtAuthor->setFocus();
    TypeText("Автор");
    window->edtTitle->setFocus();
    TypeText("Заголовок");
    window->memText1->setPlainText("one");
    window->memText3->setPlainText("three");
    QTest::mouseClick(window->rbtnTwo, Qt::LeftButton);
    window->memText2->setPlainText("two");
    window->tcCards->setCurrentIndex(1);
    window->edtFileName->setText("page");
    window->spinIndex->setValue(7);
    window->edtWorkDir->setText("/srv/wap");

    QTest::mouseClick(window->btnClear, Qt::LeftButton);

    for (QString text :
         {window->edtAuthor->text(), window->edtTitle->text(), window->memText1->toPlainText(),
          window->memText2->toPlainText(), window->memText3->toPlainText()})
        EXPECT_EQ(text, "");
    EXPECT_EQ(window->edtFileName->text(), "page");
    EXPECT_EQ(window->spinIndex->text(), "7");
    EXPECT_EQ(window->edtWorkDir->text(), "/srv/wap");
    EXPECT_TRUE(window->rbtnTwo->isChecked());
    EXPECT_EQ(CardCount, 2);
    EXPECT_EQ(VisibleTabs(), (QStringList{"Карта 1", "Карта 2"}));
    EXPECT_EQ(window->tcCards->currentIndex(), 0);
    EXPECT_EQ(FocusedControl(), "edtAuthor");
    EXPECT_TRUE(window->btnSave->isEnabled());
}

TEST_F(MainWindow, SaveIsEnabledExactlyWhileThereIsABaseName) {
    window->edtFileName->setFocus();
    window->edtFileName->selectAll();
    PressKey(Qt::Key_Delete);
    EXPECT_FALSE(window->btnSave->isEnabled());
    PressKey(Qt::Key_Space);
    EXPECT_TRUE(window->btnSave->isEnabled());
    PressKey(Qt::Key_Backspace);
    EXPECT_FALSE(window->btnSave->isEnabled());
    TypeText("p");
    EXPECT_TRUE(window->btnSave->isEnabled());
    PressKey(Qt::Key_Z, Qt::ControlModifier); // undo the typing
    EXPECT_EQ(window->edtFileName->text(), "");
    EXPECT_FALSE(window->btnSave->isEnabled());
}

TEST_F(MainWindow, ExitClosesTheWindowWithoutAQuestion) {
    window->memText1->setPlainText("unsaved");
    test::MessageBoxAnswerer boxes;
    QTest::mouseClick(window->btnExit, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(MainWindow, ClosingTheWindowAsksNothing) {
    // The close button and Alt+F4 reach the window as a close request.
    window->memText1->setPlainText("unsaved");
    test::MessageBoxAnswerer boxes;
    EXPECT_TRUE(window->close());
    QTest::qWait(50);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(MainWindow, EscapeNeitherClosesTheWindowNorPressesAButton) {
    window->edtAuthor->setText("kept");
    for (QWidget* target :
         {static_cast<QWidget*>(window->edtAuthor), static_cast<QWidget*>(window->btnClear),
          static_cast<QWidget*>(window->btnExit), static_cast<QWidget*>(window->memText1)}) {
        target->setFocus();
        PressKey(Qt::Key_Escape);
    }
    QTest::qWait(20);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->edtAuthor->text(), "kept");
}

// An object whose events fail, as a handler might.
class FailingHandler : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error("the handler failed");
        return QObject::event(event);
    }
};

TEST_F(MainWindow, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn) {
    test::MessageBoxAnswerer boxes;
    boxes.answer("OK");
    FailingHandler handler;
    QEvent failing(QEvent::User);
    QCoreApplication::sendEvent(&handler, &failing);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].title, "Leafcraft");
    EXPECT_EQ(boxes.seen()[0].text, "the handler failed");
    EXPECT_EQ(boxes.seen()[0].textFormat, Qt::PlainText);
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.seen()[0].modal);
    EXPECT_TRUE(window->isVisible());
}

TEST(StartUp, TheWorkingDirectoryIsTheCurrentDirectory) {
    const QString before = QDir::currentPath();
    test::TempDir dir;
    for (const std::string& path : {dir.path(), std::string("/")}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(::chdir(path.c_str()), 0);
        TMainFrame window;
        EXPECT_EQ(window.edtWorkDir->text().toStdString(),
                  std::filesystem::canonical(path).string());
    }
    ASSERT_TRUE(QDir::setCurrent(before));
}

} // namespace
} // namespace leafcraft
