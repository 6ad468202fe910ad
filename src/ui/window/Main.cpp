#include "ui/window/Main.h"

#include "ui/look/GroupBoxStyle.h"
#include "ui/look/Icons.h"
#include "ui/platform/MaximisedConfigure.h"
#include "ui/widgets/CardLines.h"
#include "ui/widgets/CardMemo.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/LineEdit.h"
#include "ui/widgets/PendingResize.h"
#include "ui/widgets/SpinEdit.h"
#include "ui/window/MessageBoxes.h"
#include "ui/window/WindowIcon.h"

#include "page/Deck.h"
#include "save/PageFile.h"
#include "save/SaveMessages.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <vector>

namespace leafcraft {

TMainFrame* MainFrame = nullptr;
int CardCount = kStartCardCount;

namespace {

// The window's texts, control by control. A screen reader calls each one-line field by the
// caption of its group box; the controls whose captions do not say what they hold have names of
// their own.
constexpr char kWindowCaption[] = "Deckwright 1.1";
constexpr char kAuthorCaption[] = " Автор ";
constexpr char kTitleCaption[] = " Заголовок ";
constexpr char kCardCaptions[3][16] = {"Карта 1", "Карта 2", "Карта 3"};
constexpr char kCardTextNames[3][32] = {"Текст карты 1", "Текст карты 2", "Текст карты 3"};
constexpr char kCardCountCaption[] = " Карт ";
constexpr char kTwoCaption[] = "2";
constexpr char kTwoCardsName[] = "2 карты";
constexpr char kThreeCaption[] = "3";
constexpr char kThreeCardsName[] = "3 карты";
constexpr char kSaveCaption[] = "Сохранить";
constexpr char kClearCaption[] = "Очистить";
constexpr char kExitCaption[] = "Выход";
constexpr char kWorkDirCaption[] = " Рабочий каталог ";
constexpr char kFileNameCaption[] = " Имя файла ";
constexpr char kStartBaseName[] = "index";
constexpr char kIndexName[] = "Номер страницы";
constexpr char kStatusLine[] = "Страницы WML 1.1 для WAP-телефонов";

// The window's size never changes: on Windows it takes a single fixed border in place of a sizing
// one (no WS_THICKFRAME), with no resize cursors at its edges and nothing for Snap to resize.
#ifdef Q_OS_WIN
constexpr Qt::WindowFlags kFixedBorder = Qt::MSWindowsFixedSizeDialogHint;
#else
constexpr Qt::WindowFlags kFixedBorder = {};
#endif

constexpr char kCardTextName[] = "memText";
constexpr int kThirdCardTab = 2;

// Places and sizes are given for a dialog font 13 pixels high, and scale with
// the font the window really gets.
constexpr double kDesignTextHeight = 13.0;
constexpr int kClientWidth = 377;
constexpr int kClientHeight = 343;
constexpr double kDialogFontPoints = 8.0;

// The program's own texts are UTF-8 literals.
QString FromUtf8(const char* text) { return QString::fromUtf8(text); }

class Placer {
public:
    explicit Placer(const QFont& font) : scale_(QFontMetrics(font).height() / kDesignTextHeight) {}

    int operator()(int designPixels) const {
        return static_cast<int>(std::lround(designPixels * scale_));
    }
    QRect rect(int left, int top, int width, int height) const {
        return QRect((*this)(left), (*this)(top), (*this)(width), (*this)(height));
    }

private:
    double scale_;
};

// Makes a control under its name at its place in the parent.
template <typename Widget, typename... Args>
Widget* Make(QWidget* parent, const char* name, const QRect& place, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    return widget;
}

// Names a field for screen readers by the caption of the group box it stands in, without the
// spaces that keep the caption off the frame line.
void NameAfterItsBox(QWidget& field) {
    field.setAccessibleName(static_cast<const QGroupBox*>(field.parentWidget())->title().trimmed());
}

QFont BoldFont(QFont font) {
    font.setBold(true);
    return font;
}

// Qt reports a top-level QWidget as a plain client area, which screen readers take for filler;
// the program's window is a frame like any main window.
QAccessibleInterface* MainFrameAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(TMainFrame::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

// Enter in the window. Save is its default button: plain Enter (the keypad's too) runs it from
// every field but a card text, which takes Enter as a new line. A push button that has the focus
// answers plain Enter itself, so Clear and Exit run then. Enter with Shift, Ctrl or Alt held does
// nothing, on a field or a button alike.
class TEnterKey : public QObject {
public:
    TEnterKey(QWidget* window, QPushButton* defaultButton,
              std::initializer_list<QPushButton*> buttons)
        : QObject(window), window_(window), defaultButton_(defaultButton) {
        defaultButton->setDefault(true);
        for (QPushButton* button : buttons) {
            button->setAutoDefault(true);
            button->installEventFilter(this);
        }
        // A field leaves Enter to the window, where it arrives here.
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            key->accept();
            return true;
        }
        if (watched != window_)
            return false;
        if (defaultButton_->isEnabled())
            defaultButton_->click();
        return true;
    }

private:
    QWidget* window_;
    QPushButton* defaultButton_;
};

} // namespace

TMainFrame::TMainFrame(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | kFixedBorder) {
    static const bool accessibleAsFrame = (QAccessible::installFactory(MainFrameAccessible), true);
    (void)accessibleAsFrame;
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(FromUtf8(kWindowCaption));
    QFont dialogFont = font();
    dialogFont.setPointSizeF(kDialogFontPoints);
    setFont(dialogFont);
    const Placer at(dialogFont);

    gbAuthor =
        Make<QGroupBox>(this, "gbAuthor", at.rect(16, 64, 169, 49), FromUtf8(kAuthorCaption));
    edtAuthor = Make<TLineEdit>(gbAuthor, "edtAuthor", at.rect(16, 16, 137, 21));

    gbTitle = Make<QGroupBox>(this, "gbTitle", at.rect(192, 64, 169, 49), FromUtf8(kTitleCaption));
    edtTitle = Make<TLineEdit>(gbTitle, "edtTitle", at.rect(16, 16, 137, 21));

    tcCards = Make<QTabWidget>(this, "tcCards", at.rect(16, 120, 241, 193));
    QWidget** sheets[] = {&TabSheet1, &TabSheet2, &TabSheet3};
    TCardMemo** memos[] = {&memText1, &memText2, &memText3};
    for (int i = 0; i < 3; ++i) {
        *sheets[i] = new QWidget;
        (*sheets[i])->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        *memos[i] = new TCardMemo(*sheets[i]);
        // Found again by this name when Save gathers the page.
        (*memos[i])->setObjectName(FromUtf8(kCardTextName) + QString::number(i + 1));
        (*memos[i])->setGeometry(at.rect(12, 12, 209, 141));
        (*memos[i])->setAccessibleName(FromUtf8(kCardTextNames[i]));
        // The cards on tabs not yet opened wrap their lines as they will show them.
        DeliverPendingResize(**memos[i]);
        tcCards->addTab(*sheets[i], FromUtf8(kCardCaptions[i]));
    }
    tcCards->setCurrentIndex(0);

    gbCardCount = Make<QGroupBox>(this, "gbCardCount", at.rect(264, 120, 97, 49),
                                  FromUtf8(kCardCountCaption));
    rbtnTwo =
        Make<QRadioButton>(gbCardCount, "rbtnTwo", at.rect(16, 20, 33, 17), FromUtf8(kTwoCaption));
    rbtnThree = Make<QRadioButton>(gbCardCount, "rbtnThree", at.rect(56, 20, 33, 17),
                                   FromUtf8(kThreeCaption));
    rbtnThree->setChecked(true);
    rbtnTwo->setAccessibleName(FromUtf8(kTwoCardsName));
    rbtnThree->setAccessibleName(FromUtf8(kThreeCardsName));

    btnSave = Make<QPushButton>(this, "btnSave", at.rect(264, 223, 97, 26), SaveGlyph(),
                                FromUtf8(kSaveCaption));
    btnSave->setFont(BoldFont(dialogFont));
    btnClear = Make<QPushButton>(this, "btnClear", at.rect(264, 255, 97, 26), ClearGlyph(),
                                 FromUtf8(kClearCaption));
    btnExit = Make<QPushButton>(this, "btnExit", at.rect(264, 287, 97, 26), ExitGlyph(),
                                FromUtf8(kExitCaption));
    for (QPushButton* button : {btnSave, btnClear, btnExit})
        button->setIconSize(QSize(at(16), at(16)));
    new TEnterKey(this, btnSave, {btnSave, btnClear, btnExit});

    gbWorkDir =
        Make<QGroupBox>(this, "gbWorkDir", at.rect(15, 8, 170, 49), FromUtf8(kWorkDirCaption));
    edtWorkDir = Make<TDirectoryEdit>(gbWorkDir, "edtWorkDir", at.rect(16, 16, 137, 21));

    gbFileName =
        Make<QGroupBox>(this, "gbFileName", at.rect(192, 8, 169, 49), FromUtf8(kFileNameCaption));
    edtFileName = Make<TLineEdit>(gbFileName, "edtFileName", at.rect(16, 16, 57, 21),
                                  FromUtf8(kStartBaseName));
    spinIndex = Make<TSpinEdit>(gbFileName, "spinIndex", at.rect(80, 16, 41, 21));
    NameAfterItsBox(*edtAuthor);
    NameAfterItsBox(*edtTitle);
    NameAfterItsBox(*edtWorkDir);
    NameAfterItsBox(*edtFileName);
    spinIndex->setAccessibleName(FromUtf8(kIndexName));
    lblWml = Make<QLabel>(gbFileName, "lblWml", at.rect(128, 19, 26, 13), FromUtf8(kPageExtension));
    lblWml->setFont(BoldFont(dialogFont));
    // The label takes the width its text needs in the font it really gets.
    lblWml->resize(std::max(lblWml->width(), lblWml->sizeHint().width()), lblWml->height());

    StatusBar = Make<QStatusBar>(this, "StatusBar", at.rect(0, 324, kClientWidth, 19));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->addWidget(new QLabel(FromUtf8(kStatusLine)), 1);

    setFixedSize(at(kClientWidth), at(kClientHeight));
    // The window has one size and is never maximised, even where the window system offers it a
    // maximise button anyway (Qt's own title bar under Wayland).
    AnswerMaximisedConfigure(*this);

    // A group box's caption sits on its frame line, half a text line below the
    // box's top, so the fields placed inside clear both. A proxy style rather
    // than a style sheet: a sheet would put every field in the boxes through
    // Qt's style sheet machinery too, the costliest step of the start-up.
    auto* groupStyle = new TGroupBoxStyle(at(6), at(9));
    groupStyle->setParent(this);
    for (QGroupBox* box : {gbAuthor, gbTitle, gbCardCount, gbWorkDir, gbFileName})
        box->setStyle(groupStyle);

    edtAuthor->setFocus();

    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(btnSave); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(btnClear); });
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(btnExit); });
    connect(rbtnTwo, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            rbtnTwoClick(rbtnTwo);
    });
    connect(rbtnThree, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            rbtnThreeClick(rbtnThree);
    });
    connect(edtFileName, &QLineEdit::textChanged, this, [this] { edtFileNameChange(edtFileName); });
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    // Windows, GNOME and KDE turn Alt+F4 into a close request before the window sees the key;
    // weston and a bare X server hand the key to the window, which then closes itself.
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this, this, &QWidget::close);
#endif

    // The message boxes show the window's icon too.
    GiveApplicationIcon(*this);
    FormCreate(this);
}

void TMainFrame::FormCreate(QObject* /*Sender*/) {
    edtWorkDir->setText(QDir::toNativeSeparators(QDir::currentPath()));
}

void TMainFrame::btnSaveClick(QObject* /*Sender*/) {
    // Composition: on failure nothing is written, and nothing in the window changes.
    PageInputs page;
    Text deck;
    try {
        page = GatherPageInputs(*this);
        ComposeDeck(page, deck);
    } catch (const std::exception&) {
        ShowErrorMessage(this, FromUtf8(kCompositionErrorText));
        return;
    }

    // Saving: on failure the inputs, the showing card and the focus stay as they were.
    try {
        const Text path = PagePath(page.WorkDir, PageFileName(page.BaseName, page.IndexText));
        WritePageFile(path, deck, DeckBytes::ComposedFromQtText);
        if (AskYesNo(this, PageSavedQuestion(QString::fromUtf8(path)))) {
            spinIndex->setValue(page.IndexValue + page.IndexStep);
            memText1->clear();
            memText2->clear();
            memText3->clear();
        }
        tcCards->setCurrentIndex(0);
        memText1->setFocus();
    } catch (const std::exception&) {
        ShowErrorMessage(this, FromUtf8(kSaveErrorText));
    }
}

void TMainFrame::btnClearClick(QObject* /*Sender*/) {
    edtAuthor->clear();
    edtTitle->clear();
    memText1->clear();
    memText2->clear();
    memText3->clear();
    tcCards->setCurrentIndex(0);
    edtAuthor->setFocus();
}

void TMainFrame::btnExitClick(QObject* /*Sender*/) { close(); }

void TMainFrame::rbtnTwoClick(QObject* /*Sender*/) {
    // The third card's page is taken off the tab strip, not destroyed: its
    // text stays, and Ctrl+Tab and the arrow keys pass over it.
    if (tcCards->currentIndex() == kThirdCardTab)
        tcCards->setCurrentIndex(kThirdCardTab - 1);
    tcCards->removeTab(kThirdCardTab);
    CardCount = 2;
}

void TMainFrame::rbtnThreeClick(QObject* /*Sender*/) {
    tcCards->insertTab(kThirdCardTab, TabSheet3, FromUtf8(kCardCaptions[kThirdCardTab]));
    CardCount = 3;
}

void TMainFrame::edtFileNameChange(QObject* /*Sender*/) {
    btnSave->setEnabled(!edtFileName->text().isEmpty());
}

bool TMainFrame::focusNextPrevChild(bool next) {
    auto* currentCard = tcCards->currentWidget()->findChild<TCardMemo*>();
    QRadioButton* selectedCount = rbtnTwo->isChecked() ? rbtnTwo : rbtnThree;
    const std::array<QWidget*, 11> stops{edtAuthor,     edtTitle,    tcCards->tabBar(), currentCard,
                                         selectedCount, btnSave,     btnClear,          btnExit,
                                         edtWorkDir,    edtFileName, spinIndex};
    const auto count = static_cast<qsizetype>(stops.size());
    const QWidget* focused = focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (stops[i] == focused || stops[i]->isAncestorOf(focused))
            at = i;
    }
    for (qsizetype step = 1; step <= count; ++step) {
        QWidget* stop = stops[((at + (next ? step : -step)) % count + count) % count];
        if (stop->isEnabled() && stop->isVisible()) {
            stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void TMainFrame::keyPressEvent(QKeyEvent* event) {
    QWidget* focused = focusWidget();
    const bool upOrDown = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (upOrDown && (focused == rbtnTwo || focused == rbtnThree)) {
        // Qt moves between radio buttons only toward the arrow, and "2" and "3" stand side by
        // side: Up and Down go the way of Left and Right.
        QKeyEvent sideways(QEvent::KeyPress,
                           event->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right,
                           event->modifiers(), event->text(), event->isAutoRepeat());
        QCoreApplication::sendEvent(focused, &sideways);
        return;
    }
    QWidget::keyPressEvent(event);
}

PageInputs GatherPageInputs(const TMainFrame& window) {
    PageInputs page;
    page.Author = ToPageText(window.edtAuthor->text());
    page.Title = ToPageText(window.edtTitle->text());
    page.CardCount = CardCount;
    for (int card = 1; card <= page.CardCount; ++card) {
        const auto* box =
            window.findChild<const TCardMemo*>(FromUtf8(kCardTextName) + QString::number(card));
        page.CardLines.push_back(CardLines(*box));
    }
    page.BaseName = ToPageText(window.edtFileName->text());
    page.IndexValue = window.spinIndex->value();
    page.IndexText = ToPageText(window.spinIndex->text());
    page.IndexStep = window.spinIndex->step();
    page.WorkDir = ToPageText(window.edtWorkDir->text());
    return page;
}

} // namespace leafcraft
