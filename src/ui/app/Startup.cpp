#include "ui/app/Application.h"
#include "ui/window/Main.h"
#include "ui/window/MessageBoxes.h"
#include "ui/window/Placement.h"

#include <iterator>

int main(int argc, char** argv) {
    using namespace leafcraft;

    // The program takes no arguments of its own; the toolkit gets only its name
    // and, for X11, the application id as the instance part of the window class.
    static char programName[] = "leafcraft";
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    static char instanceOption[] = "-name";
    static char applicationId[] = LEAFCRAFT_APP_ID;
    char* toolkitArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : programName, instanceOption,
                           applicationId, nullptr};
#else
    char* toolkitArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : programName, nullptr};
#endif
    int toolkitArgc = static_cast<int>(std::size(toolkitArgv)) - 1;
    TApplication app(toolkitArgc, toolkitArgv);
    // The title is also the class part of the X11 window class and the window's
    // icon text: task bars that show either show "Leafcraft".
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral("1.1.0.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral(LEAFCRAFT_APP_ID));
    InstallQtTranslation();

    TMainFrame window;
    MainFrame = &window;
    // The message boxes share the window's icon, whose images are then loaded once.
    QApplication::setWindowIcon(window.windowIcon());
    window.setWindowIconText(QString::fromUtf8(kApplicationTitle));
    CentreOnScreen(window);
    window.show();
    const int exitCode = app.exec();
    MainFrame = nullptr;
    return exitCode;
}
