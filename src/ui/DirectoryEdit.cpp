#include "DirectoryEdit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace leafcraft {

const char* const TDirectoryEdit::kBrowseCaption = "Обзор папок";

namespace {

// The field holds one line; whatever follows the first line break of an
// inserted text is dropped.
QString FirstLine(const QString& text) {
    const auto lineBreak =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    return text.left(lineBreak - text.cbegin());
}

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

} // namespace

TDirectoryEdit::TDirectoryEdit(QWidget* parent) : QLineEdit(parent) {
    const QIcon folderIcon = QIcon::fromTheme(QStringLiteral("folder-open"),
                                              style()->standardIcon(QStyle::SP_DirOpenIcon));
    QAction* browseButton = addAction(folderIcon, QLineEdit::TrailingPosition);
    // The button shows only its icon; the text is its name for screen readers and its tip.
    browseButton->setText(QString::fromUtf8(kBrowseCaption));
    connect(browseButton, &QAction::triggered, this, &TDirectoryEdit::browse);
}

void TDirectoryEdit::browse() {
    // The desktop's own folder picker where the platform offers one (the portal, GTK or KDE
    // through Qt's platform theme, the shell's picker on Windows), Qt's own elsewhere; each has
    // a button for making a new folder.
    QFileDialog dialog(window(), QString::fromUtf8(kBrowseCaption));
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setDirectory(browseStartFolder());

    if (dialog.exec() == QDialog::Accepted) {
        const QStringList chosen = dialog.selectedFiles();
        if (!chosen.isEmpty()) {
            const QString folder = FolderPath(chosen.constFirst());
            lastChosenFolder_ = folder;
            replaceText(folder);
        }
    }
    // Not every window system hands the activation back to the window when the
    // picker goes; without it the keyboard focus would be nowhere.
    window()->activateWindow();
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
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        event->accept();
        pasteFirstLine(QClipboard::Clipboard);
        return;
    }
    // Everything else, Enter included, is QLineEdit's: it leaves Enter to the
    // window, whose default button takes it.
    QLineEdit::keyPressEvent(event);
}

void TDirectoryEdit::mouseReleaseEvent(QMouseEvent* event) {
    // Where the desktop has a selection clipboard (X11), a middle click pastes
    // it; that is a paste like any other.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        event->accept();
        deselect();
        pasteFirstLine(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TDirectoryEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (menu == nullptr)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard menu's Paste calls QLineEdit::paste, which would take every
    // line. Qt has wired it by name or by member pointer, depending on the
    // version; whichever connection comes off marks the action to rewire.
    for (QAction* action : menu->actions()) {
        const bool wasPaste = disconnect(action, &QAction::triggered, this, &QLineEdit::paste) ||
                              disconnect(action, SIGNAL(triggered()), this, SLOT(paste()));
        if (wasPaste)
            connect(action, &QAction::triggered, this,
                    [this] { pasteFirstLine(QClipboard::Clipboard); });
    }
    menu->popup(event->globalPos());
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
    const QMimeData* dragged = event->mimeData();
    if (dragged == nullptr || !dragged->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // Dropped text goes in like pasted text: QLineEdit places it, but only its
    // first line.
    QMimeData firstLine;
    firstLine.setText(FirstLine(dragged->text()));
    QDropEvent cut(event->position(), event->possibleActions(), &firstLine, event->buttons(),
                   event->modifiers(), event->type());
    cut.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&cut);
    event->setDropAction(cut.dropAction());
    event->setAccepted(cut.isAccepted());
}

void TDirectoryEdit::pasteFirstLine(QClipboard::Mode mode) {
    if (isReadOnly())
        return;
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    // As with QLineEdit's own paste, pasting nothing over a selection deletes it.
    if (pasted.isEmpty() && !hasSelectedText())
        return;
    insert(FirstLine(pasted));
}

void TDirectoryEdit::replaceText(const QString& text) {
    selectAll();
    insert(text);
}

} // namespace leafcraft
