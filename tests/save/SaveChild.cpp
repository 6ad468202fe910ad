#include "SaveChild.h"

#include "save/XattrAt.h"
#include "support/TempDir.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace leafcraft::test {

namespace {

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kAuditArch = 0;
#endif

bool InstallFaults(const std::vector<SyscallFault>& faults) {
    if (faults.empty())
        return true;
    if (kAuditArch == 0)
        return false;
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    for (const SyscallFault& fault : faults) {
        const bool onBits = fault.argumentBits != 0;
        const unsigned char skip = onBits ? 3 : 1; // to the next fault's block
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        program.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(fault.syscall), 0, skip));
        if (onBits) {
            // The argument's low 32 bits (this architecture is little-endian).
            const auto at = offsetof(seccomp_data, args) + fault.argument * sizeof(std::uint64_t);
            program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(at)));
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K,
                                       static_cast<unsigned>(fault.argumentBits), 0, 1));
        }
        program.push_back(
            BPF_STMT(BPF_RET | BPF_K,
                     SECCOMP_RET_ERRNO | (static_cast<unsigned>(fault.error) & SECCOMP_RET_DATA)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

// /proc unmounted in a mount namespace of the child's own, which the rest of the system never sees.
bool HideProc() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::umount2("/proc", MNT_DETACH) == 0 && ::access("/proc/self/fd", F_OK) != 0;
}

bool BecomeUser(const Account& account) {
    if (account.withoutProc && !HideProc())
        return false;
    if (account.user.empty())
        return true;
    std::vector<gid_t> groups;
    for (const std::string& group : account.groups)
        groups.push_back(GroupId(group));
    const passwd* user = ::getpwnam(account.user.c_str());
    return user != nullptr && ::setgroups(groups.size(), groups.data()) == 0 &&
           ::setgid(user->pw_gid) == 0 && ::setuid(user->pw_uid) == 0;
}

} // namespace

uid_t UserId(const std::string& user) {
    const passwd* entry = ::getpwnam(user.c_str());
    if (entry == nullptr)
        throw std::runtime_error("no user " + user);
    return entry->pw_uid;
}

gid_t GroupId(const std::string& group) {
    const struct group* entry = ::getgrnam(group.c_str());
    if (entry == nullptr)
        throw std::runtime_error("no group " + group);
    return entry->gr_gid;
}

bool SyscallFaultsAvailable() { return kAuditArch != 0; }

bool KernelReadsAttributesByName() {
    return ::syscall(kListXattrAt, AT_FDCWD, ".", AT_SYMLINK_NOFOLLOW, nullptr, 0) >= 0 ||
           errno != ENOSYS;
}

int RunSaveChild(const Account& account, const std::vector<SyscallFault>& faults,
                 const std::function<int()>& body) {
    return RunInChild([&] {
        if (!BecomeUser(account))
            return 125;
        if (!InstallFaults(faults))
            return 124;
        return body();
    });
}

pid_t StartChild(const Account& account, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        ::_exit(BecomeUser(account) ? body() : 125);
    return child;
}

int WaitForChild(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        throw std::runtime_error("waitpid failed");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace leafcraft::test
