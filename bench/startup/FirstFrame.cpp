// Linked into a program to time its start-up: when the first top-level
// window has painted its first frame and handed it to the window system, the
// program writes the monotonic clock (in nanoseconds) and its peak resident
// memory (in KiB) to its standard output and ends at once.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

namespace {

class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!painted_ && event->type() == QEvent::Paint && widget != nullptr &&
            widget->isWindow()) {
            painted_ = true;
            // The frame is flushed to the window system right after the paint
            // events of the window; a zero timer runs once that is done.
            QTimer::singleShot(0, [] { Report(); });
        }
        return false;
    }

private:
    static void Report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%lld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    usage.ru_maxrss);
        std::fflush(stdout);
        _exit(0);
    }

    bool painted_ = false;
};

void WatchForFirstFrame() { QCoreApplication::instance()->installEventFilter(new FirstFrame); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForFirstFrame)
