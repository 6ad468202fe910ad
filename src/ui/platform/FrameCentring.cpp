#include "ui/platform/FrameCentring.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace leafcraft {

namespace {

// How often the frame is looked at, how long it must stand in place, how long the whole
// placing may take, and how many moves it may make.
constexpr int kLookEveryMs = 20;
constexpr int kStandingMs = 200;
constexpr int kGiveUpMs = 5000;
constexpr int kMostMoves = 3;

class FramePlacer : public QObject {
public:
    FramePlacer(QWidget& window, FramePlacement placement)
        : QObject(&window), window_(*window.windowHandle()), placement_(placement) {
        connect(&timer_, &QTimer::timeout, this, &FramePlacer::Look);
        timer_.start(kLookEveryMs);
        started_.start();
    }

private:
    // Whether two places of the frame are the same on the screen: a place in device
    // pixels, rounded to logical pixels and back at a fractional scale, may come back a
    // device pixel or two off.
    bool SamePlace(const QPoint& a, const QPoint& b) const {
        const qreal scale = window_.devicePixelRatio();
        const qreal tolerance = std::ceil(scale);
        const QPoint apart = a - b;
        return std::abs(apart.x()) * scale <= tolerance && std::abs(apart.y()) * scale <= tolerance;
    }

    void Stop() {
        timer_.stop();
        deleteLater();
    }

    void Look() {
        if (started_.hasExpired(kGiveUpMs)) {
            Stop();
            return;
        }
        // The QWindow asks the window manager for the frame margins whenever they may have changed.
        const QRect frame = window_.frameGeometry();
        if (frame == window_.geometry() || window_.screen() == nullptr)
            return; // not framed yet
        const QPoint place = placement_(frame, window_.screen()->availableGeometry());

        if (moves_ > 0 && frame.size() == movedFrame_.size() &&
            !SamePlace(frame.topLeft(), movedTo_) && frame.topLeft() != movedFrame_.topLeft()) {
            // The frame stands somewhere this placer never put it: the user or the window
            // manager moved it, and that move stands.
            Stop();
            return;
        }
        if (SamePlace(frame.topLeft(), place)) {
            if (standing_.isValid() && standing_.hasExpired(kStandingMs))
                Stop();
            else if (!standing_.isValid())
                standing_.start();
            return;
        }
        standing_.invalidate();
        if (moves_ > 0 && frame == movedFrame_)
            return; // the last move has not arrived yet
        if (moves_ == kMostMoves) {
            Stop();
            return;
        }
        ++moves_;
        movedFrame_ = frame;
        movedTo_ = place;
        window_.setFramePosition(place);
    }

    QWindow& window_;
    FramePlacement placement_;
    QTimer timer_;
    QElapsedTimer started_;
    QElapsedTimer standing_;
    int moves_ = 0;
    QRect movedFrame_; // the frame as it stood when last moved
    QPoint movedTo_;   // where it was moved
};

} // namespace

void PlaceOnceFramed(QWidget& window, FramePlacement placement) {
    if (window.windowHandle() != nullptr)
        new FramePlacer(window, placement);
}

} // namespace leafcraft
