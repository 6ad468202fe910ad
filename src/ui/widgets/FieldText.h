#pragma once

#include "page/PageInputs.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>

class QInputMethodEvent;
class QKeyEvent;

namespace leafcraft {

// What the window's fields take of a text that is typed, pasted or dropped
// into them. No field takes a character that XML forbids (IsXmlChar: a control
// character other than tab and the line breaks, U+FFFE, U+FFFF, half of a
// surrogate pair), for none may reach a page or a file name.

// For a one-line field: the text up to its first line break (CR, LF, U+2028
// or U+2029), without forbidden characters.
QString OneLineText(const QString& text);

// For a card's text box: the text without forbidden characters, each line or
// paragraph separator (U+2028, U+2029) turned into a line feed, which ends a
// line exactly as Enter does.
QString CardText(const QString& text);

// A field's text as the page takes it: UTF-8 as Qt's encoder writes it, a lone
// half of a surrogate pair as U+FFFD (QString::toUtf8 would write "?").
Text ToPageText(QStringView text);

// The number of bytes ToPageText(text) takes, without writing them.
std::size_t PageTextLength(QStringView text);

// Hands an input method event to `pass`, committing only what `take` leaves
// of its text.
void PassTakenCommit(QInputMethodEvent* event, QString (*take)(const QString&),
                     const std::function<void(QInputMethodEvent*)>& pass);

// Whether a key's text goes into an editor: Qt inserts it when it begins with
// a printable character.
bool InsertsText(const QString& keyText);

// Whether a key press types its text, as opposed to a control key or a
// shortcut: its text goes into an editor, and neither Ctrl nor Meta is held,
// but for AltGr, which types (Windows reports it as Ctrl+Alt).
bool TypesText(const QKeyEvent& event);

// Whether a key press is Alt, without Ctrl or Meta, with a character key (Alt+S,
// Alt+Shift+S). No caption has an access key, so such a chord runs nothing, and
// no field takes its letter either. AltGr still types: X11 reports it as a
// modifier of its own, Windows as Ctrl+Alt.
bool IsAltChord(const QKeyEvent& event);

} // namespace leafcraft
