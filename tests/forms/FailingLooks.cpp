#include "FailingLooks.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The path whose looks fail (none when null), and with which error.
const char* g_pcFailingLooks = nullptr;
int g_iLookError = 0;

}  // namespace

// The looks (stat) of this test program at g_pcFailingLooks fail; every other look goes to
// the system.
extern "C" int stat(const char* __restrict pcPath, struct stat* __restrict pStat) noexcept {
    if (g_pcFailingLooks != nullptr && std::strcmp(pcPath, g_pcFailingLooks) == 0) {
        errno = g_iLookError;
        return -1;
    }
    return ::fstatat(AT_FDCWD, pcPath, pStat, 0);
}

CFailingLooks::CFailingLooks(const std::string& sPath, int iError) : m_sPath(sPath) {
    g_iLookError = iError;
    g_pcFailingLooks = m_sPath.c_str();
}

CFailingLooks::~CFailingLooks() { g_pcFailingLooks = nullptr; }
