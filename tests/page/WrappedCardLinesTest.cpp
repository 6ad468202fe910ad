#include "page/Escaping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leafcraft {
namespace {

// Where the box wraps a paragraph, and the lines the card shows for it.
struct WrapRow {
    const char* name;
    std::string paragraph;
    std::vector<std::size_t> wraps; // byte offsets
    std::vector<Text> lines;
};

void PrintTo(const WrapRow& row, std::ostream* out) { *out << row.name; }

class Wraps : public ::testing::TestWithParam<WrapRow> {};

TEST_P(Wraps, EndLinesOutsideThePiecesTheCardKeepsWhole) {
    EXPECT_EQ(WrappedCardLines(GetParam().paragraph, GetParam().wraps), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Paragraphs, Wraps,
    ::testing::Values(WrapRow{"NoWrap", "a <b>c</b>", {}, {"a <b>c</b>"}},
                      WrapRow{"Empty", "", {}, {""}},
                      WrapRow{"BetweenWords", "one two three", {4, 8}, {"one ", "two ", "three"}},
                      // "Да " is five bytes; the tag begins at 5.
                      WrapRow{"InsideATagMovesToItsStart",
                              "Да <a href=\"x\">y</a>",
                              {9},
                              {"Да ", "<a href=\"x\">y</a>"}},
                      WrapRow{"InsideATagThatStartsTheLineGoes",
                              "<a href=\"x\">y</a> z",
                              {4, 18},
                              {"<a href=\"x\">y</a> ", "z"}},
                      WrapRow{"TwoWrapsInOneTagLeaveOne",
                              "ab <img alt=\"x\" src=\"y\"/>",
                              {6, 12, 20},
                              {"ab ", "<img alt=\"x\" src=\"y\"/>"}},
                      WrapRow{"InsideAReference", "1 &nbsp; 2", {4}, {"1 ", "&nbsp; 2"}},
                      WrapRow{"InsideAVariable", "$(name) x", {3}, {"$(name) x"}},
                      WrapRow{"InsideACommentAndACdataSection",
                              "a <!-- c --> <![CDATA[<x>]]> b",
                              {6, 20},
                              {"a ", "<!-- c --> ", "<![CDATA[<x>]]> b"}},
                      // What is not a piece breaks where the box breaks it.
                      WrapRow{"InsideTextThatOnlyLooksLikeMarkup",
                              "a < b & c $5",
                              {3, 7, 11},
                              {"a <", " b &", " c $", "5"}}),
    [](const ::testing::TestParamInfo<WrapRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace leafcraft
