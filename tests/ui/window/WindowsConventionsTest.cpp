// Windows only, on the windows platform (Wine or Windows): what Windows users expect of the
// program's file and window, read back through the system's own calls.

#include "ui/support/UiTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace leafcraft {
namespace {

// The program, built into the test programs' folder.
std::wstring ProgramPath() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/leafcraft.exe"))
        .toStdWString();
}

// One string of the version record's Russian (0419), code page 1251 (04E3) block.
QString VersionString(const std::vector<char>& record, const wchar_t* name) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041904E3\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(record.data(), query.c_str(), &value, &length) || value == nullptr)
        return QStringLiteral("(missing)");
    return QString::fromWCharArray(static_cast<const wchar_t*>(value));
}

TEST(WindowsProgramFile, CarriesTheProjectsVersionIconAndManifest) {
    const std::wstring program = ProgramPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version record";
    std::vector<char> record(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const QString fixedVersion = QStringLiteral("%1.%2.%3.%4")
                                     .arg(HIWORD(fixed->dwFileVersionMS))
                                     .arg(LOWORD(fixed->dwFileVersionMS))
                                     .arg(HIWORD(fixed->dwFileVersionLS))
                                     .arg(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(fixedVersion, LEAFCRAFT_VERSION);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(VersionString(record, L"FileVersion"), LEAFCRAFT_VERSION);
    EXPECT_EQ(VersionString(record, L"ProductVersion"), LEAFCRAFT_VERSION);
    EXPECT_EQ(VersionString(record, L"ProductName"), "Deckwright");

    const HMODULE file = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(FindResourceW(file, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr)
        << "no icon";
    const HRSRC manifestResource = FindResourceW(file, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifestResource, nullptr) << "no manifest";
    const auto* manifestBytes =
        static_cast<const char*>(LockResource(LoadResource(file, manifestResource)));
    const std::string manifest(manifestBytes, SizeofResource(file, manifestResource));
    for (const char* wanted : {"Microsoft.Windows.Common-Controls", "PerMonitorV2",
                               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(wanted), std::string::npos) << "the manifest lacks " << wanted;
    FreeLibrary(file);
}

TEST(WindowsWindow, HasAFixedBorderNoMaximiseBoxAndCarriesTheIcon) {
    const auto window = test::ShowMainWindow();
    const HWND handle = reinterpret_cast<HWND>(window->winId());
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION) << "no caption with a single border";
    EXPECT_FALSE(style & WS_THICKFRAME) << "a sizing border";
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_NE(SendMessageW(handle, WM_GETICON, ICON_BIG, 0), 0) << "no window icon";
}

} // namespace
} // namespace leafcraft
