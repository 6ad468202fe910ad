#pragma once

#include <QIcon>

namespace leafcraft {

// The program's own icon, for the window and the desktop entry.
QIcon ApplicationIcon();

// The glyphs of the three buttons: from the desktop's icon theme where it has
// them, otherwise the program's own.
QIcon SaveGlyph();  // a page with a diskette
QIcon ClearGlyph(); // an eraser
QIcon ExitGlyph();  // an open door

} // namespace leafcraft
