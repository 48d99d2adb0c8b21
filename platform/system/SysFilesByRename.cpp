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

// The content goes to a new file beside the target, which is flushed and renamed over it.
// pOld is the existing file's status, or nullptr for a new name. bUnnamed: the new file
// has no name until it is complete.
ESaved ReplaceByRename(const CPlace& oPlace, const struct stat* pOld, const std::string& sContent, bool bUnnamed,
                       const SHeldLock* pHeld, int& iError, struct stat& oWritten) {
    const int iFolder = oPlace.Folder();
    const std::string sPrefix = HiddenPrefix(oPlace.Name(), TEMPORARY_MARK);
    const mode_t uMode = pOld != nullptr ? 0600 : 0666;
    std::string sTemporary;
    const CDescriptor oFile(bUnnamed ? CreateUnnamedTemporary(iFolder, uMode)
                                     : CreateNamedTemporary(iFolder, sPrefix, uMode, sTemporary));
    if (!oFile.IsOpen()) {
        if (bUnnamed && OffersNoUnnamedFiles(errno)) return ESaved::WithNamedTemporary;
        return pOld != nullptr && FolderRefusesFiles(errno) ? ESaved::InPlace : Failed(iError);
    }
    const int iFile = oFile.Get();

    ESaved eResult = ESaved::Done;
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
                eResult = ESaved::InPlace;
        }
    }
    if (eResult == ESaved::Done && !WriteAll(iFile, sContent, iError)) eResult = ESaved::Failed;
    if (eResult == ESaved::Done && pOld != nullptr && !KeepModeAndAttributes(oPlace, iFile, pOld->st_mode))
        eResult = ESaved::InPlace;
    if (eResult == ESaved::Done && pHeld != nullptr) GiveNewTime(iFile, pHeld->oFoundModified);
    if (eResult == ESaved::Done && !Flush(iFile, iError)) eResult = ESaved::Failed;
    if (eResult == ESaved::Done && bUnnamed) {
        const int iLinkError = LinkIn(iFile, iFolder, sPrefix, sTemporary);
        if (iLinkError == ENOSYS)
            eResult = ESaved::WithNamedTemporary;
        else if (iLinkError != 0)
            eResult = Failed(iError, iLinkError);
    }
    // The lock stays until the rename.
    if (eResult == ESaved::Done && !CheckClose(iFile, iError)) eResult = ESaved::Failed;
    if (eResult == ESaved::Done && ::renameat(iFolder, sTemporary.c_str(), iFolder, oPlace.NameText()) != 0) {
        // A file mounted in its place cannot be renamed over, only written.
        eResult = pOld != nullptr && errno == EBUSY ? ESaved::InPlace : Failed(iError);
    }
    if (eResult != ESaved::Done && !sTemporary.empty()) ::unlinkat(iFolder, sTemporary.c_str(), 0);
    if (eResult != ESaved::Done) return eResult;
    // Make the rename itself durable.
    FlushFolder(iFolder);
    // The file we wrote, whatever the name leads to by now; the rename changed its times.
    if (::fstat(iFile, &oWritten) != 0) return Failed(iError);
    return ESaved::Done;
}

}  // namespace

ESaved SaveByRename(const CPlace& oPlace, const struct stat* pOld, const std::string& sContent, int& iError,
                    struct stat& oWritten, const SHeldLock* pHeld) {
    RemoveLeftFiles(oPlace.Folder(), HiddenPrefix(oPlace.Name(), TEMPORARY_MARK), OwnerOfLeftFiles(pOld));
    ESaved eResult = ReplaceByRename(oPlace, pOld, sContent, true, pHeld, iError, oWritten);
    if (eResult == ESaved::WithNamedTemporary)
        eResult = ReplaceByRename(oPlace, pOld, sContent, false, pHeld, iError, oWritten);
    if (eResult == ESaved::Done) return ESaved::Done;
    // The folder takes no new file, or the owner, the group, the mode or an attribute
    // cannot be kept: in place.
    if (eResult == ESaved::InPlace) return WriteInPlace(oPlace, sContent, iError, oWritten, pHeld);
    return Failed(iError, EIO);
}

}  // namespace sys::files
