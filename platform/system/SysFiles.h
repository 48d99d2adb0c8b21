// Whole-file access shared by every reader and writer of the programs: readers take
// regular files only, and every save goes through one safe replacement of the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace sys {

// Opens a regular file for binary reading; nullptr for anything else (a missing file, a
// folder, a device, a pipe), so that callers report all of them as a missing file. Never
// waits for a pipe's writer. Every refusal sets errno: the open's own reason (ENOENT for an
// empty path), EISDIR for a folder, EINVAL for any other file that is not regular.
std::FILE* OpenRegularFile(const std::string& sPath);

// The whole content of a regular file; false (sContent empty) when OpenRegularFile refuses
// it or the read fails, and when it holds more than uMostBytes, of which no more than a
// piece beyond is read. errno is then this call's reason: OpenRegularFile's, the read's
// (EIO where it gives none), and EFBIG for a file too large, and for nothing else.
bool ReadWholeFile(const std::string& sPath, std::string& sContent, size_t uMostBytes = SIZE_MAX);

// Saves sContent as the file sPath and reports whether all of it reached the disk; on a
// failure *piError (when given) is the reason, the errno of the first call that failed.
// - As a rule the content goes to a new file in the same folder, flushed to the disk and
//   then renamed over the old one: a failure (a full disk, a write error, a kill, a crash)
//   leaves the old file, or no file at all for a new name. Where the file system offers it
//   the new file has no name until it is complete, so that the system removes it with a
//   process that ends early; elsewhere it is a hidden file named after the target
//   (".<name>.TombasilSave-<8 letters>"), and each save of that target removes those that
//   saves which did not finish left: ours, and no longer held by a running save.
// - A replaced file keeps its owner and group (the owner where the superuser saves another
//   user's file), its mode with the set-ID bits, and its extended attributes with the
//   access ACL: the new file gets them before it replaces the old one.
// - Where a rename would change what users rely on, the file is written in place instead
//   (overwritten, cut to the new length, its set-ID bits set again where the writes of its
//   owner cleared them, flushed), as editors do: when its folder is not writable, when it
//   has more than one hard link, when it belongs to another user (and we are not the
//   superuser), or when the new file cannot get its group, its mode or one of its extended
//   attributes. Such a save holds the file's lock from before its copy until the new (or
//   the old) content is on the disk; a second save in place of the file waits for it, at
//   most a few seconds, and is then refused (ETXTBSY: the file is being written). A save by
//   rename does not wait: it replaces the file at once, and a save in place that finds the
//   file replaced meanwhile saves again to the file of that name. First a copy of the old
//   content goes beside the file (".<name>.TombasilBackup-<8 letters>", mode 0600: the
//   saving user's, readable by that user alone; where the superuser saves a user's file,
//   that user's), which needs room for the whole old file, and the room for the new
//   content is taken (where the file system cannot reserve room, the free room is
//   counted), so that a full disk is refused before the old content is touched. The copy is
//   written as a hidden temporary and gets its name only once it holds the whole old
//   content, flushed: a part copy that a kill leaves is a temporary, which the next save
//   removes and nothing names. A failure of the overwrite writes the old content back from
//   the copy, a kill leaves the copy, and a later successful save of the file removes it.
//   Where the folder takes no new file the old content is kept in memory instead and
//   written back from there on a failure, but a kill or a power cut leaves the file partly
//   overwritten; a file that may be written but not read gets neither.
// - A symbolic link is followed, also to a file not written yet, which is created where
//   the link points; the link stays. As the kernel's rule for shared folders has it,
//   whatever the system's setting, a link in a sticky folder that others may write is
//   followed only where it is ours or the folder owner's: another user's link there (on
//   the way to the file too) refuses the save (EACCES) before anything is written.
// - As the kernel's rule for files in shared folders has it, whatever the system's setting
//   and for the superuser too: an existing regular file in a sticky folder that everyone
//   may write (as /tmp) that belongs neither to us nor to the folder's owner refuses the
//   save (EACCES) before anything is written. Another user may leave a file there under the
//   name we save. A sticky folder that only its group may write is no shared folder here.
// - Every path the system can open can be saved: the calls are relative to the file's
//   folder.
// - Refused (false, nothing changes): a folder, device or pipe in the file's place, a file
//   without any write permission or that we may not write, a loop of links.
// - A new file gets the mode 0666 less the umask.
// A file-size limit of the process (SIGXFSZ, ignored from the start of the program) is
// reported as a full disk is, instead of ending the program.
// After a save *pWritten (when given) is the status of the file this save wrote, taken from
// the file itself at the end: not of whatever file the name leads to by then, which another
// process may have saved meanwhile.
bool WriteWholeFile(const std::string& sPath, const std::string& sContent, int* piError = nullptr,
                    struct stat* pWritten = nullptr);

// Creates the folder sPath and its missing parents (mode 0700 for new ones, less the
// umask), one name at a time as a save walks a path: a link is followed only as the rule
// for links in shared folders allows, and nothing is made behind one that may not be
// followed (EACCES). An existing folder, or a link to one that may be followed, will do.
// On a failure *piError (when given) and errno are the reason.
bool MakeFolders(const std::string& sPath, int* piError = nullptr);

// The copies of its old content that in-place saves of the file left beside it when they
// did not finish (a kill, a crash, a power cut), as full names, oldest first: those made by
// our saves or the file owner's, not those of a save that is running now. Empty when there
// are none.
std::vector<std::string> LeftCopiesOf(const std::string& sPath);

// For tests: false plays a file system that offers no file without a name, so that saves
// use hidden named files (true by default).
void UseUnnamedTemporaries(bool bUse);

// For tests: false plays a file system on which room cannot be reserved, so that saves in
// place count the free room instead (true by default).
void UseRoomReservation(bool bUse);

}  // namespace sys
