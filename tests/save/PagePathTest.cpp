/*
 * Checks that page names and paths are built by plain joining, with the directory, base name and
 * index text taken literally and neither trimmed nor normalised.
 */
#include "save/PageFile.h"

#include <gtest/gtest.h>

namespace leafcraft {
namespace {

TEST(PageFileName, JoinsBaseNameIndexTextAndExtension) {
    EXPECT_EQ(PageFileName("index", "1"), "index1.wml");
    // An extension already in the base name stays part of it, so the index lands between two
    // extensions.
    EXPECT_EQ(PageFileName("page.wml", "2"), "page.wml2.wml");
    EXPECT_EQ(PageFileName(" Мои стр ", "999"), " Мои стр 999.wml");
    EXPECT_EQ(PageFileName("", "0"), "0.wml");
}

TEST(PagePath, AddsThisPlatformsDelimiterOnlyWhereTheDirectoryLacksIt) {
    struct Row {
        const char* workDir;
        const char* path;
    };
    // An empty directory also lacks the delimiter and gets one: "" gives a path at the root, not a
    // relative one.
    const Row rows[] = {
#ifdef _WIN32
        {"C:\\pages", "C:\\pages\\index1.wml"},
        {"C:\\pages\\", "C:\\pages\\index1.wml"},
        {"C:\\", "C:\\index1.wml"},
        // "/" is not this platform's delimiter, though the system takes it as one.
        {"C:/pages/", "C:/pages/\\index1.wml"},
        {"", "\\index1.wml"},
        {"pages", "pages\\index1.wml"},
        {"Страницы", "Страницы\\index1.wml"},
#else
        {"/home/ann/pages", "/home/ann/pages/index1.wml"},
        {"/home/ann/pages/", "/home/ann/pages/index1.wml"},
        {"/", "/index1.wml"},
        {"", "/index1.wml"},
        {"pages", "pages/index1.wml"},
        {"страницы", "страницы/index1.wml"},
        {"a\\", "a\\/index1.wml"},
#endif
    };
    for (const Row& row : rows) {
        // The rows share one expectation, so the trace tells which directory failed.
        SCOPED_TRACE(row.workDir);
        EXPECT_EQ(PagePath(row.workDir, "index1.wml"), row.path);
    }
}

} // namespace
} // namespace leafcraft
