#include "SpinEdit.h"

#include "ui/look/SpinBoxStyle.h"
#include "ui/widgets/FieldText.h"

#include "page/Integer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace leafcraft {

namespace {

// Reads the field's text as a whole number as the program reads every number, with the locale's
// group separators skipped wherever they stand. Anything else reads as 0, and the number comes
// back held within the field's range.
int ReadIndex(const QString& text, const QString& groupSeparator) {
    QString digits = text;
    if (!groupSeparator.isEmpty())
        digits.remove(groupSeparator);
    // A character beyond ASCII is no digit in UTF-8 either.
    const std::optional<long long> number = ReadInteger(digits.toStdString());
    if (!number)
        return TSpinEdit::kMinimum;
    return static_cast<int>(
        std::clamp<long long>(*number, TSpinEdit::kMinimum, TSpinEdit::kMaximum));
}

bool IsIndexCharacter(QChar c) { return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-'; }

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    setRange(kMinimum, kMaximum);
    setSingleStep(kStep);
    setValue(kMinimum);
    lineEdit()->setMaxLength(kMaxLength);
    auto* look = new TSpinBoxStyle;
    look->setParent(this);
    setStyle(look);
}

void TSpinEdit::stepBy(int steps) {
    // Any count beyond the width of the range steps to an end all the same; held to it, a huge
    // count from a caller cannot overflow in QSpinBox's arithmetic.
    constexpr int kSpan = kMaximum - kMinimum;
    QSpinBox::stepBy(std::clamp(steps, -kSpan, kSpan));
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const {
    const QString plain = QString::number(ReadIndex(input, locale().groupSeparator()));
    if (input != plain)
        input = plain;
    pos = std::clamp(pos, 0, static_cast<int>(plain.size()));
    // Whatever was typed has been made acceptable, so the line edit never refuses a change
    // itself; refusing keys is done in keyPressEvent, with the beep.
    return QValidator::Acceptable;
}

int TSpinEdit::valueFromText(const QString& text) const {
    return ReadIndex(text, locale().groupSeparator());
}

// Plain ASCII digits whatever the locale: no group separator, no native digits.
QString TSpinEdit::textFromValue(int value) const { return QString::number(value); }

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (IsAltChord(*event) ||
        (TypesText(*event) && !std::all_of(typed.cbegin(), typed.cend(), IsIndexCharacter))) {
        refuseKey();
        // Taken here, so that a refused character never reaches a shortcut of the window.
        event->accept();
        return;
    }

    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Qt would step by ten here; the field only ever steps by one, so these keys are
        // left to the window.
        event->ignore();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->setModifiers(event->modifiers() & ~tenfoldStepModifier());
        break;
    default:
        break;
    }

    // QAbstractSpinBox leaves Enter to the window, whose default button takes it.
    QSpinBox::keyPressEvent(event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
    event->setModifiers(event->modifiers() & ~tenfoldStepModifier());
    QSpinBox::wheelEvent(event);
}

void TSpinEdit::mousePressEvent(QMouseEvent* event) {
    // Qt keeps the modifiers of the press for the repeats while the button is held.
    event->setModifiers(event->modifiers() & ~tenfoldStepModifier());
    QSpinBox::mousePressEvent(event);
}

void TSpinEdit::refuseKey() { QApplication::beep(); }

// With this modifier held Qt steps by ten (a hint of the style); the field steps by one only, so
// the modifier is taken off the arrow keys, the wheel and the button presses before Qt sees them.
Qt::KeyboardModifiers TSpinEdit::tenfoldStepModifier() const {
    return Qt::KeyboardModifiers::fromInt(
        style()->styleHint(QStyle::SH_SpinBox_StepModifier, nullptr, this));
}

} // namespace leafcraft
