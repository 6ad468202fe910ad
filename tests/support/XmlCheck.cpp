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
bool IsNameCharacter(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Whether a reference ("&name;", "&#digits;" or "&#xhex;") begins at `at`, an "&".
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
    if (!IsNameStart(byte(1)))
        return false;
    for (k = 2; IsNameCharacter(byte(k)); ++k) {
    }
    return byte(k) == ';';
}

} // namespace

bool HoldsMarkup(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (text[i] == '<' && (IsNameStart(next) || next == '/' || next == '!' || next == '?'))
            return true;
        if (text[i] == '&' && ReferenceAt(text, i))
            return true;
    }
    return false;
}

} // namespace leafcraft::test
