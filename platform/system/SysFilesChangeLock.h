// The exclusive lock of the processes that change one file in turn (the settings files, which
// several programs of the system write), each reading the file, changing it and saving it
// while it holds the lock.
#pragma once

#include <string>

#include <sys/stat.h>

namespace sys {

// The lock is the file's own, the one that a save in place of it takes: it needs no file of
// its own that someone must make (with some mode) or could remove, and works wherever the
// file may be written, also in a folder that takes no new file. A save by rename replaces
// the file, so that a holder's lock goes with the old one: the lock counts only while the
// path still leads to the locked file, which a taker checks after it got it. A missing file
// is made, empty (mode 0666 less the umask, as a save makes it), to carry the lock; where
// the change is not saved after all, it goes again. Reading the file takes no lock.
class CChangeLock {
public:
    CChangeLock() = default;
    ~CChangeLock() { Release(); }
    CChangeLock(const CChangeLock&) = delete;
    CChangeLock& operator=(const CChangeLock&) = delete;

    // True where the change may go ahead: with the lock, or where the file system offers no
    // lock for the file (ENOLCK, EOPNOTSUPP and the like), without one, as a save goes ahead
    // there. A program waits a few seconds in all for locks that others hold: once a wait
    // ran out, the next takes wait only a moment, until one gets the lock. False with iError:
    // ETXTBSY when another still holds the lock then, or why the file cannot be had (a
    // folder in its place, a link that may not be followed, a folder that takes no new
    // file where there is none yet), as a save would say.
    bool Take(const std::string& sPath, int& iError);
    void Release();
    // Taken, with or without a lock.
    bool Taken() const { return m_iFile >= 0; }
    // Taken with a lock.
    bool Held() const { return m_iFile >= 0 && m_bLocked; }

    // While taken: whether the file holds exactly sContent, read from the file itself, so
    // that every change shows, also one that left the file's size and times as they were
    // (where the file system keeps its times in whole seconds, two saves in place of one size
    // within one second).
    bool Holds(const std::string& sContent) const;

    // While taken: saves sContent as sys::WriteWholeFile does, to the file of the path given
    // to Take; a save in place of it counts this lock as its own. The file written gets the
    // time of now, or, where that would not pass the modification time found under the lock
    // (two saves within one tick of the file times), a later one, also where this user may
    // write the file but not set its times; a time found ahead of the clock gives way to the
    // time of now. So, where the file system keeps times finer than seconds, no two states of
    // the file that changes under the lock look alike, and a stamp that is still as known
    // tells that no such change came since.
    // oWritten is the status of the file written. Refused (ETXTBSY) where the path no longer
    // leads to the locked file (it was removed or replaced by hand): another program may
    // hold the lock of the file that has the name now.
    bool Write(const std::string& sContent, int& iError, struct stat& oWritten);

private:
    std::string m_sPath;
    // The status of the file as the lock found it.
    struct stat m_oFound {};
    // The folder of the locked file, open, and its name there.
    int m_iFolder = -1;
    std::string m_sName;
    int m_iFile = -1;
    bool m_bLocked = false;
    // The file was made, empty, to carry the lock.
    bool m_bMade = false;
};

}  // namespace sys
