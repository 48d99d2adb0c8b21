// The lock of the processes that change one file in turn: the file's own lock, taken on the
// file that the path leads to when the taker got it.
#include "SysFilesChangeLock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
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
const Clock::duration MOMENT = std::chrono::milliseconds(100);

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
    // Where the system makes locks of the file's byte-range locks (NFS), an exclusive one
    // needs a descriptor that may write; elsewhere any descriptor carries it.
    oFile.Reset(::openat(iFolder, oPlace.NameText(), O_RDWR | iFlags));
    if (!oFile.IsOpen() && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY))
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
        // The empty file made for the lock goes again where nothing was saved to it; not
        // without the lock, which keeps other writers of it out.
        struct stat oStat;
        if (m_bMade && m_bLocked && m_iFolder >= 0 && ::fstat(m_iFile, &oStat) == 0 && oStat.st_size == 0 &&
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
    // The file was removed or replaced behind the lock's back (by hand): another program may
    // hold the lock of the file that has the name now, and is changing it.
    if (!StillNamed(m_iFolder, m_sName, m_iFile)) return Fail(iError, ETXTBSY);
    files::SHeldLock oHeld;
    oHeld.iFile = m_bLocked ? m_iFile : -1;
    oHeld.oFoundModified = m_oFound.st_mtim;
    if (!files::Save(m_sPath, sContent, iError, oWritten, &oHeld)) {
        errno = iError;
        return false;
    }
    m_bMade = false;
    return true;
}

}  // namespace sys
