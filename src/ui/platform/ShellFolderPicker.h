#pragma once

// Workaround: on Windows, Qt's file dialog stores its state in the registry.
//
// Symptom: once the folder picker has been used, the registry key
// HKEY_CURRENT_USER\Software\QtProject\OrganizationDefaults\FileDialog holds the last folder
// visited, and the next run starts from it: QFileDialog's destructor writes its state to
// QSettings(UserScope, "QtProject") in the native format, which is the registry on Windows, even
// when the shell's own dialog did the picking (seen with Qt 6.4.2; no upstream report found).
// KeepDialogStateInMemory reaches only Qt's settings files, not the registry. The program keeps
// nothing between runs.
//
// The fix: on Windows the field asks the shell's folder dialog (IFileOpenDialog) itself, the very
// dialog QFileDialog would show there, without a QFileDialog; the shell's own memory of the dialog,
// kept under the program's client id, is cleared each time it closes.
//
// It can go once QFileDialog can be told not to save its state; the Windows test of this file
// shows whether a QFileDialog still writes the key.

#include <QString>

#include <optional>

class QWidget;

namespace leafcraft {

#ifdef Q_OS_WIN
// Shows the shell's folder dialog over `owner`'s window, opening at `startFolder`; the chosen
// folder's path, or nothing on Cancel or when the dialog cannot be shown.
std::optional<QString> PickFolderWithShell(QWidget* owner, const QString& caption,
                                           const QString& startFolder);
#endif

} // namespace leafcraft
