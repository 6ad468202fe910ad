// The page-index field's normaliser: whatever text it is given, it gives back
// the plain decimal form of a number from 0 to 999, with the caret inside it;
// a text that is a plain signed integer gives that integer held within 0..999.
// The same holds for the field itself when the text is put in as a paste.
#include "FuzzApplication.h"
#include "FuzzCheck.h"

#include "ui/widgets/SpinEdit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace leafcraft;

namespace {

TSpinEdit* Field() {
    static TSpinEdit* field = [] {
        fuzz::StartApplication();
        return new TSpinEdit;
    }();
    return field;
}

// Either UTF-8, or raw UTF-16 units, so that lone surrogates come too.
QString TextFrom(FuzzedDataProvider& input) {
    if (input.ConsumeBool())
        return QString::fromStdString(input.ConsumeRandomLengthString());
    const std::string bytes = input.ConsumeRandomLengthString();
    QString text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

bool IsPlainIndex(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("\\A(0|[1-9][0-9]{0,2})\\z"));
    return plain.match(text).hasMatch();
}

// The number a plain signed integer text names, held within 0..999; -1 for any
// other text.
int ExpectedIndex(const QString& text) {
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!integer.match(text).hasMatch())
        return -1;
    if (text.front() == u'-')
        return 0;
    const QString digits = text.front() == u'+' ? text.mid(1) : text;
    const qsizetype firstSignificant = digits.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    if (firstSignificant < 0)
        return 0;
    const QString significant = digits.mid(firstSignificant);
    return significant.size() > 3 ? 999 : std::min(significant.toInt(), 999);
}

std::string Utf8(const QString& text) {
    return fuzz::Shown(text.toUtf8().toStdString()) + " (" + std::to_string(text.size()) +
           " units)";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSpinEdit* field = Field();
    FuzzedDataProvider input(data, size);
    const QString typed = TextFrom(input);
    const int caret = input.ConsumeIntegralInRange<int>(-2, static_cast<int>(typed.size()) + 2);

    QString text = typed;
    int pos = caret;
    field->validate(text, pos);
    const std::string shown = Utf8(typed) + " became " + Utf8(text);
    fuzz::Check(IsPlainIndex(text), "the normaliser gives a plain number from 0 to 999", shown);
    fuzz::Check(pos >= 0 && pos <= text.size(), "the caret stays inside the text",
                shown + ", caret " + std::to_string(pos));
    const int expected = ExpectedIndex(typed);
    if (expected >= 0)
        fuzz::Check(text.toInt() == expected, "a signed integer keeps its number within 0..999",
                    shown);

    // The same text pasted over the field's whole text, as Ctrl+V does.
    auto* edit = field->findChild<QLineEdit*>();
    edit->selectAll();
    edit->insert(typed);
    const QString shownText = edit->text();
    fuzz::Check(IsPlainIndex(shownText), "the field shows a plain number from 0 to 999",
                Utf8(typed) + " pasted shows " + Utf8(shownText));
    fuzz::Check(field->value() == shownText.toInt(), "the field's value is the number it shows",
                Utf8(shownText) + " with value " + std::to_string(field->value()));
    return 0;
}
