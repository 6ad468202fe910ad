#pragma once

class QWidget;

namespace leafcraft {

// Makes the program's icon the icon of every window it shows: the main window's and the message
// boxes'. The main window calls it as it is made, before it is first shown. X11 takes a window's
// icon in every size at once, all of them read and converted as the native window is made; there
// the icon is given once the main window has shown its first frame, which it would otherwise hold
// back.
void GiveApplicationIcon(QWidget& mainWindow);

} // namespace leafcraft
