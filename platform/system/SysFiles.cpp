// The face of whole-file access: reads of regular files, the save that takes one of its two
// ways, left copies, folders, and the switches for tests.
#include "SysFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SysFilesHidden.h"
#include "SysFilesIO.h"
#include "SysFilesPlace.h"
#include "SysFilesSave.h"

namespace sys {

using files::CDescriptor;
using files::COPY_MARK;
using files::CPlace;
using files::ESaved;
using files::Fail;
using files::FolderOf;
using files::HiddenNames;
using files::HiddenPrefix;
using files::OpenLeftFile;
using files::OwnerOfLeftFiles;
using files::RemoveLeftFiles;
using files::SaveByRename;
using files::SharedFolderAllows;
using files::WriteInPlace;

namespace files {

// The switches of the tests, for the whole process.
std::atomic<bool> s_bUnnamedTemporaries{true};
std::atomic<bool> s_bRoomReservation{true};

}  // namespace files

namespace {

// A file-size limit makes a write fail with EFBIG, as a full disk does with ENOSPC; by
// default its signal would end the program first.
const struct SFileSizeSignalIgnored {
    SFileSizeSignalIgnored() { std::signal(SIGXFSZ, SIG_IGN); }
} s_oFileSizeSignalIgnored;

}  // namespace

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

// Times a save looks the file up anew because another save replaced it meanwhile.
const int MAX_LOOKUPS = 10;

}  // namespace

bool files::Save(const std::string& sPath, const std::string& sContent, int& iError, struct stat& oWritten,
                 const SHeldLock* pHeld) {
    for (int iLookup = 0; iLookup < MAX_LOOKUPS; iLookup++) {
        CPlace oPlace;
        const int iPlaceError = oPlace.Resolve(sPath);
        if (iPlaceError != 0) return Fail(iError, iPlaceError);

        // Looked at anew, not taken from Resolve: only so is a link made in its place since then seen.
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
            if (!SharedFolderAllows(oPlace.Folder(), oStat)) return Fail(iError, EACCES);
            if (::faccessat(oPlace.Folder(), oPlace.NameText(), W_OK, 0) != 0) return Fail(iError);
            // A rename would split the hard links, or give another user's file to us where
            // we cannot give it back (only the superuser can): in place.
            const bool bInPlace = oStat.st_nlink > 1 || (oStat.st_uid != ::geteuid() && ::geteuid() != 0);
            eSaved = bInPlace ? WriteInPlace(oPlace, sContent, iError, oWritten, pHeld)
                              : SaveByRename(oPlace, &oStat, sContent, iError, oWritten, pHeld);
        } else {
            eSaved = SaveByRename(oPlace, nullptr, sContent, iError, oWritten, pHeld);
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
    std::sort(vFound.begin(), vFound.end(), [](const auto& a, const auto& b) { return files::Later(b.first, a.first); });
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
    const bool bSaved = files::Save(sPath, sContent, iError, oWritten, nullptr);
    if (piError != nullptr) *piError = bSaved ? 0 : iError;
    if (pWritten != nullptr && bSaved) *pWritten = oWritten;
    if (!bSaved) errno = iError;
    return bSaved;
}

void UseUnnamedTemporaries(bool bUse) {
    files::s_bUnnamedTemporaries = bUse;
}

void UseRoomReservation(bool bUse) {
    files::s_bRoomReservation = bUse;
}

}  // namespace sys
