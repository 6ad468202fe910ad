#include "ui/look/GroupBoxStyle.h"

#include "ui/look/StyleKind.h"

#include <QPainter>
#include <QStyleOptionGroupBox>

namespace leafcraft {

TGroupBoxStyle::TGroupBoxStyle(int frameTop, int captionLeft)
    : QProxyStyle(ApplicationStyleKind()), frameTop_(frameTop), captionLeft_(captionLeft) {}

QRect TGroupBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl subControl, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect& whole = option->rect;
    switch (subControl) {
    case SC_GroupBoxFrame:
        return whole.adjusted(0, frameTop_, 0, 0);
    case SC_GroupBoxContents:
        return whole.adjusted(1, frameTop_ + 1, -1, -1);
    case SC_GroupBoxLabel: {
        const QSize text = box->fontMetrics.size(Qt::TextShowMnemonic, box->text);
        return QRect(whole.left() + captionLeft_, whole.top(), text.width(), text.height())
            .intersected(whole);
    }
    default:
        return {}; // the window's boxes have no check box
    }
}

void TGroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
    const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
    painter->save();
    if (!box->text.isEmpty())
        painter->setClipRegion(QRegion(option->rect).subtracted(label));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option->palette.color(QPalette::Mid), 1));
    painter->setBrush(Qt::NoBrush);
    // Half a pixel in, so that the one-pixel line covers the box's outermost pixels.
    painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
    if (!box->text.isEmpty())
        drawItemText(painter, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                     option->palette, (option->state & State_Enabled) != 0, box->text,
                     QPalette::WindowText);
}

} // namespace leafcraft
