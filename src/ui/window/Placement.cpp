#include "ui/window/Placement.h"

#include "ui/platform/FrameCentring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace leafcraft {

QPoint CentredPosition(const QRect& frame, const QRect& area) {
    QRect centred = frame;
    centred.moveCenter(area.center());
    return centred.topLeft();
}

void CentreOnScreen(QWidget& window) {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return;
    // Made now, the native window tells its frame where the platform knows it ahead (Windows).
    window.winId();
    if (const QScreen* screen = window.screen())
        // A window's position is that of its frame.
        window.move(CentredPosition(window.frameGeometry(), screen->availableGeometry()));
    if (platform == QLatin1String("xcb"))
        PlaceOnceFramed(window, &CentredPosition);
}

} // namespace leafcraft
