#include "DirectoryEdit.h"

#include "ui/look/Icons.h"
#include "ui/platform/PickerDates.h"
#include "ui/platform/ShellFolderPicker.h"
#include "ui/widgets/Activation.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <optional>

namespace leafcraft {

const char* const TDirectoryEdit::kBrowseCaption = "Обзор папок";

namespace {

// The absolute path of a folder as the user should see it: native separators,
// a trailing delimiter only on a drive's root (which cannot do without it).
QString FolderPath(const QString& folder) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

QString RootOfCurrentDrive() {
    QDir dir = QDir::current();
    while (!dir.isRoot() && dir.cdUp()) {
    }
    return dir.absolutePath();
}

// The first local file or folder that a drag carries, if any; drags of text
// or of web links are not file-manager drops.
std::optional<QString> DraggedLocalPath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return std::nullopt;
}

// What a drop of `path` puts into the field: a folder's own path, or for a file
// the folder holding it with a trailing delimiter, ready for a file name.
QString DroppedFolderText(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return FolderPath(path);
    QString folder = FolderPath(info.absolutePath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

// The field only names the dropped path; it must never let the file manager
// move the dragged item away.
void AcceptAsReference(QDropEvent* event) {
    const Qt::DropActions offered = event->possibleActions();
    if (!(offered & (Qt::CopyAction | Qt::LinkAction))) {
        event->ignore();
        return;
    }
    event->setDropAction(offered & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
}

// Takes or refuses a drag that carries a local path and says whether it did;
// any other drag is left to QLineEdit, which handles dragged text.
bool AnswerPathDrag(QDropEvent* event, bool readOnly) {
    if (!DraggedLocalPath(event->mimeData()))
        return false;
    if (readOnly)
        event->ignore();
    else
        AcceptAsReference(event);
    return true;
}

// The platform's folder picker: the shell's own dialog on Windows; elsewhere the desktop's
// (the portal, GTK or KDE through Qt's platform theme), or Qt's own. Each has a button for making
// a new folder. The chosen folder, or nothing on Cancel.
std::optional<QString> PickFolder(QWidget* owner, const QString& caption,
                                  const QString& startFolder) {
#ifdef Q_OS_WIN
    return PickFolderWithShell(owner, caption, startFolder);
#else
    QFileDialog dialog(owner, caption);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowModality(Qt::WindowModal);
    ShowDatesInProgramLocale(dialog);
    dialog.setDirectory(startFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
#endif
}

} // namespace

TDirectoryEdit::TDirectoryEdit(QWidget* parent) : TLineEdit(parent) {
    QAction* browseButton = addAction(FolderGlyph(), QLineEdit::TrailingPosition);
    // The button shows only its icon; the text is its name for screen readers and its tip.
    browseButton->setText(QString::fromUtf8(kBrowseCaption));
    connect(browseButton, &QAction::triggered, this, &TDirectoryEdit::browse);
}

void TDirectoryEdit::browse() {
    if (const std::optional<QString> chosen =
            PickFolder(window(), QString::fromUtf8(kBrowseCaption), browseStartFolder())) {
        const QString folder = FolderPath(*chosen);
        lastChosenFolder_ = folder;
        replaceText(folder);
    }
    GiveBackActivation(window());
    // Qt gives the focus back to whichever control had it before the picker;
    // the window may have called browse() while that was not the field.
    setFocus(Qt::OtherFocusReason);
}

QString TDirectoryEdit::browseStartFolder() const {
    if (text().isEmpty()) {
        if (!lastChosenFolder_.isEmpty() && QFileInfo(lastChosenFolder_).isDir())
            return lastChosenFolder_;
        return RootOfCurrentDrive();
    }
    // QFileInfo takes a relative text against the current directory.
    const QFileInfo named(QDir::fromNativeSeparators(text()));
    if (named.isDir())
        return named.absoluteFilePath();
    return RootOfCurrentDrive();
}

void TDirectoryEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        event->accept();
        browse();
        return;
    }
    // Everything else, Enter included, is the one-line field's: it leaves Enter
    // to the window, whose default button takes it.
    TLineEdit::keyPressEvent(event);
}

void TDirectoryEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!AnswerPathDrag(event, isReadOnly()))
        QLineEdit::dragEnterEvent(event);
}

void TDirectoryEdit::dragMoveEvent(QDragMoveEvent* event) {
    // A path replaces the whole text, so there is no drop caret to move.
    if (!AnswerPathDrag(event, isReadOnly()))
        QLineEdit::dragMoveEvent(event);
}

void TDirectoryEdit::dropEvent(QDropEvent* event) {
    if (const std::optional<QString> path = DraggedLocalPath(event->mimeData())) {
        if (AnswerPathDrag(event, isReadOnly()) && event->isAccepted())
            replaceText(DroppedFolderText(*path));
        return;
    }
    TLineEdit::dropEvent(event);
}

void TDirectoryEdit::replaceText(const QString& text) {
    selectAll();
    insert(text);
}

} // namespace leafcraft
