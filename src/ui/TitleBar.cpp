#include "ui/TitleBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace leafcraft {

namespace {

const char kMinimiseName[] = "Свернуть";
const char kCloseName[] = "Закрыть";

class TitleBar : public QWidget {
public:
    explicit TitleBar(QWidget& window) : QWidget(&window), window_(window) {
        setObjectName(QStringLiteral("TitleBar"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Mid);

        icon_ = new QLabel(this);
        icon_->setObjectName(QStringLiteral("TitleIcon"));
        icon_->setPixmap(window.windowIcon().pixmap(iconEdge_, iconEdge_));
        caption_ = new QLabel(window.windowTitle(), this);
        caption_->setObjectName(QStringLiteral("TitleCaption"));
        caption_->setAlignment(Qt::AlignCenter);
        caption_->setTextFormat(Qt::PlainText);

        const auto button = [this](const char* name, QStyle::StandardPixmap glyph) {
            auto* made = new QToolButton(this);
            made->setObjectName(QString::fromLatin1(name));
            made->setIcon(style()->standardIcon(glyph, nullptr, this));
            made->setAutoRaise(true);
            made->setFocusPolicy(Qt::NoFocus); // the window's own Tab order stays as it is
            return made;
        };
        auto* minimise = button("TitleMinimise", QStyle::SP_TitleBarMinButton);
        minimise->setAccessibleName(QString::fromUtf8(kMinimiseName));
        minimise->setToolTip(QString::fromUtf8(kMinimiseName));
        connect(minimise, &QToolButton::clicked, &window, &QWidget::showMinimized);
        auto* close = button("TitleClose", QStyle::SP_TitleBarCloseButton);
        close->setAccessibleName(QString::fromUtf8(kCloseName));
        close->setToolTip(QString::fromUtf8(kCloseName));
        connect(close, &QToolButton::clicked, &window, &QWidget::close);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 2, 2, 2);
        row->setSpacing(2);
        row->addWidget(icon_);
        row->addWidget(caption_, 1);
        row->addWidget(minimise);
        row->addWidget(close);

        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_) {
            if (event->type() == QEvent::WindowTitleChange)
                caption_->setText(window_.windowTitle());
            else if (event->type() == QEvent::WindowIconChange)
                icon_->setPixmap(window_.windowIcon().pixmap(iconEdge_, iconEdge_));
        }
        return false;
    }

    void mousePressEvent(QMouseEvent* event) override {
        // The compositor moves the window: a program may not place it itself under Wayland.
        if (event->button() == Qt::LeftButton && window_.windowHandle() != nullptr &&
            window_.windowHandle()->startSystemMove()) {
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }

private:
    QWidget& window_;
    const int iconEdge_ = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    QLabel* icon_ = nullptr;
    QLabel* caption_ = nullptr;
};

// A frameless window has no edge of its own against the desktop: a thin line round it, above
// every control, lets no mouse event stop at it.
class Outline : public QWidget {
public:
    explicit Outline(QWidget& window) : QWidget(&window) {
        setObjectName(QStringLiteral("WindowOutline"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window.rect());
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

void AddOwnTitleBar(QWidget& window) {
    const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    auto* bar = new TitleBar(window);
    const int height = bar->sizeHint().height();
    for (QWidget* control : controls)
        if (!control->isWindow())
            control->move(control->x(), control->y() + height);
    const QSize client = window.size();
    bar->setGeometry(0, 0, client.width(), height);
    bar->show();
    window.setFixedSize(client.width(), client.height() + height);
    (new Outline(window))->show();
}

bool ReplaceToolkitTitleBar(QWidget& window) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    QWindow* handle = window.windowHandle();
    // Qt's own title bar is a frame margin of the window; one the compositor draws is not.
    if (handle == nullptr || handle->frameMargins().top() <= 0 ||
        (window.windowFlags() & Qt::FramelessWindowHint))
        return false;
    // Hidden again before its first frame, the window never shows Qt's bar.
    // The native window goes too: Qt decides on its own bar only when it makes one.
    window.hide();
    window.windowHandle()->destroy();
    // Alone: Qt drops the frameless hint from flags that also ask for title bar buttons.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    AddOwnTitleBar(window);
    window.show();
    return true;
}

} // namespace leafcraft
