// The two ways a save writes the file, in place and by rename, between which the save of
// SysFiles.cpp chooses.
#pragma once

#include <cerrno>
#include <string>

#include <sys/stat.h>

#include "SysFilesPlace.h"

namespace sys::files {

// How a save, or a step of one, ended. Done; Failed (iError tells why); Again: the name
// leads to another file by now, which is looked up anew. Between the steps of a save by
// rename also InPlace: the file is written in place instead; WithNamedTemporary: no file without
// a name can be made or linked in, and a named temporary does instead.
enum class ESaved { Done, Failed, Again, InPlace, WithNamedTemporary };

// What a change in turn (sys::CChangeLock) tells the save of the file whose lock it holds:
// the descriptor that holds the lock (-1 where the file system has none), and the
// modification time that the file had then, which the file written gets a later one than (two
// saves within one tick of the file times would leave the same; a time ahead of the clock gives
// way to the time of now), while the save still holds the lock of the file it writes.
struct SHeldLock {
    int iFile = -1;
    struct timespec oFoundModified = {0, 0};
};

// As Fail, for the steps of a save.
inline ESaved Failed(int& iError, int iReason = errno) {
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
// lost with the old file). pHeld: the lock of a change in turn that holds the file (a second
// lock of it would wait for ours), or nullptr.
ESaved WriteInPlace(const CPlace& oPlace, const std::string& sContent, int& iError, struct stat& oWritten,
                    const SHeldLock* pHeld);

// pOld is the existing file's status, or nullptr for a new name.
ESaved SaveByRename(const CPlace& oPlace, const struct stat* pOld, const std::string& sContent, int& iError,
                    struct stat& oWritten, const SHeldLock* pHeld);

// The save of WriteWholeFile, which takes one of the two ways; pHeld as for WriteInPlace.
bool Save(const std::string& sPath, const std::string& sContent, int& iError, struct stat& oWritten,
          const SHeldLock* pHeld);

}  // namespace sys::files
