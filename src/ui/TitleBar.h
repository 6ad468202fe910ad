#pragma once

class QWidget;

namespace leafcraft {

// Where the compositor draws no title bar (Wayland without server-side decorations, as under
// GNOME or Weston), Qt 6.4 draws its own, and that one always offers to maximise. On such a
// desktop this turns a window that has just been shown into a frameless one with a title bar of
// its own: the window's icon and title, a minimise and a close button, and no maximise button;
// dragging the bar moves the window. The window grows by the bar's height and its controls move
// down under it. Returns whether it did; elsewhere the window keeps the title bar it has.
bool ReplaceToolkitTitleBar(QWidget& window);

// Puts the program's own title bar on top of `window`, as above, on any platform.
void AddOwnTitleBar(QWidget& window);

} // namespace leafcraft
