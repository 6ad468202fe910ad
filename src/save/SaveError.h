#pragma once

#include "page/PageInputs.h"

#include <stdexcept>

namespace leafcraft {

// A page file could not be written. Carries the path and the system's reason
// for the program's own use; the user is only ever told that saving failed.
class SaveError : public std::runtime_error {
public:
    SaveError(Text path, const std::string& reason)
        : std::runtime_error(path + ": " + reason), path_(std::move(path)), reason_(reason) {}

    const Text& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    Text path_;
    std::string reason_;
};

} // namespace leafcraft
