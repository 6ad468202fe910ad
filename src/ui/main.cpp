#include "ui/Main.h"
#include "ui/Application.h"
#include "ui/Icons.h"
#include "ui/Placement.h"

#include "save/SaveMessages.h"

int main(int argc, char** argv) {
    using namespace leafcraft;

    // The program takes no arguments of its own; the toolkit gets only its name.
    static char programName[] = "leafcraft";
    char* toolkitArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : programName, nullptr};
    int toolkitArgc = 1;
    TApplication app(toolkitArgc, toolkitArgv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral("1.1.0.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("leafcraft"));
    QApplication::setWindowIcon(ApplicationIcon());
    InstallQtTranslation();

    TMainFrame window;
    MainFrame = &window;
    CentreOnScreen(window);
    window.show();
    const int exitCode = app.exec();
    MainFrame = nullptr;
    return exitCode;
}
