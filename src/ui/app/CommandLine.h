#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace leafcraft {

// What `leafcraft --help` prints.
extern const std::string_view kHelpText;
// What `leafcraft --version` prints.
extern const std::string_view kVersionText;

// The text asked for by the first "--help" or "--version" among the arguments, if any. The
// program takes no other argument of its own.
std::optional<std::string_view> RequestedInformation(int argc, char** argv);

// Writes `text` to standard output; returns the exit code: 0, or 1 when it could not be written,
// after saying why on standard error.
int PrintInformation(std::string_view text);

// The arguments handed to Qt, ending with a null pointer: the program's name, then on X11 the
// application id as the instance part of the window class, then every argument as given. Qt takes
// its own options (-style, -platform, -reverse, ...) from them, and a -name given by the user
// overrides the instance name as in any Qt program; the rest is ignored.
std::vector<char*> ToolkitArguments(int argc, char** argv);

} // namespace leafcraft
