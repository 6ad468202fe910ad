// Replacing a page, the same for every length of name: what a replace keeps of the old page (its
// mode, group and set-group-ID bit), what it does with a page that is a symbolic link, and what
// it leaves when the file system fails it. Real files and real users; where a file system cannot
// be had (FUSE vfat, NFS), a seccomp filter makes the kernel answer a system call as that file
// system would.
#include "save/PageFile.h"

#include "SaveChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
// already shows the old page's mode, which on a file system without modes it always does.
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
            // The saver is not in the group: the group's permissions go with the group.
            ModeRow{"GroupNotTheSavers", 0640, "root", false, {}, kSaved, 0600, nullptr},
            ModeRow{
                "SavedByRootKeepsOwnerAndGroup", 0640, "users", true, {}, kSaved, 0640, "users"},
            ModeRow{"NoChmodTheModeShownAlready",
                    0600,
                    nullptr,
                    false,
                    {kNoChmod},
                    kSaved,
                    0600,
                    nullptr},
            ModeRow{
                "NoChmodAnotherMode", 0644, nullptr, false, {kNoChmod}, kRefused, 0644, nullptr})),
    [](const auto& info) {
        return NameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

// --- Faults of the file system -----------------------------------------------------------------

struct FaultRow {
    const char* name;
    std::vector<SyscallFault> faults;
    int outcome;
    // Where the outcome is a refusal: whether the new page is in place all the same (the
    // directory's sync failed after the rename).
    bool newPageInPlace;
};

void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

// openat with O_TMPFILE answered EOPNOTSUPP, as a file system without unnamed files answers it.
const SyscallFault kNoUnnamedFiles{SYS_openat, EOPNOTSUPP, O_TMPFILE & ~O_DIRECTORY};

class Faults : public ::testing::TestWithParam<std::tuple<std::string, FaultRow>> {};

TEST_P(Faults, NothingOfTheProgramsIsLeftAndNoFailureIsASuccess) {
    if (!test::SyscallFaultsAvailable())
        GTEST_SKIP() << "no seccomp filter on this architecture";
    const auto& [name, row] = GetParam();
    for (const bool pageExists : {true, false}) {
        TempDir dir;
        const std::string page = dir / name;
        if (pageExists) {
            WriteFile(page, kEarlier);
            if (Root())
                Must(::chown(page.c_str(), UserId("nobody"), GroupId("nogroup")), "chown");
        }

        EXPECT_EQ(Save(page, Saver(), row.faults), row.outcome) << "page existed: " << pageExists;

        const bool newPage = row.outcome == kSaved || row.newPageInPlace;
        if (newPage || pageExists) {
            EXPECT_EQ(ReadFile(page), newPage ? kDeck : kEarlier);
            EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
        } else {
            EXPECT_EQ(dir.entries(), std::vector<std::string>{});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, Faults,
    ::testing::Combine(
        ::testing::ValuesIn(kNames),
        ::testing::Values(
            // File systems that cannot sync say so; the page is as durable as they make it.
            FaultRow{"FileSyncEINVAL", {{SYS_fdatasync, EINVAL}}, kSaved, false},
            FaultRow{"FileSyncEOPNOTSUPP", {{SYS_fdatasync, EOPNOTSUPP}}, kSaved, false},
            FaultRow{"DirectorySyncEINVAL", {{SYS_fsync, EINVAL}}, kSaved, false},
            FaultRow{"DirectorySyncEOPNOTSUPP", {{SYS_fsync, EOPNOTSUPP}}, kSaved, false},
            // A file system without unnamed files (vfat, exFAT, NFS, CIFS): the new file is
            // named from the start, and removed on a failure all the same.
            FaultRow{"NoUnnamedFiles", {kNoUnnamedFiles}, kSaved, false},
            FaultRow{
                "NoUnnamedFilesCloseEIO", {kNoUnnamedFiles, {SYS_close, EIO}}, kRefused, false},
            FaultRow{"NoUnnamedFilesFileSyncEIO",
                     {kNoUnnamedFiles, {SYS_fdatasync, EIO}},
                     kRefused,
                     false},
            // Real errors.
            FaultRow{"FileSyncEIO", {{SYS_fdatasync, EIO}}, kRefused, false},
            // A write that failed late, as NFS and CIFS report it.
            FaultRow{"CloseEIO", {{SYS_close, EIO}}, kRefused, false},
            FaultRow{"CloseENOSPC", {{SYS_close, ENOSPC}}, kRefused, false},
            // The rename has happened: the new page is in place, and the save still fails.
            FaultRow{"DirectorySyncEIO", {{SYS_fsync, EIO}}, kRefused, true})),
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
    std::string link;   // the page path saved: a link
    std::string target; // the file it names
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

// In the test's directory, made sticky and open to all (as /tmp), a link owned by `user` to a
// file of the saver's in the other directory.
auto StickyLinkOf(const char* user, const char* group) {
    return [user, group](const TempDir& dir, const std::string& other, const std::string& name) {
        Must(::chmod(dir.path().c_str(), 01777), "chmod");
        SaversFile(other + "/page.wml");
        Link(other + "/page.wml", dir / name);
        Must(::lchown((dir / name).c_str(), UserId(user), GroupId(group)), "lchown");
        return Scene{dir / name, other + "/page.wml"};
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

    EXPECT_EQ(Save(scene.link, Saver(), {}), row.outcome);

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
                        return Scene{dir / name, dir / "page.wml"};
                    },
                    false, kSaved},
            LinkRow{"Dangling",
                    [](const TempDir& dir, const std::string&, const std::string& name) {
                        Link("page.wml", dir / name);
                        return Scene{dir / name, dir / "page.wml"};
                    },
                    false, kSaved},
            LinkRow{"ToAnotherFileSystem",
                    [](const TempDir& dir, const std::string& other, const std::string& name) {
                        SaversFile(other + "/page.wml");
                        Link(other + "/page.wml", dir / name);
                        return Scene{dir / name, other + "/page.wml"};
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
                        return Scene{dir / name, other + "/" + longName};
                    },
                    false, kSaved},
            // In a sticky directory open to all, as /tmp: a link of another user's ("daemon")
            // names a file of the saver's. The kernel would not follow it (fs.protected_symlinks)
            // and neither does the save.
            LinkRow{"PlantedByAnotherUserInASharedStickyDirectory",
                    StickyLinkOf("daemon", "daemon"), true, kRefused},
            // The saver's own link there is followed.
            LinkRow{"OwnInASharedStickyDirectory", StickyLinkOf("nobody", "nogroup"), true,
                    kSaved})),
    [](const auto& info) {
        return NameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

} // namespace
} // namespace leafcraft
