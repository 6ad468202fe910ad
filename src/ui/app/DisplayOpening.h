#pragma once

namespace leafcraft {

// Watches the application object open its display. Qt ends a program whose
// platform plugin cannot start (no X server or Wayland compositor answers, or
// the plugin is missing) with a fatal message, several lines that end in a hint
// to reinstall the program, and an abort (exit code 134). While it lives, the
// messages Qt writes are held back: should Qt give up, standard error says in
// one line that no display could be opened and the process ends with exit code
// 1; once the display is open, finish() passes the held messages on as Qt
// would have written them. Construct it just before the application object.
class TDisplayOpening {
public:
    TDisplayOpening();
    ~TDisplayOpening();
    TDisplayOpening(const TDisplayOpening&) = delete;
    TDisplayOpening& operator=(const TDisplayOpening&) = delete;

    // The display is open: Qt's messages go out again as they come.
    void finish();

private:
    bool finished_ = false;
};

} // namespace leafcraft
