#pragma once

class QString;
class QWidget;

namespace leafcraft {

// The program's title: the caption of every message box, and the name under
// which the desktop shows the program.
inline constexpr char kApplicationTitle[] = "Leafcraft";

// Every box shows its text as plain text: what it quotes, such as a path,
// appears exactly as written.

// A modal error message over `owner`, with the program's title as caption and
// one OK button.
void ShowErrorMessage(QWidget* owner, const QString& text);

// A modal question over `owner` with the information icon and the buttons Yes
// and No, Yes the default. True only when the user answered Yes.
bool AskYesNo(QWidget* owner, const QString& text);

} // namespace leafcraft
