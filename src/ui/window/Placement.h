#pragma once

class QPoint;
class QRect;
class QWidget;

namespace leafcraft {

// Centres a top-level window, frame and title bar included, on its screen's work area. Call it
// before the window is first shown. Where the window manager only puts its frame round the window
// once it is shown (X11), the window is centred once more as soon as that frame is known. Under
// Wayland the compositor places windows, and this does nothing.
void CentreOnScreen(QWidget& window);

// Where the top-left corner of `frame` stands when the frame is centred on `area`.
QPoint CentredPosition(const QRect& frame, const QRect& area);

} // namespace leafcraft
