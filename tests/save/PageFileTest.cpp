#include "save/PageFile.h"

#include "SaveChild.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace leafcraft {
namespace {

using test::FileSizeLimit;
using test::ReadFile;
using test::RunAsUnprivileged;
using test::TempDir;
using test::WriteFile;

std::string Fixture(const std::string& name) {
    return ReadFile(std::string(LEAFCRAFT_FIXTURES) + "/" + name);
}

class WritePageFileTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string path = dir / "index5.wml";
};

TEST_F(WritePageFileTest, WritesTheDeckBytesAndNothingElse) {
    const std::string deck = Fixture("forecast-page5.wml");
    WritePageFile(path, deck);
    EXPECT_EQ(ReadFile(path), deck);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"index5.wml"});
}

TEST_F(WritePageFileTest, TextBeyondAsciiComesOutUnchanged) {
    const std::string deck = "<p>Привет, № 5 — ☺ 𝄞 &amp;</p>\r\n";
    WritePageFile(path, deck);
    EXPECT_EQ(ReadFile(path), deck);
}

TEST_F(WritePageFileTest, AnEmptyDeckGivesAnEmptyFile) {
    WritePageFile(path, "");
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(WritePageFileTest, ReplacesAnExistingFileWhole) {
    WritePageFile(path, Fixture("forecast-page5.wml"));
    WritePageFile(path, "<wml/>");
    EXPECT_EQ(ReadFile(path), "<wml/>");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"index5.wml"});
}

TEST_F(WritePageFileTest, ARelativePathIsTakenFromTheCurrentDirectory) {
    const int status = RunAsUnprivileged([&] {
        if (::chdir(dir.path().c_str()) != 0)
            return 2;
        std::filesystem::create_directory("pages");
        WritePageFile(PagePath("pages", "index1.wml"), "<wml/>");
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(dir / "pages/index1.wml"), "<wml/>");
}

TEST_F(WritePageFileTest, TextThatIsNotValidUtf8IsNotWritten) {
    WriteFile(path, "earlier page");
    std::string large(std::size_t{4} << 20, 'a');
    large.back() = '\xC3'; // a stray byte at the very end of a large deck
    const std::string decks[] = {
        "<wml>\xFF\xFE</wml>",
        "ok \xD0",          // cut in the middle of a character
        "\xC0\x80",         // an overlong form of U+0000
        "\xED\xA0\x80",     // a surrogate, U+D800
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        large,
    };
    for (const std::string& deck : decks) {
        SCOPED_TRACE(deck.substr(0, 20));
        EXPECT_THROW(WritePageFile(path, deck), SaveError);
    }
    EXPECT_EQ(ReadFile(path), "earlier page");
    // Nor under a name that is not, even with a deck that is vouched for.
    EXPECT_THROW(WritePageFile(dir / "index\xD0.wml", "<wml/>"), SaveError);
    EXPECT_THROW(WritePageFile(dir / "index\xD0.wml", "<wml/>", DeckBytes::ComposedFromQtText),
                 SaveError);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"index5.wml"});
}

TEST_F(WritePageFileTest, TextThatIsNotValidIsTheReasonGivenBeforeAnyOther) {
    const std::string nowhere = dir / "missing/index5.wml";
    for (const char* deck : {"<wml>\xFF</wml>", "<wml>\xE2\x84</wml>"}) {
        try {
            WritePageFile(nowhere, deck);
            ADD_FAILURE() << "no error";
        } catch (const SaveError& error) {
            EXPECT_EQ(error.reason(), "the page is not valid UTF-8");
        }
    }
}

// Every length of name up to the file system's limit of 255 bytes takes the same road: the page
// is made with the mode the umask allows, replaced on every save, and a full disk leaves the
// earlier page, or no file where there was none, and nothing beside it.
class PageNameLength : public ::testing::TestWithParam<std::string> {
protected:
    TempDir dir;
    const std::string path = dir / GetParam();
    const std::vector<std::string> onlyThePage{GetParam()};
};

TEST_P(PageNameLength, IsMadeWithTheUmasksModeAndReplacedOnEverySave) {
    const mode_t savedMask = ::umask(022);
    for (const char* deck : {"<wml>1</wml>", "<wml>2</wml>", "<wml>3</wml>"}) {
        WritePageFile(path, deck);
        EXPECT_EQ(ReadFile(path), deck);
        EXPECT_EQ(dir.entries(), onlyThePage);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0644u);
    }
    ::umask(savedMask);
}

// The write is cut short, which a buffered writer would only meet when it flushes, and might not
// report.
TEST_P(PageNameLength, AFullDiskLeavesTheEarlierPageAndNoOtherFile) {
    WriteFile(path, "earlier page");
    const std::string deck = Fixture("forecast-page5.wml");
    bool threw = false;
    {
        const FileSizeLimit fullDisk(100);
        try {
            WritePageFile(path, deck);
        } catch (const SaveError& error) {
            threw = true;
            EXPECT_EQ(error.path(), path);
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadFile(path), "earlier page");
    EXPECT_EQ(dir.entries(), onlyThePage);
}

TEST_P(PageNameLength, AFullDiskLeavesNoFileWhereThereWasNone) {
    const std::string deck = Fixture("forecast-page5.wml");
    const FileSizeLimit fullDisk(100);
    EXPECT_THROW(WritePageFile(path, deck), SaveError);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Names, PageNameLength,
                         ::testing::Values("index5.wml",
                                           std::string(243, 'x') + "5.wml", // 248 bytes
                                           std::string(244, 'x') + "5.wml", // 249
                                           std::string(250, 'x') + "5.wml", // 255, the limit
                                           [] { // 255 bytes of Cyrillic: 125 letters
                                               std::string name;
                                               for (int i = 0; i < 125; ++i)
                                                   name += "я";
                                               return name + "5.wml";
                                           }()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             if (info.param == "index5.wml")
                                 return std::string("Ordinary");
                             return "Of" + std::to_string(info.param.size()) + "Bytes" +
                                    (info.param[0] == 'x' ? "" : "Cyrillic");
                         });

TEST_F(WritePageFileTest, ADirectoryItsWriterMayNotReadIsNotSynced) {
    std::filesystem::create_directory(dir / "drop");
    const std::string page = dir / "drop/index5.wml";
    ::chmod((dir / "drop").c_str(), 0333);
    const int status = RunAsUnprivileged([&] {
        WritePageFile(page, "<wml/>");
        return 0;
    });
    ::chmod((dir / "drop").c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(page), "<wml/>");
}

// The process runs out of descriptors at each step of a save in turn (the folders, the old page,
// the new file): every save that fails leaves the earlier page and no other file, until one
// succeeds.
TEST_F(WritePageFileTest, RunningOutOfDescriptorsAtAnyStepChangesNothing) {
    WriteFile(path, "earlier page");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    int failures = 0;
    for (int more = 0; more <= 4; ++more) {
        rlimit limit = saved;
        limit.rlim_cur = static_cast<rlim_t>(lowestFree + more);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        bool threw = false;
        try {
            WritePageFile(path, "<wml/>");
        } catch (const SaveError& error) {
            threw = true;
            EXPECT_EQ(error.path(), path);
        }
        ::setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"index5.wml"});
        if (!threw) {
            EXPECT_EQ(ReadFile(path), "<wml/>");
            break;
        }
        EXPECT_EQ(ReadFile(path), "earlier page") << more << " more descriptors";
        ++failures;
    }
    // No descriptor, then one (the folder, with none left for the new file): two steps that fail;
    // a kernel that reads the old page's attributes only through a descriptor of it needs a third.
    EXPECT_EQ(failures, test::KernelReadsAttributesByName() ? 2 : 3);
}

// Every way the file system can refuse a page file. Each case runs in a child
// process as an unprivileged user, so that file modes count even when the
// tests run as root; the child exits 0 when WritePageFile threw SaveError
// carrying the path.
struct Refusal {
    const char* name;
    // Prepares the directory and returns the page path to write.
    std::function<std::string(const TempDir&)> prepare;
    // The entries the directory must hold afterwards.
    std::vector<std::string> entriesAfter;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedWrite : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedWrite, FailsAndLeavesTheDirectoryAsItWas) {
    TempDir dir;
    const std::string path = GetParam().prepare(dir);
    std::error_code noSuchFile;
    const std::string earlier =
        std::filesystem::is_regular_file(path, noSuchFile) ? ReadFile(path) : std::string();
    // Read here: the unprivileged child may not be able to enter the checkout.
    const std::string deck = Fixture("forecast-page5.wml");

    const int status = RunAsUnprivileged([&] {
        try {
            WritePageFile(path, deck);
        } catch (const SaveError& error) {
            return error.path() == path && !error.reason().empty() ? 0 : 3;
        }
        return 4;
    });

    EXPECT_EQ(status, 0) << "3: error without path or reason, 4: no error";
    EXPECT_EQ(dir.entries(), GetParam().entriesAfter);
    if (!earlier.empty()) {
        EXPECT_EQ(ReadFile(path), earlier);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileSystem, RefusedWrite,
    ::testing::Values(
        Refusal{"MissingDirectory", [](const TempDir& d) { return d / "missing/index1.wml"; }, {}},
        Refusal{"NameTooLong",
                [](const TempDir& d) { return d / (std::string(300, 'x') + "1.wml"); },
                {}},
        Refusal{"NameOneBytePastTheLimit",
                [](const TempDir& d) { return d / (std::string(251, 'x') + "1.wml"); },
                {}},
        // A name at the limit is refused alike.
        Refusal{"ReadOnlyFileOfTheLongestName",
                [](const TempDir& d) {
                    const std::string path = d / (std::string(250, 'x') + "1.wml");
                    WriteFile(path, "earlier page");
                    ::chmod(path.c_str(), 0444);
                    return path;
                },
                {std::string(250, 'x') + "1.wml"}},
        Refusal{"ReadOnlyDirectoryOfTheLongestName",
                [](const TempDir& d) {
                    std::filesystem::create_directory(d / "pages");
                    const std::string path = d / ("pages/" + std::string(250, 'x') + "1.wml");
                    WriteFile(path, "earlier page");
                    ::chmod(path.c_str(), 0666);
                    ::chmod((d / "pages").c_str(), 0555);
                    return path;
                },
                {"pages"}},
        Refusal{"PathNamesADirectory",
                [](const TempDir& d) {
                    std::filesystem::create_directory(d / "index1.wml");
                    return d / "index1.wml";
                },
                {"index1.wml"}},
        Refusal{"ReadOnlyFileInAWritableDirectory",
                [](const TempDir& d) {
                    WriteFile(d / "index1.wml", "earlier page");
                    ::chmod((d / "index1.wml").c_str(), 0444);
                    return d / "index1.wml";
                },
                {"index1.wml"}},
        Refusal{"ReadOnlyDirectory",
                [](const TempDir& d) {
                    std::filesystem::create_directory(d / "pages");
                    WriteFile(d / "pages/index1.wml", "earlier page");
                    ::chmod((d / "pages/index1.wml").c_str(), 0666);
                    ::chmod((d / "pages").c_str(), 0555);
                    return d / "pages/index1.wml";
                },
                {"pages"}},
        Refusal{"FileThatIsADirectoryOnTheWay",
                [](const TempDir& d) {
                    WriteFile(d / "pages", "a file, not a directory");
                    return d / "pages/index1.wml";
                },
                {"pages"}}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

} // namespace
} // namespace leafcraft
