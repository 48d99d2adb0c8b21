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
// tell. The lock that a descriptor of ours holds (pHeld) already keeps the other saves out.
ESaved LockForWriting(int iFolder, const std::string& sName, int iFile, const SHeldLock* pHeld, int& iError) {
    struct stat oHeld, oFile;
    const int iHeldLock = pHeld != nullptr ? pHeld->iFile : -1;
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

// The old content while the file is overwritten: its copy beside the file, or where the
// folder takes no new file its bytes in memory, or nothing (a file we may write but not
// read).
class COldContent {
public:
    // Keeps the old content of the file (oOld: its status) under the file's lock; false
    // with iError set.
    bool Keep(const CPlace& oPlace, int iFile, const struct stat& oOld, int& iError);

    // Writes the old content back at its old length and with its old mode: from its copy
    // (as it was made), or where there is none, from memory; false where nothing is kept.
    // The length is cut only where it differs, so that a device that refuses cuts cannot
    // fail a write-back that needs none.
    bool WriteBack(int iFile, const struct stat& oOld) const;

    // The copy goes, also one that is not whole.
    void RemoveCopy(int iFolder) const;

private:
    enum class EKept { Nothing, Copy, InMemory };

    EKept m_eKept = EKept::Nothing;
    CDescriptor m_oCopy;
    std::string m_sCopy;
    struct stat m_oCopyMade {};
    std::string m_sInMemory;
};

bool COldContent::Keep(const CPlace& oPlace, int iFile, const struct stat& oOld, int& iError) {
    const int iFolder = oPlace.Folder();
    // Partial copies that killed saves left are temporaries, which nothing names.
    RemoveLeftFiles(iFolder, HiddenPrefix(oPlace.Name(), TEMPORARY_MARK), OwnerOfLeftFiles(&oOld));
    // Readable by its maker alone, and locked while the save runs. It is written as a
    // temporary and gets the name of a copy only once it holds the whole old content.
    m_oCopy.Reset(CreateNamedTemporary(iFolder, HiddenPrefix(oPlace.Name(), TEMPORARY_MARK), 0600, m_sCopy));
    if (!m_oCopy.IsOpen()) {
        if (!FolderRefusesFiles(errno)) return Fail(iError);
        if (!ReadBytes(iFile, oOld.st_size, m_sInMemory, iError)) return false;
        m_eKept = EKept::InMemory;
        return true;
    }
    const int iCopy = m_oCopy.Get();
    // The superuser's copy of a user's file is that user's, who can then take it back (and
    // whose saves remove it).
    if (::geteuid() == 0 && (oOld.st_uid != 0 || oOld.st_gid != 0))
        (void)::fchown(iCopy, oOld.st_uid, oOld.st_gid);
    if (!CopyBytes(iFile, iCopy, oOld.st_size, iError) || !Flush(iCopy, iError) || !CheckClose(iCopy, iError) ||
        !NameCopy(iFolder, HiddenPrefix(oPlace.Name(), COPY_MARK), m_sCopy, iError))
        return false;
    if (::fstat(iCopy, &m_oCopyMade) != 0) return Fail(iError);
    FlushFolder(iFolder);
    m_eKept = EKept::Copy;
    return true;
}

bool COldContent::WriteBack(int iFile, const struct stat& oOld) const {
    int iError = 0;
    bool bWritten = false;
    if (m_eKept == EKept::Copy)
        bWritten = CopyUnchanged(m_oCopy.Get(), m_oCopyMade) && CopyBytes(m_oCopy.Get(), iFile, oOld.st_size, iError);
    else if (m_eKept == EKept::InMemory)
        bWritten = WriteAll(iFile, m_sInMemory, iError);
    struct stat oNow;
    if (!bWritten || ::fstat(iFile, &oNow) != 0) return false;
    if (oNow.st_size != oOld.st_size && ::ftruncate(iFile, oOld.st_size) != 0) return false;
    KeepMode(iFile, oOld.st_mode);
    return Flush(iFile, iError);
}

void COldContent::RemoveCopy(int iFolder) const {
    if (m_oCopy.IsOpen()) ::unlinkat(iFolder, m_sCopy.c_str(), 0);
}

// How far an overwrite got: not begun (no old byte is overwritten), broken off, or done
// with the new content on the disk.
enum class EOverwrite { NotBegun, Broken, Done };

// Keeps the old content (where the file is readable) in oOldContent, takes the room and
// overwrites the file (oOld: its status) with the content, cut to its length; under a change
// in turn (pHeld) with a new time, later than the file had when its lock was taken.
EOverwrite Overwrite(const CPlace& oPlace, int iFile, const struct stat& oOld, bool bReadable,
                     const std::string& sContent, const SHeldLock* pHeld, COldContent& oOldContent, int& iError) {
    if (bReadable && !oOldContent.Keep(oPlace, iFile, oOld, iError)) return EOverwrite::NotBegun;
    if (!ReserveRoom(iFile, oOld, sContent.size(), iError)) return EOverwrite::NotBegun;
    if (!WriteAll(iFile, sContent, iError)) return EOverwrite::Broken;
    if (::ftruncate(iFile, static_cast<off_t>(sContent.size())) != 0) {
        Fail(iError);
        return EOverwrite::Broken;
    }
    KeepMode(iFile, oOld.st_mode);  // flushed with the content
    if (pHeld != nullptr) GiveNewTime(iFile, pHeld->oFoundModified);
    if (!Flush(iFile, iError) || !CheckClose(iFile, iError)) return EOverwrite::Broken;
    return EOverwrite::Done;
}

}  // namespace

ESaved WriteInPlace(const CPlace& oPlace, const std::string& sContent, int& iError, struct stat& oWritten,
                    const SHeldLock* pHeld) {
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
    const ESaved eLocked = LockForWriting(iFolder, oPlace.Name(), iFile, pHeld, iError);
    if (eLocked != ESaved::Done) return eLocked;
    // The content, length and mode as a save before ours may have left them.
    if (::fstat(iFile, &oStat) != 0) return Failed(iError);

    COldContent oOldContent;
    const EOverwrite eOverwrite = Overwrite(oPlace, iFile, oStat, bReadable, sContent, pHeld, oOldContent, iError);
    // Where the old content cannot be written back, its copy stays.
    if (eOverwrite != EOverwrite::Broken || oOldContent.WriteBack(iFile, oStat)) oOldContent.RemoveCopy(iFolder);
    // Also after a refused reservation, or a failure without a copy.
    KeepMode(iFile, oStat.st_mode);
    if (eOverwrite != EOverwrite::Done) return ESaved::Failed;
    // A save by rename that replaced the file while we wrote it: ours is the later save, and
    // its content goes to the file that has the name now.
    if (!StillNamed(iFolder, oPlace.Name(), iFile)) return ESaved::Again;
    if (::fstat(iFile, &oWritten) != 0) return Failed(iError);
    return ESaved::Done;
}

}  // namespace sys::files
