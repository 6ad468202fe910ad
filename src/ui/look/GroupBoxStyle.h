#pragma once

#include <QProxyStyle>

namespace leafcraft {

// The look of the window's group boxes in any widget style: the caption sits on
// the frame line, `frameTop` pixels below the box's top, so that the fields
// placed inside clear both; the frame is a thin rounded line in the palette's
// mid colour, broken where the caption stands. Everything else, and every other
// control, is drawn by a style of the application's kind.
class TGroupBoxStyle : public QProxyStyle {
public:
    TGroupBoxStyle(int frameTop, int captionLeft);

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;

private:
    int frameTop_;
    int captionLeft_;
};

} // namespace leafcraft
