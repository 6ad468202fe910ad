#pragma once

class QPoint;
class QRect;
class QWidget;

namespace leafcraft {

// Symptom: under X11 the window manager frames a window only once it is shown,
// so a window centred before it is shown is centred without its frame: under
// openbox it stands half a title bar low, or where the window manager put it.
// Qt documents it (the "X11 Peculiarities" of its window geometry page): no
// upstream report, as Qt does not mean to change it. Seen with Qt 6.4.2.
// QWindow reads the frame afresh once it has come, and no event tells of its
// arrival.
//
// Workaround: ask the QWindow for the frame every 20 ms until it has come, move the frame where
// it belongs then, and stop once it has stood there a moment. Places are compared in device
// pixels with a tolerance of one logical pixel, for at a fractional scale (150 %) a place rounded
// to logical pixels and back never comes back exactly; and the placing ends by itself in any
// case: after a few seconds, after three moves, or at the first move it did not make itself (the
// user's, or the window manager's), which stands.
//
// It can go once a window centred before it is shown, and left alone, opens centred:
// tests/ui/platform/centred_start_test.sh starts such a window (PlainCentring.cpp) at each scale
// and fails when it does.

// Where the top-left corner of `frame` is to stand within the screen area `area`.
using FramePlacement = QPoint (*)(const QRect& frame, const QRect& area);

// For a window about to be shown: looks at its frame, as its QWindow knows it, every few
// milliseconds until the window manager has framed it, moves the frame to `placement` on the
// window's screen then, and stops once the frame has stood there for a moment, once something
// else has moved it, after a few moves, or after a few seconds whatever happened.
void PlaceOnceFramed(QWidget& window, FramePlacement placement);

} // namespace leafcraft
