#pragma once

#include "page/PageInputs.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace leafcraft {

class TCardMemo;
class TDirectoryEdit;
class TLineEdit;
class TSpinEdit;

// The program's one window: every input of a page and the commands Save,
// Clear and Exit. Controls carry their names as object names.
class TMainFrame : public QWidget {
    Q_OBJECT

public:
    explicit TMainFrame(QWidget* parent = nullptr);

    QGroupBox* gbAuthor;
    TLineEdit* edtAuthor;
    QGroupBox* gbTitle;
    TLineEdit* edtTitle;
    QTabWidget* tcCards;
    QWidget* TabSheet1;
    TCardMemo* memText1;
    QWidget* TabSheet2;
    TCardMemo* memText2;
    QWidget* TabSheet3;
    TCardMemo* memText3;
    QGroupBox* gbCardCount;
    QRadioButton* rbtnTwo;
    QRadioButton* rbtnThree;
    QPushButton* btnSave;
    QPushButton* btnClear;
    QPushButton* btnExit;
    QGroupBox* gbWorkDir;
    TDirectoryEdit* edtWorkDir;
    QGroupBox* gbFileName;
    TLineEdit* edtFileName;
    TSpinEdit* spinIndex;
    QLabel* lblWml;
    QStatusBar* StatusBar;

    // Each handler takes the control that raised its event and ignores it.
    void btnExitClick(QObject* Sender);
    void rbtnThreeClick(QObject* Sender);
    void rbtnTwoClick(QObject* Sender);
    void btnSaveClick(QObject* Sender);
    void btnClearClick(QObject* Sender);
    void edtFileNameChange(QObject* Sender);
    void FormCreate(QObject* Sender);

protected:
    // Tab and Shift+Tab go round the window's controls in a fixed order,
    // reaching only the card on show and the selected card-count button.
    bool focusNextPrevChild(bool next) override;
    // Up and Down move between the card-count buttons as Left and Right do.
    void keyPressEvent(QKeyEvent* event) override;
};

// The main window, set while the program runs.
extern TMainFrame* MainFrame;

// The number of cards a page has, 2 or 3: written by the card-count radio
// buttons, read when Save gathers the page.
extern int CardCount;

// Takes the values of one page from the window, changing nothing in it.
PageInputs GatherPageInputs(const TMainFrame& window);

} // namespace leafcraft
