#pragma once

#include <optional>
#include <string>

namespace leafcraft {

// A name for the new file that is to take a page's place, in the page's folder: ".leafcraft-" and
// six letters or digits, drawn afresh on each call. It is short, so that it fits beside a page of
// the longest name a file system allows, and it is the program's own, so that a file left behind
// by a kill is known for what it is.
std::string NewFileName();

// What one try to make (or name) the new file under a drawn name came to.
enum class NameTry {
    Made,   // the file has the name
    Taken,  // a file of that name is there already: another name is drawn
    Failed, // anything else, which no other name would mend
};

// Draws names for the new file and hands each to `tryName` until it makes the file under one,
// which is returned, or fails otherwise than by finding the name taken. After 16 taken names (as
// many as QTemporaryFile tries) it gives up. On nothing returned, the caller reports the error of
// its last try, which `tryName` keeps.
template <typename TryName> std::optional<std::string> FirstFreeName(TryName tryName) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = NewFileName();
        switch (tryName(name)) {
        case NameTry::Made:
            return name;
        case NameTry::Failed:
            return std::nullopt;
        case NameTry::Taken:
            break;
        }
    }
    return std::nullopt;
}

} // namespace leafcraft
