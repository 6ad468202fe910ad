#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace leafcraft::bench {

// A fresh directory of the benchmark's own under the system's temporary
// directory, made once per run, so that its files land beside nothing else.
inline std::string BenchDirectory() {
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "leafcraft-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    return dir;
}

} // namespace leafcraft::bench
