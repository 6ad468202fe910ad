#pragma once

#include <QProxyStyle>

namespace leafcraft {

// The look of the page-index box in any widget style: at the box's small size the styles' step
// buttons leave the field beside them too narrow for three digits, and the line edit then
// scrolls its text ("100" shows as "L00"); here the buttons give up as much of their width as
// the widest three digits need to show whole, while they keep room for their arrows. Everything
// else is drawn by a style of the application's kind.
class TSpinBoxStyle : public QProxyStyle {
public:
    TSpinBoxStyle();

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget) const override;
};

} // namespace leafcraft
