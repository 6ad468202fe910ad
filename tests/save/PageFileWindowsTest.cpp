// Windows only: a page written as Windows users meet it, under Wine or Windows. Names and text in
// UTF-8 reach the file system and the file whatever the ANSI code page; a replaced page leaves
// nothing beside it; a read-only page is refused and kept.

#include "save/PageFile.h"
#include "save/SaveError.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace leafcraft {
namespace {

using test::ReadFile;
using test::TempDir;

const std::string kFolder = "Страницы";
const std::string kDeck = "<wml>Привет, мир — 1 €</wml>";

// Files are looked at through Qt, which names them in UTF-16 as Windows does.
QString Native(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()); }

class WindowsPageFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(Native(dir / kFolder))); }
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
    const QStringList entries =
        QDir(Native(dir / kFolder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(entries, QStringList{QString::fromUtf8("стр0.wml")})
        << "a replace left a file beside the page";
}

TEST_F(WindowsPageFile, RefusesAReadOnlyPageAndKeepsIt) {
    const std::string page = Page("index0.wml");
    WritePageFile(page, kDeck);
    const QString file = Native(dir / (kFolder + "/index0.wml"));
    // Windows' read-only attribute: no one may write.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup |
                                                QFile::ReadOther));
    EXPECT_THROW(WritePageFile(page, "new"), SaveError);
    EXPECT_EQ(ReadFile(dir / (kFolder + "/index0.wml")), kDeck);
}

TEST_F(WindowsPageFile, FailsInAMissingFolder) {
    EXPECT_THROW(WritePageFile(Page("missing\\index0.wml"), kDeck), SaveError);
    EXPECT_FALSE(QFile::exists(Native(dir / (kFolder + "/missing"))));
}

} // namespace
} // namespace leafcraft
