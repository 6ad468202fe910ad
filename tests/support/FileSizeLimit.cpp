#include "support/FileSizeLimit.h"

#ifndef _WIN32
#include <csignal>
#include <stdexcept>

namespace leafcraft::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0)
        throw std::runtime_error("cannot read the file-size limit");
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::signal(SIGXFSZ, savedHandler_);
        throw std::runtime_error("cannot set the file-size limit");
    }
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}

} // namespace leafcraft::test
#endif
