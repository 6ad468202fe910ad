#pragma once

#include <QSpinBox>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace leafcraft {

// The page-index field: a spin box for a whole number from 0 to 999, shown in plain decimal.
// Takes only digits and the two signs (other character keys, and Alt with any character key, are
// refused with a beep), holds at most three characters, and puts its text back into plain form
// after every change and when it loses the focus. Steps by one, never by ten, with the arrow keys,
// its two buttons (repeating while held) and the mouse wheel.
class TSpinEdit : public QSpinBox {
    Q_OBJECT

public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 999;
    static constexpr int kStep = 1;
    static constexpr int kMaxLength = 3;

    explicit TSpinEdit(QWidget* parent = nullptr);

    // value() and setValue() are QSpinBox's: setValue() holds the value within 0..999 and
    // shows it, and valueChanged() reports every change.
    int step() const { return singleStep(); }

    void stepBy(int steps) override;

    // Rewrites any text into the plain decimal form of its number (anything unreadable is 0)
    // and keeps the caret at its character position as far as the new text allows. The line
    // edit runs this on every change of its text, so the field never shows anything else.
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;

    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    // Called for a character key the field does not take; gives the system's error beep.
    virtual void refuseKey();

private:
    Qt::KeyboardModifiers tenfoldStepModifier() const;
};

} // namespace leafcraft
