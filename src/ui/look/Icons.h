#pragma once

#include <QIcon>

namespace leafcraft {

// The program's own icon, for the window and the desktop entry.
QIcon ApplicationIcon();

// The program's own glyphs, 16 pixels with double-density versions.
QIcon SaveGlyph();   // a page with a diskette
QIcon ClearGlyph();  // an eraser
QIcon ExitGlyph();   // an open door
QIcon FolderGlyph(); // an open folder, on the working directory's browse button

} // namespace leafcraft
