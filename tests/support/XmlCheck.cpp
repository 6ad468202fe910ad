#include "support/XmlCheck.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <cctype>

namespace leafcraft::test {

std::optional<std::string> XmlError(std::string_view utf8) {
    QXmlStreamReader reader(QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size())));
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return std::nullopt;
    return reader.errorString().toStdString() + " at line " + std::to_string(reader.lineNumber()) +
           ", column " + std::to_string(reader.columnNumber());
}

namespace {

bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

// Whether a reference that WML knows begins at `at`, an "&": one of the
// entities WML defines, or a character reference ("&#digits;", "&#xhex;").
bool ReferenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) {
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0;
    };
    std::size_t k = 1;
    if (byte(1) == '#' && (byte(2) == 'x' || byte(2) == 'X')) {
        for (k = 3; std::isxdigit(byte(k)); ++k) {
        }
        return k > 3 && byte(k) == ';';
    }
    if (byte(1) == '#') {
        for (k = 2; std::isdigit(byte(k)); ++k) {
        }
        return k > 2 && byte(k) == ';';
    }
    for (const std::string_view name : {"amp;", "lt;", "gt;", "quot;", "apos;", "nbsp;", "shy;"})
        if (text.substr(at + 1, name.size()) == name)
            return true;
    return false;
}

} // namespace

bool HoldsMarkup(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (text[i] == '<' && (IsNameStart(next) || next == '/' || next == '!' || next == '?') &&
            text.find('>', i) != std::string_view::npos)
            return true;
        if (text[i] == '&' && ReferenceAt(text, i))
            return true;
        if (text[i] == '$' && next == '(' && text.find(')', i) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace leafcraft::test
