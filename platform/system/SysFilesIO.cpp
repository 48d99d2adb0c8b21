// Reads and writes at a place, flushing, room reservation, and the mode and extended
// attributes that a new file gets from the one it replaces.
#include "SysFilesIO.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <new>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sys::files {

namespace {

bool OffersNoReservation(int iError) {
    return iError == EOPNOTSUPP || iError == EINVAL || iError == ENOSYS;
}

// Where no room can be reserved, the free room is counted instead: the file's growth
// must fit. A file system that counts no blocks (ramfs) cannot tell.
bool RoomIsFree(int iFile, const struct stat& oOld, size_t uNewSize, int& iError) {
    struct statvfs oDisk;
    if (::fstatvfs(iFile, &oDisk) != 0 || oDisk.f_blocks == 0 || oDisk.f_frsize == 0) return true;
    const uint64_t uBlock = oDisk.f_frsize;
    const uint64_t uWanted = (static_cast<uint64_t>(uNewSize) + uBlock - 1) / uBlock * uBlock;
    const uint64_t uHeld = static_cast<uint64_t>(oOld.st_blocks) * 512;
    // The superuser may fill the blocks kept back for it.
    const uint64_t uFree = static_cast<uint64_t>(::geteuid() == 0 ? oDisk.f_bfree : oDisk.f_bavail) * uBlock;
    if (uWanted > uHeld && uWanted - uHeld > uFree) return Fail(iError, ENOSPC);
    return true;
}

// The extended attributes of the existing file: through a descriptor where we may read
// it, else through its entry under the folder's descriptor.
class COldAttributes {
public:
    COldAttributes(const CPlace& oPlace)
        : m_oFile(::openat(oPlace.Folder(), oPlace.NameText(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
        if (!m_oFile.IsOpen()) m_sEntry = OwnDescriptorPath(oPlace.Folder()) + "/" + oPlace.Name();
    }
    ssize_t List(char* pc, size_t n) const {
        return m_oFile.IsOpen() ? ::flistxattr(m_oFile.Get(), pc, n) : ::llistxattr(m_sEntry.c_str(), pc, n);
    }
    ssize_t Get(const char* pcName, char* pc, size_t n) const {
        return m_oFile.IsOpen() ? ::fgetxattr(m_oFile.Get(), pcName, pc, n) : ::lgetxattr(m_sEntry.c_str(), pcName, pc, n);
    }

private:
    CDescriptor m_oFile;
    std::string m_sEntry;
};

// The names in a list of extended attributes, each ended by a zero.
std::vector<std::string> AttributeNames(const std::string& sList) {
    std::vector<std::string> vNames;
    for (size_t p = 0; p < sList.size();) {
        const size_t uEnd = std::min(sList.find('\0', p), sList.size());
        if (uEnd > p) vNames.push_back(sList.substr(p, uEnd - p));
        p = uEnd + 1;
    }
    return vNames;
}

// A list or a value of extended attributes, read by a call that tells its size when given
// no room: false with errno set.
template <class FRead>
bool ReadAttribute(FRead Read, std::string& sValue) {
    for (int iTry = 0; iTry < 10; iTry++) {
        const ssize_t lSize = Read(nullptr, 0);
        if (lSize < 0) return false;
        sValue.assign(static_cast<size_t>(lSize), '\0');
        if (lSize == 0) return true;
        const ssize_t lRead = Read(&sValue[0], sValue.size());
        if (lRead >= 0) {
            sValue.resize(static_cast<size_t>(lRead));
            return true;
        }
        if (errno != ERANGE) return false;  // ERANGE: it grew in between
    }
    return false;
}

}  // namespace

bool WriteAt(int iFile, const char* pc, size_t uSize, off_t lAt, int& iError) {
    for (size_t uDone = 0; uDone < uSize;) {
        const ssize_t lWritten = ::pwrite(iFile, pc + uDone, uSize - uDone, lAt + static_cast<off_t>(uDone));
        if (lWritten < 0 && errno == EINTR) continue;
        if (lWritten <= 0) return Fail(iError, lWritten < 0 ? errno : EIO);
        uDone += static_cast<size_t>(lWritten);
    }
    return true;
}

bool WriteAll(int iFile, const std::string& sContent, int& iError) {
    return WriteAt(iFile, sContent.data(), sContent.size(), 0, iError);
}

bool Flush(int iFile, int& iError) {
    if (::fsync(iFile) == 0 || errno == EINVAL || errno == ENOTSUP) return true;
    return Fail(iError);
}

bool CheckClose(int iFile, int& iError) {
    // Not inherited by a program started meanwhile, which would hold the file's lock.
    const int iCopy = ::fcntl(iFile, F_DUPFD_CLOEXEC, 0);
    if (iCopy < 0 || ::close(iCopy) != 0) return Fail(iError);
    return true;
}

void FlushFolder(int iFolder) {
    const CDescriptor oFolder(::openat(iFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (oFolder.IsOpen()) ::fsync(oFolder.Get());
}

bool CopyBytes(int iFrom, int iTo, off_t lSize, int& iError) {
    char acBuffer[65536];
    for (off_t lDone = 0; lDone < lSize;) {
        const size_t uWant = static_cast<size_t>(std::min<off_t>(lSize - lDone, sizeof acBuffer));
        const ssize_t lRead = ::pread(iFrom, acBuffer, uWant, lDone);
        if (lRead < 0 && errno == EINTR) continue;
        if (lRead <= 0) return Fail(iError, lRead < 0 ? errno : EIO);
        if (!WriteAt(iTo, acBuffer, static_cast<size_t>(lRead), lDone, iError)) return false;
        lDone += lRead;
    }
    return true;
}

bool ReadBytes(int iFile, off_t lSize, std::string& sContent, int& iError) {
    try {
        sContent.assign(static_cast<size_t>(lSize), '\0');
    } catch (const std::bad_alloc&) {
        return Fail(iError, ENOMEM);
    }
    for (off_t lDone = 0; lDone < lSize;) {
        const ssize_t lRead = ::pread(iFile, &sContent[static_cast<size_t>(lDone)],
                                      static_cast<size_t>(lSize - lDone), lDone);
        if (lRead < 0 && errno == EINTR) continue;
        if (lRead <= 0) return Fail(iError, lRead < 0 ? errno : EIO);
        lDone += lRead;
    }
    return true;
}

bool ReserveRoom(int iFile, const struct stat& oOld, size_t uNewSize, int& iError) {
    const off_t lRoom = std::max<off_t>(oOld.st_size, static_cast<off_t>(uNewSize));
    if (lRoom == 0) return true;
    if (s_bRoomReservation && ::fallocate(iFile, 0, 0, lRoom) == 0) return true;
    const int iReason = s_bRoomReservation ? errno : EOPNOTSUPP;
    if (OffersNoReservation(iReason)) return RoomIsFree(iFile, oOld, uNewSize, iError);
    // A refused reservation may have grown the file by zeros: back to its old length.
    struct stat oNow;
    if (::fstat(iFile, &oNow) == 0 && oNow.st_size != oOld.st_size) ::ftruncate(iFile, oOld.st_size);
    return Fail(iError, iReason);
}

void KeepMode(int iFile, mode_t uMode) {
    struct stat oNow;
    if (::fstat(iFile, &oNow) == 0 && (oNow.st_mode & 07777) != (uMode & 07777)) ::fchmod(iFile, uMode & 07777);
}

bool KeepModeAndAttributes(const CPlace& oOld, int iNew, mode_t uMode) {
    const COldAttributes oSource(oOld);
    std::string sOldList, sNewList;
    if (!ReadAttribute([&](char* pc, size_t n) { return oSource.List(pc, n); }, sOldList) && errno != ENOTSUP)
        return false;
    if (!ReadAttribute([&](char* pc, size_t n) { return ::flistxattr(iNew, pc, n); }, sNewList) &&
        errno != ENOTSUP)
        return false;
    const std::vector<std::string> vOld = AttributeNames(sOldList);
    for (const std::string& sName : AttributeNames(sNewList))
        if (std::find(vOld.begin(), vOld.end(), sName) == vOld.end() && ::fremovexattr(iNew, sName.c_str()) != 0 &&
            errno != ENODATA)
            return false;
    // Some file systems keep modes of their own: what counts is the mode the new file has
    // at the end.
    ::fchmod(iNew, uMode & 07777);
    for (const std::string& sName : vOld) {
        std::string sValue, sNewValue;
        if (!ReadAttribute([&](char* pc, size_t n) { return oSource.Get(sName.c_str(), pc, n); }, sValue)) {
            if (errno == ENODATA) continue;  // removed in between
            return false;
        }
        if (ReadAttribute([&](char* pc, size_t n) { return ::fgetxattr(iNew, sName.c_str(), pc, n); }, sNewValue) &&
            sNewValue == sValue)
            continue;
        if (::fsetxattr(iNew, sName.c_str(), sValue.data(), sValue.size(), 0) != 0) return false;
    }
    // A mode refused (or cut: set-ID bits) would take rights from the file's users.
    struct stat oNew;
    return ::fstat(iNew, &oNew) == 0 && (oNew.st_mode & 07777) == (uMode & 07777);
}

namespace {

// How long a write waits at most for the next tick of the file times (1 to 10 ms where they
// come in ticks), where it cannot give a time a nanosecond past the one found (a user who may
// write the file but not set its times, a file system that keeps coarser times), and how often
// it looks meanwhile. A time found further ahead of the write's own than that wait is ahead of
// the clock.
const std::chrono::milliseconds TICK_WAIT(50);
const std::chrono::microseconds TICK_LOOK(500);

// The time d after t.
struct timespec After(const struct timespec& t, std::chrono::nanoseconds d) {
    const long long llNanoseconds = t.tv_nsec + d.count();
    struct timespec o = t;
    o.tv_sec += static_cast<time_t>(llNanoseconds / 1000000000);
    o.tv_nsec = static_cast<long>(llNanoseconds % 1000000000);
    return o;
}

}  // namespace

void GiveNewTime(int iFile, const struct timespec& oTime) {
    struct stat oNow;
    if (::fstat(iFile, &oNow) != 0 || Later(oNow.st_mtim, oTime)) return;
    if (oNow.st_mtim.tv_nsec == 0 && oTime.tv_nsec == 0) return;
    // A time ahead of the clock (a clock set wrong earlier, a copy from another machine) gives
    // way to the time of now, which the write gave. The clock is the file system's own, which
    // gave the write its time (on a network file system, the server's).
    if (Later(oTime, After(oNow.st_mtim, TICK_WAIT))) return;
    // Written within the tick of the time found: a nanosecond past it, where we may set the
    // file's times and the file system keeps them so finely.
    const struct timespec aoTimes[2] = {{0, UTIME_OMIT}, After(oTime, std::chrono::nanoseconds(1))};
    if (::futimens(iFile, aoTimes) == 0 && ::fstat(iFile, &oNow) == 0 && Later(oNow.st_mtim, oTime)) return;
    // Else the time of now once the next tick comes: the one change of times that a user who
    // may write the file but does not own it may make (both times to now), and one that any
    // file system keeps as it gives it.
    const auto tEnd = std::chrono::steady_clock::now() + TICK_WAIT;
    do {
        std::this_thread::sleep_for(TICK_LOOK);
        if (::futimens(iFile, nullptr) != 0 || ::fstat(iFile, &oNow) != 0 || Later(oNow.st_mtim, oTime)) return;
    } while (std::chrono::steady_clock::now() < tEnd);
}

}  // namespace sys::files
