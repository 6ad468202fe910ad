#include "ui/platform/MaximisedConfigure.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace leafcraft {

namespace {

class MaximisedConfigureAnswer : public QObject {
public:
    explicit MaximisedConfigureAnswer(QWidget& window)
        : QObject(&window), window_(window),
          wayland_(QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_) {
            switch (event->type()) {
            case QEvent::Show:
                if (handle_ == nullptr)
                    Watch(window_.windowHandle());
                break;
            case QEvent::Resize:
                CentreContent();
                break;
            case QEvent::Paint:
                // Painted, the frame reaches the compositor before anything posted now runs.
                if (leaveOncePainted_) {
                    leaveOncePainted_ = false;
                    QMetaObject::invokeMethod(this, &MaximisedConfigureAnswer::LeaveMaximised,
                                              Qt::QueuedConnection);
                }
                break;
            default:
                break;
            }
        } else if (watched == handle_ && event->type() == QEvent::WindowStateChange &&
                   event->spontaneous() && !(handle_->windowStates() & Qt::WindowMaximized)) {
            // The window system has made the window unmaximised, and Qt has taken its size.
            HoldFixedSize();
        }
        return false;
    }

private:
    // The native window exists once the window is about to show, before the window system has
    // seen it.
    void Watch(QWindow* handle) {
        if (handle == nullptr)
            return;
        handle_ = handle;
        handle_->installEventFilter(this);
        // Told at once of a title bar's request, and later of the window system's answer.
        connect(handle_, &QWindow::windowStateChanged, this, [this] {
            if (!(handle_->windowStates() & Qt::WindowMaximized))
                return;
            TakeAnySize();
            leaveOncePainted_ = true;
            window_.update();
        });
    }

    void LeaveMaximised() {
        if (handle_->windowStates() & Qt::WindowMaximized)
            handle_->setWindowStates(handle_->windowStates() & ~Qt::WindowMaximized);
    }

    void TakeAnySize() {
#if QT_VERSION < QT_VERSION_CHECK(6, 7, 0)
        if (!wayland_ || anySize_)
            return;
        handle_->setMinimumSize(QSize(0, 0));
        handle_->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        anySize_ = true;
#endif
    }

    void HoldFixedSize() {
        if (!anySize_)
            return;
        anySize_ = false;
        handle_->setMinimumSize(window_.minimumSize());
        handle_->setMaximumSize(window_.maximumSize());
    }

    // Keeps the content of a window without a layout in the middle of whatever room the window
    // has beyond its fixed size.
    void CentreContent() {
        if (window_.layout() != nullptr)
            return;
        const QSize room = window_.size() - window_.maximumSize();
        const QPoint offset(std::max(0, room.width() / 2), std::max(0, room.height() / 2));
        const QPoint by = offset - offset_;
        if (by.isNull())
            return;
        offset_ = offset;
        for (QWidget* child : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->move(child->pos() + by);
        }
    }

    QWidget& window_;
    const bool wayland_;
    QWindow* handle_ = nullptr;
    bool leaveOncePainted_ = false;
    bool anySize_ = false;
    QPoint offset_;
};

} // namespace

void AnswerMaximisedConfigure(QWidget& window) { new MaximisedConfigureAnswer(window); }

} // namespace leafcraft
