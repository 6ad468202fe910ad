#include "ui/look/SpinBoxStyle.h"

#include "ui/look/StyleKind.h"

#include <QAbstractSpinBox>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace leafcraft {

namespace {

// The width a line edit needs to show any three digits unscrolled: the widest of them, the
// caret's pixel after them, and the two pixels QLineEdit keeps free on either side of its text.
int ThreeDigitsField(const QFontMetrics& metrics) {
    int widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QString(3, QChar(digit))));
    constexpr int kCaret = 1;
    constexpr int kLineEditSideMargin = 2;
    return widest + kCaret + 2 * kLineEditSideMargin;
}

} // namespace

TSpinBoxStyle::TSpinBoxStyle() : QProxyStyle(ApplicationStyleKind()) {}

QRect TSpinBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                    SubControl subControl, const QWidget* widget) const {
    const QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (control != CC_SpinBox || spin == nullptr ||
        spin->buttonSymbols == QAbstractSpinBox::NoButtons)
        return rect;
    const QRect field = QProxyStyle::subControlRect(control, option, SC_SpinBoxEditField, widget);
    const QRect up = QProxyStyle::subControlRect(control, option, SC_SpinBoxUp, widget);
    // Room for an arrow, and a finger's hold on a touchpad.
    const int narrowest = std::max(8, option->fontMetrics.height() * 2 / 3);
    const int taken = std::clamp(ThreeDigitsField(option->fontMetrics) - field.width(), 0,
                                 std::max(0, up.width() - narrowest));
    if (taken == 0)
        return rect;
    const bool leftToRight = option->direction != Qt::RightToLeft;
    switch (subControl) {
    case SC_SpinBoxEditField:
        return leftToRight ? rect.adjusted(0, 0, taken, 0) : rect.adjusted(-taken, 0, 0, 0);
    case SC_SpinBoxUp:
    case SC_SpinBoxDown:
        return leftToRight ? rect.adjusted(taken, 0, 0, 0) : rect.adjusted(0, 0, -taken, 0);
    default:
        return rect;
    }
}

} // namespace leafcraft
