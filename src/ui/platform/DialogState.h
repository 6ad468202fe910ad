#pragma once

// Workaround: Qt's file dialog stores its state in the user's settings.
//
// Symptom: once the folder picker has been used, ~/.config/QtProject.conf holds the last folder
// visited, the picker's history, sidebar and column layout, and the next run starts from them:
// QFileDialog's destructor writes them to QSettings(UserScope, "QtProject") and its constructor
// reads them back, with no option to turn that off (seen with Qt 6.4.2; no upstream report
// found). The program keeps nothing between runs.
//
// The fix points Qt's INI settings of both scopes at a path below /dev/null, where no file can
// be made or found: Qt's dialogs then keep their state for the running program only. The
// program has no settings of its own. On Windows the state goes to the registry, which this
// does not reach.
//
// It can go once QFileDialog can be told not to save its state; the test of this file shows
// whether QtProject.conf stays unwritten without it.

namespace leafcraft {

// Call once, at start-up, before the first dialog.
void KeepDialogStateInMemory();

} // namespace leafcraft
