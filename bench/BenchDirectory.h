#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace leafcraft::bench {

// A fresh directory of the benchmark's own under the system's temporary
// directory, made once per run, so that its files land beside nothing else,
// and removed with them when the run ends.
inline const std::string& BenchDirectory() {
    struct Directory {
        Directory() {
            path = (std::filesystem::temp_directory_path() / "leafcraft-bench-XXXXXX").string();
            if (::mkdtemp(path.data()) == nullptr)
                std::abort();
        }
        ~Directory() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Directory directory;
    return directory.path;
}

} // namespace leafcraft::bench
