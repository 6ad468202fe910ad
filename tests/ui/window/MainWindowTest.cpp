#include "ui/support/UiTestSupport.h"

#include "support/TempDir.h"
#include "ui/app/Application.h"
#include "ui/widgets/CardMemo.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/SpinEdit.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    // The working directory as the system writes paths: with backslashes on Windows.
    EXPECT_EQ(page.WorkDir, QDir::toNativeSeparators(QDir::currentPath()).toStdString());
}

TEST_F(MainWindow, IsFixedInSizeWithoutAMaximiseButton) {
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->size(), window->minimumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(MainWindow, RefusesToBeMaximised) {
    // As a maximise button drawn by the window system would ask it.
    const QSize size = window->size();
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    // The window leaves the state once it has drawn a frame.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !(window->windowState() & Qt::WindowMaximized); }, 2000));
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->size(), size);

    window->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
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

// The room a line edit has for its text, as QLineEdit lays it out: the contents rectangle that
// its style gives it, less its text margins and the two pixels it keeps free on either side.
int TextRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    option.lineWidth =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                               .marginsRemoved(edit.textMargins());
    constexpr int kSideMargin = 2;
    return contents.width() - 2 * kSideMargin;
}

// The width QLineEdit needs to show `text` unscrolled with the caret after it: a line edit whose
// caret would stand beyond its room scrolls the text's start out of sight.
int TextNeed(const QLineEdit& edit, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(edit.font()).horizontalAdvance(text))) + 1;
}

TEST_F(MainWindow, ThePageIndexShowsEveryThreeDigitPageWholeInTheProgramsStyles) {
    const QString startStyle = QApplication::style()->name();
    const QSize designed = window->spinIndex->size();
    for (const char* styleName : {"Fusion", "Windows"}) {
        SCOPED_TRACE(styleName);
        window.reset();
        QApplication::setStyle(QStyleFactory::create(QString::fromLatin1(styleName)));
        window = ShowMainWindow();
        TSpinEdit* spin = window->spinIndex;
        EXPECT_EQ(spin->size(), designed);
        const QLineEdit* edit = spin->findChild<QLineEdit*>();
        QString widest;
        for (int page = 100; page <= 999; ++page) {
            const QString text = QString::number(page);
            if (TextNeed(*edit, text) > TextNeed(*edit, widest))
                widest = text;
        }
        spin->setFocus();
        spin->setValue(widest.toInt());
        window->edtAuthor->setFocus(); // the box shows its text as it stands without the focus
        EXPECT_EQ(edit->text(), widest);
        EXPECT_LE(TextNeed(*edit, widest), TextRoom(*edit)) << "room " << TextRoom(*edit);
        // Nothing of the edit is under the step buttons.
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.frame = spin->hasFrame();
        option.buttonSymbols = spin->buttonSymbols();
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                       QStyle::SC_SpinBoxUp, spin);
        EXPECT_FALSE(edit->geometry().intersects(up));
        EXPECT_GE(up.width(), 8);
    }
    window.reset();
    QApplication::setStyle(QStyleFactory::create(startStyle));
    window = ShowMainWindow();
}

// Whether the frame line of `control` on the given side is drawn in `shot`, a picture of the whole
// window at its device pixel ratio: somewhere in the band of device pixels that the two outermost
// logical pixels of the control cover on that side (some styles draw a frame one pixel in, with a
// shadow outside it), a line of pixels darker than the window's light surfaces runs along the
// middle half of that side.
bool FrameLineShows(const QImage& shot, qreal scale, const QWidget& window, const QWidget& control,
                    Qt::Edge side) {
    const QRect logical(control.mapTo(&window, QPoint(0, 0)), control.size());
    const bool vertical = side == Qt::LeftEdge || side == Qt::RightEdge;
    const int line = side == Qt::LeftEdge    ? logical.left()
                     : side == Qt::RightEdge ? logical.right()
                     : side == Qt::TopEdge   ? logical.top()
                                             : logical.bottom();
    const int inward = side == Qt::LeftEdge || side == Qt::TopEdge ? 1 : -1;
    const int outer = std::min(line, line + inward);
    const int from = static_cast<int>(std::floor(outer * scale));
    const int to = static_cast<int>(std::ceil((outer + 2) * scale));
    const int length = vertical ? logical.height() : logical.width();
    const int start = vertical ? logical.top() : logical.left();
    const int alongFrom = static_cast<int>(std::ceil((start + length / 4) * scale));
    const int alongTo = static_cast<int>(std::floor((start + length * 3 / 4) * scale));
    for (int across = from; across < to; ++across) {
        bool whole = true;
        for (int along = alongFrom; along < alongTo && whole; ++along) {
            const QPoint at = vertical ? QPoint(across, along) : QPoint(along, across);
            whole = shot.valid(at) && qGray(shot.pixel(at)) < 215;
        }
        if (whole)
            return true;
    }
    return false;
}

TEST_F(MainWindow, EveryFramedControlShowsItsFrameOnEverySide) {
    const QPixmap grabbed = window->grab();
    const QImage shot = grabbed.toImage();
    const qreal scale = grabbed.devicePixelRatio();
    SCOPED_TRACE(::testing::Message() << "device pixel ratio " << scale);

    struct Row {
        const char* name;
        bool top; // a group box's top line runs under its caption, a tab pane's under its tabs
    };
    const Row rows[] = {
        {"edtAuthor", true},    {"edtTitle", true},   {"memText1", true},    {"edtWorkDir", true},
        {"edtFileName", true},  {"spinIndex", true},  {"btnSave", true},     {"btnClear", true},
        {"btnExit", true},      {"tcCards", false},   {"gbAuthor", false},   {"gbTitle", false},
        {"gbCardCount", false}, {"gbWorkDir", false}, {"gbFileName", false},
    };
    for (const Row& row : rows) {
        const auto* control = window->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(control, nullptr) << row.name;
        for (const auto& [side, sideName] :
             {std::pair{Qt::LeftEdge, "left"}, std::pair{Qt::RightEdge, "right"},
              std::pair{Qt::TopEdge, "top"}, std::pair{Qt::BottomEdge, "bottom"}}) {
            if (side == Qt::TopEdge && !row.top)
                continue;
            EXPECT_TRUE(FrameLineShows(shot, scale, *window, *control, side))
                << row.name << ": no frame line on the " << sideName;
        }
    }
}

// A group box's caption stands on its frame's top line, which is broken where the caption is
// and runs on after it; the first field of the box sits wholly below the line.
// The fault the card boxes draw their frame over (ui/platform/FractionalScaleFrame.h): at a
// fractional scale a plain text box in a card's place loses a frame line to the rounding. When
// this fails at 150 %, the Qt at hand draws such a box whole, and the workaround can go.
TEST_F(MainWindow, APlainTextBoxInACardsPlaceLosesAFrameLineAtAFractionalScale) {
    const qreal scale = window->devicePixelRatioF();
    if (scale == std::floor(scale))
        GTEST_SKIP() << "a whole scale draws every frame line whole";
    auto* plain = new QPlainTextEdit(window->TabSheet1);
    plain->setGeometry(window->memText1->geometry());
    plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->memText1->hide();
    plain->show();
    const QPixmap grabbed = window->grab();
    const QImage shot = grabbed.toImage();
    int lost = 0;
    for (const Qt::Edge side : {Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge})
        lost += FrameLineShows(shot, grabbed.devicePixelRatio(), *window, *plain, side) ? 0 : 1;
    EXPECT_GT(lost, 0) << "at a scale of " << scale;
}

TEST_F(MainWindow, EveryGroupCaptionStandsOnItsFrameLine) {
    const QPixmap grabbed = window->grab();
    const QImage shot = grabbed.toImage();
    const qreal scale = grabbed.devicePixelRatio();
    const auto gray = [&](QPointF logical) {
        return qGray(shot.pixel(static_cast<int>(std::floor(logical.x() * scale)),
                                static_cast<int>(std::floor(logical.y() * scale))));
    };
    for (const char* name : {"gbAuthor", "gbTitle", "gbCardCount", "gbWorkDir", "gbFileName"}) {
        SCOPED_TRACE(name);
        const auto* box = window->findChild<QGroupBox*>(QString::fromLatin1(name));
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect frame = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxFrame, box);
        const QRect caption = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, box);
        const QPoint origin = box->mapTo(window.get(), QPoint(0, 0));
        // The line's row, in the middle of its logical pixel.
        const qreal line = origin.y() + frame.top() + 0.5;
        EXPECT_LT(caption.top(), frame.top());
        EXPECT_GT(caption.bottom(), frame.top());
        // Where the caption's closing blank stands, the line is broken; after it, the line runs.
        EXPECT_GE(gray({origin.x() + caption.right() - 1.5, line}), 215);
        EXPECT_LT(gray({origin.x() + caption.right() + 4.5, line}), 215);
        for (const QWidget* field : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_GT(field->y(), frame.top()) << field->objectName().toStdString();
    }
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
    struct Step {
        Qt::Key key;
        const char* lands; // the button that has the focus and is selected afterwards
        int cards;
    };
    const Step steps[] = {
        {Qt::Key_Left, "rbtnTwo", 2},   {Qt::Key_Right, "rbtnThree", 3},
        {Qt::Key_Up, "rbtnTwo", 2},     {Qt::Key_Up, "rbtnTwo", 2},
        {Qt::Key_Down, "rbtnThree", 3}, {Qt::Key_Down, "rbtnThree", 3},
        {Qt::Key_Left, "rbtnTwo", 2},   {Qt::Key_Down, "rbtnThree", 3},
        {Qt::Key_Up, "rbtnTwo", 2},     {Qt::Key_Right, "rbtnThree", 3},
    };
    window->rbtnThree->setFocus();
    int done = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << ++done);
        PressKey(step.key);
        EXPECT_EQ(FocusedControl(), step.lands);
        EXPECT_TRUE(window->findChild<QRadioButton*>(step.lands)->isChecked());
        EXPECT_EQ(CardCount, step.cards);
        EXPECT_EQ(VisibleTabs().size(), step.cards);
    }
}

TEST_F(MainWindow, ScreenReadersHearEveryControlByANameOfItsOwn) {
    const QList<QToolButton*> browse = window->edtWorkDir->findChildren<QToolButton*>();
    ASSERT_EQ(browse.size(), 1);
    const std::pair<QWidget*, QString> rows[] = {
        {window->edtAuthor, "Автор"},
        {window->edtTitle, "Заголовок"},
        {window->tcCards->tabBar(), "Карта 1"}, // the tab strip says which card is open
        {window->memText1, "Текст карты 1"},
        {window->memText2, "Текст карты 2"},
        {window->memText3, "Текст карты 3"},
        {window->rbtnTwo, "2 карты"},
        {window->rbtnThree, "3 карты"},
        {window->btnSave, "Сохранить"},
        {window->btnClear, "Очистить"},
        {window->btnExit, "Выход"},
        {window->edtWorkDir, "Рабочий каталог"},
        {browse.front(), "Обзор папок"},
        {window->edtFileName, "Имя файла"},
        {window->spinIndex, "Номер страницы"},
    };
    QStringList names;
    for (const auto& [control, name] : rows) {
        SCOPED_TRACE(name.toStdString());
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->text(QAccessible::Name), name);
        names << reader->text(QAccessible::Name);
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), std::size(rows));

    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), "Deckwright 1.1");
}

// Every node of the accessible tree under `node` that a user can act on, with its role and name.
void CollectActionable(QAccessibleInterface* node, std::vector<std::pair<int, QString>>& found) {
    static const QAccessible::Role actionable[] = {
        QAccessible::EditableText, QAccessible::PushButton, QAccessible::RadioButton,
        QAccessible::SpinBox,      QAccessible::PageTab,    QAccessible::ButtonMenu,
    };
    if (std::find(std::begin(actionable), std::end(actionable), node->role()) !=
        std::end(actionable))
        found.emplace_back(node->role(), node->text(QAccessible::Name));
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* child = node->child(i))
            CollectActionable(child, found);
    }
}

TEST_F(MainWindow, NothingInTheAccessibleTreeIsLeftWithoutAName) {
    std::vector<std::pair<int, QString>> found;
    CollectActionable(QAccessible::queryAccessibleInterface(window.get()), found);
    // Three text fields, three card texts, the directory field with its button, the base name,
    // the page index, two radio buttons, three push buttons and three card tabs at least.
    EXPECT_GE(found.size(), 18u);
    for (const auto& [role, name] : found)
        EXPECT_FALSE(name.trimmed().isEmpty()) << "a control of role " << role << " has no name";
}

TEST_F(MainWindow, ThePageIndexTellsScreenReadersItsValueAndRange) {
    window->spinIndex->setFocus();
    for (int i = 0; i < 5; ++i)
        PressKey(Qt::Key_Up);

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(window->spinIndex);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::SpinBox);
    EXPECT_EQ(reader->text(QAccessible::Value), "5");
    QAccessibleValueInterface* value = reader->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 5);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 999);

    // A screen reader may set the value too, within the same range.
    value->setCurrentValue(1200);
    EXPECT_EQ(window->spinIndex->value(), 999);
    EXPECT_EQ(window->spinIndex->text(), "999");
}

bool IsRussian(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

TEST_F(MainWindow, QtsOwnTextsAreRussianWhereTheTranslationIsInstalled) {
    const std::unique_ptr<QTranslator> translation(InstallQtTranslation());
    if (!translation)
        GTEST_SKIP() << "Qt's Russian translation (qtbase_ru.qm) is not installed";

    const std::unique_ptr<QMenu> menu(window->edtAuthor->createStandardContextMenu());
    int items = 0;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        ++items;
        EXPECT_TRUE(IsRussian(action->text())) << action->text().toStdString();
    }
    EXPECT_GE(items, 6); // undo, redo, cut, copy, paste, delete, select all

#ifndef Q_OS_WIN
    // Qt's own folder picker; on Windows the picker is the shell's dialog, in the system's
    // language.
    QStringList pickerTexts;
    QTimer::singleShot(0, window.get(), [&pickerTexts] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (picker == nullptr)
            return;
        for (const QLabel* label : picker->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                pickerTexts << label->text();
        }
        for (const QAbstractButton* button : picker->findChildren<QAbstractButton*>()) {
            if (button->isVisible())
                pickerTexts << (button->text().isEmpty() ? button->toolTip() : button->text());
        }
        picker->reject();
    });
    window->edtWorkDir->browse();
    ASSERT_FALSE(pickerTexts.isEmpty());
    for (const QString& text : pickerTexts)
        EXPECT_TRUE(IsRussian(text)) << text.toStdString();
#endif
}

TEST_F(MainWindow, WithoutTheTranslationQtsTextsStayAsTheyWere) {
    test::TempDir empty;
    EXPECT_EQ(InstallQtTranslation(QString::fromStdString(empty.path())), nullptr);
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), "&Undo");
    EXPECT_EQ(window->windowTitle(), "Deckwright 1.1");
    EXPECT_EQ(window->gbAuthor->title(), " Автор ");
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
    // Whatever the keys or clicks posted has run; no box is up.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(MainWindow, ClosingTheWindowAsksNothing) {
    // The close button and Alt+F4 reach the window as a close request.
    window->memText1->setPlainText("unsaved");
    test::MessageBoxAnswerer boxes;
    EXPECT_TRUE(window->close());
    // Whatever the keys or clicks posted has run; no box is up.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.seen().empty());
}

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
TEST_F(MainWindow, AltF4ClosesTheWindowWhereTheDesktopHandsItTheKey) {
    // Weston hands Alt+F4 to the window as a key, from whichever control has the focus.
    for (const char* name : {"edtAuthor", "memText1", "btnSave"}) {
        window.reset();
        window = ShowMainWindow();
        window->memText1->setPlainText("unsaved");
        window->findChild<QWidget*>(QString::fromLatin1(name))->setFocus();
        test::MessageBoxAnswerer boxes;
        PressKey(Qt::Key_F4, Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->isVisible()) << name;
        EXPECT_TRUE(boxes.seen().empty()) << name;
    }
}
#endif

TEST_F(MainWindow, EscapeNeitherClosesTheWindowNorPressesAButton) {
    window->edtAuthor->setText("kept");
    for (QWidget* target :
         {static_cast<QWidget*>(window->edtAuthor), static_cast<QWidget*>(window->btnClear),
          static_cast<QWidget*>(window->btnExit), static_cast<QWidget*>(window->memText1)}) {
        target->setFocus();
        PressKey(Qt::Key_Escape);
    }
    // Whatever the keys or clicks posted has run; no box is up.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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
