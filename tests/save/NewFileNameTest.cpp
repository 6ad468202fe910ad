#include "save/NewFileName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace leafcraft {
namespace {

TEST(NewFileName, IsTheProgramsPrefixAndSixLettersOrDigitsDrawnAfresh) {
    std::set<std::string> names;
    std::vector<std::set<char>> lettersAt(6);
    for (int i = 0; i < 200; ++i) {
        const std::string name = NewFileName();
        ASSERT_EQ(name.size(), 17u) << name;
        ASSERT_EQ(name.substr(0, 11), ".leafcraft-") << name;
        for (std::size_t at = 0; at < 6; ++at) {
            const char letter = name[11 + at];
            ASSERT_TRUE((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
                        (letter >= '0' && letter <= '9'))
                << name;
            lettersAt[at].insert(letter);
        }
        names.insert(name);
    }
    // Two equal names among 200 drawn from 62 to the 6th come about once in three million runs.
    EXPECT_EQ(names.size(), 200u);
    // Each place takes most of the 62 letters over 200 names; a place the draw never reached
    // would hold one letter.
    for (const std::set<char>& letters : lettersAt)
        EXPECT_GT(letters.size(), 40u);
}

// How tries at drawn names go, a letter a try: m made, t taken, f failed otherwise.
struct TriesRow {
    const char* tries;
    bool made;              // whether FirstFreeName gives a name
    std::size_t triesTaken; // how many of the tries it makes
};

TEST(FirstFreeName, DrawsAgainOnlyWhileTheNameIsTakenAndGivesUpAfterSixteen) {
    const TriesRow rows[] = {
        {"m", true, 1},
        {"tttm", true, 4},
        {"tttttttttttttttm", true, 16},
        {"ttttttttttttttttm", false, 16},
        {"f", false, 1},
        {"tf", false, 2},
    };
    for (const TriesRow& row : rows) {
        const std::string tries = row.tries;
        std::vector<std::string> tried;
        const auto name = FirstFreeName([&](const std::string& drawn) {
            tried.push_back(drawn);
            switch (tries.at(tried.size() - 1)) {
            case 'm':
                return NameTry::Made;
            case 't':
                return NameTry::Taken;
            default:
                return NameTry::Failed;
            }
        });
        EXPECT_EQ(name.has_value(), row.made) << row.tries;
        EXPECT_EQ(tried.size(), row.triesTaken) << row.tries;
        if (name && !tried.empty()) {
            EXPECT_EQ(*name, tried.back()) << row.tries;
        }
        EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), tried.size())
            << row.tries << ": a name drawn again";
    }
}

} // namespace
} // namespace leafcraft
