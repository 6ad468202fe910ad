#include "page/NavigationLinks.h"

#include <gtest/gtest.h>

namespace leafcraft {
namespace {

PageInputs Page(int cardCount, int index, Text baseName = "index") {
    PageInputs page;
    page.CardCount = cardCount;
    page.CardLines.assign(static_cast<std::size_t>(cardCount), {});
    page.BaseName = std::move(baseName);
    page.IndexValue = index;
    page.IndexText = std::to_string(index);
    return page;
}

struct TargetRow {
    int cardCount;
    int index;
    int card;
    const char* back;
    const char* next;
};

class AllTargets : public ::testing::TestWithParam<TargetRow> {};

TEST_P(AllTargets, BackAndNextOfEveryCard) {
    const TargetRow& row = GetParam();
    const PageInputs page = Page(row.cardCount, row.index);
    EXPECT_EQ(BackTarget(page, row.card), row.back);
    EXPECT_EQ(NextTarget(page, row.card), row.next);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    IndexBaseName, AllTargets,
    ::testing::Values(TargetRow{2, 0, 1, "index.wml#card2", "#card2"},
                      TargetRow{2, 0, 2, "#card1", "index1.wml"},
                      TargetRow{2, 5, 1, "index4.wml#card2", "#card2"},
                      TargetRow{2, 5, 2, "#card1", "index6.wml"},
                      TargetRow{3, 0, 1, "index.wml#card3", "#card2"},
                      TargetRow{3, 0, 2, "#card1", "#card3"},
                      TargetRow{3, 0, 3, "#card2", "index1.wml"},
                      TargetRow{3, 5, 1, "index4.wml#card3", "#card2"},
                      TargetRow{3, 5, 2, "#card1", "#card3"},
                      TargetRow{3, 5, 3, "#card2", "index6.wml"},
                      // Other page numbers, the top of the index range and its neighbours.
                      TargetRow{3, 1, 1, "index0.wml#card3", "#card2"},
                      TargetRow{2, 999, 1, "index998.wml#card2", "#card2"},
                      TargetRow{2, 999, 2, "#card1", "index1000.wml"},
                      TargetRow{3, 10, 3, "#card2", "index11.wml"}));
// clang-format on

TEST(NavigationLinks, NameTheFileAloneAsARelativeReferenceFromAnyBaseName) {
    struct Row {
        const char* baseName;
        const char* back; // page 3, card 1
        const char* next; // page 3, last card
    };
    // clang-format off
    const Row rows[] = {
        // Characters beyond ASCII, and those a path segment holds as they are, stand.
        {"Ж-я_1.~!$&'()*+,;=@", "Ж-я_1.~!$&'()*+,;=@2.wml#card2", "Ж-я_1.~!$&'()*+,;=@4.wml"},
        // ":" would make the name a scheme: "re:" names no file.
        {"Re: notes", "Re%3A%20notes2.wml#card2", "Re%3A%20notes4.wml"},
        {"a:b:c", "a%3Ab%3Ac2.wml#card2", "a%3Ab%3Ac4.wml"},
        // "#" would begin a fragment, "?" a query and "%" an encoded character.
        {"a#b?c%41%", "a%23b%3Fc%2541%252.wml#card2", "a%23b%3Fc%2541%254.wml"},
        // Servers refuse a request line that holds these as they are.
        {" my page\"<>{}|^`[]", "%20my%20page%22%3C%3E%7B%7D%7C%5E%60%5B%5D2.wml#card2",
         "%20my%20page%22%3C%3E%7B%7D%7C%5E%60%5B%5D4.wml"},
        {"tab\there\x01\x7F", "tab%09here%01%7F2.wml#card2", "tab%09here%01%7F4.wml"},
        // Every page lies in the folder the base name names: the links name the file alone.
        {"sub/page", "page2.wml#card2", "page4.wml"},
        {"/lead", "lead2.wml#card2", "lead4.wml"},
        {"//dbl", "dbl2.wml#card2", "dbl4.wml"},
        {"a/b: c/d e", "d%20e2.wml#card2", "d%20e4.wml"},
        {"dir/", "2.wml#card2", "4.wml"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.baseName);
        const PageInputs page = Page(2, 3, row.baseName);
        EXPECT_EQ(BackTarget(page, 1), row.back);
        EXPECT_EQ(NextTarget(page, 2), row.next);
    }
    // A backslash ends a folder's name where the file system reads it so.
#ifdef _WIN32
    EXPECT_EQ(NextTarget(Page(2, 3, "a\\b c"), 2), "b%20c4.wml");
#else
    EXPECT_EQ(NextTarget(Page(2, 3, "a\\b c"), 2), "a%5Cb%20c4.wml");
#endif
    // Page zero leads back to the deck named by the base name alone.
    EXPECT_EQ(BackTarget(Page(3, 0, "x/Re: 1"), 1), "Re%3A%201.wml#card3");
}

TEST(NavigationLinks, NumbersComeFromTheIndexTextAndZeroFromTheIndexValue) {
    // The window never holds such a page, but the two roles must not be confused.
    PageInputs page = Page(2, 7);
    page.IndexText = "12";
    EXPECT_EQ(BackTarget(page, 1), "index11.wml#card2");
    EXPECT_EQ(NextTarget(page, 2), "index13.wml");

    page.IndexValue = 0; // page zero: back to the base deck, whatever the text says
    EXPECT_EQ(BackTarget(page, 1), "index.wml#card2");
    EXPECT_EQ(NextTarget(page, 2), "index13.wml");
}

TEST(NavigationLinks, NumbersAreWrittenWithoutLeadingZeros) {
    PageInputs page = Page(3, 7);
    page.IndexText = "007";
    EXPECT_EQ(BackTarget(page, 1), "index6.wml#card3");
    EXPECT_EQ(NextTarget(page, 3), "index8.wml");
}

TEST(NavigationLinks, IndexTextThatIsNotAnIntegerFailsWhereItIsRead) {
    for (const char* text :
         {"", "x", "5x", " 5", "5 ", "+", "-", "+-5", "--5", "1.5", "５", "99999999999",
          "2147483648", "-2147483649", "-99999999999999999999999999"}) {
        SCOPED_TRACE(text);
        PageInputs page = Page(3, 5);
        page.IndexText = text;
        EXPECT_THROW(BackTarget(page, 1), CompositionError);
        EXPECT_THROW(NextTarget(page, 3), CompositionError);
        // Links inside the deck never read the index.
        EXPECT_EQ(BackTarget(page, 2), "#card1");
        EXPECT_EQ(NextTarget(page, 1), "#card2");

        page.IndexValue = 0; // the back link of page zero does not read the text
        EXPECT_EQ(BackTarget(page, 1), "index.wml#card3");
    }
}

TEST(PageNumber, ReadsSignedDecimalIntegers) {
    EXPECT_EQ(PageNumber("0"), 0);
    EXPECT_EQ(PageNumber("999"), 999);
    EXPECT_EQ(PageNumber("+12"), 12);
    EXPECT_EQ(PageNumber("-5"), -5);
    EXPECT_EQ(PageNumber("0042"), 42);
    EXPECT_EQ(PageNumber("-0"), 0);
    EXPECT_EQ(PageNumber("2147483647"), 2147483647);
    EXPECT_EQ(PageNumber("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(PageNumber("00000000000000000000000000007"), 7);
}

} // namespace
} // namespace leafcraft
