#include "SysFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sys {

std::FILE* OpenRegularFile(const std::string& sPath) {
    if (sPath.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int iFile = ::open(sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (iFile < 0) return nullptr;
    struct stat oStat;
    int iError = 0;
    if (::fstat(iFile, &oStat) != 0)
        iError = errno;
    else if (!S_ISREG(oStat.st_mode))
        iError = S_ISDIR(oStat.st_mode) ? EISDIR : EINVAL;
    if (iError != 0) {
        ::close(iFile);
        errno = iError;
        return nullptr;
    }
    const int iFlags = ::fcntl(iFile, F_GETFL);
    if (iFlags >= 0) ::fcntl(iFile, F_SETFL, iFlags & ~O_NONBLOCK);
    std::FILE* pFile = ::fdopen(iFile, "rb");
    if (pFile == nullptr) {
        iError = errno != 0 ? errno : ENOMEM;
        ::close(iFile);
        errno = iError;
    }
    return pFile;
}

bool ReadWholeFile(const std::string& sPath, std::string& sContent, size_t uMostBytes) {
    sContent.clear();
    std::FILE* pFile = OpenRegularFile(sPath);
    if (pFile == nullptr) return false;
    char acBuffer[65536];
    size_t n;
    bool bTooLarge = false;
    errno = 0;
    while (!bTooLarge && (n = std::fread(acBuffer, 1, sizeof acBuffer, pFile)) > 0) {
        bTooLarge = n > uMostBytes - sContent.size();
        if (!bTooLarge) sContent.append(acBuffer, n);
    }
    // The reason of this call's own failure, never one that an earlier call left.
    const int iError = bTooLarge ? EFBIG : std::ferror(pFile) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(pFile);
    if (iError != 0) {
        std::string().swap(sContent);
        errno = iError;
    }
    return iError == 0;
}

namespace {

// Longest chain of symbolic links followed, as the kernel's own limit.
const int MAX_LINKS = 40;

std::string FolderOf(const std::string& sPath) {
    const size_t p = sPath.rfind('/');
    if (p == std::string::npos) return ".";
    if (p == 0) return "/";
    return sPath.substr(0, p);
}

// Keeps the reason of the first call that failed; always false, so that a failure reads
// "return Fail(iError);".
bool Fail(int& iError, int iReason = errno) {
    if (iError == 0) iError = iReason != 0 ? iReason : EIO;
    return false;
}

// A descriptor closed with its scope.
class CDescriptor {
public:
    explicit CDescriptor(int iFile = -1) : m_iFile(iFile) {}
    ~CDescriptor() { Reset(); }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;

    int Get() const { return m_iFile; }
    bool IsOpen() const { return m_iFile >= 0; }
    // Gives the descriptor up without closing it.
    int Release() {
        const int iFile = m_iFile;
        m_iFile = -1;
        return iFile;
    }
    void Reset(int iFile = -1) {
        if (m_iFile >= 0) ::close(m_iFile);
        m_iFile = iFile;
    }

private:
    int m_iFile;
};

// The names of a path, pushed so that the first comes off the back first. A path that ends
// in "/" names a folder, as if it ended in "/.".
void PushNames(const std::string& sPath, std::vector<std::string>& vPending) {
    std::vector<std::string> vNames;
    for (size_t p = 0; p < sPath.size();) {
        size_t q = sPath.find('/', p);
        if (q == std::string::npos) q = sPath.size();
        if (q > p) vNames.push_back(sPath.substr(p, q - p));
        p = q + 1;
    }
    if (!sPath.empty() && sPath.back() == '/') vNames.push_back(".");
    vPending.insert(vPending.end(), vNames.rbegin(), vNames.rend());
}

// The kernel's rule for links in shared folders: a link in a sticky folder that others may
// write is followed only by its owner, or where it belongs to the folder's owner. Another
// user may plant one there, pointing at a file of ours.
bool MayFollowLink(int iFolder, const struct stat& oLink) {
    if (oLink.st_uid == ::geteuid()) return true;
    struct stat oFolder;
    if (::fstat(iFolder, &oFolder) != 0) return false;
    if ((oFolder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return oFolder.st_uid == oLink.st_uid;
}

// The kernel's rule for files in shared folders, whatever the system's setting: an existing
// regular file in a sticky folder that everyone may write is written only where it is ours
// or the folder owner's, also by the superuser. Another user may leave one there under the
// name we save, and would read what we write into it.
bool MayWriteInFolder(int iFolder, const struct stat& oFile) {
    if (oFile.st_uid == ::geteuid()) return true;
    struct stat oFolder;
    if (::fstat(iFolder, &oFolder) != 0) return false;
    if ((oFolder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return oFolder.st_uid == oFile.st_uid;
}

bool ReadLinkAt(int iFolder, const std::string& sName, std::string& sLink) {
    std::vector<char> vText(256);
    while (true) {
        const ssize_t lLength = ::readlinkat(iFolder, sName.c_str(), vText.data(), vText.size());
        if (lLength < 0) return false;
        if (static_cast<size_t>(lLength) < vText.size()) {
            sLink.assign(vText.data(), static_cast<size_t>(lLength));
            return true;
        }
        if (vText.size() >= 65536) {
            errno = ENAMETOOLONG;
            return false;
        }
        vText.resize(vText.size() * 2);
    }
}

// The folder of the file that a path leads to, open, and the file's name in it. The path is
// followed one name at a time, so that the rule for links in shared folders holds whatever
// the system's setting, no link is looked up twice (someone may change it in between), and
// every later call, relative to the folder, works for a path of any length.
class CPlace {
public:
    // 0, or the reason the path leads nowhere (a missing folder, a loop of links, a link that
    // may not be followed: EACCES).
    // bMakeFolders: a missing name on the way, and the last one, is made a folder (mode
    // 0700); nothing is made behind a link that may not be followed.
    int Resolve(const std::string& sPath, bool bMakeFolders = false) {
        if (sPath.empty()) return ENOENT;
        if (!OpenRoot(sPath[0] == '/' ? "/" : ".")) return errno;
        std::vector<std::string> vPending;
        PushNames(sPath, vPending);
        int iLinks = 0;
        while (!vPending.empty()) {
            const std::string sName = std::move(vPending.back());
            vPending.pop_back();
            struct stat oStat;
            if (::fstatat(m_oFolder.Get(), sName.c_str(), &oStat, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT && bMakeFolders) {
                    // Made by someone else meanwhile: looked at again.
                    if (::mkdirat(m_oFolder.Get(), sName.c_str(), 0700) != 0 && errno != EEXIST) return errno;
                    vPending.push_back(sName);
                    continue;
                }
                // A new file: the last name may be missing.
                if (errno != ENOENT || !vPending.empty()) return errno;
                m_sName = sName;
                return 0;
            }
            if (S_ISLNK(oStat.st_mode)) {
                if (++iLinks > MAX_LINKS) return ELOOP;
                if (!MayFollowLink(m_oFolder.Get(), oStat)) return EACCES;
                std::string sLink;
                if (!ReadLinkAt(m_oFolder.Get(), sName, sLink)) return errno;
                if (sLink.empty()) return ENOENT;
                if (sLink[0] == '/' && !OpenRoot("/")) return errno;
                PushNames(sLink, vPending);
                continue;
            }
            if (vPending.empty()) {
                m_sName = sName;
                return 0;
            }
            if (!S_ISDIR(oStat.st_mode)) return ENOTDIR;
            const int iNext = ::openat(m_oFolder.Get(), sName.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (iNext < 0) return errno;
            m_oFolder.Reset(iNext);
        }
        return ENOENT;
    }

    int Folder() const { return m_oFolder.Get(); }
    const std::string& Name() const { return m_sName; }
    const char* NameText() const { return m_sName.c_str(); }

    // The folder's full name, as the system tells it; empty where it cannot.
    std::string FolderPath() const {
        char acPath[PATH_MAX];
        const std::string sOwn = "/proc/self/fd/" + std::to_string(m_oFolder.Get());
        const ssize_t lLength = ::readlink(sOwn.c_str(), acPath, sizeof acPath);
        if (lLength <= 0 || static_cast<size_t>(lLength) >= sizeof acPath || acPath[0] != '/') return "";
        return std::string(acPath, static_cast<size_t>(lLength));
    }

private:
    bool OpenRoot(const char* pcRoot) {
        const int iFolder = ::open(pcRoot, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (iFolder < 0) return false;
        m_oFolder.Reset(iFolder);
        return true;
    }

    CDescriptor m_oFolder;
    std::string m_sName;
};

// Writes uSize bytes at lAt; a write that makes no progress (it returns 0) is a failure, not
// a reason to try forever.
bool WriteAt(int iFile, const char* pc, size_t uSize, off_t lAt, int& iError) {
    for (size_t uDone = 0; uDone < uSize;) {
        const ssize_t lWritten = ::pwrite(iFile, pc + uDone, uSize - uDone, lAt + static_cast<off_t>(uDone));
        if (lWritten < 0 && errno == EINTR) continue;
        if (lWritten <= 0) return Fail(iError, lWritten < 0 ? errno : EIO);
        uDone += static_cast<size_t>(lWritten);
    }
    return true;
}

// The whole content from the file's start.
bool WriteAll(int iFile, const std::string& sContent, int& iError) {
    return WriteAt(iFile, sContent.data(), sContent.size(), 0, iError);
}

// Write errors of the device show up here at the latest; a file system that keeps no
// such promise (EINVAL) is no failure.
bool Flush(int iFile, int& iError) {
    if (::fsync(iFile) == 0 || errno == EINVAL || errno == ENOTSUP) return true;
    return Fail(iError);
}

// A file-size limit makes a write fail with EFBIG, as a full disk does with ENOSPC; by
// default its signal would end the program first.
const struct SFileSizeSignalIgnored {
    SFileSizeSignalIgnored() { std::signal(SIGXFSZ, SIG_IGN); }
} s_oFileSizeSignalIgnored;

std::atomic<bool> s_bUnnamedTemporaries{true};
std::atomic<bool> s_bRoomReservation{true};

// Hidden files beside a target are named "." + its name + a mark + letters, so that a
// save finds those of its own target: temporaries that replace it, and copies of its old
// content while it is written in place.
const char TEMPORARY_MARK[] = ".TombasilSave-";
const char COPY_MARK[] = ".TombasilBackup-";
// The lock of the processes that change the file in turn.
const char LOCK_MARK[] = ".TombasilLock";
const size_t TEMPORARY_LETTERS = 8;
// Bytes of the target's name that a hidden file's name carries, well within the 255 of a
// file name.
const size_t TARGET_NAME_ROOM = 200;

// A long name is cut at a whole UTF-8 character and ends in a checksum of the whole name,
// so that the hidden files of names that begin alike stay apart (a save removes those of
// its own target only).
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

// Whether the name in the folder still leads to the open file.
bool StillNamed(int iFolder, const std::string& sName, int iFile) {
    struct stat oOpened, oNamed;
    return ::fstat(iFile, &oOpened) == 0 && ::fstatat(iFolder, sName.c_str(), &oNamed, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(oOpened, oNamed);
}

// A running save holds a lock on its temporary, which the system gives up when the process
// ends in any way: a temporary that can be locked was left by a save that did not finish.
// False only when another process holds the lock; a file system without locks cannot tell.
bool Lock(int iFile) {
    return ::flock(iFile, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// How long a save waits for another one that writes the same file in place.
const std::chrono::seconds LOCK_WAIT(5);

enum class ELock { Taken, Busy, Replaced };

// Every save in place holds the file's lock from before its copy until the new content (or
// the old one, written back) is on the disk: a second save waits for it, so that it copies
// and writes whole contents. After the wait: Busy (ETXTBSY, the file is being written);
// Replaced as soon as the name no longer leads to the file (a save by rename replaced it),
// whose lock no longer matters. A file system without locks cannot tell.
ELock LockForWriting(int iFolder, const std::string& sName, int iFile, int& iError) {
    const auto tEnd = std::chrono::steady_clock::now() + LOCK_WAIT;
    while (::flock(iFile, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) break;
        if (!StillNamed(iFolder, sName, iFile)) return ELock::Replaced;
        if (std::chrono::steady_clock::now() >= tEnd) {
            Fail(iError, ETXTBSY);
            return ELock::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return StillNamed(iFolder, sName, iFile) ? ELock::Taken : ELock::Replaced;
}

// The names of the hidden files of the target with the prefix in the folder.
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

// Opens a hidden file for a look at it, without following a link or waiting.
int OpenHiddenFile(int iFolder, const std::string& sName) {
    const int iFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int iFile = ::openat(iFolder, sName.c_str(), O_RDONLY | iFlags);
    // The mode of the old file (given to a temporary) may let us write it only.
    if (iFile < 0 && errno == EACCES) iFile = ::openat(iFolder, sName.c_str(), O_WRONLY | iFlags);
    return iFile;
}

// Opens, into oFile, a hidden file that a save which did not finish left: a regular file of
// ours whose lock is free, and is ours now. One that is still locked belongs to a save that
// is running now. uAlsoOwner: another owner whose files count as ours (the superuser gives
// its temporaries and copies to the target's owner). bUnsure: where the file system has no
// locks (it cannot tell), the file counts as left too. oFile is closed for any other file.
void OpenLeftFile(int iFolder, const std::string& sName, uid_t uAlsoOwner, bool bUnsure, CDescriptor& oFile,
                  struct stat& oStat) {
    oFile.Reset(OpenHiddenFile(iFolder, sName));
    if (oFile.IsOpen() &&
        !(::fstat(oFile.Get(), &oStat) == 0 && S_ISREG(oStat.st_mode) &&
          (oStat.st_uid == ::geteuid() || oStat.st_uid == uAlsoOwner) &&
          (::flock(oFile.Get(), LOCK_EX | LOCK_NB) == 0 || (bUnsure && errno != EWOULDBLOCK))))
        oFile.Reset();
}

// Removes the hidden files of the target with the prefix that ended saves left; only where
// a lock shows it, since a running save's file would go too.
void RemoveLeftFiles(int iFolder, const std::string& sPrefix, uid_t uAlsoOwner) {
    for (const std::string& sName : HiddenNames(iFolder, sPrefix)) {
        CDescriptor oFile;
        struct stat oStat;
        OpenLeftFile(iFolder, sName, uAlsoOwner, false, oFile, oStat);
        if (oFile.IsOpen() && StillNamed(iFolder, sName, oFile.Get())) ::unlinkat(iFolder, sName.c_str(), 0);
    }
}

// A new hidden file beside the target, created with a name of its own (mode as given,
// less the umask) and locked. -1 with errno set when the folder takes none.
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

// A new file without a name in the folder, which the system removes with the process
// unless it is linked in. -1 with errno set; EOPNOTSUPP, EISDIR or EINVAL where the file
// system (or the system) offers none.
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

// Gives an unnamed file a fresh name in the folder (a link cannot replace a name). 0, or
// the errno of the failure (sName empty); ENOSYS where this system cannot link such a
// file at all.
int LinkIn(int iFile, int iFolder, const std::string& sPrefix, std::string& sName) {
    const std::string sOwnFile = "/proc/self/fd/" + std::to_string(iFile);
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

// A close reports late write errors (network file systems). A copy of the descriptor is
// closed, so that the file stays open (and locked) for what follows.
bool CheckClose(int iFile, int& iError) {
    // Not inherited by a program started meanwhile, which would hold the file's lock.
    const int iCopy = ::fcntl(iFile, F_DUPFD_CLOEXEC, 0);
    if (iCopy < 0 || ::close(iCopy) != 0) return Fail(iError);
    return true;
}

// Makes the names made or changed in the folder durable.
void FlushFolder(int iFolder) {
    const CDescriptor oFolder(::openat(iFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (oFolder.IsOpen()) ::fsync(oFolder.Get());
}

// Copies the first lSize bytes of one file to the other, at the same places.
bool CopyBytes(int iFrom, int iTo, off_t lSize, int& iError) {
    char acBuffer[65536];
    for (off_t lDone = 0; lDone < lSize;) {
        const size_t uWant = static_cast<size_t>(std::min<off_t>(lSize - lDone, sizeof acBuffer));
        const ssize_t lRead = ::pread(iFrom, acBuffer, uWant, lDone);
        if (lRead < 0 && errno == EINTR) continue;
        if (lRead <= 0) return Fail(iError, lRead < 0 ? errno : EIO);
        if (!WriteAt(iTo, acBuffer, static_cast<size_t>(lRead), lDone, iError)) return false;
        lDone += lRead;
    }
    return true;
}

// The first lSize bytes of the file, in memory.
bool ReadBytes(int iFile, off_t lSize, std::string& sContent, int& iError) {
    try {
        sContent.assign(static_cast<size_t>(lSize), '\0');
    } catch (const std::bad_alloc&) {
        return Fail(iError, ENOMEM);
    }
    for (off_t lDone = 0; lDone < lSize;) {
        const ssize_t lRead = ::pread(iFile, &sContent[static_cast<size_t>(lDone)],
                                      static_cast<size_t>(lSize - lDone), lDone);
        if (lRead < 0 && errno == EINTR) continue;
        if (lRead <= 0) return Fail(iError, lRead < 0 ? errno : EIO);
        lDone += lRead;
    }
    return true;
}

bool OffersNoReservation(int iError) {
    return iError == EOPNOTSUPP || iError == EINVAL || iError == ENOSYS;
}

// Where no room can be reserved, the free room is counted instead: the file's growth
// must fit. A file system that counts no blocks (ramfs) cannot tell.
bool RoomIsFree(int iFile, const struct stat& oOld, size_t uNewSize, int& iError) {
    struct statvfs oDisk;
    if (::fstatvfs(iFile, &oDisk) != 0 || oDisk.f_blocks == 0 || oDisk.f_frsize == 0) return true;
    const uint64_t uBlock = oDisk.f_frsize;
    const uint64_t uWanted = (static_cast<uint64_t>(uNewSize) + uBlock - 1) / uBlock * uBlock;
    const uint64_t uHeld = static_cast<uint64_t>(oOld.st_blocks) * 512;
    // The superuser may fill the blocks kept back for it.
    const uint64_t uFree = static_cast<uint64_t>(::geteuid() == 0 ? oDisk.f_bfree : oDisk.f_bavail) * uBlock;
    if (uWanted > uHeld && uWanted - uHeld > uFree) return Fail(iError, ENOSPC);
    return true;
}

// The room for the new content (and for the old, which may have holes) is taken before
// the first old byte is overwritten, so that a full disk or a file-size limit refuses the
// save here. The call is the system's own: the library's stand-in for file systems
// without it would write.
bool ReserveRoom(int iFile, const struct stat& oOld, size_t uNewSize, int& iError) {
    const off_t lRoom = std::max<off_t>(oOld.st_size, static_cast<off_t>(uNewSize));
    if (lRoom == 0) return true;
    if (s_bRoomReservation && ::fallocate(iFile, 0, 0, lRoom) == 0) return true;
    const int iReason = s_bRoomReservation ? errno : EOPNOTSUPP;
    if (OffersNoReservation(iReason)) return RoomIsFree(iFile, oOld, uNewSize, iError);
    // A refused reservation may have grown the file by zeros: back to its old length.
    struct stat oNow;
    if (::fstat(iFile, &oNow) == 0 && oNow.st_size != oOld.st_size) ::ftruncate(iFile, oOld.st_size);
    return Fail(iError, iReason);
}

// Writes, reservations and cuts by anyone but the superuser clear a file's set-ID bits: its
// owner sets them again (another user may not, and the bits stay cleared).
void KeepMode(int iFile, mode_t uMode) {
    struct stat oNow;
    if (::fstat(iFile, &oNow) == 0 && (oNow.st_mode & 07777) != (uMode & 07777)) ::fchmod(iFile, uMode & 07777);
}

// Whether the copy is as it was made: the superuser's copy belongs to the file's owner, who
// could change it meanwhile.
bool CopyUnchanged(int iCopy, const struct stat& oMade) {
    struct stat oNow;
    return ::fstat(iCopy, &oNow) == 0 && oNow.st_size == oMade.st_size &&
           oNow.st_ctim.tv_sec == oMade.st_ctim.tv_sec && oNow.st_ctim.tv_nsec == oMade.st_ctim.tv_nsec;
}

// Writes the old content back at its old length and with its old mode: from its copy (as it
// was made), or where there is none, from memory. The length is cut only where it differs,
// so that a device that refuses cuts cannot fail a write-back that needs none.
bool WriteBack(int iFile, int iCopy, const struct stat* pCopyMade, const std::string& sOldContent,
               const struct stat& oOld) {
    int iError = 0;
    if (iCopy >= 0 && !CopyUnchanged(iCopy, *pCopyMade)) return false;
    const bool bWritten = iCopy >= 0 ? CopyBytes(iCopy, iFile, oOld.st_size, iError) : WriteAll(iFile, sOldContent, iError);
    struct stat oNow;
    if (!bWritten || ::fstat(iFile, &oNow) != 0) return false;
    if (oNow.st_size != oOld.st_size && ::ftruncate(iFile, oOld.st_size) != 0) return false;
    KeepMode(iFile, oOld.st_mode);
    return Flush(iFile, iError);
}

// A folder that takes no new file may still let us write a file we may write.
bool FolderRefusesFiles(int iError) {
    return iError == EACCES || iError == EPERM || iError == EROFS;
}

// Hidden files that ended saves left count as ours, and for the superuser (which gives
// its temporaries and copies to the target's owner) also those of the target's owner.
uid_t OwnerOfLeftFiles(const struct stat* pOld) {
    return pOld != nullptr && ::geteuid() == 0 ? pOld->st_uid : ::geteuid();
}

// Gives the complete copy of the old content, under its temporary name sName, a fresh
// name with the prefix of copies (which is then sName), never replacing another file. The
// lock stays with the file.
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

enum class ESaved { Done, Failed, Again };

ESaved Failed(int& iError, int iReason = errno) {
    Fail(iError, iReason);
    return ESaved::Failed;
}

// Overwrites the existing regular file with the content and cuts it to the content's
// length, holding the file's lock. First a copy of the old content goes beside it,
// flushed, and named as a copy once it is whole: a failure writes the old content back from the copy, a kill leaves the copy
// (which the next save of the file removes), and the copy goes once the new content is on
// the disk. Where the folder takes no new file, the old content is kept in memory instead
// and written back from there on a failure; a kill then leaves the file partly
// overwritten. A file we may write but not read gets neither. Again: a save by rename
// replaced the file while this one waited for its lock or wrote it (the content would be
// lost with the old file).
ESaved WriteInPlace(const CPlace& oPlace, const std::string& sContent, int& iError, struct stat& oWritten) {
    const int iFolder = oPlace.Folder();
    const int iFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    CDescriptor oFile(::openat(iFolder, oPlace.NameText(), O_RDWR | iFlags));
    const bool bReadable = oFile.IsOpen();
    if (!oFile.IsOpen() && errno == EACCES) oFile.Reset(::openat(iFolder, oPlace.NameText(), O_WRONLY | iFlags));
    if (!oFile.IsOpen()) return Failed(iError);
    const int iFile = oFile.Get();
    // It must still be the regular file that was checked before anything is overwritten.
    struct stat oStat;
    if (::fstat(iFile, &oStat) != 0) return Failed(iError);
    if (!S_ISREG(oStat.st_mode)) return Failed(iError, EPERM);
    if (!MayWriteInFolder(iFolder, oStat)) return Failed(iError, EACCES);
    const int iFileFlags = ::fcntl(iFile, F_GETFL);
    if (iFileFlags >= 0) ::fcntl(iFile, F_SETFL, iFileFlags & ~O_NONBLOCK);
    switch (LockForWriting(iFolder, oPlace.Name(), iFile, iError)) {
    case ELock::Taken:
        break;
    case ELock::Busy:
        return ESaved::Failed;
    case ELock::Replaced:
        return ESaved::Again;
    }
    // The content, length and mode as a save before ours may have left them.
    if (::fstat(iFile, &oStat) != 0) return Failed(iError);

    std::string sCopy, sOldContent;
    CDescriptor oCopy;
    struct stat oCopyMade {};
    bool bInMemory = false;
    bool bOk = true;
    if (bReadable) {
        // Part copies that killed saves left are temporaries, which nothing names.
        RemoveLeftFiles(iFolder, HiddenPrefix(oPlace.Name(), TEMPORARY_MARK), OwnerOfLeftFiles(&oStat));
        // Readable by its maker alone, and locked while the save runs. It is written as a
        // temporary and gets the name of a copy only once it holds the whole old content.
        oCopy.Reset(CreateNamedTemporary(iFolder, HiddenPrefix(oPlace.Name(), TEMPORARY_MARK), 0600, sCopy));
        if (oCopy.IsOpen()) {
            // The superuser's copy of a user's file is that user's, who can then take it back
            // (and whose saves remove it).
            if (::geteuid() == 0 && (oStat.st_uid != 0 || oStat.st_gid != 0))
                (void)::fchown(oCopy.Get(), oStat.st_uid, oStat.st_gid);
            bOk = CopyBytes(iFile, oCopy.Get(), oStat.st_size, iError) && Flush(oCopy.Get(), iError) &&
                  CheckClose(oCopy.Get(), iError) &&
                  NameCopy(iFolder, HiddenPrefix(oPlace.Name(), COPY_MARK), sCopy, iError) &&
                  (::fstat(oCopy.Get(), &oCopyMade) == 0 || Fail(iError));
            if (bOk) FlushFolder(iFolder);
        } else if (FolderRefusesFiles(errno)) {
            bOk = bInMemory = ReadBytes(iFile, oStat.st_size, sOldContent, iError);
        } else {
            bOk = Fail(iError);
        }
    }
    bool bOverwritten = false;
    if (bOk) bOk = ReserveRoom(iFile, oStat, sContent.size(), iError);
    if (bOk) {
        bOverwritten = true;
        bOk = WriteAll(iFile, sContent, iError) &&
              (::ftruncate(iFile, static_cast<off_t>(sContent.size())) == 0 || Fail(iError));
        if (bOk) KeepMode(iFile, oStat.st_mode);  // flushed with the content
        bOk = bOk && Flush(iFile, iError) && CheckClose(iFile, iError);
    }
    const bool bWrittenBack = !bOk && bOverwritten && (oCopy.IsOpen() || bInMemory) &&
                              WriteBack(iFile, oCopy.Get(), &oCopyMade, sOldContent, oStat);
    // Where the old content cannot be written back, its copy stays.
    if (oCopy.IsOpen() && (bOk || !bOverwritten || bWrittenBack)) ::unlinkat(iFolder, sCopy.c_str(), 0);
    // Also after a refused reservation, or a failure without a copy.
    KeepMode(iFile, oStat.st_mode);
    if (!bOk) return ESaved::Failed;
    // A save by rename that replaced the file while we wrote it: ours is the later save, and
    // its content goes to the file that has the name now.
    if (!StillNamed(iFolder, oPlace.Name(), iFile)) return ESaved::Again;
    if (::fstat(iFile, &oWritten) != 0) return Failed(iError);
    return ESaved::Done;
}

// The extended attributes of the existing file: through a descriptor where we may read
// it, else through its entry under the folder's descriptor.
class COldAttributes {
public:
    COldAttributes(const CPlace& oPlace)
        : m_oFile(::openat(oPlace.Folder(), oPlace.NameText(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
        if (!m_oFile.IsOpen()) m_sEntry = "/proc/self/fd/" + std::to_string(oPlace.Folder()) + "/" + oPlace.Name();
    }
    ssize_t List(char* pc, size_t n) const {
        return m_oFile.IsOpen() ? ::flistxattr(m_oFile.Get(), pc, n) : ::llistxattr(m_sEntry.c_str(), pc, n);
    }
    ssize_t Get(const char* pcName, char* pc, size_t n) const {
        return m_oFile.IsOpen() ? ::fgetxattr(m_oFile.Get(), pcName, pc, n) : ::lgetxattr(m_sEntry.c_str(), pcName, pc, n);
    }

private:
    CDescriptor m_oFile;
    std::string m_sEntry;
};

// The names in a list of extended attributes, each ended by a zero.
std::vector<std::string> AttributeNames(const std::string& sList) {
    std::vector<std::string> vNames;
    for (size_t p = 0; p < sList.size();) {
        const size_t uEnd = std::min(sList.find('\0', p), sList.size());
        if (uEnd > p) vNames.push_back(sList.substr(p, uEnd - p));
        p = uEnd + 1;
    }
    return vNames;
}

// A list or a value of extended attributes, read by a call that tells its size when given
// no room: false with errno set.
template <class FRead>
bool ReadAttribute(FRead Read, std::string& sValue) {
    for (int iTry = 0; iTry < 10; iTry++) {
        const ssize_t lSize = Read(nullptr, 0);
        if (lSize < 0) return false;
        sValue.assign(static_cast<size_t>(lSize), '\0');
        if (lSize == 0) return true;
        const ssize_t lRead = Read(&sValue[0], sValue.size());
        if (lRead >= 0) {
            sValue.resize(static_cast<size_t>(lRead));
            return true;
        }
        if (errno != ERANGE) return false;  // ERANGE: it grew in between
    }
    return false;
}

// The new file gets the old one's mode and then exactly its extended attributes, the
// access ACL among them (a change of the mode after it would rewrite its mask). Both come
// after the content, whose writing clears set-ID bits and file capabilities. False where
// the mode or an attribute cannot be given, or one that the new file has of its own (an
// ACL that the folder's default gave it) cannot be taken away.
bool KeepModeAndAttributes(const CPlace& oOld, int iNew, mode_t uMode) {
    const COldAttributes oSource(oOld);
    std::string sOldList, sNewList;
    if (!ReadAttribute([&](char* pc, size_t n) { return oSource.List(pc, n); }, sOldList) && errno != ENOTSUP)
        return false;
    if (!ReadAttribute([&](char* pc, size_t n) { return ::flistxattr(iNew, pc, n); }, sNewList) &&
        errno != ENOTSUP)
        return false;
    const std::vector<std::string> vOld = AttributeNames(sOldList);
    for (const std::string& sName : AttributeNames(sNewList))
        if (std::find(vOld.begin(), vOld.end(), sName) == vOld.end() && ::fremovexattr(iNew, sName.c_str()) != 0 &&
            errno != ENODATA)
            return false;
    // Some file systems keep modes of their own: what counts is the mode the new file has
    // at the end.
    ::fchmod(iNew, uMode & 07777);
    for (const std::string& sName : vOld) {
        std::string sValue, sNewValue;
        if (!ReadAttribute([&](char* pc, size_t n) { return oSource.Get(sName.c_str(), pc, n); }, sValue)) {
            if (errno == ENODATA) continue;  // removed in between
            return false;
        }
        if (ReadAttribute([&](char* pc, size_t n) { return ::fgetxattr(iNew, sName.c_str(), pc, n); }, sNewValue) &&
            sNewValue == sValue)
            continue;
        if (::fsetxattr(iNew, sName.c_str(), sValue.data(), sValue.size(), 0) != 0) return false;
    }
    // A mode refused (or cut: set-ID bits) would take rights from the file's users.
    struct stat oNew;
    return ::fstat(iNew, &oNew) == 0 && (oNew.st_mode & 07777) == (uMode & 07777);
}

enum class EReplaced { Done, Failed, WriteInPlace, WithNamedTemporary };

EReplaced FailedReplace(int& iError, int iReason = errno) {
    Fail(iError, iReason);
    return EReplaced::Failed;
}

// The content goes to a new file beside the target, which is flushed and renamed over it.
// pOld is the existing file's status, or nullptr for a new name. bUnnamed: the new file
// has no name until it is complete.
EReplaced ReplaceByRename(const CPlace& oPlace, const struct stat* pOld, const std::string& sContent, bool bUnnamed,
                          int& iError, struct stat& oWritten) {
    const int iFolder = oPlace.Folder();
    const std::string sPrefix = HiddenPrefix(oPlace.Name(), TEMPORARY_MARK);
    const mode_t uMode = pOld != nullptr ? 0600 : 0666;
    std::string sTemporary;
    const CDescriptor oFile(bUnnamed ? CreateUnnamedTemporary(iFolder, uMode)
                                     : CreateNamedTemporary(iFolder, sPrefix, uMode, sTemporary));
    if (!oFile.IsOpen()) {
        if (bUnnamed && OffersNoUnnamedFiles(errno)) return EReplaced::WithNamedTemporary;
        return pOld != nullptr && FolderRefusesFiles(errno) ? EReplaced::WriteInPlace : FailedReplace(iError);
    }
    const int iFile = oFile.Get();

    EReplaced eResult = EReplaced::Done;
    if (pOld != nullptr) {
        // The new file keeps the old one's owner (which only the superuser can give) and
        // group; where it cannot get them, the file is written in place.
        struct stat oNew;
        if (::fstat(iFile, &oNew) != 0) {
            eResult = FailedReplace(iError);
        } else {
            const uid_t uOwner = oNew.st_uid != pOld->st_uid ? pOld->st_uid : static_cast<uid_t>(-1);
            const gid_t uGroup = oNew.st_gid != pOld->st_gid ? pOld->st_gid : static_cast<gid_t>(-1);
            if ((uOwner != static_cast<uid_t>(-1) || uGroup != static_cast<gid_t>(-1)) &&
                ::fchown(iFile, uOwner, uGroup) != 0)
                eResult = EReplaced::WriteInPlace;
        }
    }
    if (eResult == EReplaced::Done && !WriteAll(iFile, sContent, iError)) eResult = EReplaced::Failed;
    if (eResult == EReplaced::Done && pOld != nullptr && !KeepModeAndAttributes(oPlace, iFile, pOld->st_mode))
        eResult = EReplaced::WriteInPlace;
    if (eResult == EReplaced::Done && !Flush(iFile, iError)) eResult = EReplaced::Failed;
    if (eResult == EReplaced::Done && bUnnamed) {
        const int iLinkError = LinkIn(iFile, iFolder, sPrefix, sTemporary);
        if (iLinkError == ENOSYS)
            eResult = EReplaced::WithNamedTemporary;
        else if (iLinkError != 0)
            eResult = FailedReplace(iError, iLinkError);
    }
    // The lock stays until the rename.
    if (eResult == EReplaced::Done && !CheckClose(iFile, iError)) eResult = EReplaced::Failed;
    if (eResult == EReplaced::Done && ::renameat(iFolder, sTemporary.c_str(), iFolder, oPlace.NameText()) != 0) {
        // A file mounted in its place cannot be renamed over, only written.
        eResult = pOld != nullptr && errno == EBUSY ? EReplaced::WriteInPlace : FailedReplace(iError);
    }
    if (eResult != EReplaced::Done && !sTemporary.empty()) ::unlinkat(iFolder, sTemporary.c_str(), 0);
    if (eResult != EReplaced::Done) return eResult;
    // Make the rename itself durable.
    FlushFolder(iFolder);
    // The file we wrote, whatever the name leads to by now; the rename changed its times.
    if (::fstat(iFile, &oWritten) != 0) return FailedReplace(iError);
    return EReplaced::Done;
}

// pOld is the existing file's status, or nullptr for a new name.
ESaved SaveByRename(const CPlace& oPlace, const struct stat* pOld, const std::string& sContent, int& iError,
                    struct stat& oWritten) {
    RemoveLeftFiles(oPlace.Folder(), HiddenPrefix(oPlace.Name(), TEMPORARY_MARK), OwnerOfLeftFiles(pOld));
    EReplaced eResult = ReplaceByRename(oPlace, pOld, sContent, true, iError, oWritten);
    if (eResult == EReplaced::WithNamedTemporary)
        eResult = ReplaceByRename(oPlace, pOld, sContent, false, iError, oWritten);
    switch (eResult) {
    case EReplaced::Done:
        return ESaved::Done;
    case EReplaced::WriteInPlace:
        // The folder takes no new file, or the owner, the group, the mode or an attribute
        // cannot be kept: in place.
        return WriteInPlace(oPlace, sContent, iError, oWritten);
    case EReplaced::Failed:
    case EReplaced::WithNamedTemporary:
        break;
    }
    return Failed(iError, EIO);
}

// Times a save looks the file up anew because another save replaced it meanwhile.
const int MAX_LOOKUPS = 10;

bool Save(const std::string& sPath, const std::string& sContent, int& iError, struct stat& oWritten) {
    for (int iLookup = 0; iLookup < MAX_LOOKUPS; iLookup++) {
        CPlace oPlace;
        const int iPlaceError = oPlace.Resolve(sPath);
        if (iPlaceError != 0) return Fail(iError, iPlaceError);

        struct stat oStat;
        const bool bExists = ::fstatat(oPlace.Folder(), oPlace.NameText(), &oStat, AT_SYMLINK_NOFOLLOW) == 0;
        if (!bExists && errno != ENOENT) return Fail(iError);
        ESaved eSaved;
        if (bExists) {
            // A link made in its place since it was looked up: look again.
            if (S_ISLNK(oStat.st_mode)) continue;
            // Only a regular file is replaced. One without any write permission is
            // read-only, also for the superuser, whom access would let write anything.
            if (S_ISDIR(oStat.st_mode)) return Fail(iError, EISDIR);
            if (!S_ISREG(oStat.st_mode)) return Fail(iError, EPERM);
            if ((oStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Fail(iError, EACCES);
            if (!MayWriteInFolder(oPlace.Folder(), oStat)) return Fail(iError, EACCES);
            if (::faccessat(oPlace.Folder(), oPlace.NameText(), W_OK, 0) != 0) return Fail(iError);
            // A rename would split the hard links, or give another user's file to us where
            // we cannot give it back (only the superuser can): in place.
            const bool bInPlace = oStat.st_nlink > 1 || (oStat.st_uid != ::geteuid() && ::geteuid() != 0);
            eSaved = bInPlace ? WriteInPlace(oPlace, sContent, iError, oWritten)
                              : SaveByRename(oPlace, &oStat, sContent, iError, oWritten);
        } else {
            eSaved = SaveByRename(oPlace, nullptr, sContent, iError, oWritten);
        }
        if (eSaved == ESaved::Again) continue;
        // The copies that in-place saves which did not finish left hold content that is now
        // replaced.
        if (eSaved == ESaved::Done) {
            const uid_t uOwner = OwnerOfLeftFiles(bExists ? &oStat : nullptr);
            RemoveLeftFiles(oPlace.Folder(), HiddenPrefix(oPlace.Name(), COPY_MARK), uOwner);
        }
        return eSaved == ESaved::Done;
    }
    // Replaced again and again while we waited to write it.
    return Fail(iError, ETXTBSY);
}

}  // namespace

std::vector<std::string> LeftCopiesOf(const std::string& sPath) {
    CPlace oPlace;
    if (oPlace.Resolve(sPath) != 0) return {};
    const int iFolder = oPlace.Folder();
    struct stat oFile;
    const bool bFile = ::fstatat(iFolder, oPlace.NameText(), &oFile, AT_SYMLINK_NOFOLLOW) == 0;
    std::string sFolder = oPlace.FolderPath();
    if (sFolder.empty()) {
        sFolder = FolderOf(sPath);
        char acWorking[PATH_MAX];
        if (sFolder[0] != '/' && ::getcwd(acWorking, sizeof acWorking) != nullptr)
            sFolder = std::string(acWorking) + "/" + sFolder;
    }
    if (sFolder.back() != '/') sFolder += '/';

    // Made by a save of ours or of the file's owner.
    const uid_t uAlsoOwner = bFile ? oFile.st_uid : ::geteuid();
    std::vector<std::pair<struct timespec, std::string>> vFound;
    for (const std::string& sName : HiddenNames(iFolder, HiddenPrefix(oPlace.Name(), COPY_MARK))) {
        CDescriptor oCopy;
        struct stat oStat;
        OpenLeftFile(iFolder, sName, uAlsoOwner, true, oCopy, oStat);
        if (oCopy.IsOpen()) vFound.emplace_back(oStat.st_mtim, sFolder + sName);
    }
    std::sort(vFound.begin(), vFound.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec : a.first.tv_nsec < b.first.tv_nsec;
    });
    std::vector<std::string> vCopies;
    for (auto& o : vFound) vCopies.push_back(std::move(o.second));
    return vCopies;
}

bool MakeFolders(const std::string& sPath, int* piError) {
    CPlace oPlace;
    int iError = oPlace.Resolve(sPath, true);
    struct stat oStat;
    if (iError == 0 && ::fstatat(oPlace.Folder(), oPlace.NameText(), &oStat, AT_SYMLINK_NOFOLLOW) != 0)
        iError = errno != 0 ? errno : EIO;
    else if (iError == 0 && !S_ISDIR(oStat.st_mode))
        iError = ENOTDIR;
    if (piError != nullptr) *piError = iError;
    if (iError != 0) errno = iError;
    return iError == 0;
}

bool WriteWholeFile(const std::string& sPath, const std::string& sContent, int* piError, struct stat* pWritten) {
    int iError = 0;
    struct stat oWritten {};
    const bool bSaved = Save(sPath, sContent, iError, oWritten);
    if (piError != nullptr) *piError = bSaved ? 0 : iError;
    if (pWritten != nullptr && bSaved) *pWritten = oWritten;
    if (!bSaved) errno = iError;
    return bSaved;
}

bool CChangeLock::Take(const std::string& sPath, int& iError) {
    Release();
    iError = 0;
    CPlace oPlace;
    const int iPlaceError = oPlace.Resolve(sPath);
    if (iPlaceError != 0) return Fail(iError, iPlaceError);
    const std::string sLock = HiddenPrefix(oPlace.Name(), LOCK_MARK);
    const int iFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    CDescriptor oLock(::openat(oPlace.Folder(), sLock.c_str(), O_RDWR | O_CREAT | iFlags, 0644));
    m_bWritable = oLock.IsOpen();
    // Another user's lock file (a folder that several users share) can be locked read-only.
    if (!oLock.IsOpen() && errno == EACCES) {
        oLock.Reset(::openat(oPlace.Folder(), sLock.c_str(), O_RDONLY | iFlags));
        // None there, and the folder takes none.
        if (!oLock.IsOpen() && errno == ENOENT) return Fail(iError, EACCES);
    }
    if (!oLock.IsOpen()) return Fail(iError);
    struct stat oStat;
    if (::fstat(oLock.Get(), &oStat) != 0) return Fail(iError);
    if (!S_ISREG(oStat.st_mode)) return Fail(iError, EINVAL);
    const auto tEnd = std::chrono::steady_clock::now() + LOCK_WAIT;
    while (::flock(oLock.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return Fail(iError);
        if (std::chrono::steady_clock::now() >= tEnd) return Fail(iError, ETXTBSY);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_iFile = oLock.Get();
    oLock.Release();
    return true;
}

void CChangeLock::Release() {
    if (m_iFile >= 0) ::close(m_iFile);
    m_iFile = -1;
}

namespace {

// The count is the lock file's first 8 bytes, little-endian; a shorter file counts 0.
long long ReadChangeCount(int iLock) {
    unsigned char acCount[8] = {};
    ssize_t lRead;
    do {
        lRead = ::pread(iLock, acCount, sizeof acCount, 0);
    } while (lRead < 0 && errno == EINTR);
    if (lRead < 0) return -1;
    if (lRead < static_cast<ssize_t>(sizeof acCount)) return 0;
    uint64_t uCount = 0;
    for (int i = 7; i >= 0; i--) uCount = (uCount << 8) | acCount[i];
    return static_cast<long long>(uCount & (UINT64_MAX >> 1));
}

}  // namespace

long long CChangeLock::ChangesOf(const std::string& sPath) {
    CPlace oPlace;
    if (oPlace.Resolve(sPath) != 0) return -1;
    const std::string sLock = HiddenPrefix(oPlace.Name(), LOCK_MARK);
    const CDescriptor oLock(
        ::openat(oPlace.Folder(), sLock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!oLock.IsOpen()) return errno == ENOENT ? 0 : -1;
    struct stat oStat;
    if (::fstat(oLock.Get(), &oStat) != 0 || !S_ISREG(oStat.st_mode)) return -1;
    return ReadChangeCount(oLock.Get());
}

long long CChangeLock::Changes() const {
    return m_iFile >= 0 ? ReadChangeCount(m_iFile) : -1;
}

long long CChangeLock::CountChange() {
    const long long llCount = Changes();
    if (llCount < 0 || !m_bWritable) return -1;
    const uint64_t uNext = static_cast<uint64_t>(llCount) + 1;
    unsigned char acCount[8];
    for (int i = 0; i < 8; i++) acCount[i] = static_cast<unsigned char>(uNext >> (8 * i));
    int iError = 0;
    if (!WriteAt(m_iFile, reinterpret_cast<const char*>(acCount), sizeof acCount, 0, iError)) return -1;
    return static_cast<long long>(uNext);
}

void UseUnnamedTemporaries(bool bUse) {
    s_bUnnamedTemporaries = bUse;
}

void UseRoomReservation(bool bUse) {
    s_bRoomReservation = bUse;
}

}  // namespace sys
