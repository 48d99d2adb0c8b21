#include "SysFiles.h"

#include <cerrno>
#include <cstdlib>
#include <random>

#include <fcntl.h>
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

// Writes everything; a write that makes no progress (it returns 0) is a failure, not a
// reason to try forever.
bool WriteAll(int iFile, const std::string& sContent) {
    const char* pc = sContent.data();
    size_t uLeft = sContent.size();
    while (uLeft > 0) {
        const ssize_t lWritten = ::write(iFile, pc, uLeft);
        if (lWritten < 0 && errno == EINTR) continue;
        if (lWritten <= 0) return false;
        pc += lWritten;
        uLeft -= static_cast<size_t>(lWritten);
    }
    return true;
}

// Write errors of the device show up here at the latest; a file system that keeps no
// such promise (EINVAL) is no failure.
bool Flush(int iFile) {
    return ::fsync(iFile) == 0 || errno == EINVAL || errno == ENOTSUP;
}

// A new file beside the target, created with a name of its own (mode as given, less the
// umask). -1 with errno set when the folder takes none.
int CreateTemporary(const std::string& sFolder, mode_t uMode, std::string& sName) {
    static const char acLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::minstd_rand oRandom(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    for (int iTry = 0; iTry < 100; iTry++) {
        sName = sFolder + "/.TombasilSave-";
        for (int i = 0; i < 8; i++) sName += acLetters[oRandom() % (sizeof acLetters - 1)];
        const int iFile = ::open(sName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, uMode);
        if (iFile >= 0 || errno != EEXIST) return iFile;
    }
    errno = EEXIST;
    return -1;
}

// Truncates the existing regular file and writes the content into it.
bool WriteInPlace(const std::string& sTarget, const std::string& sContent) {
    const int iFile = ::open(sTarget.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (iFile < 0) return false;
    // It must still be the regular file that was checked before anything is cut.
    struct stat oStat;
    bool bOk = ::fstat(iFile, &oStat) == 0 && S_ISREG(oStat.st_mode);
    if (bOk) {
        const int iFlags = ::fcntl(iFile, F_GETFL);
        if (iFlags >= 0) ::fcntl(iFile, F_SETFL, iFlags & ~O_NONBLOCK);
        bOk = ::ftruncate(iFile, 0) == 0 && WriteAll(iFile, sContent) && Flush(iFile);
    }
    if (::close(iFile) != 0) bOk = false;
    return bOk;
}

// A folder that takes no new file may still let us write a file we may write.
bool FolderRefusesFiles(int iError) {
    return iError == EACCES || iError == EPERM || iError == EROFS;
}

enum class EReplaced { Done, Failed, WriteInPlace };

// The content goes to a new file beside the target, which is flushed and renamed over it.
// pOld is the existing file's status, or nullptr for a new name.
EReplaced ReplaceByRename(const std::string& sTarget, const struct stat* pOld, const std::string& sContent) {
    const std::string sFolder = FolderOf(sTarget);
    std::string sTemporary;
    const int iFile = CreateTemporary(sFolder, pOld != nullptr ? 0600 : 0666, sTemporary);
    if (iFile < 0) return pOld != nullptr && FolderRefusesFiles(errno) ? EReplaced::WriteInPlace : EReplaced::Failed;

    EReplaced eResult = EReplaced::Done;
    if (pOld != nullptr) {
        // The new file keeps the old one's group and mode; a group that it cannot get
        // means writing in place.
        struct stat oNew;
        if (::fstat(iFile, &oNew) != 0)
            eResult = EReplaced::Failed;
        else if (oNew.st_gid != pOld->st_gid && ::fchown(iFile, static_cast<uid_t>(-1), pOld->st_gid) != 0)
            eResult = EReplaced::WriteInPlace;
        else
            ::fchmod(iFile, pOld->st_mode & 07777);  // best effort: some file systems keep their own modes
    }
    if (eResult == EReplaced::Done && !(WriteAll(iFile, sContent) && Flush(iFile))) eResult = EReplaced::Failed;
    if (::close(iFile) != 0 && eResult == EReplaced::Done) eResult = EReplaced::Failed;
    if (eResult == EReplaced::Done && ::rename(sTemporary.c_str(), sTarget.c_str()) != 0)
        // A file mounted in its place cannot be renamed over, only written.
        eResult = pOld != nullptr && errno == EBUSY ? EReplaced::WriteInPlace : EReplaced::Failed;
    if (eResult != EReplaced::Done) {
        ::unlink(sTemporary.c_str());
        return eResult;
    }
    // Make the rename itself durable.
    const int iFolder = ::open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFolder >= 0) {
        ::fsync(iFolder);
        ::close(iFolder);
    }
    return EReplaced::Done;
}

}  // namespace

namespace {
bool WriteWholeFileOnce(const std::string& sPath, const std::string& sContent);
}

bool WriteWholeFile(const std::string& sPath, const std::string& sContent, int* piError) {
    errno = 0;
    const bool bOk = WriteWholeFileOnce(sPath, sContent);
    if (piError != nullptr) *piError = bOk ? 0 : (errno != 0 ? errno : EACCES);
    return bOk;
}

namespace {
bool WriteWholeFileOnce(const std::string& sPath, const std::string& sContent) {
    if (sPath.empty()) return false;
    std::string sTarget;
    if (!FollowLinks(sPath, sTarget)) return false;

    struct stat oStat;
    const bool bExists = ::stat(sTarget.c_str(), &oStat) == 0;
    if (!bExists && errno != ENOENT) return false;
    if (bExists) {
        // Only a regular file is replaced. One without any write permission is read-only,
        // also for the superuser, whom access() would let write anything.
        if (!S_ISREG(oStat.st_mode)) return false;
        if ((oStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(sTarget.c_str(), W_OK) != 0)
            return false;
        // A rename would split the hard links or give the file to us.
        if (oStat.st_nlink > 1 || oStat.st_uid != ::geteuid()) return WriteInPlace(sTarget, sContent);
    }
    switch (ReplaceByRename(sTarget, bExists ? &oStat : nullptr, sContent)) {
    case EReplaced::Done:
        return true;
    case EReplaced::WriteInPlace:
        return WriteInPlace(sTarget, sContent);
    case EReplaced::Failed:
        break;
    }
    return false;
}
}  // namespace

}  // namespace sys
