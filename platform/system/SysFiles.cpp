#include "SysFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <random>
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
    if (sPath.empty()) return nullptr;
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int iFile = ::open(sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (iFile < 0) return nullptr;
    struct stat oStat;
    if (::fstat(iFile, &oStat) != 0 || !S_ISREG(oStat.st_mode)) {
        ::close(iFile);
        return nullptr;
    }
    const int iFlags = ::fcntl(iFile, F_GETFL);
    if (iFlags >= 0) ::fcntl(iFile, F_SETFL, iFlags & ~O_NONBLOCK);
    std::FILE* pFile = ::fdopen(iFile, "rb");
    if (pFile == nullptr) ::close(iFile);
    return pFile;
}

bool ReadWholeFile(const std::string& sPath, std::string& sContent) {
    sContent.clear();
    std::FILE* pFile = OpenRegularFile(sPath);
    if (pFile == nullptr) return false;
    char acBuffer[65536];
    size_t n;
    while ((n = std::fread(acBuffer, 1, sizeof acBuffer, pFile)) > 0) sContent.append(acBuffer, n);
    const bool bOk = !std::ferror(pFile);
    std::fclose(pFile);
    if (!bOk) sContent.clear();
    return bOk;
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

// The file a path names after its symbolic links, also where a link names a file that
// does not exist yet (it is created there). False for a loop of links.
bool FollowLinks(const std::string& sPath, std::string& sTarget) {
    sTarget = sPath;
    struct stat oStat;
    for (int i = 0; i < MAX_LINKS; i++) {
        if (::lstat(sTarget.c_str(), &oStat) != 0 || !S_ISLNK(oStat.st_mode)) return true;
        char* pcResolved = ::realpath(sTarget.c_str(), nullptr);
        if (pcResolved != nullptr) {
            sTarget = pcResolved;
            std::free(pcResolved);
            return true;
        }
        char acLink[4096];
        const ssize_t lLength = ::readlink(sTarget.c_str(), acLink, sizeof acLink);
        if (lLength <= 0 || static_cast<size_t>(lLength) >= sizeof acLink) return false;
        std::string sLink(acLink, static_cast<size_t>(lLength));
        const size_t uSlash = sTarget.rfind('/');
        if (sLink[0] != '/' && uSlash != std::string::npos) sLink = sTarget.substr(0, uSlash + 1) + sLink;
        sTarget = sLink;
    }
    return false;
}

// Keeps the reason of the first call that failed; always false, so that a failure reads
// "return Fail(iError);".
bool Fail(int& iError, int iReason = errno) {
    if (iError == 0) iError = iReason != 0 ? iReason : EIO;
    return false;
}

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

// A running save holds a lock on its temporary, which the system gives up when the process
// ends in any way: a temporary that can be locked was left by a save that did not finish.
// False only when another process holds the lock; a file system without locks cannot tell.
bool Lock(int iFile) {
    return ::flock(iFile, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Removes the hidden files of the target with the prefix that ended saves left: regular
// files of ours whose lock is free. One that is still locked belongs to a save that is
// running now, and is left alone. uAlsoOwner: another owner whose files count as ours (the
// superuser gives its temporaries to the target's owner).
void RemoveLeftFiles(const std::string& sFolder, const std::string& sPrefix, uid_t uAlsoOwner) {
    DIR* pFolder = ::opendir(sFolder.c_str());
    if (pFolder == nullptr) return;
    while (const dirent* pEntry = ::readdir(pFolder)) {
        const std::string sName = pEntry->d_name;
        if (sName.size() != sPrefix.size() + TEMPORARY_LETTERS || sName.compare(0, sPrefix.size(), sPrefix) != 0)
            continue;
        const std::string sPath = sFolder + "/" + sName;
        const int iFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        int iFile = ::open(sPath.c_str(), O_RDONLY | iFlags);
        // The mode of the old file (given to the temporary) may let us write it only.
        if (iFile < 0 && errno == EACCES) iFile = ::open(sPath.c_str(), O_WRONLY | iFlags);
        if (iFile < 0) continue;
        struct stat oOpened, oNamed;
        if (::fstat(iFile, &oOpened) == 0 && S_ISREG(oOpened.st_mode) &&
            (oOpened.st_uid == ::geteuid() || oOpened.st_uid == uAlsoOwner) &&
            ::flock(iFile, LOCK_EX | LOCK_NB) == 0 && ::lstat(sPath.c_str(), &oNamed) == 0 &&
            SameFile(oOpened, oNamed))
            ::unlink(sPath.c_str());
        ::close(iFile);
    }
    ::closedir(pFolder);
}

// A new hidden file beside the target, created with a name of its own (mode as given,
// less the umask) and locked. -1 with errno set when the folder takes none.
int CreateNamedTemporary(const std::string& sFolder, const std::string& sPrefix, mode_t uMode,
                         std::string& sName) {
    for (int iTry = 0; iTry < 100; iTry++) {
        sName = sFolder + "/" + sPrefix + RandomLetters();
        const int iFile = ::open(sName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, uMode);
        if (iFile < 0 && errno != EEXIST) return -1;
        if (iFile < 0) continue;
        // Between its creation and the lock another save may have taken it for a left one
        // (it then removes it): only a file that is still ours under its name will do.
        struct stat oOpened, oNamed;
        if (Lock(iFile) && ::fstat(iFile, &oOpened) == 0 && ::lstat(sName.c_str(), &oNamed) == 0 &&
            SameFile(oOpened, oNamed))
            return iFile;
        ::close(iFile);
    }
    errno = EEXIST;
    return -1;
}

// A new file without a name in the folder, which the system removes with the process
// unless it is linked in. -1 with errno set; EOPNOTSUPP, EISDIR or EINVAL where the file
// system (or the system) offers none.
int CreateUnnamedTemporary(const std::string& sFolder, mode_t uMode) {
#ifdef O_TMPFILE
    if (s_bUnnamedTemporaries) {
        const int iFile = ::open(sFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, uMode);
        // Locked so that, once linked in, its name is left alone by other saves.
        if (iFile >= 0) Lock(iFile);
        return iFile;
    }
#endif
    (void)sFolder;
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
int LinkIn(int iFile, const std::string& sFolder, const std::string& sPrefix, std::string& sName) {
    const std::string sOwnFile = "/proc/self/fd/" + std::to_string(iFile);
    errno = EEXIST;
    for (int iTry = 0; iTry < 100; iTry++) {
        sName = sFolder + "/" + sPrefix + RandomLetters();
        if (::linkat(AT_FDCWD, sOwnFile.c_str(), AT_FDCWD, sName.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno == EEXIST) continue;
        if (errno != ENOENT) break;
        // Without /proc: the descriptor itself, which the system may refuse to us (EPERM).
        if (::linkat(iFile, "", AT_FDCWD, sName.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno == EEXIST) continue;
        // With the folder still there, this system links no unnamed file for us.
        if (::access(sFolder.c_str(), F_OK) == 0) errno = ENOSYS;
        break;
    }
    const int iError = errno;
    sName.clear();
    return iError;
}

// A close reports late write errors (network file systems). A copy of the descriptor is
// closed, so that the file stays open (and locked) for what follows.
bool CheckClose(int iFile, int& iError) {
    const int iCopy = ::dup(iFile);
    if (iCopy < 0 || ::close(iCopy) != 0) return Fail(iError);
    return true;
}

// Makes the names made or changed in the folder durable.
void FlushFolder(const std::string& sFolder) {
    const int iFolder = ::open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFolder >= 0) {
        ::fsync(iFolder);
        ::close(iFolder);
    }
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

// Writes the old content back from its copy, at its old length and with its old mode.
bool WriteBack(int iFile, int iCopy, const struct stat& oOld) {
    int iError = 0;
    if (!CopyBytes(iCopy, iFile, oOld.st_size, iError) || ::ftruncate(iFile, oOld.st_size) != 0) return false;
    KeepMode(iFile, oOld.st_mode);
    return Flush(iFile, iError);
}

// A folder that takes no new file may still let us write a file we may write.
bool FolderRefusesFiles(int iError) {
    return iError == EACCES || iError == EPERM || iError == EROFS;
}

// Overwrites the existing regular file with the content and cuts it to the content's
// length. First a copy of the old content goes beside it, flushed: a failure writes the
// old content back from the copy, a kill leaves the copy (which the next save of the file
// removes), and the copy goes once the new content is on the disk. Where the folder takes
// no new file, or we may write the file but not read it, there is no copy: a kill or a
// write error in the middle then leaves the file partly overwritten.
bool WriteInPlace(const std::string& sTarget, const std::string& sContent, int& iError) {
    const int iFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int iFile = ::open(sTarget.c_str(), O_RDWR | iFlags);
    const bool bReadable = iFile >= 0;
    if (iFile < 0 && errno == EACCES) iFile = ::open(sTarget.c_str(), O_WRONLY | iFlags);
    if (iFile < 0) return Fail(iError);
    // It must still be the regular file that was checked before anything is overwritten.
    struct stat oStat;
    bool bOk = ::fstat(iFile, &oStat) == 0 || Fail(iError);
    if (bOk && !S_ISREG(oStat.st_mode)) bOk = Fail(iError, EPERM);
    const bool bChecked = bOk;
    if (bOk) {
        const int iFileFlags = ::fcntl(iFile, F_GETFL);
        if (iFileFlags >= 0) ::fcntl(iFile, F_SETFL, iFileFlags & ~O_NONBLOCK);
    }

    const std::string sFolder = FolderOf(sTarget);
    std::string sCopy;
    int iCopy = -1;
    if (bOk && bReadable) {
        // Readable by its maker alone, and locked while the save runs.
        iCopy = CreateNamedTemporary(sFolder, HiddenPrefix(sTarget, COPY_MARK), 0600, sCopy);
        if (iCopy < 0 && !FolderRefusesFiles(errno)) bOk = Fail(iError);
        if (iCopy >= 0) {
            bOk = CopyBytes(iFile, iCopy, oStat.st_size, iError) && Flush(iCopy, iError) &&
                  CheckClose(iCopy, iError);
            if (bOk) FlushFolder(sFolder);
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
    // Where the old content cannot be written back, its copy stays.
    if (iCopy >= 0) {
        if (bOk || !bOverwritten || WriteBack(iFile, iCopy, oStat)) ::unlink(sCopy.c_str());
        ::close(iCopy);
    }
    // Also after a refused reservation, or a failure without a copy.
    if (bChecked) KeepMode(iFile, oStat.st_mode);
    ::close(iFile);
    return bOk;
}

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
// an attribute cannot be given, or one that the new file has of its own (an ACL that the
// folder's default gave it) cannot be taken away.
bool KeepModeAndAttributes(const std::string& sOld, int iNew, mode_t uMode) {
    std::string sOldList, sNewList;
    if (!ReadAttribute([&](char* pc, size_t n) { return ::listxattr(sOld.c_str(), pc, n); }, sOldList) &&
        errno != ENOTSUP)
        return false;
    if (!ReadAttribute([&](char* pc, size_t n) { return ::flistxattr(iNew, pc, n); }, sNewList) &&
        errno != ENOTSUP)
        return false;
    const std::vector<std::string> vOld = AttributeNames(sOldList);
    for (const std::string& sName : AttributeNames(sNewList))
        if (std::find(vOld.begin(), vOld.end(), sName) == vOld.end() && ::fremovexattr(iNew, sName.c_str()) != 0 &&
            errno != ENODATA)
            return false;
    ::fchmod(iNew, uMode & 07777);  // best effort: some file systems keep their own modes
    for (const std::string& sName : vOld) {
        std::string sValue, sNewValue;
        if (!ReadAttribute([&](char* pc, size_t n) { return ::getxattr(sOld.c_str(), sName.c_str(), pc, n); },
                           sValue)) {
            if (errno == ENODATA) continue;  // removed in between
            return false;
        }
        if (ReadAttribute([&](char* pc, size_t n) { return ::fgetxattr(iNew, sName.c_str(), pc, n); }, sNewValue) &&
            sNewValue == sValue)
            continue;
        if (::fsetxattr(iNew, sName.c_str(), sValue.data(), sValue.size(), 0) != 0) return false;
    }
    return true;
}

enum class EReplaced { Done, Failed, WriteInPlace, WithNamedTemporary };

EReplaced Failed(int& iError, int iReason = errno) {
    Fail(iError, iReason);
    return EReplaced::Failed;
}

// The content goes to a new file beside the target, which is flushed and renamed over it.
// pOld is the existing file's status, or nullptr for a new name. bUnnamed: the new file
// has no name until it is complete.
EReplaced ReplaceByRename(const std::string& sTarget, const struct stat* pOld, const std::string& sContent,
                          bool bUnnamed, int& iError) {
    const std::string sFolder = FolderOf(sTarget);
    const std::string sPrefix = HiddenPrefix(sTarget, TEMPORARY_MARK);
    const mode_t uMode = pOld != nullptr ? 0600 : 0666;
    std::string sTemporary;
    const int iFile = bUnnamed ? CreateUnnamedTemporary(sFolder, uMode)
                               : CreateNamedTemporary(sFolder, sPrefix, uMode, sTemporary);
    if (iFile < 0) {
        if (bUnnamed && OffersNoUnnamedFiles(errno)) return EReplaced::WithNamedTemporary;
        return pOld != nullptr && FolderRefusesFiles(errno) ? EReplaced::WriteInPlace : Failed(iError);
    }

    EReplaced eResult = EReplaced::Done;
    if (pOld != nullptr) {
        // The new file keeps the old one's owner (which only the superuser can give) and
        // group; where it cannot get them, the file is written in place.
        struct stat oNew;
        if (::fstat(iFile, &oNew) != 0) {
            eResult = Failed(iError);
        } else {
            const uid_t uOwner = oNew.st_uid != pOld->st_uid ? pOld->st_uid : static_cast<uid_t>(-1);
            const gid_t uGroup = oNew.st_gid != pOld->st_gid ? pOld->st_gid : static_cast<gid_t>(-1);
            if ((uOwner != static_cast<uid_t>(-1) || uGroup != static_cast<gid_t>(-1)) &&
                ::fchown(iFile, uOwner, uGroup) != 0)
                eResult = EReplaced::WriteInPlace;
        }
    }
    if (eResult == EReplaced::Done && !WriteAll(iFile, sContent, iError)) eResult = EReplaced::Failed;
    if (eResult == EReplaced::Done && pOld != nullptr && !KeepModeAndAttributes(sTarget, iFile, pOld->st_mode))
        eResult = EReplaced::WriteInPlace;
    if (eResult == EReplaced::Done && !Flush(iFile, iError)) eResult = EReplaced::Failed;
    if (eResult == EReplaced::Done && bUnnamed) {
        const int iLinkError = LinkIn(iFile, sFolder, sPrefix, sTemporary);
        if (iLinkError == ENOSYS)
            eResult = EReplaced::WithNamedTemporary;
        else if (iLinkError != 0)
            eResult = Failed(iError, iLinkError);
    }
    // The lock stays until the rename.
    if (eResult == EReplaced::Done && !CheckClose(iFile, iError)) eResult = EReplaced::Failed;
    if (eResult == EReplaced::Done && ::rename(sTemporary.c_str(), sTarget.c_str()) != 0) {
        // A file mounted in its place cannot be renamed over, only written.
        eResult = pOld != nullptr && errno == EBUSY ? EReplaced::WriteInPlace : Failed(iError);
    }
    if (eResult != EReplaced::Done && !sTemporary.empty()) ::unlink(sTemporary.c_str());
    ::close(iFile);
    if (eResult != EReplaced::Done) return eResult;
    // Make the rename itself durable.
    FlushFolder(sFolder);
    return EReplaced::Done;
}

// Hidden files that ended saves left count as ours, and for the superuser (which gives
// its temporaries to the target's owner) also those of the target's owner.
uid_t OwnerOfLeftFiles(const struct stat* pOld) {
    return pOld != nullptr && ::geteuid() == 0 ? pOld->st_uid : ::geteuid();
}

// pOld is the existing file's status, or nullptr for a new name.
bool SaveByRename(const std::string& sTarget, const struct stat* pOld, const std::string& sContent, int& iError) {
    RemoveLeftFiles(FolderOf(sTarget), HiddenPrefix(sTarget, TEMPORARY_MARK), OwnerOfLeftFiles(pOld));
    EReplaced eResult = ReplaceByRename(sTarget, pOld, sContent, true, iError);
    if (eResult == EReplaced::WithNamedTemporary) eResult = ReplaceByRename(sTarget, pOld, sContent, false, iError);
    switch (eResult) {
    case EReplaced::Done:
        return true;
    case EReplaced::WriteInPlace:
        // The folder takes no new file, or the owner, the group or an attribute cannot be
        // kept: in place.
        return WriteInPlace(sTarget, sContent, iError);
    case EReplaced::Failed:
    case EReplaced::WithNamedTemporary:
        break;
    }
    return Fail(iError, EIO);
}

bool Save(const std::string& sPath, const std::string& sContent, int& iError) {
    if (sPath.empty()) return Fail(iError, ENOENT);
    std::string sTarget;
    if (!FollowLinks(sPath, sTarget)) return Fail(iError, ELOOP);

    struct stat oStat;
    const bool bExists = ::stat(sTarget.c_str(), &oStat) == 0;
    if (!bExists && errno != ENOENT) return Fail(iError);
    bool bSaved;
    if (bExists) {
        // Only a regular file is replaced. One without any write permission is read-only,
        // also for the superuser, whom access() would let write anything.
        if (S_ISDIR(oStat.st_mode)) return Fail(iError, EISDIR);
        if (!S_ISREG(oStat.st_mode)) return Fail(iError, EPERM);
        if ((oStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Fail(iError, EACCES);
        if (::access(sTarget.c_str(), W_OK) != 0) return Fail(iError);
        // A rename would split the hard links, or give another user's file to us where we
        // cannot give it back (only the superuser can): in place.
        const bool bInPlace = oStat.st_nlink > 1 || (oStat.st_uid != ::geteuid() && ::geteuid() != 0);
        bSaved = bInPlace ? WriteInPlace(sTarget, sContent, iError) : SaveByRename(sTarget, &oStat, sContent, iError);
    } else {
        bSaved = SaveByRename(sTarget, nullptr, sContent, iError);
    }
    // The copies that in-place saves which did not finish left hold content that is now
    // replaced.
    if (bSaved) {
        const uid_t uOwner = OwnerOfLeftFiles(bExists ? &oStat : nullptr);
        RemoveLeftFiles(FolderOf(sTarget), HiddenPrefix(sTarget, COPY_MARK), uOwner);
    }
    return bSaved;
}

}  // namespace

std::vector<std::string> LeftCopiesOf(const std::string& sPath) {
    std::vector<std::pair<struct timespec, std::string>> vFound;
    std::string sTarget;
    if (sPath.empty() || !FollowLinks(sPath, sTarget)) return {};
    const std::string sFolder = FolderOf(sTarget);
    const std::string sPrefix = HiddenPrefix(sTarget, COPY_MARK);
    DIR* pFolder = ::opendir(sFolder.c_str());
    if (pFolder == nullptr) return {};
    while (const dirent* pEntry = ::readdir(pFolder)) {
        const std::string sName = pEntry->d_name;
        if (sName.size() != sPrefix.size() + TEMPORARY_LETTERS || sName.compare(0, sPrefix.size(), sPrefix) != 0)
            continue;
        const std::string sCopy = sFolder + "/" + sName;
        const int iFile = ::open(sCopy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (iFile < 0) continue;
        struct stat oStat;
        // A copy that is locked belongs to a save that is running now.
        if (::fstat(iFile, &oStat) == 0 && S_ISREG(oStat.st_mode) && ::flock(iFile, LOCK_SH | LOCK_NB) == 0)
            vFound.emplace_back(oStat.st_mtim, sCopy);
        ::close(iFile);
    }
    ::closedir(pFolder);
    std::sort(vFound.begin(), vFound.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec : a.first.tv_nsec < b.first.tv_nsec;
    });
    std::vector<std::string> vCopies;
    for (auto& o : vFound) vCopies.push_back(std::move(o.second));
    return vCopies;
}

bool WriteWholeFile(const std::string& sPath, const std::string& sContent, int* piError) {
    int iError = 0;
    const bool bSaved = Save(sPath, sContent, iError);
    if (piError != nullptr) *piError = bSaved ? 0 : iError;
    if (!bSaved) errno = iError;
    return bSaved;
}

void UseUnnamedTemporaries(bool bUse) {
    s_bUnnamedTemporaries = bUse;
}

void UseRoomReservation(bool bUse) {
    s_bRoomReservation = bUse;
}

}  // namespace sys
