// System calls of a test's child process that fail with a reason of the test's choice (a
// seccomp filter), as on a system or file system that refuses them.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>

// Lets the listed system calls of this process fail with the reason (a seccomp filter);
// false where the system cannot. For a child process only: the filter stays till it ends.
inline bool FailCalls(std::initializer_list<long> lCalls, int iReason)
{
#if defined(__x86_64__)
    std::vector<sock_filter> vFilter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
    };
    for (const long lCall : lCalls) {
        vFilter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(lCall), 0, 1));
        vFilter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(iReason) & SECCOMP_RET_DATA)));
    }
    vFilter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog oProgram{static_cast<unsigned short>(vFilter.size()), vFilter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &oProgram) == 0;
#else
    (void)lCalls;
    (void)iReason;
    return false;
#endif
}
