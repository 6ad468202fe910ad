#include "save/FileReplacement.h"

// The Windows road; FileReplacementPosix.cpp holds the other.
#ifdef _WIN32

#include "save/NewFileName.h"
#include "save/SaveError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <windows.h>

namespace leafcraft {

namespace {

// The old page's attributes that its new file is made with (see the workaround below). Read-only
// never gets here (such a page is refused), and archive is set on every file written; the others
// say how the page's owner wants it shown or indexed.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// The most one WriteFile call is handed.
constexpr std::size_t kLargestWrite = std::size_t{1} << 30;

HANDLE AsHandle(void* handle) { return static_cast<HANDLE>(handle); }

// The folder part of `path` with its final delimiter ("C:\pages\", "\", or "C:" of a path relative
// to a drive's current folder), or nothing for a name alone: the new file's name is appended to it
// as it is. A colon elsewhere is no delimiter: it would name a stream of a file, not a folder.
std::wstring FolderPart(const std::wstring& path) {
    const std::size_t end = path.find_last_of(L"\\/");
    if (end != std::wstring::npos)
        return path.substr(0, end + 1);
    return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : std::wstring();
}

bool IsGone(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetLastError() == ERROR_FILE_NOT_FOUND;
}

} // namespace

FileReplacement::FileReplacement(const Text& path) : errorPath_(path) {
    // A link is followed to the file it names, which is the file replaced.
    QString target = QDir::toNativeSeparators(
        QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    const QFileInfo info(target);
    if (info.isSymLink() && info.exists())
        target = QDir::toNativeSeparators(info.canonicalFilePath());
    target_ = target.toStdWString();

    // The old page, opened as its replace will need it: for writing and for its removal, shared
    // with every other opener. A page that another program holds open without sharing it, a
    // read-only page and one its ACL keeps from its writer are refused here, before anything is
    // made beside them; a name that is a device's (CON, NUL, COM1, ...) opens the device, which no
    // page may replace.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    const HANDLE old = CreateFileW(target_.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_DATA | DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (old == INVALID_HANDLE_VALUE) {
        // A missing folder, a name the file system refuses, and every other answer but a missing
        // file fail the save.
        if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND)
            Fail("the file could not be opened", error);
    } else {
        const DWORD type = GetFileType(old);
        BY_HANDLE_FILE_INFORMATION status{};
        const bool known = GetFileInformationByHandle(old, &status);
        const DWORD error = GetLastError();
        CloseHandle(old);
        if (type != FILE_TYPE_DISK)
            Fail("the path names a device", ERROR_INVALID_NAME);
        if (!known)
            Fail("the file could not be looked up", error);
        if (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            Fail("the path names a folder", ERROR_DIRECTORY);
        if (status.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            Fail("the file may not be written", ERROR_ACCESS_DENIED);
        replacing_ = true;
        if (const DWORD kept = status.dwFileAttributes & kKeptAttributes)
            attributes = kept;
    }

    // The new file, shared with nobody until it is in place, and made with the old page's kept
    // attributes.
    //
    // Workaround: Wine's ReplaceFileW keeps none of the replaced file's attributes (a hidden page
    // comes out plain, 0x20) but leaves the new file's own, so the new file is given them here;
    // on Windows, ReplaceFileW gives it the same. Seen with Wine 8.0; no upstream report found.
    // It can go once Wine's ReplaceFileW keeps them: the test
    // WindowsPageFile.WinesReplaceFileKeepsNoAttributes then fails.
    const std::wstring folder = FolderPart(target_);
    DWORD error = ERROR_SUCCESS;
    const auto tryName = [&](const std::string& name) {
        const std::wstring path = folder + std::wstring(name.begin(), name.end());
        const HANDLE made =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (made != INVALID_HANDLE_VALUE) {
            file_ = made;
            newPath_ = path;
            return NameTry::Made;
        }
        error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NameTry::Taken
                                                                           : NameTry::Failed;
    };
    if (!FirstFreeName(tryName))
        Fail("the new file could not be made", error);
}

FileReplacement::~FileReplacement() { Release(); }

void FileReplacement::Release() {
    if (file_ != nullptr)
        CloseHandle(AsHandle(file_));
    file_ = nullptr;
    if (!committed_ && !newPath_.empty())
        DeleteFileW(newPath_.c_str());
    newPath_.clear();
}

void FileReplacement::Write(std::string_view bytes) {
    // Straight to the system, which reports a short write (a full disk) at once.
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size(), kLargestWrite));
        DWORD written = 0;
        if (!WriteFile(AsHandle(file_), bytes.data(), chunk, &written, nullptr))
            Fail("the file could not be written", GetLastError());
        if (written == 0)
            Fail("the file could not be written", ERROR_DISK_FULL);
        bytes.remove_prefix(written);
    }
}

void FileReplacement::Commit() {
    if (!FlushFileBuffers(AsHandle(file_)))
        Fail("the file could not be brought to the disk", GetLastError());
    const bool closed = CloseHandle(AsHandle(file_));
    file_ = nullptr;
    if (!closed)
        Fail("the file could not be closed", GetLastError());

    // ReplaceFileW gives the new file the old one's attributes, ACL, alternate streams and object
    // id, and its name; NTFS logs the rename in its journal, so nothing more is asked of the
    // folder. A page that has gone since it was opened takes the complete new file by a plain
    // move; so does one that a failed ReplaceFileW left without its file (Wine's moves the old
    // page away and removes it before it moves the new one in).
    if (replacing_ &&
        !ReplaceFileW(target_.c_str(), newPath_.c_str(), nullptr, 0, nullptr, nullptr)) {
        const DWORD error = GetLastError();
        if (!IsGone(target_))
            Fail("the file could not be replaced", error);
        replacing_ = false;
    }
    if (!replacing_ && !MoveFileExW(newPath_.c_str(), target_.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail("the file could not be put in place", GetLastError());
    committed_ = true;
    newPath_.clear();
}

void FileReplacement::Fail(const char* what, unsigned long error) {
    Release();
    throw SaveError(errorPath_, std::string(what) + ": " +
                                    qt_error_string(static_cast<int>(error)).toStdString());
}

} // namespace leafcraft

#endif // _WIN32
