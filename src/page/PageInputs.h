#pragma once

#include <string>
#include <vector>

namespace leafcraft {

// The number of cards a page may have, and the number the program starts with.
inline constexpr int kFewestCards = 2;
inline constexpr int kMostCards = 3;
inline constexpr int kStartCardCount = 3;

// The extension of every page file, which the links between pages name too.
inline constexpr char kPageExtension[] = ".wml";

// Every text is UTF-8, exactly as the window held it: nothing is trimmed,
// escaped or checked.
using Text = std::string;

// The values of one page as the window holds them when Save is pressed.
// Built by GatherPageInputs and held for that one Save.
struct PageInputs {
    Text Author;
    Text Title;
    int CardCount = kStartCardCount; // 2 or 3
    // CardLines[i] holds the lines of card i + 1, top to bottom, empty lines included;
    // there is one list for each card, CardCount in all.
    std::vector<std::vector<Text>> CardLines;
    Text BaseName;
    // Always the plain decimal form of IndexValue when gathered from the window.
    Text IndexText;
    int IndexValue = 0; // 0 to 999
    Text WorkDir;
    int IndexStep = 1; // the next page is IndexValue + IndexStep
};

} // namespace leafcraft
