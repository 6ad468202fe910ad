#pragma once

class QPoint;
class QRect;
class QWidget;

namespace leafcraft {

// Symptom: under X11 the window manager frames a window only once it is shown,
// and with Qt 6.4.2 QWidget::frameGeometry() then keeps the frame it read
// before, a frame of nothing, until the window moves, which the window manager
// need not make it do; no event tells of the frame's arrival either, while the
// window's QWindow reads the frame afresh. A window centred before it was shown
// stood, in about one start of ten under openbox, 10 pixels high (centred
// without its title bar) or where the window manager had put it. X11 leaves
// frames to the window manager (Qt's "X11 Peculiarities" in its window
// geometry documentation); no upstream report found for the stale frame.
//
// Workaround: ask the QWindow for the frame every 20 ms until it has come, move the frame where
// it belongs then, and stop once it has stood there a moment. Places are compared in device
// pixels with a tolerance of one logical pixel, for at a fractional scale (150 %) a place rounded
// to logical pixels and back never comes back exactly; and the placing ends by itself in any
// case: after a few seconds, after three moves, or at the first move it did not make itself (the
// user's, or the window manager's), which stands.
//
// It can go once a window centred before it is shown, and left alone, opens centred in every
// start of tests/ui/platform/centred_start_test.sh, at every scale it tries.

// Where the top-left corner of `frame` is to stand within the screen area `area`.
using FramePlacement = QPoint (*)(const QRect& frame, const QRect& area);

// For a window about to be shown: looks at its frame, as its QWindow knows it, every few
// milliseconds until the window manager has framed it, moves the frame to `placement` on the
// window's screen then, and stops once the frame has stood there for a moment, once something
// else has moved it, after a few moves, or after a few seconds whatever happened.
void PlaceOnceFramed(QWidget& window, FramePlacement placement);

} // namespace leafcraft
