#include "ui/platform/FractionalScaleFrame.h"

#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace leafcraft {

namespace {

class FrameOnTop : public QWidget {
public:
    explicit FrameOnTop(QFrame* box) : QWidget(box), box_(box) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        box->installEventFilter(this);
        setGeometry(box->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(box_->rect());
            [[fallthrough]];
        case QEvent::LayoutRequest:
        case QEvent::Show:
        case QEvent::StyleChange:
            // The box raises its scroll bars whenever it lays them out, which it does after
            // this filter has seen the event: the frame goes back on top once it has.
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent* /*event*/) override {
        const qreal scale = devicePixelRatioF();
        if (scale == std::floor(scale))
            return; // the box's own frame shows whole
        // The style's outer line on each side, as it draws it at a scale of one.
        constexpr int kSample = 8;
        QImage sample(kSample, kSample, QImage::Format_ARGB32_Premultiplied);
        sample.fill(Qt::transparent);
        {
            QPainter onSample(&sample);
            drawFrame(onSample, sample.rect());
        }
        const qreal inset = 0.5 / scale;
        const QRectF inside = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        const qreal w = inside.width();
        const qreal h = inside.height();
        QPainter painter(this);
        painter.fillRect(QRectF(inside.left(), inside.top(), 1, h),
                         QColor::fromRgba(sample.pixel(0, kSample / 2)));
        painter.fillRect(QRectF(inside.right() - 1, inside.top(), 1, h),
                         QColor::fromRgba(sample.pixel(kSample - 1, kSample / 2)));
        painter.fillRect(QRectF(inside.left(), inside.top(), w, 1),
                         QColor::fromRgba(sample.pixel(kSample / 2, 0)));
        painter.fillRect(QRectF(inside.left(), inside.bottom() - 1, w, 1),
                         QColor::fromRgba(sample.pixel(kSample / 2, kSample - 1)));
    }

private:
    void drawFrame(QPainter& painter, const QRect& area) const {
        QStyleOptionFrame option;
        option.initFrom(box_);
        option.rect = area;
        option.frameShape = box_->frameShape();
        option.lineWidth = box_->lineWidth();
        option.midLineWidth = box_->midLineWidth();
        if (box_->frameShadow() == QFrame::Sunken)
            option.state |= QStyle::State_Sunken;
        else if (box_->frameShadow() == QFrame::Raised)
            option.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, box_);
    }

    QFrame* box_;
};

} // namespace

void DrawFrameOnTop(QFrame& box) { new FrameOnTop(&box); }

} // namespace leafcraft
