#include "ui/widgets/SpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

// Lets GoogleTest show texts in its failure messages.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace leafcraft {
namespace {

// Counts refused keys instead of sounding the beep, so that a test can see each refusal.
class CountingSpinEdit : public TSpinEdit {
public:
    using TSpinEdit::TSpinEdit;
    int refusals = 0;

protected:
    void refuseKey() override { ++refusals; }
};

// Stands for the main window: records every key that the field lets through to it.
class RecordingWindow : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        keys.push_back(event->key());
        event->accept();
    }
};

// One step of what the user does on the keyboard: either characters typed one after the
// other, or a single key with its modifiers.
struct Stroke {
    QString typed;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Stroke type(const char* characters) { return {QString::fromLatin1(characters)}; }

Stroke press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {QString(), key, modifiers};
}

std::vector<int> emittedValues(const QSignalSpy& spy) {
    std::vector<int> values;
    for (const QList<QVariant>& arguments : spy)
        values.push_back(arguments.at(0).toInt());
    return values;
}

class SpinEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        spin = new CountingSpinEdit(&window);
        // The group separator is ',' here whatever the machine's own locale says.
        spin->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        spin->setGeometry(10, 10, 80, spin->sizeHint().height());
        window.resize(200, 60);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        spin->setFocus();
        ASSERT_TRUE(spin->hasFocus());
    }

    // Starts from the given value with the caret at the end of the text.
    void startAt(int value) {
        spin->setValue(value);
        QTest::keyClick(spin, Qt::Key_End);
        ASSERT_EQ(spin->text(), QString::number(value));
    }

    // Sends the strokes and checks after every key that the text is the plain form of the value.
    void perform(const std::vector<Stroke>& strokes) {
        for (const Stroke& stroke : strokes) {
            if (stroke.typed.isEmpty()) {
                QTest::keyClick(spin, stroke.key, stroke.modifiers);
                expectTextShowsValue();
                continue;
            }
            for (const QChar c : stroke.typed) {
                QTest::keyClick(spin, c.toLatin1());
                expectTextShowsValue();
            }
        }
    }

    void expectTextShowsValue() const { EXPECT_EQ(spin->text(), QString::number(spin->value())); }

    int caret() const { return spin->findChild<QLineEdit*>()->cursorPosition(); }

    RecordingWindow window;
    CountingSpinEdit* spin = nullptr; // owned by the window
};

TEST_F(SpinEditTest, StartsAtZeroWithoutAName) {
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(spin->text(), "0");
    EXPECT_EQ(spin->step(), 1);
    // The window names its controls; a field that named itself would clash with it.
    EXPECT_TRUE(spin->objectName().isEmpty());
}

TEST_F(SpinEditTest, SizeHintLeavesRoomForThreeDigits) {
    spin->resize(spin->sizeHint());

    // The line edit keeps a margin of two pixels on either side of its text.
    const QLineEdit* edit = spin->findChild<QLineEdit*>();
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(QStringLiteral("999")) + 4);
}

// ---- Typing and editing keys ----

struct KeyCase {
    const char* name;
    int start;
    std::vector<Stroke> strokes;
    const char* text;
    int caret;
    std::vector<int> emitted; // the values that valueChanged reported, in order
    int refusals;
};

void PrintTo(const KeyCase& keyCase, std::ostream* os) { *os << keyCase.name; }

class SpinEditKeys : public SpinEditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SpinEditKeys, LeavesPlainTextValueAndCaret) {
    const KeyCase& c = GetParam();
    startAt(c.start);
    QSignalSpy changes(spin, &TSpinEdit::valueChanged);

    perform(c.strokes);

    EXPECT_EQ(spin->text(), c.text);
    EXPECT_EQ(spin->value(), QString::fromLatin1(c.text).toInt());
    EXPECT_EQ(caret(), c.caret);
    EXPECT_EQ(emittedValues(changes), c.emitted);
    EXPECT_EQ(spin->refusals, c.refusals);
}

const KeyCase keyCases[] = {
    {"DigitReplacesLoneZero", 0, {type("7")}, "7", 1, {7}, 0},
    {"DigitsBuildNumber", 0, {type("123")}, "123", 3, {1, 12, 123}, 0},
    {"ZerosThenSevenOverSelection",
     456,
     {press(Qt::Key_A, Qt::ControlModifier), type("007")},
     "7",
     1,
     {0, 7},
     0},
    {"FourthCharacterNotTaken", 123, {type("4")}, "123", 3, {}, 0},
    {"OtherCharactersRefusedWithBeep", 42, {type("a Z.,*")}, "42", 2, {}, 6},
    {"KeypadDigitTaken", 4, {press(Qt::Key_2, Qt::KeypadModifier)}, "42", 2, {42}, 0},
    {"BackspacingEverythingLeavesZero",
     42,
     {press(Qt::Key_Backspace), press(Qt::Key_Backspace)},
     "0",
     0,
     {4, 0},
     0},
    {"DeletingSelectionLeavesZero",
     999,
     {press(Qt::Key_A, Qt::ControlModifier), press(Qt::Key_Delete)},
     "0",
     0,
     {0},
     0},
    {"CuttingSelectionLeavesZero",
     42,
     {press(Qt::Key_A, Qt::ControlModifier), press(Qt::Key_X, Qt::ControlModifier)},
     "0",
     0,
     {0},
     0},
    {"MinusInFrontGivesZero", 5, {press(Qt::Key_Home), type("-")}, "0", 1, {0}, 0},
    {"PlusInFrontIsDropped", 5, {press(Qt::Key_Home), type("+")}, "5", 1, {}, 0},
    {"SignAfterDigitsGivesZero", 12, {type("-")}, "0", 1, {0}, 0},
    {"LeadingZeroIsDropped", 5, {press(Qt::Key_Home), type("0")}, "5", 1, {}, 0},
    {"DeletingFirstDigitDropsZerosBehindIt",
     100,
     {press(Qt::Key_Home), press(Qt::Key_Delete)},
     "0",
     0,
     {0},
     0},
    {"DeletingFirstDigitKeepsCaretAtStart",
     205,
     {press(Qt::Key_Home), press(Qt::Key_Delete)},
     "5",
     0,
     {5},
     0},
    {"DigitInsertedInTheMiddle",
     12,
     {press(Qt::Key_Home), press(Qt::Key_Right), type("3")},
     "132",
     2,
     {132},
     0},
    {"UndoTakesBackTheLastDigit",
     1,
     {type("5"), press(Qt::Key_Z, Qt::ControlModifier)},
     "1",
     1,
     {15, 1},
     0},
};

INSTANTIATE_TEST_SUITE_P(Typing, SpinEditKeys, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Pasting ----

struct PasteCase {
    const char* name;
    int start;
    bool overSelection; // otherwise pasted at the end of the text
    const char* clipboard;
    const char* text;
};

void PrintTo(const PasteCase& pasteCase, std::ostream* os) { *os << pasteCase.name; }

class SpinEditPaste : public SpinEditTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(SpinEditPaste, LeavesPlainTextOfWhatFits) {
    const PasteCase& c = GetParam();
    startAt(c.start);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));

    std::vector<Stroke> strokes;
    if (c.overSelection)
        strokes.push_back(press(Qt::Key_A, Qt::ControlModifier));
    strokes.push_back(press(Qt::Key_V, Qt::ControlModifier));
    perform(strokes);

    EXPECT_EQ(spin->text(), c.text);
    EXPECT_EQ(spin->value(), QString::fromLatin1(c.text).toInt());
    EXPECT_EQ(spin->refusals, 0);
}

const PasteCase pasteCases[] = {
    {"MinusFiveGivesZero", 42, true, "-5", "0"},
    {"PlusTwelveGivesTwelve", 42, true, "+12", "12"},
    {"LongNumberCutToThreeCharacters", 0, true, "45678", "456"},
    {"CutToTheRoomLeft", 12, false, "345", "123"},
    {"NotANumberGivesZero", 42, true, "abc", "0"},
    {"PartlyANumberGivesZero", 1, false, "2x", "0"},
    {"GroupSeparatorIgnored", 0, true, "1,5", "15"},
    {"LeadingZerosDropped", 0, true, "0042", "4"},
};

INSTANTIATE_TEST_SUITE_P(Clipboard, SpinEditPaste, ::testing::ValuesIn(pasteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Setting the value ----

struct SetValueCase {
    const char* name;
    int requested;
    int value;
    const char* text;
};

void PrintTo(const SetValueCase& setCase, std::ostream* os) { *os << setCase.name; }

class SpinEditSetValue : public SpinEditTest, public ::testing::WithParamInterface<SetValueCase> {};

TEST_P(SpinEditSetValue, ClampsShowsAndReportsChange) {
    const SetValueCase& c = GetParam();
    QSignalSpy changes(spin, &TSpinEdit::valueChanged);

    spin->setValue(c.requested);

    EXPECT_EQ(spin->value(), c.value);
    EXPECT_EQ(spin->text(), c.text);
    // The field starts at 0, so only a different value is reported.
    const std::vector<int> expected = c.value == 0 ? std::vector<int>{} : std::vector<int>{c.value};
    EXPECT_EQ(emittedValues(changes), expected);
}

const SetValueCase setValueCases[] = {
    {"InRange", 500, 500, "500"},       {"Maximum", 999, 999, "999"},
    {"AboveMaximum", 1000, 999, "999"}, {"FarAboveMaximum", INT_MAX, 999, "999"},
    {"BelowMinimum", -1, 0, "0"},       {"FarBelowMinimum", INT_MIN, 0, "0"},
    {"SameValue", 0, 0, "0"},
};

INSTANTIATE_TEST_SUITE_P(Programmatic, SpinEditSetValue, ::testing::ValuesIn(setValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Stepping ----

enum class Gesture {
    UpKey,
    DownKey,
    PageUpKey,
    PageDownKey,
    WheelAway,
    WheelToward,
    UpButton,
    DownButton
};

struct StepCase {
    const char* name;
    Gesture gesture;
    Qt::KeyboardModifiers modifiers;
    int start;
    int value;
};

void PrintTo(const StepCase& stepCase, std::ostream* os) { *os << stepCase.name; }

// One notch of the wheel; a positive delta turns it away from the user.
void turnWheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Where the style draws the given spin button of the field.
QPoint buttonCentre(const TSpinEdit& spin, QStyle::SubControl button) {
    QStyleOptionSpinBox option;
    option.initFrom(&spin);
    option.frame = spin.hasFrame();
    option.buttonSymbols = spin.buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField |
                         QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    return spin.style()->subControlRect(QStyle::CC_SpinBox, &option, button, &spin).center();
}

class SpinEditStep : public SpinEditTest, public ::testing::WithParamInterface<StepCase> {
protected:
    void performGesture(Gesture gesture, Qt::KeyboardModifiers modifiers) {
        switch (gesture) {
        case Gesture::UpKey:
            QTest::keyClick(spin, Qt::Key_Up, modifiers);
            break;
        case Gesture::DownKey:
            QTest::keyClick(spin, Qt::Key_Down, modifiers);
            break;
        case Gesture::PageUpKey:
            QTest::keyClick(spin, Qt::Key_PageUp, modifiers);
            break;
        case Gesture::PageDownKey:
            QTest::keyClick(spin, Qt::Key_PageDown, modifiers);
            break;
        case Gesture::WheelAway:
            turnWheel(spin, 120, modifiers);
            break;
        case Gesture::WheelToward:
            turnWheel(spin, -120, modifiers);
            break;
        case Gesture::UpButton:
            QTest::mouseClick(spin, Qt::LeftButton, modifiers,
                              buttonCentre(*spin, QStyle::SC_SpinBoxUp));
            break;
        case Gesture::DownButton:
            QTest::mouseClick(spin, Qt::LeftButton, modifiers,
                              buttonCentre(*spin, QStyle::SC_SpinBoxDown));
            break;
        }
    }
};

TEST_P(SpinEditStep, ChangesByAtMostOneStepWithinRange) {
    const StepCase& c = GetParam();
    startAt(c.start);
    QSignalSpy changes(spin, &TSpinEdit::valueChanged);

    performGesture(c.gesture, c.modifiers);

    EXPECT_EQ(spin->value(), c.value);
    EXPECT_EQ(spin->text(), QString::number(c.value));
    const std::vector<int> expected =
        c.value == c.start ? std::vector<int>{} : std::vector<int>{c.value};
    EXPECT_EQ(emittedValues(changes), expected);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

const StepCase stepCases[] = {
    {"UpKey", Gesture::UpKey, kNone, 500, 501},
    {"UpKeyFromZero", Gesture::UpKey, kNone, 0, 1},
    {"UpKeyAtMaximum", Gesture::UpKey, kNone, 999, 999},
    {"DownKey", Gesture::DownKey, kNone, 500, 499},
    {"DownKeyFromMaximum", Gesture::DownKey, kNone, 999, 998},
    {"DownKeyAtZero", Gesture::DownKey, kNone, 0, 0},
    {"WheelAway", Gesture::WheelAway, kNone, 500, 501},
    {"WheelAwayAtMaximum", Gesture::WheelAway, kNone, 999, 999},
    {"WheelToward", Gesture::WheelToward, kNone, 500, 499},
    {"WheelTowardAtZero", Gesture::WheelToward, kNone, 0, 0},
    {"UpButton", Gesture::UpButton, kNone, 500, 501},
    {"UpButtonAtMaximum", Gesture::UpButton, kNone, 999, 999},
    {"DownButton", Gesture::DownButton, kNone, 500, 499},
    {"DownButtonAtZero", Gesture::DownButton, kNone, 0, 0},
    // Qt's spin boxes take ten steps with Ctrl held or with Page Up/Down; this field takes one
    // step at a time, or none.
    {"CtrlUpKey", Gesture::UpKey, kCtrl, 500, 501},
    {"CtrlDownKey", Gesture::DownKey, kCtrl, 500, 499},
    {"CtrlWheelAway", Gesture::WheelAway, kCtrl, 500, 501},
    {"CtrlUpButton", Gesture::UpButton, kCtrl, 500, 501},
    {"PageUpKey", Gesture::PageUpKey, kNone, 500, 500},
    {"PageDownKey", Gesture::PageDownKey, kNone, 500, 500},
};

INSTANTIATE_TEST_SUITE_P(Gestures, SpinEditStep, ::testing::ValuesIn(stepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpinEditTest, StepsFromTheTypedNumber) {
    startAt(0);
    perform({type("41"), press(Qt::Key_Up)});

    EXPECT_EQ(spin->value(), 42);
    EXPECT_EQ(spin->text(), "42");
}

TEST_F(SpinEditTest, HugeStepCountsStopAtTheEnds) {
    startAt(500);
    spin->stepBy(INT_MAX);
    EXPECT_EQ(spin->value(), 999);
    EXPECT_EQ(spin->text(), "999");
    spin->stepBy(INT_MIN);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(spin->text(), "0");
}

TEST_F(SpinEditTest, ShowsPlainDigitsWhateverTheLocale) {
    // Arabic writes its own digits, and German groups thousands with a dot.
    for (const QLocale& locale :
         {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        spin->setLocale(locale);
        spin->setValue(0);
        spin->setValue(907);
        EXPECT_EQ(spin->text(), "907");
        EXPECT_EQ(spin->value(), 907);
    }
}

// ---- Keys that belong to the window ----

struct PassCase {
    const char* name;
    Qt::Key key;
    bool reachesWindow;
};

void PrintTo(const PassCase& passCase, std::ostream* os) { *os << passCase.name; }

class SpinEditPassOn : public SpinEditTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(SpinEditPassOn, LetsOnlyEnterThroughToTheWindow) {
    const PassCase& c = GetParam();
    startAt(42);

    QTest::keyClick(spin, c.key);

    const std::vector<int> expected =
        c.reachesWindow ? std::vector<int>{c.key} : std::vector<int>{};
    EXPECT_EQ(window.keys, expected);
    if (c.reachesWindow) {
        EXPECT_EQ(spin->text(), "42");
    }
}

const PassCase passCases[] = {
    {"Return", Qt::Key_Return, true},    {"Enter", Qt::Key_Enter, true},
    {"RefusedLetter", Qt::Key_A, false}, {"Digit", Qt::Key_1, false},
    {"UpArrow", Qt::Key_Up, false},
};

INSTANTIATE_TEST_SUITE_P(Window, SpinEditPassOn, ::testing::ValuesIn(passCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace leafcraft
