// The address space of a test process for one scope, so that an allocation beyond it fails
// (std::bad_alloc) as when memory runs out.
#pragma once

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

// The sanitizers map memory of their own, which such a limit would refuse.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool UNDER_SANITIZERS = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool UNDER_SANITIZERS = true;
#else
constexpr bool UNDER_SANITIZERS = false;
#endif
#else
constexpr bool UNDER_SANITIZERS = false;
#endif

// What the process maps now and uMore bytes beyond.
class CMemoryLimit {
public:
    explicit CMemoryLimit(rlim_t uMore)
    {
        long lPages = 0;
        if (std::FILE* pFile = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(pFile, "%ld", &lPages) != 1) lPages = 0;
            std::fclose(pFile);
        }
        if (lPages <= 0 || ::getrlimit(RLIMIT_AS, &m_oOld) != 0) return;
        struct rlimit oSmall = m_oOld;
        oSmall.rlim_cur = static_cast<rlim_t>(lPages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + uMore;
        m_bSet = oSmall.rlim_cur < m_oOld.rlim_max && ::setrlimit(RLIMIT_AS, &oSmall) == 0;
    }
    ~CMemoryLimit() { Lift(); }
    CMemoryLimit(const CMemoryLimit&) = delete;
    CMemoryLimit& operator=(const CMemoryLimit&) = delete;

    bool IsSet() const { return m_bSet; }
    void Lift()
    {
        if (m_bSet) ::setrlimit(RLIMIT_AS, &m_oOld);
        m_bSet = false;
    }

private:
    struct rlimit m_oOld {};
    bool m_bSet = false;
};
