// The lock of the processes that change one file in turn: the file's own lock, taken on the
// file that the path leads to when the taker got it.
#include "SysFilesChangeLock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SysFilesHidden.h"
#include "SysFilesPlace.h"
#include "SysFilesSave.h"

namespace sys {

using files::CDescriptor;
using files::CPlace;
using files::ELockWait;
using files::Fail;
using files::SharedFolderAllows;
using files::StillNamed;

namespace {

using Clock = std::chrono::steady_clock;

// What a program waits in all for locks that others hold, and what it waits at least once that
// ran out, so that a change of another program that just ends is still waited for.
const Clock::duration ALL_WAITS = files::LOCK_WAIT;
const Clock::duration MOMENT = std::chrono::milliseconds(200);

// The time this program waited for locks in vain since it last got one.
std::atomic<Clock::rep> s_llWaitedInVain{0};

const int LOOK_AGAIN = -1;

// Opens the file that the place names, for its lock, into oFile; a missing file is made, empty,
// and bMade set. 0, LOOK_AGAIN where the name changed meanwhile, else the reason (as a save
// would give it: EISDIR, EPERM for a file that is not regular, EACCES).
int OpenFile(const CPlace& oPlace, CDescriptor& oFile, bool& bMade) {
    bMade = false;
    const int iFolder = oPlace.Folder();
    const int iFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    struct stat oStat;
    if (::fstatat(iFolder, oPlace.NameText(), &oStat, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return errno;
        oFile.Reset(::openat(iFolder, oPlace.NameText(), O_RDWR | O_CREAT | O_EXCL | iFlags, 0666));
        bMade = oFile.IsOpen();
        if (bMade) return 0;
        return errno == EEXIST ? LOOK_AGAIN : errno;
    }
    if (S_ISLNK(oStat.st_mode)) return LOOK_AGAIN;
    if (S_ISDIR(oStat.st_mode)) return EISDIR;
    if (!S_ISREG(oStat.st_mode)) return EPERM;
    if (!SharedFolderAllows(iFolder, oStat)) return EACCES;
    // Any descriptor carries the lock; the mode may let us write the file only.
    oFile.Reset(::openat(iFolder, oPlace.NameText(), O_RDONLY | iFlags));
    if (!oFile.IsOpen() && errno == EACCES) oFile.Reset(::openat(iFolder, oPlace.NameText(), O_WRONLY | iFlags));
    if (!oFile.IsOpen()) return errno == ENOENT || errno == ELOOP ? LOOK_AGAIN : errno;
    struct stat oOpened;
    if (::fstat(oFile.Get(), &oOpened) != 0) return errno;
    if (oOpened.st_dev != oStat.st_dev || oOpened.st_ino != oStat.st_ino) return LOOK_AGAIN;
    return 0;
}

}  // namespace

bool CChangeLock::Take(const std::string& sPath, int& iError) {
    Release();
    iError = 0;
    const Clock::time_point tStart = Clock::now();
    const Clock::duration dLeft = ALL_WAITS - Clock::duration(s_llWaitedInVain.load());
    const Clock::time_point tEnd = tStart + std::max(dLeft, MOMENT);
    // The file is looked up anew where a save replaced it meanwhile, until the wait runs out.
    while (true) {
        CPlace oPlace;
        const int iPlaceError = oPlace.Resolve(sPath);
        if (iPlaceError != 0) return Fail(iError, iPlaceError);
        CDescriptor oFile;
        bool bMade = false;
        const int iOpenError = OpenFile(oPlace, oFile, bMade);
        if (iOpenError == LOOK_AGAIN && Clock::now() < tEnd) continue;
        if (iOpenError == LOOK_AGAIN) return Fail(iError, ETXTBSY);
        if (iOpenError != 0) return Fail(iError, iOpenError);
        const int iFolder = oPlace.Folder();
        const auto fnReplaced = [&] { return !StillNamed(iFolder, oPlace.Name(), oFile.Get()); };
        const ELockWait eWait = files::WaitForLock(oFile.Get(), fnReplaced, tEnd);
        if (eWait == ELockWait::Busy || (eWait == ELockWait::GaveUp && Clock::now() >= tEnd)) {
            s_llWaitedInVain += (Clock::now() - tStart).count();
            return Fail(iError, ETXTBSY);
        }
        // A save by rename replaced the file while we waited for it, or before we got it.
        if (eWait == ELockWait::GaveUp || fnReplaced()) continue;
        s_llWaitedInVain = 0;
        if (::fstat(oFile.Get(), &m_oFound) != 0) return Fail(iError);
        m_bLocked = eWait == ELockWait::Taken;
        m_bMade = bMade;
        m_sPath = sPath;
        m_sName = oPlace.Name();
        m_iFolder = ::fcntl(iFolder, F_DUPFD_CLOEXEC, 0);
        m_iFile = oFile.Release();
        return true;
    }
}

void CChangeLock::Release() {
    if (m_iFile >= 0) {
        // The empty file made for the lock goes again where nothing was saved to it.
        struct stat oStat;
        if (m_bMade && m_iFolder >= 0 && ::fstat(m_iFile, &oStat) == 0 && oStat.st_size == 0 &&
            StillNamed(m_iFolder, m_sName, m_iFile))
            ::unlinkat(m_iFolder, m_sName.c_str(), 0);
        ::close(m_iFile);
    }
    if (m_iFolder >= 0) ::close(m_iFolder);
    m_iFile = m_iFolder = -1;
    m_bLocked = m_bMade = false;
}

bool CChangeLock::Holds(const std::string& sContent) const {
    struct stat oStat;
    if (m_iFile < 0 || ::fstat(m_iFile, &oStat) != 0 || oStat.st_size != static_cast<off_t>(sContent.size()))
        return false;
    char acBuffer[65536];
    off_t lAt = 0;
    while (true) {
        const ssize_t lRead = ::pread(m_iFile, acBuffer, sizeof acBuffer, lAt);
        if (lRead < 0 && errno == EINTR) continue;
        if (lRead < 0) return false;
        if (lRead == 0) return lAt == static_cast<off_t>(sContent.size());
        if (lAt + lRead > static_cast<off_t>(sContent.size()) ||
            std::memcmp(acBuffer, sContent.data() + lAt, static_cast<size_t>(lRead)) != 0)
            return false;
        lAt += lRead;
    }
}

bool CChangeLock::Write(const std::string& sContent, int& iError, struct stat& oWritten) {
    iError = 0;
    if (m_iFile < 0) return Fail(iError, EBADF);
    if (!files::Save(m_sPath, sContent, iError, oWritten, m_bLocked ? m_iFile : -1)) {
        errno = iError;
        return false;
    }
    m_bMade = false;
    MakeLater(oWritten);
    return true;
}

namespace {

bool Later(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Times kept in whole seconds, as where the file system keeps no finer ones.
bool InSeconds(const struct stat& oStat) {
    return oStat.st_mtim.tv_nsec == 0 && oStat.st_ctim.tv_nsec == 0;
}

// How often a user who may write the file but does not own it gives it the time of now, a
// millisecond apart, waiting for the next tick of the file times.
const int TICK_TRIES = 50;

}  // namespace

void CChangeLock::MakeLater(struct stat& oWritten) const {
    if (Later(oWritten.st_mtim, m_oFound.st_mtim) || (InSeconds(oWritten) && InSeconds(m_oFound))) return;
    CPlace oPlace;
    if (oPlace.Resolve(m_sPath) != 0) return;
    struct timespec aoTimes[2] = {{0, UTIME_OMIT}, m_oFound.st_mtim};
    // A nanosecond later: the owner (and the superuser) may give any time.
    if (++aoTimes[1].tv_nsec == 1000000000) {
        aoTimes[1].tv_sec++;
        aoTimes[1].tv_nsec = 0;
    }
    for (int iTry = 0; iTry <= TICK_TRIES; iTry++) {
        if (::utimensat(oPlace.Folder(), oPlace.NameText(), aoTimes, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != EPERM || aoTimes[1].tv_nsec == UTIME_NOW) return;
            aoTimes[1] = {0, UTIME_NOW};
            continue;
        }
        struct stat oNow;
        if (::fstatat(oPlace.Folder(), oPlace.NameText(), &oNow, AT_SYMLINK_NOFOLLOW) != 0 ||
            oNow.st_dev != oWritten.st_dev || oNow.st_ino != oWritten.st_ino)
            return;
        oWritten = oNow;
        if (Later(oNow.st_mtim, m_oFound.st_mtim)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace sys
