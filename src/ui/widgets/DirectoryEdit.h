#pragma once

#include "ui/widgets/LineEdit.h"

#include <QString>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;

namespace leafcraft {

// The working-directory field: a one-line edit with a browse button at its
// right end. The button, or Alt+Down, opens the folder picker; a folder dropped
// on the field puts its path, a dropped file the path of its folder ending with
// the path delimiter; typed, pasted or dropped text goes in as into any
// one-line field. Nothing else changes the text.
class TDirectoryEdit : public TLineEdit {
    Q_OBJECT

public:
    // The picker's window title ("Browse for folder").
    static const char* const kBrowseCaption;

    explicit TDirectoryEdit(QWidget* parent = nullptr);

    // Opens the folder picker; OK puts the chosen folder's path into the field,
    // Cancel leaves the text. Either way the focus comes back to the field.
    void browse();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The folder the picker opens at: the folder the text names (a relative
    // text against the current directory); with an empty text, the folder last
    // chosen with this field; otherwise the root of the current drive.
    QString browseStartFolder() const;
    // Replaces the whole text as the user would, so that Ctrl+Z brings the old
    // one back.
    void replaceText(const QString& text);

    QString lastChosenFolder_;
};

} // namespace leafcraft
