#include "ui/Application.h"

#include "ui/MessageBoxes.h"

#include <exception>

namespace leafcraft {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorMessage(activeWindow(), QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace leafcraft
