#include "SpinEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

#include <algorithm>

namespace leafcraft {

namespace {

// Reads the field's text as a whole number: an optional sign, then at least one digit, with the
// locale's group separators skipped wherever they stand. Anything else reads as 0, and the
// number comes back held within the field's range.
int readIndex(const QString& text, const QString& groupSeparator) {
    QString digits = text;
    if (!groupSeparator.isEmpty())
        digits.remove(groupSeparator);

    qsizetype at = 0;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        at = 1;
    }
    if (at == digits.size())
        return TSpinEdit::kMinimum;

    int number = 0;
    for (; at < digits.size(); ++at) {
        const QChar c = digits.at(at);
        if (c < u'0' || c > u'9')
            return TSpinEdit::kMinimum;
        // Saturate just above the range so that a long run of digits cannot overflow.
        number = std::min(number * 10 + (c.unicode() - u'0'), TSpinEdit::kMaximum + 1);
    }
    return negative ? TSpinEdit::kMinimum : std::min(number, TSpinEdit::kMaximum);
}

// Whether the key would put text into the line edit, as opposed to a control key or a shortcut.
bool typesText(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty() || !text.front().isPrint())
        return false;
    const Qt::KeyboardModifiers chord =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Windows reports AltGr as Ctrl+Alt, and AltGr types characters.
    return !(chord & (Qt::ControlModifier | Qt::MetaModifier)) ||
           chord == (Qt::ControlModifier | Qt::AltModifier);
}

bool isIndexCharacter(QChar c) { return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-'; }

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    lineEdit()->setMaxLength(kMaxLength);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::takeValueFromText);
    lineEdit()->setText(QString::number(kMinimum));
}

int TSpinEdit::value() const { return m_value; }

void TSpinEdit::setValue(int value) {
    const QString plain = QString::number(std::clamp(value, kMinimum, kMaximum));
    // The value follows from the text (takeValueFromText), so one path keeps both in step.
    if (lineEdit()->text() != plain)
        lineEdit()->setText(plain);
}

void TSpinEdit::stepBy(int steps) {
    // Widened so that a huge step count from a caller cannot overflow before the clamp.
    const long long target =
        static_cast<long long>(value()) + static_cast<long long>(steps) * kStep;
    setValue(static_cast<int>(std::clamp<long long>(target, kMinimum, kMaximum)));
    if (style()->styleHint(QStyle::SH_SpinBox_SelectOnStep, nullptr, this))
        selectAll();
}

QSize TSpinEdit::sizeHint() const { return sizeAroundText(lineEdit()->sizeHint().height()); }

QSize TSpinEdit::minimumSizeHint() const {
    return sizeAroundText(lineEdit()->minimumSizeHint().height());
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const {
    const QString plain = QString::number(readIndex(input, locale().groupSeparator()));
    if (input != plain)
        input = plain;
    pos = std::clamp(pos, 0, static_cast<int>(plain.size()));
    // Whatever was typed has been made acceptable, so the line edit never refuses a change
    // itself; refusing keys is done in keyPressEvent, with the beep.
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (m_value < kMaximum)
        enabled |= StepUpEnabled;
    if (m_value > kMinimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typesText(*event) && !std::all_of(typed.cbegin(), typed.cend(), isIndexCharacter)) {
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

    QAbstractSpinBox::keyPressEvent(event);

    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter belongs to the window, which presses its default button with it.
        event->ignore();
    }
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);

    QString text = lineEdit()->text();
    int pos = lineEdit()->cursorPosition();
    validate(text, pos);
    if (text != lineEdit()->text()) {
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(pos);
    }
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
    event->setModifiers(event->modifiers() & ~tenfoldStepModifier());
    QAbstractSpinBox::wheelEvent(event);
}

void TSpinEdit::mousePressEvent(QMouseEvent* event) {
    // Qt keeps the modifiers of the press for the repeats while the button is held.
    event->setModifiers(event->modifiers() & ~tenfoldStepModifier());
    QAbstractSpinBox::mousePressEvent(event);
}

void TSpinEdit::refuseKey() { QApplication::beep(); }

void TSpinEdit::takeValueFromText(const QString& text) {
    const int value = readIndex(text, locale().groupSeparator());
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

// With this modifier held Qt steps by ten (a hint of the style); the field steps by one only, so
// the modifier is taken off the arrow keys, the wheel and the button presses before Qt sees them.
Qt::KeyboardModifiers TSpinEdit::tenfoldStepModifier() const {
    return Qt::KeyboardModifiers::fromInt(
        style()->styleHint(QStyle::SH_SpinBox_StepModifier, nullptr, this));
}

// Qt's spin boxes measure the texts of their range to size themselves, which a spin box built
// directly on QAbstractSpinBox cannot tell its base; so the field measures its widest text itself
// and the style adds the frame and the buttons.
QSize TSpinEdit::sizeAroundText(int textHeight) const {
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    int widestDigit = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QChar(digit)));
    // A blank and two pixels more leave room for the caret behind the last digit, as in Qt's own.
    const int textWidth = kMaxLength * widestDigit + metrics.horizontalAdvance(u' ') + 2;

    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(textWidth, textHeight),
                                     this);
}

} // namespace leafcraft
