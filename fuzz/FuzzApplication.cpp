#include "FuzzApplication.h"

#include <QApplication>
#include <QByteArray>

namespace leafcraft::fuzz {

void StartApplication() {
    if (QApplication::instance() != nullptr)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "leafcraft-fuzz";
    static char* argv[] = {name, nullptr};
    // Lives for the whole run, as in the program.
    static QApplication application(argc, argv);
}

} // namespace leafcraft::fuzz
