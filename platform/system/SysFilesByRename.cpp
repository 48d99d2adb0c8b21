// The save that writes the content to a new file beside the target, flushed, and renames it
// over the old one.
#include "SysFilesSave.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "SysFilesHidden.h"
#include "SysFilesIO.h"

namespace sys::files {

namespace {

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

}  // namespace

ESaved SaveByRename(const CPlace& oPlace, const struct stat* pOld, const std::string& sContent, int& iError,
                    struct stat& oWritten, int iHeldLock) {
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
        return WriteInPlace(oPlace, sContent, iError, oWritten, iHeldLock);
    case EReplaced::Failed:
    case EReplaced::WithNamedTemporary:
        break;
    }
    return Failed(iError, EIO);
}

}  // namespace sys::files
