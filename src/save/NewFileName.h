#pragma once

#include <string>

namespace leafcraft {

// A name for the new file that is to take a page's place, in the page's folder: ".leafcraft-" and
// six letters or digits, drawn afresh on each call. It is short, so that it fits beside a page of
// the longest name a file system allows, and it is the program's own, so that a file left behind
// by a kill is known for what it is. The caller makes the file only where no file of that name
// exists, and draws again where one does.
std::string NewFileName();

// How many names are drawn before the new file is given up: as many as QTemporaryFile tries.
inline constexpr int kNewFileNameAttempts = 16;

} // namespace leafcraft
