// A window centred before it is shown, as the program centres its own, but left alone after:
// without the frame placer. Under a window manager that frames windows only once they are shown
// it opens off-centre; centred_start_test.sh checks that it still does.
#include "ui/window/Placement.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Leafcraft"));
    window.setFixedSize(377, 343);
    window.winId();
    if (const QScreen* screen = window.screen())
        window.move(leafcraft::CentredPosition(window.frameGeometry(), screen->availableGeometry()));
    window.show();
    return app.exec();
}
