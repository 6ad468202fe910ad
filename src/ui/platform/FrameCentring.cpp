#include "ui/platform/FrameCentring.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace leafcraft {

namespace {

// How often the frame is looked at, how long it must stand in place, and how long a frame is
// waited for.
constexpr int kLookEveryMs = 20;
constexpr int kStandingMs = 200;
constexpr int kWaitForFrameMs = 5000;

class FramePlacer : public QObject {
public:
    FramePlacer(QWidget& window, FramePlacement placement)
        : QObject(&window), window_(*window.windowHandle()), placement_(placement) {
        connect(&timer_, &QTimer::timeout, this, &FramePlacer::Look);
        timer_.start(kLookEveryMs);
        since_.start();
    }

private:
    void Look() {
        // The QWindow asks the window manager for the frame margins whenever they may have changed.
        const QRect frame = window_.frameGeometry();
        if (frame == window_.geometry() || window_.screen() == nullptr) {
            if (since_.hasExpired(kWaitForFrameMs))
                deleteLater();
            return;
        }
        const QPoint place = placement_(frame, window_.screen()->availableGeometry());
        if (frame.topLeft() != place) {
            window_.setFramePosition(place);
            since_.restart();
        } else if (since_.hasExpired(kStandingMs)) {
            deleteLater();
        }
    }

    QWindow& window_;
    FramePlacement placement_;
    QTimer timer_;
    QElapsedTimer since_;
};

} // namespace

void PlaceOnceFramed(QWidget& window, FramePlacement placement) {
    if (window.windowHandle() != nullptr)
        new FramePlacer(window, placement);
}

} // namespace leafcraft
