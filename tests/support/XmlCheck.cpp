#include "support/XmlCheck.h"

#include <QByteArray>
#include <QXmlStreamReader>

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

} // namespace leafcraft::test
