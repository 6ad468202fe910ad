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

TEST(NavigationLinks, BaseNameStandsCharacterForCharacterButWhatEndsAFileName) {
    const PageInputs page = Page(2, 3, " my page&<$s>.wml Ж ");
    EXPECT_EQ(BackTarget(page, 1), " my page&<$s>.wml Ж 2.wml#card2");
    EXPECT_EQ(NextTarget(page, 2), " my page&<$s>.wml Ж 4.wml");
    // "#" would begin a fragment, "?" a query and "%" an encoded character.
    const PageInputs odd = Page(2, 0, "a#b?c%41%");
    EXPECT_EQ(BackTarget(odd, 1), "a%23b%3Fc%2541%25.wml#card2");
    EXPECT_EQ(NextTarget(odd, 2), "a%23b%3Fc%2541%251.wml");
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
    for (const char* text : {"", "x", "5x", " 5", "5 ", "+", "-", "+-5", "1.5", "99999999999"}) {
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
}

} // namespace
} // namespace leafcraft
