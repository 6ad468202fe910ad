#pragma once

#include <cstdint>

#include <sys/syscall.h>

namespace leafcraft {

// The system calls that read a file's extended attributes by its name in a folder, without
// following a link and without opening the file (Linux 6.13). The C library of Debian 12 knows
// neither, hence their numbers, the same in every architecture's table since Linux 5.1 but those
// of alpha, ia64 and mips. Where the number is not known here it is -1, which no kernel has: the
// call is answered ENOSYS, as on a kernel before 6.13, and a file's attributes are read through a
// descriptor of it.
#if defined(SYS_getxattrat) && defined(SYS_listxattrat)
inline constexpr long kGetXattrAt = SYS_getxattrat;
inline constexpr long kListXattrAt = SYS_listxattrat;
#elif defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
inline constexpr long kGetXattrAt = 464;
inline constexpr long kListXattrAt = 465;
#else
inline constexpr long kGetXattrAt = -1;
inline constexpr long kListXattrAt = -1;
#endif

// getxattrat's argument for the value, as the kernel lays it out (struct xattr_args).
struct XattrArgs {
    alignas(8) std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

} // namespace leafcraft
