#pragma once

class QWidget;

namespace leafcraft {

// Gives `window` the activation back once a modal dialog over it has gone. Not every window
// system hands it back to the dialog's owner, and without it the keyboard focus would be
// nowhere. Does nothing without a window.
void GiveBackActivation(QWidget* window);

} // namespace leafcraft
