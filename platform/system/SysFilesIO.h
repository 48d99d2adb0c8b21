// Reads and writes of whole runs of bytes at a place in an open file, flushing, the room a
// write in place takes, and the mode and attributes that a new file keeps.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

#include "SysFilesPlace.h"

namespace sys::files {

// False plays a file system on which room cannot be reserved (set by UseRoomReservation).
extern std::atomic<bool> s_bRoomReservation;

// Writes uSize bytes at lAt; a write that makes no progress (it returns 0) is a failure, not
// a reason to try forever.
bool WriteAt(int iFile, const char* pc, size_t uSize, off_t lAt, int& iError);

// The whole content from the file's start.
bool WriteAll(int iFile, const std::string& sContent, int& iError);

// Write errors of the device show up here at the latest; a file system that keeps no
// such promise (EINVAL) is no failure.
bool Flush(int iFile, int& iError);

// A close reports late write errors (network file systems). A copy of the descriptor is
// closed, so that the file stays open (and locked) for what follows.
bool CheckClose(int iFile, int& iError);

// Makes the names made or changed in the folder durable.
void FlushFolder(int iFolder);

// Copies the first lSize bytes of one file to the other, at the same places.
bool CopyBytes(int iFrom, int iTo, off_t lSize, int& iError);

// The first lSize bytes of the file, in memory.
bool ReadBytes(int iFile, off_t lSize, std::string& sContent, int& iError);

// The room for the new content (and for the old, which may have holes) is taken before
// the first old byte is overwritten, so that a full disk or a file-size limit refuses the
// save here. The call is the system's own: the library's stand-in for file systems
// without it would write.
bool ReserveRoom(int iFile, const struct stat& oOld, size_t uNewSize, int& iError);

// Writes, reservations and cuts by anyone but the superuser clear a file's set-ID bits: its
// owner sets them again (another user may not, and the bits stay cleared).
void KeepMode(int iFile, mode_t uMode);

// Whether time a comes after time b.
inline bool Later(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Gives the file, just written, a modification time later than oTime, the one it had before
// (but for an oTime ahead of the clock): the time of now, which the write gave, where that is
// later than oTime, or where oTime is well ahead of it. Where the write gave no later time (it
// came within the tick of the file times that gave oTime), a nanosecond past oTime where we
// own the file (or are the superuser) and the file system keeps it; else the time of now once
// the next tick has come, for a few milliseconds at most. Nothing where the file system keeps
// times in whole seconds.
void GiveNewTime(int iFile, const struct timespec& oTime);

// The new file gets the old one's mode and then exactly its extended attributes, the
// access ACL among them (a change of the mode after it would rewrite its mask). Both come
// after the content, whose writing clears set-ID bits and file capabilities. False where
// the mode or an attribute cannot be given, or one that the new file has of its own (an
// ACL that the folder's default gave it) cannot be taken away.
bool KeepModeAndAttributes(const CPlace& oOld, int iNew, mode_t uMode);

}  // namespace sys::files
