// Windows only: a page written as Windows users meet it, under Wine or Windows. Names and text in
// UTF-8 reach the file system and the file whatever the ANSI code page; a replaced page leaves
// nothing beside it; a read-only page is refused and kept.

#include "save/PageFile.h"
#include "save/SaveError.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace leafcraft {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

const std::string kFolder = "Страницы";
const std::string kDeck = "<wml>Привет, мир — 1 €</wml>";

fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

class WindowsPageFile : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(PathOf(dir / kFolder)); }
    // The page's path as the window gives it: the folder with Windows' delimiter.
    std::string Page(const std::string& name) const {
        std::string folder = dir / kFolder;
        for (char& c : folder)
            if (c == '/')
                c = '\\';
        return PagePath(folder, name);
    }
    TempDir dir;
};

TEST_F(WindowsPageFile, WritesNamesAndTextBeyondTheAnsiCodePage) {
    // The point of the test is a code page that cannot hold the text.
    ASSERT_NE(GetACP(), static_cast<UINT>(CP_UTF8));
    const std::string page = Page("стр0.wml");
    WritePageFile(page, kDeck);
    EXPECT_EQ(ReadFile(dir / (kFolder + "/стр0.wml")), kDeck);

    WritePageFile(page, kDeck + "2");
    EXPECT_EQ(ReadFile(dir / (kFolder + "/стр0.wml")), kDeck + "2");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(PathOf(dir / kFolder)))
        ++entries;
    EXPECT_EQ(entries, 1u) << "a replace left a file beside the page";
}

TEST_F(WindowsPageFile, RefusesAReadOnlyPageAndKeepsIt) {
    const std::string page = Page("index0.wml");
    WritePageFile(page, kDeck);
    fs::permissions(PathOf(dir / (kFolder + "/index0.wml")), fs::perms::owner_write,
                    fs::perm_options::remove);
    EXPECT_THROW(WritePageFile(page, "new"), SaveError);
    EXPECT_EQ(ReadFile(dir / (kFolder + "/index0.wml")), kDeck);
}

TEST_F(WindowsPageFile, FailsInAMissingFolder) {
    EXPECT_THROW(WritePageFile(Page("missing\\index0.wml"), kDeck), SaveError);
    EXPECT_FALSE(fs::exists(PathOf(dir / (kFolder + "/missing"))));
}

} // namespace
} // namespace leafcraft
