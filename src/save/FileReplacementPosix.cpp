#include "save/FileReplacement.h"

// The road of every platform but Windows, whose road is in FileReplacement.cpp.
#ifndef _WIN32

#include "save/SaveError.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace leafcraft {

namespace {

// How many links are followed from the page to the file it names, as the kernel's own limit.
constexpr int kMaxLinks = 40;
// Tries at a free name for the new file.
constexpr int kNameAttempts = 16;

// Calls `call` again for as long as a signal interrupts it.
template <typename Call> auto Retried(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

void Close(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Syncs `fd`'s data (`dataOnly`) or the whole of it. A file system that cannot sync (it says
// EINVAL or EOPNOTSUPP) has nothing more to give and counts as synced; any other answer is an
// error, returned.
int Sync(int fd, bool dataOnly) {
    const int result = Retried([&] { return dataOnly ? ::fdatasync(fd) : ::fsync(fd); });
    if (result == 0 || errno == EINVAL || errno == EOPNOTSUPP) // ENOTSUP is the same on Linux
        return 0;
    return errno;
}

// Opens the directory `path` (relative to `at`) for its sync, or, where its writer may not read
// it, only to reach the files in it.
int OpenDirectory(int at, const char* path, bool& syncable) {
    int fd = Retried([&] { return ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    syncable = fd >= 0;
#ifdef O_PATH
    if (fd < 0 && errno == EACCES)
        fd = ::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    return fd;
}

struct PathParts {
    std::string directory; // ".", "/" or the part before the last "/"
    std::string name;      // what follows the last "/"
};

PathParts SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {std::string(1, '.'), path};
    return {slash == 0 ? std::string(1, '/') : path.substr(0, slash), path.substr(slash + 1)};
}

// A link that the kernel would not follow under fs.protected_symlinks: in a sticky directory that
// every user may write to (as /tmp), owned by neither the follower nor the directory's owner. Such
// a link may have been planted by another user to turn a save onto a file of the follower's.
bool IsPlantedLink(const struct stat& link, const struct stat& directory) {
    const mode_t sharedSticky = S_ISVTX | S_IWOTH;
    return (directory.st_mode & sharedSticky) == sharedSticky && link.st_uid != ::geteuid() &&
           link.st_uid != directory.st_uid;
}

std::string ShortName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".leafcraft-";
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(62)];
    return name;
}

// An unnamed file is given its name through /proc; without /proc it could never get one.
bool UnnamedFilesCanBeNamed() { return ::access("/proc/self/fd", X_OK) == 0; }

} // namespace

FileReplacement::FileReplacement(const QString& fileName, const Text& errorPath)
    : errorPath_(errorPath) {
    // Follow the links from the page to the file really replaced, one directory at a time, so
    // that each name is looked up in the directory its link was read from.
    PathParts path = SplitPath(QFile::encodeName(fileName).toStdString());
    name_ = path.name;
    if (name_.empty())
        Fail("the path names a directory", EISDIR);
    directory_ = OpenDirectory(AT_FDCWD, path.directory.c_str(), directorySyncable_);
    if (directory_ < 0)
        Fail("the directory could not be opened", errno);
    struct stat old {};
    bool replacing = false;
    for (int links = 0;; ++links) {
        if (::fstatat(directory_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                Fail("the file could not be looked up", errno);
            break; // a new file, or the missing file a dangling link names
        }
        if (!S_ISLNK(old.st_mode)) {
            replacing = true;
            break;
        }
        struct stat directoryStatus {};
        if (::fstat(directory_, &directoryStatus) != 0)
            Fail("the directory could not be looked up", errno);
        if (IsPlantedLink(old, directoryStatus))
            Fail("the link is another user's, in a shared sticky directory", EPERM);
        if (links == kMaxLinks)
            Fail("the link could not be followed", ELOOP);
        std::string target(static_cast<std::size_t>(old.st_size > 0 ? old.st_size : 255) + 1, '\0');
        const ssize_t length =
            ::readlinkat(directory_, name_.c_str(), target.data(), target.size());
        if (length < 0)
            Fail("the link could not be read", errno);
        if (static_cast<std::size_t>(length) == target.size())
            Fail("the link changed while it was read", EAGAIN);
        target.resize(static_cast<std::size_t>(length));
        path = SplitPath(target);
        name_ = path.name;
        if (name_.empty())
            Fail("the link names a directory", EISDIR);
        bool syncable = false;
        const int next = OpenDirectory(directory_, path.directory.c_str(), syncable);
        if (next < 0)
            Fail("the link's directory could not be opened", errno);
        Close(directory_);
        directory_ = next;
        directorySyncable_ = syncable;
    }
    if (replacing && !S_ISREG(old.st_mode))
        Fail("the path names something other than a file", S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    // As the kernel would refuse to open it for writing (root may write anything).
    if (replacing && ::faccessat(directory_, name_.c_str(), W_OK, AT_EACCESS) != 0)
        Fail("the file may not be written", errno);

    // A new page takes the mode the umask gives a new file; a replacing one is made private and
    // takes the old one's mode below.
    const mode_t createMode = replacing ? 0600 : 0666;
#ifdef O_TMPFILE
    if (UnnamedFilesCanBeNamed()) {
        file_ = Retried([&] {
            return ::openat(directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
        });
        // EOPNOTSUPP: a file system without unnamed files; EISDIR: a kernel without them.
        if (file_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            Fail("the new file could not be made", errno);
    }
#endif
    for (int attempt = 0; file_ < 0; ++attempt) {
        const std::string name = ShortName();
        file_ = Retried([&] {
            return ::openat(directory_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            createMode);
        });
        if (file_ >= 0)
            newName_ = name;
        else if (errno != EEXIST || attempt + 1 == kNameAttempts)
            Fail("the new file could not be made", errno);
    }
    if (!replacing)
        return;

    // The group first: a change of group clears the set-group-ID bit.
    mode_t mode = old.st_mode & 07777;
    struct stat made {};
    if (::fstat(file_, &made) != 0)
        Fail("the new file could not be looked up", errno);
    const uid_t owner = ::geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1);
    if ((made.st_gid != old.st_gid || (owner != static_cast<uid_t>(-1) && made.st_uid != owner)) &&
        ::fchown(file_, owner, old.st_gid) != 0) {
        if (errno != EPERM && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS)
            Fail("the new file's group could not be set", errno);
        // Another group's permissions would be given to the writer's group.
        mode &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
    }
    if (::fchmod(file_, mode) != 0) {
        const int error = errno;
        if (::fstat(file_, &made) != 0 || (made.st_mode & 0777) != (mode & 0777))
            Fail("the new file could not be given the file's mode", error);
    }
}

FileReplacement::~FileReplacement() { Release(); }

void FileReplacement::Release() {
    Close(file_);
    if (!committed_ && !newName_.empty())
        ::unlinkat(directory_, newName_.c_str(), 0);
    newName_.clear();
    Close(directory_);
}

void FileReplacement::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = Retried([&] { return ::write(file_, bytes.data(), bytes.size()); });
        if (written < 0)
            Fail("the file could not be written", errno);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void FileReplacement::GiveName() {
    const std::string self = "/proc/self/fd/" + std::to_string(file_);
    for (int attempt = 0; newName_.empty(); ++attempt) {
        const std::string name = ShortName();
        if (::linkat(AT_FDCWD, self.c_str(), directory_, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            newName_ = name;
        else if (errno != EEXIST || attempt + 1 == kNameAttempts)
            Fail("the new file could not be named", errno);
    }
}

void FileReplacement::Commit() {
    if (const int error = Sync(file_, true))
        Fail("the file could not be synced", error);
    GiveName();
    // Network file systems report a write that failed late only here.
    const int closed = ::close(file_);
    file_ = -1;
    if (closed != 0)
        Fail("the file could not be closed", errno);
    if (::renameat(directory_, newName_.c_str(), directory_, name_.c_str()) != 0)
        Fail("the file could not be put in place", errno);
    committed_ = true;
    newName_.clear();
    // The rename lasts only once the directory is on the disk too.
    if (directorySyncable_)
        if (const int error = Sync(directory_, false))
            Fail("the directory could not be synced", error);
}

void FileReplacement::Fail(const char* what, int error) {
    Release();
    throw SaveError(errorPath_, std::string(what) + ": " + std::strerror(error));
}

} // namespace leafcraft

#endif // !_WIN32
