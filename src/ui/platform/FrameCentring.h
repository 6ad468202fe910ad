#pragma once

class QPoint;
class QRect;
class QWidget;

// Under X11 the window manager frames a window only once it is shown, and then QWidget's frame
// can stay unknown: QWidget::frameGeometry() keeps the frame it read before the window was framed
// until the window moves, which the window manager need not do, while its QWindow reads the frame
// margins afresh; no event tells of the frame's arrival either. A window centred before it is
// shown stood, in some starts, 10 pixels high (centred without its title bar) or where the window
// manager had put it. Seen with Qt 6.4.2 under openbox; no upstream report found. It can go once
// CentreOnScreen, without it, passes the openbox start test (tests/ui/platform) every time.

namespace leafcraft {

// Where the top-left corner of `frame` is to stand within the screen area `area`.
using FramePlacement = QPoint (*)(const QRect& frame, const QRect& area);

// For a window about to be shown: looks at its frame, as its QWindow knows it, every few
// milliseconds until the window manager has framed it, moves the frame to `placement` on the
// window's screen then, and stops once the frame has stood there for a moment, or once no frame
// has come in a few seconds.
void PlaceOnceFramed(QWidget& window, FramePlacement placement);

} // namespace leafcraft
