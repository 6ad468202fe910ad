#include "save/CodePage.h"

#include <QString>
#include <QStringDecoder>

namespace leafcraft {

namespace {

QStringDecoder DecoderFor(CodePage codePage) {
    if (codePage.empty())
        return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return QStringDecoder(QByteArray(codePage.data(), static_cast<qsizetype>(codePage.size())),
                          QStringConverter::Flag::Stateless);
}

} // namespace

bool IsUtf8(CodePage codePage) {
    if (codePage.empty())
        return true;
    return QByteArrayView(codePage.data(), static_cast<qsizetype>(codePage.size()))
               .compare("UTF-8", Qt::CaseInsensitive) == 0;
}

bool IsValidUtf8(std::string_view text) {
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
}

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
