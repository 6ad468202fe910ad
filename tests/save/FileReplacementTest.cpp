#include "save/FileReplacement.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace leafcraft {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// What a replacement does once committed is the page file's, and tested there through
// WritePageFile; one that is never committed is this class's own.
TEST(FileReplacement, LeftUncommittedLeavesTheFileAsItWasAndNoOther) {
    TempDir dir;
    const std::string path = dir / "index5.wml";
    WriteFile(path, "earlier");
    {
        FileReplacement file(path);
        file.Write("never in place");
    }
    EXPECT_EQ(ReadFile(path), "earlier");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"index5.wml"});
}

} // namespace
} // namespace leafcraft
