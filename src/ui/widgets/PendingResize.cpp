#include "ui/widgets/PendingResize.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QResizeEvent>

namespace leafcraft {

namespace {

void DeliverOwnPendingResize(QWidget& widget) {
    if (!widget.testAttribute(Qt::WA_PendingResizeEvent))
        return;
    widget.setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent resize(widget.size(), QSize());
    QCoreApplication::sendEvent(&widget, &resize);
}

} // namespace

void DeliverPendingResize(QAbstractScrollArea& box) {
    // The box's own resize places its viewport, whose resize then lays the text out.
    DeliverOwnPendingResize(box);
    DeliverOwnPendingResize(*box.viewport());
}

} // namespace leafcraft
