#pragma once

#include "ui/support/UiTestSupport.h"
#include "ui/window/Main.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace leafcraft::test {

// The main window, shown, for one test; it is closed when the object goes.
class ShownMainWindow {
public:
    ShownMainWindow();
    ~ShownMainWindow();
    ShownMainWindow(const ShownMainWindow&) = delete;
    ShownMainWindow& operator=(const ShownMainWindow&) = delete;

    TMainFrame& operator*() { return *window_; }
    TMainFrame* operator->() { return window_.get(); }

private:
    std::unique_ptr<TMainFrame> window_;
};

// Types `folder` into the working-directory field, clicks the field's browse button as a user
// does and runs `answer` in the folder picker that comes up; the picker is cancelled afterwards
// unless `answer` closed it. Returns false when no picker came up.
bool UsePicker(TMainFrame& window, const QString& folder,
               const std::function<void(QFileDialog&)>& answer);

// The texts the picker's detail view shows for the entry `name` of the folder it shows, one per
// column, once the picker has read that folder; empty when the entry does not come.
QStringList PickerRow(QFileDialog& picker, const QString& name);
// The captions of the detail view's columns.
QStringList PickerHeader(QFileDialog& picker);

// Presses the picker's OK button with the mouse.
void PressOk(QFileDialog& picker);

} // namespace leafcraft::test
