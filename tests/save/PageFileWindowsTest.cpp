// Windows only: a page written as Windows users meet it, under Wine or Windows. Names and text in
// UTF-8 reach the file system and the file whatever the ANSI code page; a replaced page keeps its
// attributes and leaves nothing beside it; every page the file system or the program refuses is
// kept as it was.

#include "save/PageFile.h"
#include "save/SaveError.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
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
std::wstring Wide(const std::string& utf8) { return Native(utf8).toStdWString(); }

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
    // The file `name` in the folder, as the tests read it.
    std::string File(const std::string& name) const { return dir / (kFolder + "/" + name); }
    // Every entry of the folder, hidden ones (the program's new files among them) included.
    QStringList Entries() const {
        return QDir(Native(dir / kFolder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    TempDir dir;
};

TEST_F(WindowsPageFile, WritesNamesAndTextBeyondTheAnsiCodePage) {
    // The point of the test is a code page that cannot hold the text.
    ASSERT_NE(GetACP(), static_cast<UINT>(CP_UTF8));
    const std::string page = Page("стр0.wml");
    WritePageFile(page, kDeck);
    EXPECT_EQ(ReadFile(File("стр0.wml")), kDeck);

    WritePageFile(page, kDeck + "2");
    EXPECT_EQ(ReadFile(File("стр0.wml")), kDeck + "2");
    EXPECT_EQ(Entries(), QStringList{QString::fromUtf8("стр0.wml")})
        << "a replace left a file beside the page";
}

TEST_F(WindowsPageFile, WritesAndReplacesAPageOfTheLongestName) {
    // 255 UTF-16 units, the limit of a name: nothing longer fits beside it.
    const std::string name = std::string(246, 'x') + "999.wml" + "ab";
    ASSERT_EQ(Native(name).size(), 255);
    WritePageFile(Page(name), kDeck);
    WritePageFile(Page(name), "second");
    EXPECT_EQ(ReadFile(File(name)), "second");
    EXPECT_EQ(Entries(), QStringList{Native(name)});
}

// A full disk, made real from outside: the test program runs under a limit on the size of the
// files it may write (save_tests_on_a_full_disk: ulimit -f, SIGXFSZ ignored), of as many bytes as
// LEAFCRAFT_FILE_SIZE_LIMIT says.
TEST_F(WindowsPageFile, OnAFullDiskKeepsThePageAndLeavesNothingBesideIt) {
    const char* limit = std::getenv("LEAFCRAFT_FILE_SIZE_LIMIT");
    if (limit == nullptr)
        GTEST_SKIP() << "run by save_tests_on_a_full_disk, under a file size limit";
    const std::string tooLarge(std::stoul(limit) * 2, 'x');
    WritePageFile(Page("index0.wml"), kDeck);
    {
        // The limit holds: so large a file cannot be written whole.
        const std::wstring probe = Wide(File("probe"));
        const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        const bool wrote = WriteFile(file, tooLarge.data(), static_cast<DWORD>(tooLarge.size()),
                                     &written, nullptr);
        CloseHandle(file);
        DeleteFileW(probe.c_str());
        ASSERT_TRUE(!wrote || written < tooLarge.size()) << "no file size limit holds";
    }

    EXPECT_THROW(WritePageFile(Page("index0.wml"), tooLarge), SaveError);
    const std::string page = ReadFile(File("index0.wml"));
    EXPECT_TRUE(page == kDeck) << "the page now holds " << page.size() << " bytes";
    EXPECT_EQ(Entries(), QStringList{"index0.wml"});
}

// A page's attributes before and after a save. Read-only is not among them: such a page is
// refused (below).
struct KeptAttributes {
    const char* name;
    DWORD attributes;
};

class WindowsPageAttributes : public WindowsPageFile,
                              public ::testing::WithParamInterface<KeptAttributes> {};

INSTANTIATE_TEST_SUITE_P(
    Attributes, WindowsPageAttributes,
    ::testing::Values(KeptAttributes{"Plain", 0}, KeptAttributes{"Hidden", FILE_ATTRIBUTE_HIDDEN},
                      KeptAttributes{"System", FILE_ATTRIBUTE_SYSTEM},
                      KeptAttributes{"HiddenSystem",
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}),
    [](const ::testing::TestParamInfo<KeptAttributes>& info) { return info.param.name; });

TEST_P(WindowsPageAttributes, AReplacedPageKeepsThem) {
    constexpr DWORD kShown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const std::string page = Page("index0.wml");
    const std::wstring file = Wide(File("index0.wml"));
    WritePageFile(page, kDeck);
    ASSERT_EQ(GetFileAttributesW(file.c_str()) & kShown, 0u) << "a new page came out hidden";
    if (GetParam().attributes != 0) {
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), GetParam().attributes));
    }
    ASSERT_EQ(GetFileAttributesW(file.c_str()) & kShown, GetParam().attributes)
        << "the file system keeps no such attribute";

    WritePageFile(page, "second");
    EXPECT_EQ(ReadFile(File("index0.wml")), "second");
    const DWORD after = GetFileAttributesW(file.c_str());
    ASSERT_NE(after, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(after & kShown, GetParam().attributes) << "attributes after the save: " << after;
    EXPECT_EQ(after & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(Entries(), QStringList{"index0.wml"});
}

// Wine's ReplaceFileW keeps no attribute of the file it replaces, which is why the program makes
// its new file with the old page's. Once this fails, Wine keeps them and that can go.
TEST_F(WindowsPageFile, WinesReplaceFileKeepsNoAttributes) {
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr)
        GTEST_SKIP() << "not under Wine: Windows' ReplaceFileW keeps the attributes";
    const std::wstring old = Wide(File("old.wml"));
    const std::wstring replacement = Wide(File("new.wml"));
    test::WriteFile(File("old.wml"), "old");
    test::WriteFile(File("new.wml"), "new");
    ASSERT_TRUE(SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(ReplaceFileW(old.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(ReadFile(File("old.wml")), "new");
    EXPECT_EQ(GetFileAttributesW(old.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
        << "Wine's ReplaceFileW keeps the hidden attribute now: the new file need no longer be "
           "made with the old page's attributes (FileReplacement.cpp)";
}

// What makes a save fail, set up in the folder before it; the page named is then kept as it was
// and nothing is left beside it. `setUp` may return an object that holds the failure until the
// save has been tried (an open handle).
struct RefusedSave {
    const char* name;
    std::string file;      // the page's name in the folder
    bool pageSavedEarlier; // a page of that name is saved before the failure is set up
    std::function<std::shared_ptr<void>(const std::string& path)> setUp;
};

std::shared_ptr<void> NoSetUp(const std::string&) { return nullptr; }

std::shared_ptr<void> MakeReadOnly(const std::string& path) {
    // Windows' read-only attribute: no one may write.
    EXPECT_TRUE(QFile::setPermissions(Native(path), QFile::ReadOwner | QFile::ReadUser |
                                                        QFile::ReadGroup | QFile::ReadOther));
    return nullptr;
}

std::shared_ptr<void> HoldOpenSharedWithNobody(const std::string& path) {
    const HANDLE held = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(held, INVALID_HANDLE_VALUE) << "the page could not be held open";
    // The hold really shuts others out.
    const HANDLE second = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(second, INVALID_HANDLE_VALUE) << "the held page could still be opened";
    if (second != INVALID_HANDLE_VALUE)
        CloseHandle(second);
    return std::shared_ptr<void>(held, [](void* handle) { CloseHandle(handle); });
}

std::shared_ptr<void> MakeFolder(const std::string& path) {
    EXPECT_TRUE(QDir().mkdir(Native(path)));
    return nullptr;
}

class WindowsRefusedSave : public WindowsPageFile,
                           public ::testing::WithParamInterface<RefusedSave> {};

INSTANTIATE_TEST_SUITE_P(
    Failures, WindowsRefusedSave,
    ::testing::Values(RefusedSave{"ReadOnlyPage", "index0.wml", true, MakeReadOnly},
                      RefusedSave{"PageHeldOpenSharedWithNobody", "index0.wml", true,
                                  HoldOpenSharedWithNobody},
                      RefusedSave{"MissingFolder", "missing\\index0.wml", false, NoSetUp},
                      RefusedSave{"PathNamingAFolder", "index0.wml", false, MakeFolder},
                      RefusedSave{"LessThanSign", "a<b0.wml", false, NoSetUp},
                      RefusedSave{"GreaterThanSign", "a>b0.wml", false, NoSetUp},
                      RefusedSave{"QuestionMark", "a?b0.wml", false, NoSetUp},
                      RefusedSave{"Asterisk", "a*b0.wml", false, NoSetUp},
                      RefusedSave{"VerticalBar", "a|b0.wml", false, NoSetUp},
                      RefusedSave{"DoubleQuote", "a\"b0.wml", false, NoSetUp},
                      // The base name of a device and the page index make the device's name.
                      RefusedSave{"SerialPort", "COM1.wml", false, NoSetUp},
                      RefusedSave{"PrinterPort", "LPT1.wml", false, NoSetUp},
                      RefusedSave{"Console", "CON.wml", false, NoSetUp},
                      RefusedSave{"NullDevice", "NUL.wml", false, NoSetUp},
                      RefusedSave{"Auxiliary", "aux.wml", false, NoSetUp},
                      // One more than the longest name.
                      RefusedSave{"NameOf256Characters", std::string(248, 'x') + "0.wml" + "abc",
                                  false, NoSetUp}),
    [](const ::testing::TestParamInfo<RefusedSave>& info) { return info.param.name; });

TEST_P(WindowsRefusedSave, FailsAndKeepsWhatWasThere) {
    if (GetParam().pageSavedEarlier)
        WritePageFile(Page(GetParam().file), kDeck);
    std::shared_ptr<void> hold = GetParam().setUp(File(GetParam().file));
    const QStringList before = Entries();

    EXPECT_THROW(WritePageFile(Page(GetParam().file), "new"), SaveError);
    hold.reset();
    if (GetParam().pageSavedEarlier) {
        EXPECT_EQ(ReadFile(File(GetParam().file)), kDeck);
    }
    EXPECT_EQ(Entries(), before) << "the failed save left a file in the folder";
}

} // namespace
} // namespace leafcraft
