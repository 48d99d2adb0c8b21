// File access of the settings files (the INI files and the registry store) beyond the
// whole-file reads and saves of platform/system: the folders that hold the store, and what
// tells whether a file changed since it was read.
#pragma once

#include <string>
#include <sys/stat.h>
#include <time.h>

namespace settingsio {

// Creates the folder and its missing parents (mode 0700 for new ones); false on failure.
bool MakeFolders(const std::string& sPath);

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

}  // namespace settingsio
