#include "ui/platform/DialogState.h"

#include <QSettings>
#include <QString>

namespace leafcraft {

void KeepDialogStateInMemory() {
#if defined(Q_OS_UNIX)
    // A character device is no folder: nothing below it can be created or read, not even by root.
    const QString nowhere = QStringLiteral("/dev/null");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
    }
#endif
}

} // namespace leafcraft
