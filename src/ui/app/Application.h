#pragma once

#include <QApplication>
#include <QLibraryInfo>
#include <QString>

class QTranslator;

namespace leafcraft {

// The application object. An error that escapes an event handler is shown in
// a modal error box with its text, and the program goes on. It makes Russian the
// locale of Qt's widgets and keeps Qt's dialogs from storing their state on disk.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Gives Qt's own texts (the text boxes' context menus, the folder picker) in Russian, the
// language of the whole interface, whatever the system's language is. Loads qtbase_ru from
// `folder` and installs it in the application, which owns it; returns it, or nullptr when the
// file is missing or unreadable, in which case Qt's texts stay as they were.
QTranslator*
InstallQtTranslation(const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

} // namespace leafcraft
