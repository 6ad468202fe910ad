// Replacing a page, the same for every length of name: what a replace keeps of the old page (its
// mode, group and set-group-ID bit), what it does with a page that is a symbolic link, and what
// it leaves when the file system fails it. Real files and real users; where a file system cannot
// be had (FUSE vfat, NFS), a seccomp filter makes the kernel answer a system call as that file
// system would.
#include "save/PageFile.h"

#include "save/XattrAt.h"

#include "SaveChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace leafcraft {
namespace {

using test::Account;
using test::GroupId;
using test::ReadFile;
using test::RunSaveChild;
using test::SyscallFault;
using test::TempDir;
using test::UserId;
using test::WriteFile;

const char kDeck[] = "<wml>new</wml>";
const char kEarlier[] = "<wml>earlier</wml>";

std::string Cyrillic255() { // 125 two-byte letters and "5.wml": the limit of 255 bytes
    std::string name;
    for (int i = 0; i < 125; ++i)
        name += "я";
    return name + "5.wml";
}

const std::vector<std::string> kNames = {"index5.wml", std::string(248, 'x') + "5.wml", // 253
                                         Cyrillic255()};

std::string NameOf(const std::string& name) {
    return name == "index5.wml" ? "Ordinary" : name[0] == 'x' ? "Of253Bytes" : "Of255BytesCyrillic";
}

bool Root() { return ::geteuid() == 0; }

// A step of a test's setting up, which must not fail.
void Must(int result, const std::string& what) {
    if (result != 0)
        throw std::runtime_error(what + " failed");
}

// The account a save runs as: "nobody" with the supplementary group "users" when the tests run as
// root, so that file modes count; otherwise the user running the tests.
Account Saver() { return Root() ? Account{"nobody", {"users"}} : Account{}; }

struct stat Status(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        throw std::runtime_error("no " + path);
    return status;
}

// Saves `deck` at `path` in a child as `account` under `faults`. 0: saved; 1: SaveError carrying
// the path; 2: another exception.
int Save(const std::string& path, const Account& account, const std::vector<SyscallFault>& faults,
         const std::string& deck = kDeck) {
    return RunSaveChild(account, faults, [&] {
        ::umask(022);
        try {
            WritePageFile(path, deck);
            return 0;
        } catch (const SaveError& error) {
            return error.path() == path ? 1 : 2;
        } catch (...) {
            return 2;
        }
    });
}

// The outcomes of a save, as `Save` gives them.
constexpr int kSaved = 0;
constexpr int kRefused = 1;

// --- Modes -------------------------------------------------------------------------------------

struct ModeRow {
    const char* name;
    mode_t oldMode;
    const char* oldGroup; // the old page's group; null: the saver's own
    bool asRoot;          // saved by root instead of the saver; the page stays the saver's
    std::vector<SyscallFault> faults;
    int outcome;
    mode_t newMode;       // the page's mode afterwards (the old one when refused)
    const char* newGroup; // and its group; null: the saver's own
};

void PrintTo(const ModeRow& row, std::ostream* out) { *out << row.name; }

class Modes : public ::testing::TestWithParam<std::tuple<std::string, ModeRow>> {};

TEST_P(Modes, TheReplacedPageKeepsWhatTheUserHad) {
    const auto& [name, row] = GetParam();
    if (!Root() && (row.oldGroup != nullptr || row.asRoot))
        GTEST_SKIP() << "other users and groups need the tests to run as root";
    if (!row.faults.empty() && !test::SyscallFaultsAvailable())
        GTEST_SKIP() << "no seccomp filter on this architecture";
    TempDir dir;
    const std::string page = dir / name;
    WriteFile(page, kEarlier);
    const Account saver = Saver();
    const gid_t saverGroup = Root() ? GroupId("nogroup") : ::getegid();
    if (Root())
        Must(::chown(page.c_str(), UserId("nobody"),
                     row.oldGroup ? GroupId(row.oldGroup) : saverGroup),
             "chown");
    Must(::chmod(page.c_str(), row.oldMode), "chmod");

    EXPECT_EQ(Save(page, row.asRoot ? Account{} : saver, row.faults), row.outcome);

    EXPECT_EQ(ReadFile(page), row.outcome == kSaved ? kDeck : kEarlier);
    const struct stat status = Status(page);
    EXPECT_EQ(status.st_mode & 07777, row.newMode);
    EXPECT_EQ(status.st_gid, row.newGroup ? GroupId(row.newGroup) : saverGroup);
    if (Root()) {
        EXPECT_EQ(status.st_uid, UserId("nobody"));
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
}

// fchmod answered ENOSYS, as FUSE vfat answers it: the save goes on only where the new file
// already shows the old page's mode, which on a file system without modes it always does. The
// new file is made with the old page's permissions, as far as the umask (022 here) lets it.
const SyscallFault kNoChmod{SYS_fchmod, ENOSYS};

INSTANTIATE_TEST_SUITE_P(
    Names, Modes,
    ::testing::Combine(
        ::testing::ValuesIn(kNames),
        ::testing::Values(
            ModeRow{"Private", 0600, nullptr, false, {}, kSaved, 0600, nullptr},
            ModeRow{"ReadableByAll", 0644, nullptr, false, {}, kSaved, 0644, nullptr},
            ModeRow{"WiderThanTheUmask", 0666, nullptr, false, {}, kSaved, 0666, nullptr},
            ModeRow{"GroupOfTheSaver", 0640, "users", false, {}, kSaved, 0640, "users"},
            ModeRow{"SetGroupId", 02660, "users", false, {}, kSaved, 02660, "users"},
            // The kernel clears these bits on a write to a file that some may run.
            ModeRow{"SetGroupIdRunnable", 02775, "users", false, {}, kSaved, 02775, "users"},
            ModeRow{"SetUserId", 04755, nullptr, false, {}, kSaved, 04755, nullptr},
            ModeRow{"SetUserAndGroupId", 06775, "users", false, {}, kSaved, 06775, "users"},
            // The saver is not in the group: the group's permissions go with the group.
            ModeRow{"GroupNotTheSavers", 0640, "root", false, {}, kSaved, 0600, nullptr},
            ModeRow{
                "SavedByRootKeepsOwnerAndGroup", 0640, "users", true, {}, kSaved, 0640, "users"},
            ModeRow{"NoChmodTheModeShownAlready",
                    0644,
                    nullptr,
                    false,
                    {kNoChmod},
                    kSaved,
                    0644,
                    nullptr},
            ModeRow{
                "NoChmodAnotherMode", 0666, nullptr, false, {kNoChmod}, kRefused, 0666, nullptr},
            // The set-group-ID bit is never made with the file: it is set after the last write.
            ModeRow{
                "NoChmodSetGroupId", 02660, "users", false, {kNoChmod}, kRefused, 02660, "users"})),
    [](const auto& info) {
        return NameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

// --- Faults of the file system -----------------------------------------------------------------

// What a save leaves, beside its outcome.
enum class Left {
    Saved,           // the new page, and nothing else
    AsItWas,         // refused: the page as it was (or none), and nothing else
    NewPageInPlace,  // refused after the rename: the new page, and nothing else
    NewFileBesideIt, // refused: the page as it was (or none), and the new file beside it
};

struct FaultRow {
    const char* name;
    std::vector<SyscallFault> faults;
    Left replacing; // where the page existed
    Left creating;  // where it did not
    mode_t folderMode = 0777;
    // The folder is append-only (chattr +a): files may be added to it, and none removed or
    // renamed. A real fault, where the file system has the flag.
    bool appendOnly = false;
};

void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

// The append-only flag on a folder, taken off again when the object goes so that the folder can
// be removed.
class AppendOnly {
public:
    explicit AppendOnly(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        set_ = SetFlag(true);
    }
    ~AppendOnly() {
        if (set_)
            SetFlag(false);
        if (fd_ >= 0)
            ::close(fd_);
    }
    AppendOnly(const AppendOnly&) = delete;
    AppendOnly& operator=(const AppendOnly&) = delete;
    bool set() const { return set_; }

private:
    bool SetFlag(bool on) {
        int flags = 0;
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
        return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }

    int fd_;
    bool set_ = false;
};

// openat with O_TMPFILE answered EOPNOTSUPP, as a file system without unnamed files answers it.
const SyscallFault kNoUnnamedFiles{SYS_openat, EOPNOTSUPP, O_TMPFILE & ~O_DIRECTORY};
// linkat naming a file by its descriptor answered ENOENT, as a kernel before Linux 6.10 answers
// a writer who may not read every folder: the unnamed file is named through /proc.
const SyscallFault kNoNamingByDescriptor{SYS_linkat, ENOENT, AT_EMPTY_PATH, 4};
// A rename that fails, as in a folder where files may be added but not removed (chattr +a).
const std::vector<SyscallFault> kRenameFails = {
#ifdef SYS_renameat
    {SYS_renameat, EPERM},
#endif
    {SYS_renameat2, EPERM}};

std::vector<SyscallFault> With(std::vector<SyscallFault> faults,
                               const std::vector<SyscallFault>& more) {
    faults.insert(faults.end(), more.begin(), more.end());
    return faults;
}

class Faults : public ::testing::TestWithParam<std::tuple<std::string, FaultRow>> {};

TEST_P(Faults, LeaveWhatTheyAreSaidToAndNoFailureIsASuccess) {
    if (!test::SyscallFaultsAvailable())
        GTEST_SKIP() << "no seccomp filter on this architecture";
    const auto& [name, row] = GetParam();
    if ((row.folderMode != 0777 || row.appendOnly) && !Root())
        GTEST_SKIP() << "a folder the saver may not read, or an append-only one, needs the tests "
                        "to run as root";
    for (const bool pageExists : {true, false}) {
        TempDir dir;
        const std::string page = dir / name;
        if (pageExists) {
            WriteFile(page, kEarlier);
            if (Root())
                Must(::chown(page.c_str(), UserId("nobody"), GroupId("nogroup")), "chown");
        }
        Must(::chmod(dir.path().c_str(), row.folderMode), "chmod");
        std::optional<AppendOnly> appendOnly;
        if (row.appendOnly && !appendOnly.emplace(dir.path()).set())
            GTEST_SKIP() << "the file system of " << dir.path() << " has no append-only folders";
        const Left left = pageExists ? row.replacing : row.creating;

        EXPECT_EQ(Save(page, Saver(), row.faults), left == Left::Saved ? kSaved : kRefused)
            << "page existed: " << pageExists;

        const bool newPage = left == Left::Saved || left == Left::NewPageInPlace;
        std::vector<std::string> entries = dir.entries();
        if (left == Left::NewFileBesideIt) {
            const auto leftOver =
                std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
                    return entry.starts_with(".leafcraft-") && entry.size() == 17;
                });
            ASSERT_NE(leftOver, entries.end()) << "page existed: " << pageExists;
            EXPECT_EQ(ReadFile(dir / *leftOver), kDeck);
            entries.erase(leftOver);
        }
        if (newPage || pageExists) {
            EXPECT_EQ(ReadFile(page), newPage ? kDeck : kEarlier) << "page existed: " << pageExists;
            EXPECT_EQ(entries, std::vector<std::string>{name}) << "page existed: " << pageExists;
        } else {
            EXPECT_EQ(entries, std::vector<std::string>{}) << "page existed: " << pageExists;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, Faults,
    ::testing::Combine(
        ::testing::ValuesIn(kNames),
        ::testing::Values(
            // File systems that cannot sync say so; the page is as durable as they make it.
            FaultRow{"FileSyncEINVAL", {{SYS_fdatasync, EINVAL}}, Left::Saved, Left::Saved},
            FaultRow{"FileSyncEOPNOTSUPP", {{SYS_fdatasync, EOPNOTSUPP}}, Left::Saved, Left::Saved},
            FaultRow{"FolderSyncEINVAL", {{SYS_fsync, EINVAL}}, Left::Saved, Left::Saved},
            FaultRow{"FolderSyncEOPNOTSUPP", {{SYS_fsync, EOPNOTSUPP}}, Left::Saved, Left::Saved},
            // A file system without unnamed files (vfat, exFAT, NFS, CIFS): the new file is
            // named from the start, and removed on a failure all the same.
            FaultRow{"NoUnnamedFiles", {kNoUnnamedFiles}, Left::Saved, Left::Saved},
            FaultRow{"NoUnnamedFilesCloseEIO",
                     {kNoUnnamedFiles, {SYS_close, EIO}},
                     Left::AsItWas,
                     Left::AsItWas},
            FaultRow{"NoUnnamedFilesFileSyncEIO",
                     {kNoUnnamedFiles, {SYS_fdatasync, EIO}},
                     Left::AsItWas,
                     Left::AsItWas},
            FaultRow{"NamedThroughProc", {kNoNamingByDescriptor}, Left::Saved, Left::Saved},
            // Real errors.
            FaultRow{"FileSyncEIO", {{SYS_fdatasync, EIO}}, Left::AsItWas, Left::AsItWas},
            // A write that failed late, as NFS and CIFS report it.
            FaultRow{"CloseEIO", {{SYS_close, EIO}}, Left::AsItWas, Left::AsItWas},
            FaultRow{"CloseENOSPC", {{SYS_close, ENOSPC}}, Left::AsItWas, Left::AsItWas},
            // A faulty FUSE server whose write takes nothing and reports no error.
            FaultRow{"WriteTakesNothing", {{SYS_write, 0}}, Left::AsItWas, Left::AsItWas},
            // A folder's default ACL that cannot be taken from the new file.
            FaultRow{
                "RemovingAnAttributeEIO", {{SYS_fremovexattr, EIO}}, Left::AsItWas, Left::Saved},
            // The rename has happened: the new page is in place, and the save still fails.
            FaultRow{
                "FolderSyncEIO", {{SYS_fsync, EIO}}, Left::NewPageInPlace, Left::NewPageInPlace},
            // A rename that fails: a new page takes its name without one.
            FaultRow{"RenameFails", kRenameFails, Left::AsItWas, Left::Saved},
            // And the new file's name cannot be removed either: it stays.
            FaultRow{"RenameAndRemovalFail", With(kRenameFails, {{SYS_unlinkat, EPERM}}),
                     Left::NewFileBesideIt, Left::Saved},
            FaultRow{"NoUnnamedFilesRenameAndRemovalFail",
                     With(kRenameFails, {kNoUnnamedFiles, {SYS_unlinkat, EPERM}}),
                     Left::NewFileBesideIt, Left::NewFileBesideIt},
            // A real append-only folder: the new page's rename over the old one fails, and so
            // does the removal of its short name.
            FaultRow{"AppendOnlyFolder", {}, Left::NewFileBesideIt, Left::Saved, 0777, true},
            // A folder the saver may write to and not read (0333) cannot be synced: its file
            // system is, after the rename.
            FaultRow{"FolderWriteOnly", {}, Left::Saved, Left::Saved, 0333},
            FaultRow{"FolderWriteOnlyFileSystemSyncEIO",
                     {{SYS_syncfs, EIO}},
                     Left::NewPageInPlace,
                     Left::NewPageInPlace,
                     0333},
            FaultRow{"FolderReadableFileSystemNotSynced",
                     {{SYS_syncfs, EIO}},
                     Left::Saved,
                     Left::Saved})),
    [](const auto& info) {
        return NameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

// --- Links -------------------------------------------------------------------------------------

// A directory on another file system than the test's own where one is at hand (/dev/shm, a
// tmpfs), so that a link leads across file systems; otherwise one beside it.
class OtherDirectory {
public:
    OtherDirectory() {
        const bool shm =
            std::filesystem::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0;
        path_ = (shm ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
                "/leafcraft-other-XXXXXX";
        if (::mkdtemp(path_.data()) == nullptr)
            throw std::runtime_error("cannot make " + path_);
        ::chmod(path_.c_str(), 0777);
    }
    ~OtherDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct Scene {
    std::string link;   // a link on the page path saved, which stays as it was
    std::string target; // the file the path names
    std::string saved;  // the page path saved; empty: the link
};

struct LinkRow {
    const char* name;
    // Makes the link `name` in `dir` and what it names; `other` is a directory elsewhere.
    std::function<Scene(const TempDir& dir, const std::string& other, const std::string& name)>
        prepare;
    bool needsRoot;
    int outcome;
};

void PrintTo(const LinkRow& row, std::ostream* out) { *out << row.name; }

void Link(const std::string& target, const std::string& link) {
    std::filesystem::create_symlink(target, link);
}

// The file of the saver's that a link names, 0640 so that its mode shows whether it was kept.
void SaversFile(const std::string& path) {
    WriteFile(path, kEarlier);
    Must(::chmod(path.c_str(), 0640), "chmod");
    if (Root())
        Must(::chown(path.c_str(), UserId("nobody"), GroupId("nogroup")), "chown");
}

std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A link owned by `user` and `group` (null: the test's own, as the folder is).
void LinkOf(const char* user, const char* group, const std::string& target,
            const std::string& link) {
    Link(target, link);
    if (user != nullptr)
        Must(::lchown(link.c_str(), UserId(user), GroupId(group)), "lchown");
}

// In the test's directory, made sticky and open to all (as /tmp), a link owned by `user` to a
// file of the saver's in the other directory.
auto StickyLinkOf(const char* user, const char* group) {
    return [user, group](const TempDir& dir, const std::string& other, const std::string& name) {
        Must(::chmod(dir.path().c_str(), 01777), "chmod");
        SaversFile(other + "/page.wml");
        LinkOf(user, group, other + "/page.wml", dir / name);
        return Scene{dir / name, other + "/page.wml", ""};
    };
}

// There, a link "work" owned by `user` to the other directory, where the saver's file is; the
// page saved is work/<name>.
auto StickyFolderLinkOf(const char* user, const char* group) {
    return [user, group](const TempDir& dir, const std::string& other, const std::string& name) {
        Must(::chmod(dir.path().c_str(), 01777), "chmod");
        SaversFile(other + "/" + name);
        LinkOf(user, group, other, dir / "work");
        return Scene{dir / "work", other + "/" + name, dir / ("work/" + name)};
    };
}

class Links : public ::testing::TestWithParam<std::tuple<std::string, LinkRow>> {};

TEST_P(Links, AreFollowedToTheFileReplacedUnlessPlantedByAnotherUser) {
    const auto& [name, row] = GetParam();
    if (row.needsRoot && !Root())
        GTEST_SKIP() << "another user's link needs the tests to run as root";
    TempDir dir;
    const OtherDirectory other;
    const Scene scene = row.prepare(dir, other.path(), name);
    const bool targetExisted = std::filesystem::exists(scene.target);
    const std::string linkText = std::filesystem::read_symlink(scene.link).string();
    std::vector<std::string> dirBefore = dir.entries();
    std::vector<std::string> otherBefore = Entries(other.path());
    // The new file a dangling link names is expected where the link leads.
    if (row.outcome == kSaved && !targetExisted) {
        const std::filesystem::path target(scene.target);
        auto& before = target.parent_path() == dir.path() ? dirBefore : otherBefore;
        before.push_back(target.filename().string());
        std::sort(before.begin(), before.end());
    }

    EXPECT_EQ(Save(scene.saved.empty() ? scene.link : scene.saved, Saver(), {}), row.outcome);

    EXPECT_EQ(std::filesystem::read_symlink(scene.link).string(), linkText);
    if (row.outcome == kSaved) {
        EXPECT_EQ(ReadFile(scene.target), kDeck);
        EXPECT_EQ(Status(scene.target).st_mode & 07777, targetExisted ? 0640u : 0644u);
    } else {
        EXPECT_EQ(ReadFile(scene.target), kEarlier);
    }
    EXPECT_EQ(dir.entries(), dirBefore);
    EXPECT_EQ(Entries(other.path()), otherBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Links,
    ::testing::Combine(
        ::testing::ValuesIn(kNames),
        ::testing::Values(
            LinkRow{"ToAFile",
                    [](const TempDir& dir, const std::string&, const std::string& name) {
                        SaversFile(dir / "page.wml");
                        Link("page.wml", dir / name);
                        return Scene{dir / name, dir / "page.wml", ""};
                    },
                    false, kSaved},
            LinkRow{"Dangling",
                    [](const TempDir& dir, const std::string&, const std::string& name) {
                        Link("page.wml", dir / name);
                        return Scene{dir / name, dir / "page.wml", ""};
                    },
                    false, kSaved},
            LinkRow{"ToAnotherFileSystem",
                    [](const TempDir& dir, const std::string& other, const std::string& name) {
                        SaversFile(other + "/page.wml");
                        Link(other + "/page.wml", dir / name);
                        return Scene{dir / name, other + "/page.wml", ""};
                    },
                    false, kSaved},
            // A short link to a file of the longest name, through a second, relative link in
            // the other directory.
            LinkRow{"ToALongNameThroughAnotherLink",
                    [](const TempDir& dir, const std::string& other, const std::string& name) {
                        const std::string longName = std::string(250, 'y') + "5.wml";
                        SaversFile(other + "/" + longName);
                        Link(longName, other + "/short.wml");
                        Link(other + "/short.wml", dir / name);
                        return Scene{dir / name, other + "/" + longName, ""};
                    },
                    false, kSaved},
            // In a sticky directory open to all, as /tmp: a link of another user's ("daemon")
            // names a file of the saver's. The kernel would not follow it (fs.protected_symlinks)
            // and neither does the save.
            LinkRow{"PlantedByAnotherUserInASharedStickyDirectory",
                    StickyLinkOf("daemon", "daemon"), true, kRefused},
            // The saver's own link there is followed.
            LinkRow{"OwnInASharedStickyDirectory", StickyLinkOf("nobody", "nogroup"), true, kSaved},
            // The rule holds for every link on the path: a folder on it that is another user's
            // link there is not followed either, ...
            LinkRow{"FolderPlantedByAnotherUserInASharedStickyDirectory",
                    StickyFolderLinkOf("daemon", "daemon"), true, kRefused},
            // ... also where the saver's own link leads through it, ...
            LinkRow{"OwnLinkThroughAFolderPlantedByAnotherUser",
                    [](const TempDir& dir, const std::string& other, const std::string& name) {
                        Must(::chmod(dir.path().c_str(), 01777), "chmod");
                        SaversFile(other + "/page.wml");
                        LinkOf("daemon", "daemon", other, dir / "evil");
                        LinkOf("nobody", "nogroup", dir / "evil/page.wml", dir / name);
                        return Scene{dir / name, other + "/page.wml", ""};
                    },
                    true, kRefused},
            // ... while the saver's own folder link, and that of the folder's owner, are.
            LinkRow{"OwnFolderInASharedStickyDirectory", StickyFolderLinkOf("nobody", "nogroup"),
                    true, kSaved},
            LinkRow{"FolderOfTheFoldersOwnerInASharedStickyDirectory",
                    StickyFolderLinkOf(nullptr, nullptr), true, kSaved})),
    [](const auto& info) {
        return NameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

// --- A swap while saving ------------------------------------------------------------------------

// Another user swaps a folder of the path for a link to the saver's own folder, over and over,
// while the saver saves a bounded number of times: each save lands in the real folder or is
// refused, and the saver's file that the link names is never touched.
class Swaps : public ::testing::TestWithParam<std::string> {};

TEST_P(Swaps, OfAFolderForAPlantedLinkNeverTurnASave) {
    if (!Root())
        GTEST_SKIP() << "another user's link needs the tests to run as root";
    const std::string& name = GetParam();
    TempDir dir;
    const OtherDirectory other;
    Must(::chmod(dir.path().c_str(), 01777), "chmod");
    SaversFile(other.path() + "/" + name);
    const std::string folder = dir / "work";
    const std::string link = dir / "work-link";
    Must(::mkdir(folder.c_str(), 0777), "mkdir");
    Must(::chmod(folder.c_str(), 0777), "chmod");
    Must(::chown(folder.c_str(), UserId("daemon"), GroupId("daemon")), "chown");
    LinkOf("daemon", "daemon", other.path(), link);

    // The swapper's count, and the word to stop, in memory that both processes see.
    struct Shared {
        std::atomic<bool> stop{false};
        std::atomic<long> swaps{0};
        std::atomic<int> saved{0};
        std::atomic<int> refused{0};
    };
    void* memory =
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Shared* shared = new (memory) Shared;
    const pid_t swapper = test::StartChild(Account{"daemon", {}}, [&] {
        while (!shared->stop) {
            if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0)
                return 3;
            ++shared->swaps;
        }
        return 0;
    });
    // At least kSaves saves, and on until the saves have met both the folder and the link: a
    // loaded machine may keep the swapper waiting for a while. Bounded, so the test ends.
    constexpr int kSaves = 500;
    constexpr int kMostSaves = 50000;
    const int saves = RunSaveChild(Saver(), {}, [&] {
        for (int i = 0; i < kMostSaves; ++i) {
            if (i >= kSaves && shared->saved > 0 && shared->refused > 0)
                break;
            try {
                WritePageFile(dir / ("work/" + name), kDeck);
                ++shared->saved;
            } catch (const SaveError&) {
                ++shared->refused;
            }
        }
        return 0;
    });
    shared->stop = true;
    const int swapperStatus = test::WaitForChild(swapper);
    const long swaps = shared->swaps;
    const int saved = shared->saved;
    const int refused = shared->refused;
    ::munmap(memory, sizeof(Shared));

    EXPECT_EQ(saves, 0);
    EXPECT_EQ(swapperStatus, 0);
    // The race was run: the swaps went on beside the saves, which met both the folder and the
    // link.
    RecordProperty("saved", saved);
    RecordProperty("refused", refused);
    RecordProperty("swaps", std::to_string(swaps));
    EXPECT_GT(swaps, 0);
    EXPECT_GT(saved, 0) << swaps << " swaps";
    EXPECT_GT(refused, 0) << swaps << " swaps";
    EXPECT_EQ(ReadFile(other.path() + "/" + name), kEarlier);
    EXPECT_EQ(Status(other.path() + "/" + name).st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(other.path()), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Names, Swaps, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return NameOf(info.param); });

// --- Access ACLs and extended attributes -------------------------------------------------------

// A file's extended attributes, its access ACL (system.posix_acl_access) among them, as root sees
// them.
std::map<std::string, std::string> Attributes(const std::string& path) {
    std::map<std::string, std::string> attributes;
    std::string names(65536, '\0');
    const ssize_t length = ::llistxattr(path.c_str(), names.data(), names.size());
    if (length < 0)
        throw std::runtime_error("cannot list the attributes of " + path);
    for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        std::string value(65536, '\0');
        const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (size < 0)
            throw std::runtime_error("cannot read " + name + " of " + path);
        value.resize(static_cast<std::size_t>(size));
        attributes[name] = value;
    }
    return attributes;
}

// Runs a command of the acl and attr tools on the test's files, which must succeed.
void Run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error(command + " failed");
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

struct AttributeRow {
    const char* name;
    // Gives the page (or its folder) attributes; `page` is the saver's, 0640, in group nogroup.
    std::function<void(const TempDir& dir, const std::string& page)> prepare;
    bool asRoot; // saved by root instead of the saver
    std::vector<SyscallFault> faults;
    int outcome;
    // When saved: the attributes the page has afterwards, from those it had before.
    std::function<std::map<std::string, std::string>(std::map<std::string, std::string>)> after;
    bool otherUserReads;  // whether "daemon" may read the page afterwards
    mode_t modeAfter = 0; // when saved, the page's mode afterwards; 0: the mode it had
    bool withoutProc = false;
    bool needsRoot = false; // beside saving as root or without /proc
    // Only where the kernel reads attributes by a file's name (without it, the save reads them
    // through a descriptor of the page, as the rows below that take listxattrat away show).
    bool needsAttributesByName = false;
};

void PrintTo(const AttributeRow& row, std::ostream* out) { *out << row.name; }

std::map<std::string, std::string> Same(std::map<std::string, std::string> attributes) {
    return attributes;
}

std::map<std::string, std::string> NoTrusted(std::map<std::string, std::string> attributes) {
    std::erase_if(attributes,
                  [](const auto& entry) { return entry.first.starts_with("trusted."); });
    return attributes;
}

// An access ACL's mask entry given no permissions, the ACL otherwise as it was. The kernel's form:
// a four-byte version, then entries of a two-byte tag, two-byte permissions and four-byte id.
std::map<std::string, std::string> MaskCleared(std::map<std::string, std::string> attributes) {
    std::string& acl = attributes.at("system.posix_acl_access");
    constexpr char kMaskTag = 0x10;
    for (std::size_t entry = 4; entry + 8 <= acl.size(); entry += 8)
        if (acl[entry] == kMaskTag && acl[entry + 1] == 0)
            acl[entry + 2] = acl[entry + 3] = 0;
    return attributes;
}

bool MayRead(const Account& account, const std::string& path) {
    return RunSaveChild(account, {}, [&] {
               const int fd = ::open(path.c_str(), O_RDONLY);
               return fd >= 0 ? 0 : 1;
           }) == 0;
}

class ExtendedAttributes : public ::testing::TestWithParam<std::tuple<std::string, AttributeRow>> {
};

TEST_P(ExtendedAttributes, AreKeptOrTheSaveFails) {
    const auto& [name, row] = GetParam();
    if (!Root() && (row.asRoot || row.withoutProc || row.needsRoot))
        GTEST_SKIP() << "another user, group or namespace needs the tests to run as root";
    if (row.needsAttributesByName && !test::KernelReadsAttributesByName())
        GTEST_SKIP() << "this kernel has no listxattrat (Linux 6.13)";
    if (!row.faults.empty() && !test::SyscallFaultsAvailable())
        GTEST_SKIP() << "no seccomp filter on this architecture";
    TempDir dir;
    const std::string probe = dir / "probe";
    WriteFile(probe, "");
    if (std::system("command -v setfacl >/dev/null && command -v setfattr >/dev/null") != 0)
        GTEST_SKIP() << "setfacl and setfattr (Debian's acl and attr) are not installed";
    if (std::system(("setfattr -n user.probe -v 1 " + Quoted(probe) + " 2>/dev/null && " +
                     "setfacl -m u:daemon:r " + Quoted(probe) + " 2>/dev/null")
                        .c_str()) != 0)
        GTEST_SKIP() << "the file system of " << dir.path() << " holds no attributes or ACLs";
    Must(::unlink(probe.c_str()), "unlink");
    const std::string page = dir / name;
    WriteFile(page, kEarlier);
    if (Root())
        Must(::chown(page.c_str(), UserId("nobody"), GroupId("nogroup")), "chown");
    Must(::chmod(page.c_str(), 0640), "chmod");
    row.prepare(dir, page);
    const std::map<std::string, std::string> before = Attributes(page);
    const mode_t modeBefore = Status(page).st_mode & 07777;

    Account saver = row.asRoot ? Account{} : Saver();
    saver.withoutProc = row.withoutProc;

    EXPECT_EQ(Save(page, saver, row.faults), row.outcome);

    EXPECT_EQ(ReadFile(page), row.outcome == kSaved ? kDeck : kEarlier);
    EXPECT_EQ(Attributes(page), row.outcome == kSaved ? row.after(before) : before);
    EXPECT_EQ(Status(page).st_mode & 07777,
              row.outcome == kSaved && row.modeAfter != 0 ? row.modeAfter : modeBefore);
    if (Root()) {
        EXPECT_EQ(MayRead(Account{"daemon", {}}, page), row.otherUserReads);
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
}

// An ACL's mask gives the group's permissions in the mode: here rw-, wider than the group's own.
const auto kAclOfAnotherUser = [](const TempDir&, const std::string& page) {
    Run("setfacl -m u:daemon:rw-,g::r--,m::rw- " + Quoted(page));
};
const auto kUserAttributes = [](const TempDir&, const std::string& page) {
    Run("setfattr -n user.origin -v hand-written " + Quoted(page));
    // Longer than a first read takes.
    Run("setfattr -n user.notes -v " + std::string(3000, 'n') + " " + Quoted(page));
};
const auto kAclAndUserAttributes = [](const TempDir& dir, const std::string& page) {
    kAclOfAnotherUser(dir, page);
    kUserAttributes(dir, page);
};
// The saver may write the page, not read it.
const auto kWriteOnly = [](const TempDir&, const std::string& page) {
    Must(::chmod(page.c_str(), 0240), "chmod");
};
// listxattrat answered ENOSYS, as a kernel before Linux 6.13 answers it.
const SyscallFault kNoAttributesByName{kListXattrAt, ENOSYS};

INSTANTIATE_TEST_SUITE_P(
    Names, ExtendedAttributes,
    ::testing::Combine(
        ::testing::ValuesIn(kNames),
        ::testing::Values(
            AttributeRow{"AccessAcl", kAclOfAnotherUser, false, {}, kSaved, Same, true},
            AttributeRow{"UserAttributes", kUserAttributes, false, {}, kSaved, Same, false},
            AttributeRow{"AclAndUserAttributesSavedByRoot",
                         [](const TempDir& dir, const std::string& page) {
                             kAclOfAnotherUser(dir, page);
                             kUserAttributes(dir, page);
                         },
                         true,
                         {},
                         kSaved,
                         Same,
                         true},
            // A folder's default ACL is not given to the new file: it would widen the page's
            // own permissions.
            AttributeRow{"NoAclInAFolderWithADefaultAcl",
                         [](const TempDir& dir, const std::string&) {
                             Run("setfacl -d -m u:daemon:rw- " + Quoted(dir.path()));
                         },
                         false,
                         {},
                         kSaved,
                         Same,
                         false},
            // trusted.* is root's to see and set.
            AttributeRow{"TrustedAttributesSavedByRoot",
                         [](const TempDir&, const std::string& page) {
                             Run("setfattr -n trusted.origin -v kept " + Quoted(page));
                         },
                         true,
                         {},
                         kSaved,
                         Same,
                         false},
            AttributeRow{"TrustedAttributesSavedByAUser",
                         [](const TempDir&, const std::string& page) {
                             Run("setfattr -n trusted.origin -v unseen " + Quoted(page));
                         },
                         false,
                         {},
                         kSaved,
                         NoTrusted,
                         false,
                         0,
                         false,
                         true},
            // The saver may write the page and not read its attributes (as root only: the test
            // itself reads them to compare).
            AttributeRow{"UserAttributesOfAPageTheSaverMayNotRead",
                         [](const TempDir& dir, const std::string& page) {
                             kUserAttributes(dir, page);
                             Must(::chmod(page.c_str(), 0240), "chmod");
                         },
                         false,
                         {},
                         kRefused,
                         Same,
                         false,
                         0,
                         false,
                         true},
            // The saver writes the page through its group, and owns the new file, which its own
            // permissions would keep it from giving the attributes to.
            AttributeRow{"UserAttributesOfAPageTheSaverWritesThroughItsGroup",
                         [](const TempDir& dir, const std::string& page) {
                             kUserAttributes(dir, page);
                             Must(::chown(page.c_str(), 0, GroupId("users")), "chown");
                             Must(::chmod(page.c_str(), 0464), "chmod");
                         },
                         false,
                         {},
                         kSaved,
                         Same,
                         true,
                         0,
                         false,
                         true},
            // The saver is not in the page's group: the group's permissions go with the group, and
            // so does what the ACL's mask gives the other user.
            AttributeRow{"AccessAclOfAGroupNotTheSavers",
                         [](const TempDir& dir, const std::string& page) {
                             Must(::chown(page.c_str(), UserId("nobody"), GroupId("root")),
                                  "chown");
                             kAclOfAnotherUser(dir, page);
                         },
                         false,
                         {},
                         kSaved,
                         MaskCleared,
                         false,
                         0600,
                         false,
                         true},
            // The attributes are read by the page's name, which needs no /proc, not even where the
            // saver may not read the page.
            AttributeRow{"AclAndUserAttributesWithoutProc",
                         kAclAndUserAttributes,
                         false,
                         {},
                         kSaved,
                         Same,
                         true,
                         0,
                         true},
            AttributeRow{"APageTheSaverMayNotReadWithoutProc",
                         kWriteOnly,
                         false,
                         {},
                         kSaved,
                         Same,
                         false,
                         0,
                         true,
                         false,
                         true},
            // A kernel before Linux 6.13 reads them through a descriptor of the page: opened for
            // reading where the saver may read it, and otherwise reached through /proc.
            AttributeRow{"AclAndUserAttributesBeforeLinux613",
                         kAclAndUserAttributes,
                         false,
                         {kNoAttributesByName},
                         kSaved,
                         Same,
                         true},
            AttributeRow{"AclAndUserAttributesWithoutProcBeforeLinux613",
                         kAclAndUserAttributes,
                         false,
                         {kNoAttributesByName},
                         kSaved,
                         Same,
                         true,
                         0,
                         true},
            AttributeRow{"APageTheSaverMayNotReadBeforeLinux613",
                         kWriteOnly,
                         false,
                         {kNoAttributesByName},
                         kSaved,
                         Same,
                         false,
                         0,
                         false,
                         true},
            AttributeRow{"APageTheSaverMayNotReadWithoutProcBeforeLinux613",
                         kWriteOnly,
                         false,
                         {kNoAttributesByName},
                         kRefused,
                         Same,
                         false,
                         0,
                         true},
            // The new file refuses them: the save fails, the page as it was.
            AttributeRow{"UserAttributesRefused",
                         kUserAttributes,
                         false,
                         {{SYS_fsetxattr, ENOSPC}},
                         kRefused,
                         Same,
                         false},
            AttributeRow{"AccessAclRefused",
                         kAclOfAnotherUser,
                         false,
                         {{SYS_fsetxattr, EIO}},
                         kRefused,
                         Same,
                         true})),
    [](const auto& info) {
        return NameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

} // namespace
} // namespace leafcraft
