#pragma once

// Workaround: the folder picker shows its dates in the system's language.
//
// Symptom: in Qt's own folder picker the Date Modified column reads "15 Dec 2026 17:52:38" in a
// Russian window when the system's language is English: QFileSystemModel formats the dates with
// QLocale::system() and so ignores the program's locale, Russian (seen with Qt 6.4.2; no upstream
// report found).
//
// The fix shows the picker's folders through a proxy model that formats that column in the
// program's locale, QLocale(), as Qt formats a short date and time. The desktop's own picker
// (through a platform theme) is left alone: it speaks the desktop's language.
//
// It can go once QFileSystemModel formats its dates with QLocale(): the test of this file then
// passes without it.

class QFileDialog;

namespace leafcraft {

// Call on a picker before it is shown.
void ShowDatesInProgramLocale(QFileDialog& picker);

} // namespace leafcraft
