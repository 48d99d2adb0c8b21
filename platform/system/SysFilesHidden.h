// The hidden files that saves make beside a target: their names, their listing, their
// locks, the removal of those that ended saves left, temporaries and copies.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <cstddef>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "SysFilesPlace.h"

namespace sys::files {

// False plays a file system that offers no file without a name (set by UseUnnamedTemporaries).
extern std::atomic<bool> s_bUnnamedTemporaries;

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
std::string HiddenPrefix(const std::string& sTarget, const char* pcMark);

// Whether the name in the folder still leads to the open file.
bool StillNamed(int iFolder, const std::string& sName, int iFile);

// Takes the file's exclusive lock without waiting: false with errno set (EWOULDBLOCK where
// another holds it).
bool TryLock(int iFile);

// A running save holds a lock on its temporary, which the system gives up when the process
// ends in any way: a temporary that can be locked was left by a save that did not finish.
// False only when another process holds the lock; a file system without locks cannot tell.
bool Lock(int iFile);

// How long a save waits for another one that writes the same file in place.
const std::chrono::seconds LOCK_WAIT(5);

enum class ELockWait { Taken, Busy, GaveUp, NoLocks };

// Waits for the file's lock, LOCK_WAIT at most (or until tEnd): Taken; Busy when another
// process still holds it then; GaveUp as soon as fnGiveUp (when given) says so while it
// waits; NoLocks where the file cannot be locked at all (errno tells why).
ELockWait WaitForLock(int iFile, const std::function<bool()>& fnGiveUp = nullptr);
ELockWait WaitForLock(int iFile, const std::function<bool()>& fnGiveUp, std::chrono::steady_clock::time_point tEnd);

// The names of the hidden files of the target with the prefix in the folder.
std::vector<std::string> HiddenNames(int iFolder, const std::string& sPrefix);

// Opens, into oFile, a hidden file that a save which did not finish left: a regular file of
// ours whose lock is free, and is ours now. One that is still locked belongs to a save that
// is running now. uAlsoOwner: another owner whose files count as ours (the superuser gives
// its temporaries and copies to the target's owner). bUnsure: where the file system has no
// locks (it cannot tell), the file counts as left too. oFile is closed for any other file.
void OpenLeftFile(int iFolder, const std::string& sName, uid_t uAlsoOwner, bool bUnsure, CDescriptor& oFile,
                  struct stat& oStat);

// Removes the hidden files of the target with the prefix that ended saves left; only where
// a lock shows it, since a running save's file would go too.
void RemoveLeftFiles(int iFolder, const std::string& sPrefix, uid_t uAlsoOwner);

// A new hidden file beside the target, created with a name of its own (mode as given,
// less the umask) and locked. -1 with errno set when the folder takes none.
int CreateNamedTemporary(int iFolder, const std::string& sPrefix, mode_t uMode, std::string& sName);

// A new file without a name in the folder, which the system removes with the process
// unless it is linked in. -1 with errno set; EOPNOTSUPP, EISDIR or EINVAL where the file
// system (or the system) offers none.
int CreateUnnamedTemporary(int iFolder, mode_t uMode);

bool OffersNoUnnamedFiles(int iError);

// Gives an unnamed file a fresh name in the folder (a link cannot replace a name). 0, or
// the errno of the failure (sName empty); ENOSYS where this system cannot link such a
// file at all.
int LinkIn(int iFile, int iFolder, const std::string& sPrefix, std::string& sName);

// A folder that takes no new file may still let us write a file we may write.
bool FolderRefusesFiles(int iError);

// Hidden files that ended saves left count as ours, and for the superuser (which gives
// its temporaries and copies to the target's owner) also those of the target's owner.
uid_t OwnerOfLeftFiles(const struct stat* pOld);

// Gives the complete copy of the old content, under its temporary name sName, a fresh
// name with the prefix of copies (which is then sName), never replacing another file. The
// lock stays with the file.
bool NameCopy(int iFolder, const std::string& sPrefix, std::string& sName, int& iError);

}  // namespace sys::files
