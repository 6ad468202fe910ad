#include "save/CodePage.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

namespace leafcraft {
namespace {

// The UTF-8 bytes of narrow text, as a string of their own.
std::optional<std::string> ToUtf8(std::string_view text, CodePage codePage) {
    std::string converted;
    const std::optional<std::string_view> utf8 = AsUtf8(text, codePage, converted);
    if (!utf8)
        return std::nullopt;
    return std::string(*utf8);
}

TEST(ToUtf8, ConvertsEachCharacterOfTheCodePage) {
    struct Row {
        const char* codePage;
        std::string narrow;
        std::string utf8;
    };
    const Row rows[] = {
        {"windows-1251", "\xC4", "\xD0\x94"},                                       // Д
        {"windows-1251", "\xB9", "\xE2\x84\x96"},                                   // №
        {"windows-1251", "<a>\xCF\xF0\xE8\r\n", "<a>\xD0\x9F\xD1\x80\xD0\xB8\r\n"}, // При
        {"windows-1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},               // café €
        {"Shift_JIS", "\x95\x5C", "\xE8\xA1\xA8"},                                  // 表
        {"", "Привет ☺ 𝄞", "Привет ☺ 𝄞"}, // the user's own: UTF-8 here
        {"", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.codePage) + ": " + row.narrow);
        const std::optional<std::string> utf8 = ToUtf8(row.narrow, row.codePage);
        ASSERT_TRUE(utf8.has_value());
        EXPECT_EQ(*utf8, row.utf8);
    }
}

TEST(ToUtf8, RefusesTextThatIsNotValidInItsCodePage) {
    EXPECT_FALSE(ToUtf8("\xFF", kUserCodePage).has_value());
    EXPECT_FALSE(ToUtf8("ok \xD0", kUserCodePage).has_value());  // cut in the middle of a character
    EXPECT_FALSE(ToUtf8("\xC0\x80", kUserCodePage).has_value()); // an overlong form of U+0000
    EXPECT_FALSE(ToUtf8("\xED\xA0\x80", kUserCodePage).has_value());     // a surrogate, U+D800
    EXPECT_FALSE(ToUtf8("\xF4\x90\x80\x80", kUserCodePage).has_value()); // beyond U+10FFFF
    EXPECT_FALSE(ToUtf8("\x81\x20", "Shift_JIS").has_value());           // no character 81 20
    EXPECT_FALSE(ToUtf8("a", "no-such-code-page").has_value());
}

TEST(AsUtf8, UserTextIsCheckedWholeAndHandedBackWithoutACopy) {
    // A long text is checked whole: characters of two to four bytes pass at
    // offsets of each residue, and a character cut off at the very end or a
    // stray byte far from the start counts.
    for (const std::size_t before : {65535u, 65534u, 65533u, 65536u}) {
        SCOPED_TRACE(before);
        std::string text(before, 'a');
        text += "Д№😀 и ещё";
        std::string converted;
        const std::optional<std::string_view> utf8 = AsUtf8(text, kUserCodePage, converted);
        ASSERT_TRUE(utf8.has_value());
        EXPECT_EQ(utf8->data(), text.data());
        EXPECT_EQ(utf8->size(), text.size());
        EXPECT_TRUE(converted.empty());

        text += "\xD0"; // a character cut off at the very end
        EXPECT_FALSE(AsUtf8(text, kUserCodePage, converted).has_value());
        text.pop_back();
        text.insert(before + 1, 1, '\xFF'); // a stray byte in the second piece
        EXPECT_FALSE(AsUtf8(text, kUserCodePage, converted).has_value());
    }
}

TEST(DecodeText, GivesTheCharacters) {
    EXPECT_EQ(DecodeText("\xC4\xE0", "windows-1251"), QString::fromUtf8("Да"));
    EXPECT_EQ(DecodeText("Да", kUserCodePage), QString::fromUtf8("Да"));
}

} // namespace
} // namespace leafcraft
