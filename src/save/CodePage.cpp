#include "save/CodePage.h"

#include <QString>
#include <QStringDecoder>

#include <vector>

namespace leafcraft {

namespace {

QStringDecoder DecoderFor(CodePage codePage) {
    if (codePage.empty())
        return QStringDecoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    return QStringDecoder(QByteArray(codePage.data(), static_cast<qsizetype>(codePage.size())),
                          QStringConverter::Flag::Stateless);
}

bool IsUtf8(CodePage codePage) {
#ifndef _WIN32
    if (codePage.empty())
        return true; // Qt takes local 8-bit text as UTF-8 on every Unix
#endif
    return QByteArrayView(codePage.data(), static_cast<qsizetype>(codePage.size()))
               .compare("UTF-8", Qt::CaseInsensitive) == 0;
}

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Checks UTF-8 a piece at a time, each piece ending on a character boundary,
// so that a large page needs no buffer of its own size.
bool IsValidUtf8(std::string_view text) {
    constexpr std::size_t kPiece = 64 * 1024;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    std::vector<QChar> decoded(static_cast<std::size_t>(decoder.requiredSpace(kPiece)));
    while (!text.empty()) {
        std::size_t end = std::min(kPiece, text.size());
        // Step back over at most three continuation bytes to the start of a character.
        for (int back = 0;
             back < 3 && end < text.size() && end > 1 && IsContinuationByte(text[end]); ++back)
            --end;
        decoder.appendToBuffer(decoded.data(),
                               QByteArrayView(text.data(), static_cast<qsizetype>(end)));
        if (decoder.hasError())
            return false;
        text.remove_prefix(end);
    }
    return true;
}

} // namespace

std::optional<QString> DecodeText(std::string_view text, CodePage codePage) {
    QStringDecoder decoder = DecoderFor(codePage);
    if (!decoder.isValid())
        return std::nullopt;
    QString decoded =
        decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

std::optional<std::string_view> AsUtf8(std::string_view text, CodePage codePage,
                                       std::string& converted) {
    if (IsUtf8(codePage)) {
        if (!IsValidUtf8(text))
            return std::nullopt;
        return text;
    }
    const std::optional<QString> decoded = DecodeText(text, codePage);
    if (!decoded)
        return std::nullopt;
    converted = decoded->toStdString();
    return std::string_view(converted);
}

} // namespace leafcraft
