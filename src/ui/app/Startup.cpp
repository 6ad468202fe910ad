#include "ui/app/Application.h"
#include "ui/app/CommandLine.h"
#include "ui/app/DisplayOpening.h"
#include "ui/window/Main.h"
#include "ui/window/MessageBoxes.h"
#include "ui/window/Placement.h"

#include <optional>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    using namespace leafcraft;

    // Answered before the toolkit starts, so that they need no display.
    if (const std::optional<std::string_view> text = RequestedInformation(argc, argv))
        return PrintInformation(*text);

    std::vector<char*> toolkitArgv = ToolkitArguments(argc, argv);
    int toolkitArgc = static_cast<int>(toolkitArgv.size()) - 1;
    TDisplayOpening displayOpening;
    TApplication app(toolkitArgc, toolkitArgv.data());
    displayOpening.finish();
    // The title is also the class part of the X11 window class and the window's
    // icon text: task bars that show either show "Leafcraft".
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral(LEAFCRAFT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(LEAFCRAFT_APP_ID));
    InstallQtTranslation();

    TMainFrame window;
    MainFrame = &window;
    window.setWindowIconText(QString::fromUtf8(kApplicationTitle));
    CentreOnScreen(window);
    window.show();
    const int exitCode = app.exec();
    MainFrame = nullptr;
    return exitCode;
}
