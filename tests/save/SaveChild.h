#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace leafcraft::test {

// A system call that the kernel answers with `error` in the child, without running it: what a
// file system that cannot be had here (FUSE vfat, NFS) answers.
struct SyscallFault {
    long syscall;
    int error;
    // When not 0: only calls whose argument `argument` (from 0; openat's flags are its 2)
    // holds one of these bits.
    unsigned long argumentBits = 0;
    unsigned argument = 2;
};

// Who the child runs as: a user of the system by name, with exactly the supplementary groups given
// by name; no name: the user running the tests, as they are. `withoutProc`: the child first takes
// a mount namespace of its own without /proc, as a system without it (the tests run as root).
struct Account {
    std::string user;
    std::vector<std::string> groups;
    bool withoutProc = false;
};

// The user and group ids of a user and a group of the system, looked up by name.
uid_t UserId(const std::string& user);
gid_t GroupId(const std::string& group);

// Runs `body` in a child process as `account` (the tests run as root) with `faults` installed by a
// seccomp filter, and returns its exit status (or 128 + signal). 125: the child could not become
// the user (or hide /proc); 124: the filter could not be installed. Like RunAsUnprivileged, `body`
// reads nothing from the checkout.
int RunSaveChild(const Account& account, const std::vector<SyscallFault>& faults,
                 const std::function<int()>& body);

// As RunSaveChild without faults, but returns at once with the child's process id; WaitForChild
// gives its exit status as RunSaveChild does.
pid_t StartChild(const Account& account, const std::function<int()>& body);
int WaitForChild(pid_t child);

// Whether seccomp filters can be installed on this machine's architecture.
bool SyscallFaultsAvailable();

// Whether the kernel reads a file's extended attributes by its name in a folder (listxattrat,
// Linux 6.13), so that a save need not open the page it replaces.
bool KernelReadsAttributesByName();

} // namespace leafcraft::test
