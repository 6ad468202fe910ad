#include "ui/window/WindowIcon.h"

#include "ui/look/Icons.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace leafcraft {

namespace {

// Gives the icon once the window's first frame has been painted and handed to the window system:
// right after the window's paint events, in the next turn of the event loop.
class IconAfterFirstFrame : public QObject {
public:
    explicit IconAfterFirstFrame(QWidget& window) : QObject(&window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QGuiApplication::setWindowIcon(ApplicationIcon());
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

void GiveApplicationIcon(QWidget& mainWindow) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        new IconAfterFirstFrame(mainWindow);
        return;
    }
    // Elsewhere the window system asks for the sizes it shows, and only they are read.
    QGuiApplication::setWindowIcon(ApplicationIcon());
}

} // namespace leafcraft
