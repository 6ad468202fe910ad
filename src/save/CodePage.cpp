#include "save/CodePage.h"

#include <QString>
#include <QStringDecoder>

namespace leafcraft {

std::optional<QString> DecodeText(std::string_view text, CodePage codePage) {
    QStringDecoder decoder =
        codePage.empty() ? QStringDecoder(QStringConverter::System, QStringConverter::Flag::Stateless)
                         : QStringDecoder(QByteArray(codePage.data(), static_cast<qsizetype>(codePage.size())),
                                          QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

std::optional<std::string> ToUtf8(std::string_view text, CodePage codePage) {
    const std::optional<QString> decoded = DecodeText(text, codePage);
    if (!decoded)
        return std::nullopt;
    return decoded->toStdString();
}

} // namespace leafcraft
