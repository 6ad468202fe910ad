#pragma once

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace leafcraft {

// A new style of the kind the application uses, for a proxy style to own as its base.
inline QStyle* ApplicationStyleKind() {
    QStyle* kind = QStyleFactory::create(QApplication::style()->name());
    return kind != nullptr ? kind : QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace leafcraft
