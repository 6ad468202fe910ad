#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace leafcraft {

// The longest line a card takes; the rest of a longer line is dropped.
inline constexpr int kMaxCardLineLength = 4096;

// The lines a card's text box displays, top to bottom: every line break the
// user typed and every place the box wraps a long line ends a line, and a wrap
// adds or removes no character. A wrap that falls inside a tag, or any other
// piece that the deck keeps whole (WholePieces), ends the line before that
// piece instead, or not at all when the piece starts the line. An empty last line is left out, so an empty
// box has no lines. Each line is cut at kMaxCardLineLength characters.
// Reading them changes nothing in the box; a box placed while hidden must have
// been handed its pending resize (PendingResize.h) to give the lines it will
// show.
QStringList CardLineList(const QPlainTextEdit& box);

// The line list in one text, the lines joined by `separator`.
QString JoinedCardLines(const QPlainTextEdit& box, QChar separator);

} // namespace leafcraft
