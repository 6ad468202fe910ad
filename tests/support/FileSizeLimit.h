#pragma once

#ifndef _WIN32
#include <sys/resource.h>

namespace leafcraft::test {

// A full disk, made real: while the object lives, this process may write no file beyond `bytes`,
// and a write past the limit fails with EFBIG (SIGXFSZ, which would end the process, is
// ignored). Both are put back as they were when the object goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

} // namespace leafcraft::test
#endif
