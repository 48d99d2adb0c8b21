// Hidden files beside a target: names made of its own name and a mark, their listing and
// locks, the removal of those that ended saves left, temporaries and named copies.
#include "SysFilesHidden.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sys::files {

namespace {

std::string RandomLetters() {
    static const char acLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand oRandom(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    std::string s;
    for (size_t i = 0; i < TEMPORARY_LETTERS; i++) s += acLetters[oRandom() % (sizeof acLetters - 1)];
    return s;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens a hidden file for a look at it, without following a link or waiting.
int OpenHiddenFile(int iFolder, const std::string& sName) {
    const int iFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int iFile = ::openat(iFolder, sName.c_str(), O_RDONLY | iFlags);
    // The mode of the old file (given to a temporary) may let us write it only.
    if (iFile < 0 && errno == EACCES) iFile = ::openat(iFolder, sName.c_str(), O_WRONLY | iFlags);
    return iFile;
}

}  // namespace

std::string HiddenPrefix(const std::string& sTarget, const char* pcMark) {
    std::string sName = sTarget.substr(sTarget.rfind('/') + 1);
    if (sName.size() > TARGET_NAME_ROOM) {
        uint32_t uSum = 2166136261u;  // FNV-1a
        for (const char c : sName) uSum = (uSum ^ static_cast<unsigned char>(c)) * 16777619u;
        char acSum[10];
        std::snprintf(acSum, sizeof acSum, "~%08x", static_cast<unsigned>(uSum));
        size_t n = TARGET_NAME_ROOM - (sizeof acSum - 1);
        while (n > 0 && (static_cast<unsigned char>(sName[n]) & 0xC0) == 0x80) n--;
        sName = sName.substr(0, n) + acSum;
    }
    return "." + sName + pcMark;
}

bool StillNamed(int iFolder, const std::string& sName, int iFile) {
    struct stat oOpened, oNamed;
    return ::fstat(iFile, &oOpened) == 0 && ::fstatat(iFolder, sName.c_str(), &oNamed, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(oOpened, oNamed);
}

bool TryLock(int iFile) {
    return ::flock(iFile, LOCK_EX | LOCK_NB) == 0;
}

bool Lock(int iFile) {
    return TryLock(iFile) || errno != EWOULDBLOCK;
}

ELockWait WaitForLock(int iFile, const std::function<bool()>& fnGiveUp) {
    return WaitForLock(iFile, fnGiveUp, std::chrono::steady_clock::now() + LOCK_WAIT);
}

ELockWait WaitForLock(int iFile, const std::function<bool()>& fnGiveUp, std::chrono::steady_clock::time_point tEnd) {
    while (!TryLock(iFile)) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return ELockWait::NoLocks;
        if (fnGiveUp && fnGiveUp()) return ELockWait::GaveUp;
        if (std::chrono::steady_clock::now() >= tEnd) return ELockWait::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ELockWait::Taken;
}

std::vector<std::string> HiddenNames(int iFolder, const std::string& sPrefix) {
    std::vector<std::string> vNames;
    const int iList = ::openat(iFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iList < 0) return vNames;
    DIR* pFolder = ::fdopendir(iList);
    if (pFolder == nullptr) {
        ::close(iList);
        return vNames;
    }
    while (const dirent* pEntry = ::readdir(pFolder)) {
        const std::string sName = pEntry->d_name;
        if (sName.size() == sPrefix.size() + TEMPORARY_LETTERS && sName.compare(0, sPrefix.size(), sPrefix) == 0)
            vNames.push_back(sName);
    }
    ::closedir(pFolder);
    return vNames;
}

void OpenLeftFile(int iFolder, const std::string& sName, uid_t uAlsoOwner, bool bUnsure, CDescriptor& oFile,
                  struct stat& oStat) {
    oFile.Reset(OpenHiddenFile(iFolder, sName));
    if (oFile.IsOpen() &&
        !(::fstat(oFile.Get(), &oStat) == 0 && S_ISREG(oStat.st_mode) &&
          (oStat.st_uid == ::geteuid() || oStat.st_uid == uAlsoOwner) &&
          (TryLock(oFile.Get()) || (bUnsure && errno != EWOULDBLOCK))))
        oFile.Reset();
}

void RemoveLeftFiles(int iFolder, const std::string& sPrefix, uid_t uAlsoOwner) {
    for (const std::string& sName : HiddenNames(iFolder, sPrefix)) {
        CDescriptor oFile;
        struct stat oStat;
        OpenLeftFile(iFolder, sName, uAlsoOwner, false, oFile, oStat);
        if (oFile.IsOpen() && StillNamed(iFolder, sName, oFile.Get())) ::unlinkat(iFolder, sName.c_str(), 0);
    }
}

int CreateNamedTemporary(int iFolder, const std::string& sPrefix, mode_t uMode, std::string& sName) {
    for (int iTry = 0; iTry < 100; iTry++) {
        sName = sPrefix + RandomLetters();
        const int iFile =
            ::openat(iFolder, sName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, uMode);
        if (iFile < 0 && errno != EEXIST) return -1;
        if (iFile < 0) continue;
        // Between its creation and the lock another save may have taken it for a left one
        // (it then removes it): only a file that is still ours under its name will do.
        if (Lock(iFile) && StillNamed(iFolder, sName, iFile)) return iFile;
        ::close(iFile);
    }
    errno = EEXIST;
    return -1;
}

int CreateUnnamedTemporary(int iFolder, mode_t uMode) {
#ifdef O_TMPFILE
    if (s_bUnnamedTemporaries) {
        const int iFile = ::openat(iFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, uMode);
        // Locked so that, once linked in, its name is left alone by other saves.
        if (iFile >= 0) Lock(iFile);
        return iFile;
    }
#endif
    (void)iFolder;
    (void)uMode;
    errno = EOPNOTSUPP;
    return -1;
}

bool OffersNoUnnamedFiles(int iError) {
    return iError == EOPNOTSUPP || iError == EISDIR || iError == EINVAL;
}

int LinkIn(int iFile, int iFolder, const std::string& sPrefix, std::string& sName) {
    const std::string sOwnFile = OwnDescriptorPath(iFile);
    errno = EEXIST;
    for (int iTry = 0; iTry < 100; iTry++) {
        sName = sPrefix + RandomLetters();
        if (::linkat(AT_FDCWD, sOwnFile.c_str(), iFolder, sName.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno == EEXIST) continue;
        if (errno != ENOENT) break;
        // Without /proc: the descriptor itself, which the system may refuse to us (EPERM).
        if (::linkat(iFile, "", iFolder, sName.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno == EEXIST) continue;
        // With the folder still there, this system links no unnamed file for us.
        struct stat oFolder;
        if (::fstat(iFolder, &oFolder) == 0 && oFolder.st_nlink > 0) errno = ENOSYS;
        break;
    }
    const int iError = errno;
    sName.clear();
    return iError;
}

bool FolderRefusesFiles(int iError) {
    return iError == EACCES || iError == EPERM || iError == EROFS;
}

uid_t OwnerOfLeftFiles(const struct stat* pOld) {
    return pOld != nullptr && ::geteuid() == 0 ? pOld->st_uid : ::geteuid();
}

bool NameCopy(int iFolder, const std::string& sPrefix, std::string& sName, int& iError) {
    for (int iTry = 0; iTry < 100; iTry++) {
        const std::string sCopy = sPrefix + RandomLetters();
        if (::renameat2(iFolder, sName.c_str(), iFolder, sCopy.c_str(), RENAME_NOREPLACE) == 0) {
            sName = sCopy;
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return Fail(iError);
        // A file system without that rename: a second name, and then the first one goes.
        if (::linkat(iFolder, sName.c_str(), iFolder, sCopy.c_str(), 0) != 0) {
            if (errno == EEXIST) continue;
            return Fail(iError);
        }
        ::unlinkat(iFolder, sName.c_str(), 0);
        sName = sCopy;
        return true;
    }
    return Fail(iError, EEXIST);
}

}  // namespace sys::files
