#pragma once

#include <QApplication>

namespace leafcraft {

// The application object. An error that escapes an event handler is shown in
// a modal error box with its text, and the program goes on.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace leafcraft
