#include "save/FileReplacement.h"

#include "save/SaveError.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

namespace leafcraft {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Each case runs for an ordinary name and for names at the file system's limit of 255 bytes.
class Replacement : public ::testing::TestWithParam<std::string> {
protected:
    void Replace(const std::string& bytes) {
        FileReplacement file(QString::fromStdString(path), path);
        file.Write(bytes);
        file.Commit();
    }
    mode_t Mode() const {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    TempDir dir;
    const std::string path = dir / GetParam();
};

INSTANTIATE_TEST_SUITE_P(Names, Replacement,
                         ::testing::Values("index5.wml", std::string(250, 'x') + "5.wml"),
                         // 255 bytes: the limit
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return "NameOf" + std::to_string(info.param.size()) + "Bytes";
                         });

TEST_P(Replacement, GivesANewFileTheModeTheUmaskAllowsAndKeepsTheModeOfAnOldOne) {
    const mode_t savedMask = ::umask(022);
    Replace("first");
    const mode_t newFileMode = Mode();
    ::chmod(path.c_str(), 0640);
    Replace("second");
    ::umask(savedMask);
    EXPECT_EQ(newFileMode, 0644u);
    EXPECT_EQ(Mode(), 0640u);
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{GetParam()});
}

TEST_P(Replacement, LeftUncommittedLeavesTheFileAsItWasAndNoOther) {
    WriteFile(path, "earlier");
    {
        FileReplacement file(QString::fromStdString(path), path);
        file.Write("never in place");
    }
    EXPECT_EQ(ReadFile(path), "earlier");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{GetParam()});
}

// A full disk, made real by a limit on the size of files this process may write: the write is
// cut short, which a buffered QSaveFile would only meet in its commit(), and not report.
TEST_P(Replacement, OnAFullDiskLeavesTheFileAsItWasAndNoOther) {
    WriteFile(path, "earlier");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*savedHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool threw = false;
    try {
        Replace(std::string(5000, 'x'));
    } catch (const SaveError& error) {
        threw = true;
        EXPECT_EQ(error.path(), path);
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadFile(path), "earlier");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{GetParam()});
}

} // namespace
} // namespace leafcraft
