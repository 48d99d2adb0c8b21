// File access of the settings files (the INI files and the registry store) beyond the
// whole-file reads and saves and the change lock of platform/system: what tells whether a
// file changed since it was read or written.
#pragma once

#include <string>
#include <sys/stat.h>
#include <time.h>

#include "platform/system/SysFilesChangeLock.h"

namespace settingsio {

// What tells one state of the file from another without reading it: a save replaces the
// file (a new inode) or changes its size or times.
struct SFileStamp {
    bool bExists = false;
    // The errno of a look that failed for another reason than "no such file" (an I/O error,
    // no search permission, no memory), 0 otherwise. bExists is false then, though the file
    // may well be there, and the stamp equals no other.
    int iError = 0;
    bool bRegular = false;
    dev_t uDevice = 0;
    ino_t uInode = 0;
    off_t lSize = 0;
    struct timespec oModified = {0, 0};
    struct timespec oChanged = {0, 0};

    static SFileStamp Of(const std::string& sPath);
    // The stamp of a file's status as a save gave it.
    static SFileStamp Of(const struct stat& oStat);
    bool operator==(const SFileStamp& o) const;
};

// A settings file as a program run last read or wrote it: its stamp and its content.
struct SKnownFile {
    SFileStamp oStamp;
    std::string sContent;  // kept only for a stamp in whole seconds

    SKnownFile() = default;
    SKnownFile(const SFileStamp& oFileStamp, const std::string& sFileContent);
    // Whether the stamp's times are whole seconds, as where the file system keeps no finer
    // ones: then two changes within one second may leave the same stamp.
    bool InSeconds() const { return oStamp.oModified.tv_nsec == 0 && oStamp.oChanged.tv_nsec == 0; }

    // Whether the file is still as known, now that it has the stamp oNow. The stamp tells:
    // every change under the change lock leaves the file a later time than it found (or the
    // time of now, where the time found was ahead of the clock). Where the file system keeps
    // its times in whole seconds, two changes within one second may leave the same stamp, and
    // under the lock (pLock) the file's content tells.
    bool Holds(const SFileStamp& oNow, const sys::CChangeLock* pLock) const;
};

}  // namespace settingsio
