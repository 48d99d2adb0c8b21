// The save that overwrites the file in place under its lock, with a copy of the old content
// beside it (or in memory) that a failure writes back.
#include "SysFilesSave.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "SysFilesHidden.h"
#include "SysFilesIO.h"

namespace sys::files {

namespace {

// Every save in place holds the file's lock from before its copy until the new content (or
// the old one, written back) is on the disk: a second save waits for it, so that it copies
// and writes whole contents. After the wait: Done, the lock is ours; Failed (ETXTBSY, the
// file is being written); Again as soon as the name no longer leads to the file (a save by
// rename replaced it), whose lock no longer matters. A file system without locks cannot
// tell. The lock that a descriptor of ours holds (iHeldLock) already keeps the other saves
// out.
ESaved LockForWriting(int iFolder, const std::string& sName, int iFile, int iHeldLock, int& iError) {
    struct stat oHeld, oFile;
    const bool bHeld = iHeldLock >= 0 && ::fstat(iHeldLock, &oHeld) == 0 && ::fstat(iFile, &oFile) == 0 &&
                       oHeld.st_dev == oFile.st_dev && oHeld.st_ino == oFile.st_ino;
    if (!bHeld) {
        const ELockWait eWait = WaitForLock(iFile, [&] { return !StillNamed(iFolder, sName, iFile); });
        if (eWait == ELockWait::Busy) return Failed(iError, ETXTBSY);
        if (eWait == ELockWait::GaveUp) return ESaved::Again;
    }
    return StillNamed(iFolder, sName, iFile) ? ESaved::Done : ESaved::Again;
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

}  // namespace

ESaved WriteInPlace(const CPlace& oPlace, const std::string& sContent, int& iError, struct stat& oWritten,
                    int iHeldLock) {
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
    if (!SharedFolderAllows(iFolder, oStat)) return Failed(iError, EACCES);
    const int iFileFlags = ::fcntl(iFile, F_GETFL);
    if (iFileFlags >= 0) ::fcntl(iFile, F_SETFL, iFileFlags & ~O_NONBLOCK);
    const ESaved eLocked = LockForWriting(iFolder, oPlace.Name(), iFile, iHeldLock, iError);
    if (eLocked != ESaved::Done) return eLocked;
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

}  // namespace sys::files
