#include "ui/app/Application.h"

#include "ui/platform/DialogState.h"
#include "ui/platform/FileTypeTexts.h"
#include "ui/window/MessageBoxes.h"

#include <QLocale>
#include <QTranslator>

#include <exception>
#include <memory>

namespace leafcraft {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The interface is Russian whatever the system's language: Qt's widgets write numbers and
    // dates as in Russia too.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    KeepDialogStateInMemory();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // The program's texts, its errors' among them, are UTF-8 on every platform.
        ShowErrorMessage(activeWindow(), QString::fromUtf8(error.what()));
    }
    return false;
}

QTranslator* InstallQtTranslation(const QString& folder) {
    auto translation = std::make_unique<TQtTranslationWithFileTypes>(QCoreApplication::instance());
    if (!translation->load(QStringLiteral("qtbase_ru"), folder))
        return nullptr;
    QCoreApplication::installTranslator(translation.get());
    return translation.release();
}

} // namespace leafcraft
