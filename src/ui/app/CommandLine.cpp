#include "ui/app/CommandLine.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace leafcraft {

const std::string_view kHelpText =
    "Usage: leafcraft [QT-OPTION]...\n"
    "Write numbered series of WML 1.1 pages for WAP phones.\n"
    "\n"
    "Leafcraft opens one window in which you type an author, a title and the text\n"
    "of two or three cards; Save writes the page into the working directory as a\n"
    "UTF-8 file named after the base name and the page number, such as index0.wml.\n"
    "The program takes no arguments of its own and ignores any it does not know.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Qt's standard options work as in every Qt program, for example -style NAME,\n"
    "-platform NAME, -reverse or -name NAME.\n"
    "\n"
    "Manual: man leafcraft\n"
    "Report bugs at: " LEAFCRAFT_BUGTRACKER "\n";

const std::string_view kVersionText =
    "Leafcraft " LEAFCRAFT_VERSION "\n"
    "Copyright (C) 2026 The Leafcraft authors\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

std::optional<std::string_view> RequestedInformation(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr)
            break;
        if (std::strcmp(argv[i], "--help") == 0)
            return kHelpText;
        if (std::strcmp(argv[i], "--version") == 0)
            return kVersionText;
    }
    return std::nullopt;
}

int PrintInformation(std::string_view text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // A full disk or a closed pipe shows only when the buffer goes out.
    const bool flushed = std::fflush(stdout) == 0;
    if (written && flushed)
        return 0;
    const int error = errno;
    std::fprintf(stderr, "leafcraft: cannot write to standard output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
    return 1;
}

std::vector<char*> ToolkitArguments(int argc, char** argv) {
    static char programName[] = "leafcraft";
    std::vector<char*> arguments;
    arguments.push_back(argc > 0 && argv[0] != nullptr ? argv[0] : programName);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    static char instanceOption[] = "-name";
    static char applicationId[] = LEAFCRAFT_APP_ID;
    arguments.push_back(instanceOption);
    arguments.push_back(applicationId);
#endif
    for (int i = 1; i < argc && argv[i] != nullptr; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return arguments;
}

} // namespace leafcraft
