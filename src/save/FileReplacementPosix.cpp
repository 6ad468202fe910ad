#include "save/FileReplacement.h"

// The road of every platform but Windows, whose road is in FileReplacement.cpp.
#ifndef _WIN32

#include "save/NewFileName.h"
#include "save/SaveError.h"
#include "save/XattrAt.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace leafcraft {

namespace {

// How many links are followed on the way to the file really replaced, as the kernel's own limit.
constexpr int kMaxLinks = 40;
// The attribute that holds a file's access ACL, beside its mode.
constexpr char kAccessAcl[] = "system.posix_acl_access";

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

// A descriptor, closed when it goes unless it is let go.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd) {
        Close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

enum class SyncOf { Data, Whole, FileSystem };

// Syncs `fd`'s data, the whole of it, or the whole of its file system. A file system that cannot
// sync (it says EINVAL or EOPNOTSUPP) has nothing more to give and counts as synced; any other
// answer is an error, returned.
int Sync(int fd, SyncOf what) {
    const int result = Retried([&] {
        switch (what) {
        case SyncOf::Data:
            return ::fdatasync(fd);
        case SyncOf::Whole:
            return ::fsync(fd);
        case SyncOf::FileSystem:
            return ::syncfs(fd);
        }
        return 0;
    });
    if (result == 0 || errno == EINVAL || errno == EOPNOTSUPP) // ENOTSUP is the same on Linux
        return 0;
    return errno;
}

// Opens the entry `name` of the folder `at` without following it, only to look at it or to reach
// the files in it (O_PATH): a link is opened as the link.
int OpenEntry(int at, const char* name) {
    return Retried([&] { return ::openat(at, name, O_PATH | O_NOFOLLOW | O_CLOEXEC); });
}

// A link that the kernel would not follow under fs.protected_symlinks: in a sticky folder that
// every user may write to (as /tmp), owned by neither the follower nor the folder's owner. Such
// a link may have been planted by another user to turn a save onto a file of the follower's.
bool IsPlantedLink(const struct stat& link, const struct stat& folder) {
    const mode_t sharedSticky = S_ISVTX | S_IWOTH;
    return (folder.st_mode & sharedSticky) == sharedSticky && link.st_uid != ::geteuid() &&
           link.st_uid != folder.st_uid;
}

// The parts of a path still to walk, the next one last.
using PartsToWalk = std::vector<std::string>;

// Puts the parts of `path` before those still to walk; empty parts and "." name nothing.
void PushParts(PartsToWalk& parts, std::string_view path) {
    std::vector<std::string> ahead;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        if (!part.empty() && part != ".")
            ahead.emplace_back(part);
        start = slash + 1;
    }
    parts.insert(parts.end(), ahead.rbegin(), ahead.rend());
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Whether the kernel lets the writer who made an unnamed file name it by its descriptor (Linux
// 6.10 and later); before, only a writer who may read every folder could, and others name it
// through /proc. The kernel does not change under a running program, so it is asked once.
bool KernelNamesUnnamedFiles() {
    static const bool names = [] {
        utsname system{};
        if (::uname(&system) != 0)
            return false;
        unsigned major = 0;
        unsigned minor = 0;
        return std::sscanf(system.release, "%u.%u", &major, &minor) == 2 &&
               (major > 6 || (major == 6 && minor >= 10));
    }();
    return names;
}

// Gives the unnamed file `fd` the name `name` in `folder`, by its descriptor where the kernel lets
// the writer who made it do so, and otherwise through its entry in /proc, which costs a walk
// through /proc.
int LinkUnnamed(int fd, int folder, const char* name) {
    if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return -1;
    return ::linkat(AT_FDCWD, ProcPath(fd).c_str(), folder, name, AT_SYMLINK_FOLLOW);
}

// The folder `folder` opened for reading (and so for its sync) in one call, where no link stands
// anywhere on its path, or -1: the kernel then walks the path itself and refuses every link on it
// (openat2 with RESOLVE_NO_SYMLINKS, Linux 5.6), so there is no link to check. glibc 2.36 has no
// call of its own for openat2, hence the system call by its number. A path with a link on it, a
// folder its writer may not read, and a kernel without openat2 are walked part by part instead.
int OpenFolderWithoutLinks(std::string_view folder) {
#if defined(__linux__) && defined(SYS_openat2)
    char path[PATH_MAX];
    if (folder.size() >= sizeof path)
        return -1; // longer than the kernel walks in one call
    *std::copy(folder.begin(), folder.end(), path) = '\0';
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return static_cast<int>(
        Retried([&] { return ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how); }));
#else
    (void)folder;
    return -1;
#endif
}

// What the replacement does with an extended attribute of the old file.
enum class Keeping {
    Always,         // kept, or the replacement fails
    WherePermitted, // kept where the writer may set it, as the kernel decides
    Never,          // the file system's own, which follow the mode or the folder
};

Keeping KeepingOf(std::string_view name) {
    if (name == kAccessAcl || name.starts_with("user."))
        return Keeping::Always;
    // trusted.* is listed only to a writer who may set it; security.* holds a file capability
    // or a security label, which only a privileged writer may set.
    if (name.starts_with("trusted.") || name.starts_with("security."))
        return Keeping::WherePermitted;
    // system.*: a folder's default ACL, and the ACLs of NFSv4 and CIFS, which follow the mode.
    return Keeping::Never;
}

bool NotPermitted(int error) { return error == EPERM || error == EACCES || error == EOPNOTSUPP; }

// A buffer for an attribute list or value; most fit its first kilobyte, which needs no allocation.
class AttributeBuffer {
public:
    char* data() { return larger_.empty() ? first_ : larger_.data(); }
    std::size_t size() const { return larger_.empty() ? sizeof first_ : larger_.size(); }
    void resize(std::size_t size) { larger_.resize(size); }

private:
    char first_[1024];
    std::vector<char> larger_;
};

// Reads an attribute list or value whole through `read(buffer, size)`, asking for its size only
// where the buffer is too small. Returns its length, or -1 with errno set.
template <typename Read> ssize_t ReadWhole(AttributeBuffer& buffer, Read read) {
    for (;;) {
        const ssize_t length = Retried([&] { return read(buffer.data(), buffer.size()); });
        if (length >= 0 || errno != ERANGE)
            return length;
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return size;
        buffer.resize(static_cast<std::size_t>(size) + 1);
    }
}

// The extended attributes of the file to be replaced, `name` in `folder` as it was looked at
// (`status`). They are read by its name, where the kernel can (Linux 6.13), so that the file need
// not be opened. An older kernel reads them through a descriptor of the file, which must then be
// the very file looked at: it is opened for reading where its writer may read it, and otherwise
// only to be looked at, and then reached through its entry in /proc, without which its
// attributes cannot be read.
class OldAttributes {
public:
    OldAttributes(int folder, const char* name, const struct stat& status)
        : folder_(folder), name_(name), status_(status) {}
    ~OldAttributes() { Close(fd_); }
    OldAttributes(const OldAttributes&) = delete;
    OldAttributes& operator=(const OldAttributes&) = delete;

    // As listxattr and getxattr.
    ssize_t List(char* buffer, std::size_t size) {
        if (byName_) {
            const auto length =
                ::syscall(kListXattrAt, folder_, name_, AT_SYMLINK_NOFOLLOW, buffer, size);
            if (length >= 0 || errno != ENOSYS)
                return length;
            byName_ = false;
            if (!Open())
                return -1;
        }
        return procPath_.empty() ? ::flistxattr(fd_, buffer, size)
                                 : ::listxattr(procPath_.c_str(), buffer, size);
    }
    ssize_t Get(const char* attribute, char* buffer, std::size_t size) {
        if (byName_) {
            XattrArgs value{reinterpret_cast<std::uintptr_t>(buffer),
                            static_cast<std::uint32_t>(size), 0};
            return ::syscall(kGetXattrAt, folder_, name_, AT_SYMLINK_NOFOLLOW, attribute, &value,
                             sizeof value);
        }
        return procPath_.empty() ? ::fgetxattr(fd_, attribute, buffer, size)
                                 : ::getxattr(procPath_.c_str(), attribute, buffer, size);
    }

private:
    // Opens the file; false with errno set where it cannot be reached.
    bool Open() {
        fd_ = Retried([&] {
            return ::openat(folder_, name_,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        });
        if (fd_ < 0) {
            const int readError = errno;
            if ((fd_ = OpenEntry(folder_, name_)) < 0)
                return false;
            procPath_ = ProcPath(fd_);
            if (::access(procPath_.c_str(), F_OK) != 0) {
                errno = readError; // no /proc: the file's own refusal says why
                return false;
            }
        }
        struct stat status {};
        if (::fstat(fd_, &status) != 0)
            return false;
        if (status.st_dev != status_.st_dev || status.st_ino != status_.st_ino) {
            errno = EAGAIN; // replaced since it was looked at
            return false;
        }
        return true;
    }

    int folder_;
    const char* name_;
    const struct stat& status_;
    bool byName_ = true; // until the kernel answers that it cannot
    int fd_ = -1;
    std::string procPath_;
};

} // namespace

FileReplacement::FileReplacement(const Text& path) : errorPath_(path) {
    ResolvePath(path);
    MakeNewFile();
}

// The path is walked one part at a time, each opened from the folder before it without being
// followed (O_NOFOLLOW), so that a link is met as a link and checked before its text is read from
// the very entry checked; a folder once opened stays the one walked from, whatever is renamed
// meanwhile. The kernel's own walk (openat on the whole path) would follow every link unchecked.
void FileReplacement::ResolvePath(const std::string& path) {
    if (path.empty() || path.back() == '/')
        Fail("the path names a folder", EISDIR);
    // Most pages lie in a folder with no link on its way: only the page itself is left to walk.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name != "." && name != "..") {
        directory_ = OpenFolderWithoutLinks(
            slash == std::string::npos
                ? std::string_view(".")
                : std::string_view(path).substr(0, std::max<std::size_t>(slash, 1)));
        directorySyncable_ = directory_ >= 0;
    }
    // The part walked next, where it is known, and the parts after it.
    std::string part;
    PartsToWalk parts;
    if (directorySyncable_) {
        part = name;
    } else {
        WalkFrom(path);
        PushParts(parts, path);
    }
    for (int links = 0; !part.empty() || !parts.empty(); part.clear()) {
        if (part.empty()) {
            part = std::move(parts.back());
            parts.pop_back();
        }
        const bool last = parts.empty();
        struct stat status {};
        // The page itself is looked at by its name alone; only a link is opened, to be read from
        // the very entry checked.
        if (last && ::fstatat(directory_, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                Fail("the file could not be looked up", errno);
            name_ = part; // a new page, or the missing file a dangling link names
            break;
        }
        Descriptor entry(-1);
        if (!last || S_ISLNK(status.st_mode)) {
            entry.reset(OpenEntry(directory_, part.c_str()));
            if (entry.get() < 0 || ::fstat(entry.get(), &status) != 0)
                Fail(last ? "the file could not be looked up"
                          : "a folder on the path could not be opened",
                     errno);
        }
        if (S_ISLNK(status.st_mode)) {
            if (++links > kMaxLinks)
                Fail("a link on the path could not be followed", ELOOP);
            const std::string text = ReadLink(entry.get(), status);
            if (last && text.back() == '/')
                Fail("a link names a folder", EISDIR);
            if (text.front() == '/')
                WalkFrom(text);
            PushParts(parts, text);
        } else if (!last) {
            if (!S_ISDIR(status.st_mode))
                Fail("a part of the path is not a folder", ENOTDIR);
            Close(directory_);
            directory_ = entry.release();
            directorySyncable_ = false;
        } else {
            if (!S_ISREG(status.st_mode))
                Fail("the path names something other than a file",
                     S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
            name_ = part;
            oldStatus_ = status;
            replacing_ = true;
        }
    }
    if (name_.empty()) // "/", or a path whose last part is "."
        Fail("the path names a folder", EISDIR);
    // As the kernel would refuse to open it for writing (root may write anything; an ACL counts).
    if (replacing_ &&
        ::faccessat(directory_, name_.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        Fail("the file may not be written", errno);
    if (!directorySyncable_)
        OpenFolderForSync();
}

void FileReplacement::WalkFrom(const std::string& path) {
    Close(directory_);
    directorySyncable_ = false;
    directory_ = OpenEntry(AT_FDCWD, path.front() == '/' ? "/" : ".");
    if (directory_ < 0)
        Fail("the folder could not be opened", errno);
}

std::string FileReplacement::ReadLink(int link, const struct stat& status) {
    struct stat folder {};
    if (::fstat(directory_, &folder) != 0)
        Fail("the folder could not be looked up", errno);
    if (IsPlantedLink(status, folder))
        Fail("a link on the path is another user's, in a shared sticky folder", EPERM);
    char text[PATH_MAX];
    const ssize_t length = ::readlinkat(link, "", text, sizeof text);
    if (length < 0)
        Fail("a link on the path could not be read", errno);
    if (length == 0 || length == sizeof text)
        Fail("a link on the path could not be read", ENAMETOOLONG);
    return std::string(text, static_cast<std::size_t>(length));
}

void FileReplacement::OpenFolderForSync() {
    const int readable =
        Retried([&] { return ::openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (readable >= 0) {
        Close(directory_);
        directory_ = readable;
        directorySyncable_ = true;
    } else if (errno != EACCES) {
        Fail("the folder could not be opened", errno);
    }
}

void FileReplacement::MakeNewFile() {
    // A new page takes the mode the umask gives a new file. A replacing one takes the old one's
    // mode in Commit(), and is private until then where others may find it by its name.
    const mode_t createMode = replacing_ ? 0600 : 0666;
#ifdef O_TMPFILE
    // Where the kernel names an unnamed file only through /proc, without /proc it would get none.
    if (KernelNamesUnnamedFiles() || ::access("/proc/self/fd", X_OK) == 0) {
        // No one finds an unnamed file, and it is named only once it has all the old one's
        // attributes: it is made with the old file's permissions, which then mostly need no
        // setting again. Its writer keeps writing it (an attribute of user.* is written too).
        const mode_t unnamedMode = replacing_ ? (oldStatus_.st_mode & 0777) | S_IWUSR : createMode;
        file_ = Retried([&] {
            return ::openat(directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, unnamedMode);
        });
        // EOPNOTSUPP: a file system without unnamed files; EISDIR: a kernel without them.
        if (file_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            Fail("the new file could not be made", errno);
    }
#endif
    if (file_ >= 0)
        return;
    int error = 0;
    const auto tryName = [&](const std::string& name) {
        file_ = Retried([&] {
            return ::openat(directory_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            createMode);
        });
        error = errno;
        return file_ >= 0 ? NameTry::Made : error == EEXIST ? NameTry::Taken : NameTry::Failed;
    };
    std::optional<std::string> made = FirstFreeName(tryName);
    if (!made)
        Fail("the new file could not be made", error);
    newName_ = std::move(*made);
}

FileReplacement::~FileReplacement() { Release(); }

void FileReplacement::Release() {
    Close(file_);
    Close(fileSystem_);
    if (!committed_ && !newName_.empty() && ::unlinkat(directory_, newName_.c_str(), 0) != 0)
        leftOver_ = newName_;
    newName_.clear();
    Close(directory_);
}

void FileReplacement::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = Retried([&] { return ::write(file_, bytes.data(), bytes.size()); });
        if (written < 0)
            Fail("the file could not be written", errno);
        // A file system that takes nothing and reports no error would be asked forever.
        if (written == 0)
            Fail("the file could not be written: the file system took none of the bytes");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void FileReplacement::GiveOldAttributes() {
    // The owner and group first: a change of them clears the set-user-ID and set-group-ID bits
    // and a file capability.
    mode_t mode = oldStatus_.st_mode & 07777;
    struct stat made {};
    if (::fstat(file_, &made) != 0)
        Fail("the new file could not be looked up", errno);
    // Only root may give the file another owner.
    const uid_t owner = made.st_uid != oldStatus_.st_uid && ::geteuid() == 0
                            ? oldStatus_.st_uid
                            : static_cast<uid_t>(-1);
    if ((made.st_gid != oldStatus_.st_gid || owner != static_cast<uid_t>(-1)) &&
        ::fchown(file_, owner, oldStatus_.st_gid) != 0) {
        if (errno != EPERM && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS)
            Fail("the new file's group could not be set", errno);
        // Another group's permissions would be given to the writer's group; with an ACL, the
        // mask that the group's permissions set then gives nothing to its named users and groups.
        mode &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
    }
    // Before the mode: an ACL sets the group's permissions from its mask, which the mode then
    // sets again, to the same (and an attribute of user.* needs the new file writable).
    const bool aclCopied = CopyExtendedAttributes();
    // A change of group or owner leaves the permissions alone, and the write before cleared only
    // bits that the new file was made without; an ACL sets them.
    if (!aclCopied && (made.st_mode & 07777) == mode)
        return;
    if (::fchmod(file_, mode) != 0) {
        const int error = errno;
        if (::fstat(file_, &made) != 0 || (made.st_mode & 0777) != (mode & 0777))
            Fail("the new file could not be given the file's mode", error);
    }
}

// The attributes are copied as the kernel gives them, the access ACL (system.posix_acl_access)
// among them, through glibc's own calls: a copy needs no reading of what they say, so neither
// libacl (whose acl_get_fd and acl_set_fd read and write that very attribute, parsed) nor libattr
// (whose get and set calls glibc now holds itself) would add anything but a dependency.
bool FileReplacement::CopyExtendedAttributes() {
    OldAttributes old(directory_, name_.c_str(), oldStatus_);
    const auto list = [&](char* buffer, std::size_t size) { return old.List(buffer, size); };
    const auto get = [&](const char* name, char* buffer, std::size_t size) {
        return old.Get(name, buffer, size);
    };

    AttributeBuffer names;
    const ssize_t namesLength = ReadWhole(names, list);
    int error = namesLength < 0 && errno != EOPNOTSUPP ? errno : 0;
    bool hasAccessAcl = false;
    AttributeBuffer value;
    std::string failed;
    for (std::size_t at = 0;
         error == 0 && namesLength > 0 && at < static_cast<std::size_t>(namesLength);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        const Keeping keeping = KeepingOf(name);
        if (keeping == Keeping::Never)
            continue;
        hasAccessAcl = hasAccessAcl || std::strcmp(name, kAccessAcl) == 0;
        const ssize_t length = ReadWhole(
            value, [&](char* buffer, std::size_t size) { return get(name, buffer, size); });
        if (length < 0) {
            // Removed since it was listed, or not the writer's to read.
            if (errno == ENODATA || (keeping == Keeping::WherePermitted && NotPermitted(errno)))
                continue;
            error = errno;
            failed = name;
            break;
        }
        if (::fsetxattr(file_, name, value.data(), static_cast<std::size_t>(length), 0) != 0 &&
            !(keeping == Keeping::WherePermitted && NotPermitted(errno))) {
            error = errno;
            failed = name;
        }
    }
    if (error != 0)
        Fail(failed.empty() ? "the file's attributes could not be read"
                            : "the file's attribute " + failed + " could not be kept",
             error);
    // A new file takes its folder's default ACL, which the old file's mode would then widen.
    if (!hasAccessAcl && ::fremovexattr(file_, kAccessAcl) != 0 && errno != ENODATA &&
        errno != EOPNOTSUPP)
        Fail("the folder's default ACL could not be taken from the new file", errno);
    return hasAccessAcl;
}

void FileReplacement::GiveName() {
    if (!newName_.empty())
        return;
    int error = 0;
    const auto tryName = [&](const std::string& name) {
        if (LinkUnnamed(file_, directory_, name.c_str()) == 0)
            return NameTry::Made;
        error = errno;
        return error == EEXIST ? NameTry::Taken : NameTry::Failed;
    };
    std::optional<std::string> named = FirstFreeName(tryName);
    if (!named)
        Fail("the new file could not be named", error);
    newName_ = std::move(*named);
}

void FileReplacement::PutInPlace() {
    // An unnamed file for a new page takes the page's name at once: nothing to rename, and no
    // short name that a kill could leave behind. A file of that name made meanwhile is replaced.
    if (!replacing_ && newName_.empty()) {
        if (LinkUnnamed(file_, directory_, name_.c_str()) == 0) {
            // Network file systems report a write that failed late only at the close.
            const int closed = ::close(file_);
            file_ = -1;
            if (closed != 0) {
                const int error = errno;
                const bool removed = ::unlinkat(directory_, name_.c_str(), 0) == 0;
                Fail(std::string("the file could not be closed: ") + std::strerror(error) +
                     (removed ? "" : "; the new page stays in place"));
            }
            committed_ = true;
            return;
        }
        if (errno != EEXIST)
            Fail("the file could not be put in place", errno);
    }
    GiveName();
    const int closed = ::close(file_);
    file_ = -1;
    if (closed != 0)
        Fail("the file could not be closed", errno);
    if (::renameat(directory_, newName_.c_str(), directory_, name_.c_str()) != 0)
        Fail("the file could not be put in place", errno);
    committed_ = true;
    newName_.clear();
}

void FileReplacement::Commit() {
    if (replacing_)
        GiveOldAttributes();
    if (const int error = Sync(file_, SyncOf::Data))
        Fail("the file could not be synced", error);
    // Where the folder cannot be synced, its file system as a whole is, through the new file.
    if (!directorySyncable_) {
        fileSystem_ = ::fcntl(file_, F_DUPFD_CLOEXEC, 0);
        if (fileSystem_ < 0)
            Fail("the new file could not be kept open", errno);
    }
    PutInPlace();
    // The new name lasts only once the folder is on the disk too.
    if (const int error = directorySyncable_ ? Sync(directory_, SyncOf::Whole)
                                             : Sync(fileSystem_, SyncOf::FileSystem))
        Fail(directorySyncable_ ? "the folder could not be synced"
                                : "the file system could not be synced",
             error);
    Release();
}

void FileReplacement::Fail(const std::string& what, int error) {
    Fail(what + ": " + std::strerror(error));
}

void FileReplacement::Fail(std::string reason) {
    Release();
    if (!leftOver_.empty())
        reason += "; the new file is left beside it as " + leftOver_;
    throw SaveError(errorPath_, reason);
}

} // namespace leafcraft

#endif // !_WIN32
