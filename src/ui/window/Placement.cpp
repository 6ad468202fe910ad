#include "ui/window/Placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace leafcraft {

namespace {

bool FrameIsKnown(const QWidget& window) { return window.frameGeometry() != window.geometry(); }

void MoveFrameToCentre(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    // A window's position is that of its frame.
    window.move(frame.topLeft());
}

// Waits for the window manager's frame round a shown window, centres the window with it once,
// and goes.
class FrameCentring : public QObject {
public:
    explicit FrameCentring(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* /*event*/) override {
        // The window manager need not move the window when it frames it, so any event may be
        // the first to find the frame; the move waits until that event is handled.
        if (watched == &window_ && FrameIsKnown(window_)) {
            window_.removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    MoveFrameToCentre(window_);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

void CentreOnScreen(QWidget& window) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // Made now, the native window tells its frame where the platform knows it ahead (Windows).
    window.winId();
    MoveFrameToCentre(window);
    if (!FrameIsKnown(window))
        new FrameCentring(window);
}

} // namespace leafcraft
