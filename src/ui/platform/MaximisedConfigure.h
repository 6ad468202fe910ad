#pragma once

class QWidget;

namespace leafcraft {

// Symptom: under Wayland, on a compositor that draws no title bars (weston, GNOME), Qt 6.4.2 draws
// its own (the bradient decoration), and that bar offers a maximise button whatever the window's
// flags say. A click asks the compositor to maximise the window; the compositor configures it at
// the size of the screen, and Qt holds the configured size to the window's minimum and maximum
// size, so a fixed-size window is drawn at its own size. The protocol leaves a maximised window no
// choice of size, and weston ends the connection ("xdg_surface geometry (383 x 376) does not match
// the configured maximized state (1024 x 736)"): the program dies, with everything typed, on its
// main window and on a message box alike. Qt 6.7.0 stops holding a configured size to the size
// hints (qtwayland change "client: Do not constrain clients to size hints", QTBUG-120035); the
// decoration still offers maximise to every window. Weston 10 also drops a request to leave the
// state that comes after the client has taken the maximised configure but before it has drawn a
// frame for it, though the protocol asks for a configure in answer: the window then stays
// maximised (no weston report found; wlroots had the same fault, swaywm/wlroots#2342).
//
// Workaround: from the moment the window is asked to be maximised, by its title bar or by the
// window system, Qt may give it any size (Wayland before Qt 6.7), and once the window has drawn
// its next frame it asks to leave the state. Where the compositor keeps it maximised, the window
// is drawn at the size it was given, its fixed-size content centred in it (a window with a layout
// lets the layout spread its content), until the compositor configures it unmaximised; then the
// fixed size holds again. Elsewhere a window manager keeps a fixed-size window as it is, and a
// maximise asked by the program itself is left at once.
//
// The size part can go once tests/ui/platform/maximise_under_weston_test.sh passes without it
// (from Qt 6.7 it is compiled out); leaving the state after a frame stays while weston 10 does.
//
// Call it on a top-level window of a fixed size before it is first shown.
void AnswerMaximisedConfigure(QWidget& window);

} // namespace leafcraft
