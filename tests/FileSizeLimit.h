// A file-size limit of the test process for one scope: every write beyond it fails (EFBIG),
// as on a full disk, also for the superuser.
#pragma once

#include <csignal>

#include <sys/resource.h>

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t uBytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &m_oOld) != 0) return;
        // Without this the first write beyond the limit would end the process.
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit oSmall = m_oOld;
        oSmall.rlim_cur = uBytes;
        m_bSet = ::setrlimit(RLIMIT_FSIZE, &oSmall) == 0;
    }
    ~CFileSizeLimit()
    {
        if (m_bSet) ::setrlimit(RLIMIT_FSIZE, &m_oOld);
        if (m_pOldHandler != SIG_ERR) std::signal(SIGXFSZ, m_pOldHandler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    bool IsSet() const { return m_bSet; }

private:
    struct rlimit m_oOld {};
    void (*m_pOldHandler)(int) = SIG_ERR;
    bool m_bSet = false;
};
