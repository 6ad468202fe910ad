#pragma once

// Workaround: the folder picker's Type column stays English in a Russian window.
//
// Symptom: with Qt's Russian translation installed, every folder in the picker's Type column is
// "Folder". Qt 6 asks for the file types ("Folder", "Drive", "Shortcut", ...) under the context
// QAbstractFileIconProvider, but qtbase_ru.qm of Qt 6.4.2 (Debian 12's qt6-translations-l10n)
// translates them only under their Qt 5 context QFileDialog (no upstream report found).
//
// The fix is Qt's translator with one fallback: a text of QAbstractFileIconProvider that it does
// not translate is looked up under QFileDialog, so the words stay Qt's own.
//
// It can go once qtbase_ru.qm translates "Folder" under QAbstractFileIconProvider (the test of
// this file says so when it does): a plain QTranslator then does.

#include <QTranslator>

namespace leafcraft {

// A QTranslator that also finds the file types under their old context.
class TQtTranslationWithFileTypes : public QTranslator {
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
};

} // namespace leafcraft
