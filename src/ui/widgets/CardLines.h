#pragma once

#include "page/PageInputs.h"

#include <vector>

class QPlainTextEdit;

namespace leafcraft {

// The longest line a card takes; the rest of a longer line is dropped.
inline constexpr int kMaxCardLineLength = 4096;

// The lines a card's text box displays, top to bottom, in the form the page
// takes them: UTF-8 (ToPageText). Every line break the user typed and every
// place the box wraps a long line ends a line, and a wrap adds or removes no
// character; where the page keeps a piece of the text whole, the wrap moves as
// WrappedCardLines says. An empty last line is left out, so an empty box has no
// lines. Each line is cut at kMaxCardLineLength characters. Reading them
// changes nothing in the box; a box placed while hidden must have been handed
// its pending resize (PendingResize.h) to give the lines it will show.
std::vector<Text> CardLines(const QPlainTextEdit& box);

} // namespace leafcraft
