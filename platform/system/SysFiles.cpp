#include "SysFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// Writes everything; a write that makes no progress (it returns 0) is a failure, not a
// reason to try forever.
bool WriteAll(int iFile, const std::string& sContent, int& iError) {
    const char* pc = sContent.data();
    size_t uLeft = sContent.size();
    while (uLeft > 0) {
        const ssize_t lWritten = ::write(iFile, pc, uLeft);
        if (lWritten < 0 && errno == EINTR) continue;
        if (lWritten <= 0) return Fail(iError, lWritten < 0 ? errno : EIO);
        pc += lWritten;
        uLeft -= static_cast<size_t>(lWritten);
    }
    return true;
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

const char TEMPORARY_MARK[] = ".TombasilSave-";
const size_t TEMPORARY_LETTERS = 8;
// Bytes of the target's name that a temporary's name carries, well within the 255 of a
// file name.
const size_t TARGET_NAME_ROOM = 200;

// The temporaries of a target are named "." + its name + the mark + letters, so that a
// save finds those of its own target. A long name is cut at a whole UTF-8 character.
std::string TemporaryPrefix(const std::string& sTarget) {
    std::string sName = sTarget.substr(sTarget.rfind('/') + 1);
    if (sName.size() > TARGET_NAME_ROOM) {
        size_t n = TARGET_NAME_ROOM;
        while (n > 0 && (static_cast<unsigned char>(sName[n]) & 0xC0) == 0x80) n--;
        sName.resize(n);
    }
    return "." + sName + TEMPORARY_MARK;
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

// Removes the temporaries of the target that ended saves left: regular files of ours with
// the target's prefix whose lock is free. One that is still locked belongs to a save that
// is running now, and is left alone.
void RemoveLeftTemporaries(const std::string& sFolder, const std::string& sPrefix) {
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
        if (::fstat(iFile, &oOpened) == 0 && S_ISREG(oOpened.st_mode) && oOpened.st_uid == ::geteuid() &&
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
        const int iFile = ::open(sName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, uMode);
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

// Overwrites the existing regular file with the content and cuts it to the content's length.
bool WriteInPlace(const std::string& sTarget, const std::string& sContent, int& iError) {
    const int iFile = ::open(sTarget.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (iFile < 0) return Fail(iError);
    // It must still be the regular file that was checked before anything is overwritten.
    struct stat oStat;
    bool bOk = ::fstat(iFile, &oStat) == 0 || Fail(iError);
    if (bOk && !S_ISREG(oStat.st_mode)) bOk = Fail(iError, EPERM);
    if (bOk) {
        const int iFlags = ::fcntl(iFile, F_GETFL);
        if (iFlags >= 0) ::fcntl(iFile, F_SETFL, iFlags & ~O_NONBLOCK);
        // The room for the new content (and for the old, which may have holes) is taken
        // before the first old byte is overwritten, so that a full disk or a file-size limit
        // refuses the save here. The call is the system's own: the library's stand-in for
        // file systems without it would write. Those save as before, without the reservation.
        const off_t lRoom = std::max<off_t>(oStat.st_size, static_cast<off_t>(sContent.size()));
        if (lRoom > 0 && ::fallocate(iFile, 0, 0, lRoom) != 0 && errno != EOPNOTSUPP && errno != EINVAL &&
            errno != ENOSYS) {
            bOk = Fail(iError);
            // A refused reservation may have grown the file by zeros: back to its old length.
            struct stat oNow;
            if (::fstat(iFile, &oNow) == 0 && oNow.st_size != oStat.st_size) ::ftruncate(iFile, oStat.st_size);
        }
    }
    if (bOk) {
        bOk = WriteAll(iFile, sContent, iError);
        if (bOk && ::ftruncate(iFile, static_cast<off_t>(sContent.size())) != 0) bOk = Fail(iError);
        if (bOk) bOk = Flush(iFile, iError);
    }
    if (::close(iFile) != 0 && bOk) bOk = Fail(iError);
    return bOk;
}

// A folder that takes no new file may still let us write a file we may write.
bool FolderRefusesFiles(int iError) {
    return iError == EACCES || iError == EPERM || iError == EROFS;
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
    const std::string sPrefix = TemporaryPrefix(sTarget);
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
        // The new file keeps the old one's group and mode; a group that it cannot get
        // means writing in place.
        struct stat oNew;
        if (::fstat(iFile, &oNew) != 0)
            eResult = Failed(iError);
        else if (oNew.st_gid != pOld->st_gid && ::fchown(iFile, static_cast<uid_t>(-1), pOld->st_gid) != 0)
            eResult = EReplaced::WriteInPlace;
        else
            ::fchmod(iFile, pOld->st_mode & 07777);  // best effort: some file systems keep their own modes
    }
    if (eResult == EReplaced::Done && !(WriteAll(iFile, sContent, iError) && Flush(iFile, iError)))
        eResult = EReplaced::Failed;
    if (eResult == EReplaced::Done && bUnnamed) {
        const int iLinkError = LinkIn(iFile, sFolder, sPrefix, sTemporary);
        if (iLinkError == ENOSYS)
            eResult = EReplaced::WithNamedTemporary;
        else if (iLinkError != 0)
            eResult = Failed(iError, iLinkError);
    }
    // A close reports late write errors (network file systems). A copy of the descriptor
    // is closed, so that the lock stays until the rename.
    if (eResult == EReplaced::Done) {
        const int iCopy = ::dup(iFile);
        if (iCopy < 0 || ::close(iCopy) != 0) eResult = Failed(iError);
    }
    if (eResult == EReplaced::Done && ::rename(sTemporary.c_str(), sTarget.c_str()) != 0) {
        // A file mounted in its place cannot be renamed over, only written.
        eResult = pOld != nullptr && errno == EBUSY ? EReplaced::WriteInPlace : Failed(iError);
    }
    if (eResult != EReplaced::Done && !sTemporary.empty()) ::unlink(sTemporary.c_str());
    ::close(iFile);
    if (eResult != EReplaced::Done) return eResult;
    // Make the rename itself durable.
    const int iFolder = ::open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFolder >= 0) {
        ::fsync(iFolder);
        ::close(iFolder);
    }
    return EReplaced::Done;
}

bool Save(const std::string& sPath, const std::string& sContent, int& iError) {
    if (sPath.empty()) return Fail(iError, ENOENT);
    std::string sTarget;
    if (!FollowLinks(sPath, sTarget)) return Fail(iError, ELOOP);

    struct stat oStat;
    const bool bExists = ::stat(sTarget.c_str(), &oStat) == 0;
    if (!bExists && errno != ENOENT) return Fail(iError);
    if (bExists) {
        // Only a regular file is replaced. One without any write permission is read-only,
        // also for the superuser, whom access() would let write anything.
        if (S_ISDIR(oStat.st_mode)) return Fail(iError, EISDIR);
        if (!S_ISREG(oStat.st_mode)) return Fail(iError, EPERM);
        if ((oStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Fail(iError, EACCES);
        if (::access(sTarget.c_str(), W_OK) != 0) return Fail(iError);
        // A rename would split the hard links or give the file to us: in place, which no
        // system makes atomic, so a kill in the middle of it leaves the file cut.
        if (oStat.st_nlink > 1 || oStat.st_uid != ::geteuid()) return WriteInPlace(sTarget, sContent, iError);
    }
    RemoveLeftTemporaries(FolderOf(sTarget), TemporaryPrefix(sTarget));
    const struct stat* pOld = bExists ? &oStat : nullptr;
    EReplaced eResult = ReplaceByRename(sTarget, pOld, sContent, true, iError);
    if (eResult == EReplaced::WithNamedTemporary) eResult = ReplaceByRename(sTarget, pOld, sContent, false, iError);
    switch (eResult) {
    case EReplaced::Done:
        return true;
    case EReplaced::WriteInPlace:
        // The folder takes no new file or the group cannot be kept: in place, not atomic.
        return WriteInPlace(sTarget, sContent, iError);
    case EReplaced::Failed:
    case EReplaced::WithNamedTemporary:
        break;
    }
    return Fail(iError, EIO);
}

}  // namespace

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

}  // namespace sys
