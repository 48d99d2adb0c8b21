/*
 * Makes a file's stamp from stat, either by path or from a status already in hand, and compares
 * two stamps field by field. It also decides whether a file read or written earlier is still as
 * known. A missing file gives a stamp with bExists false and iError 0. A failed look gives a stamp
 * that equals no other, so a file that cannot be looked at never counts as unchanged.
 */
#include "SettingsFileIO.h"

#include <cerrno>

namespace settingsio {

SFileStamp SFileStamp::Of(const std::string& sPath) {
    SFileStamp o;
    struct stat oStat;
    if (::stat(sPath.c_str(), &oStat) != 0) {
        // Only "no such file" counts as missing. Any other failure keeps a nonzero error, with EIO
        // standing in for an errno of 0, so the stamp never passes for a plain missing file.
        if (errno != ENOENT) o.iError = errno != 0 ? errno : EIO;
        return o;
    }
    return Of(oStat);
}

SFileStamp SFileStamp::Of(const struct stat& oStat) {
    SFileStamp o;
    o.bExists = true;
    o.bRegular = S_ISREG(oStat.st_mode);
    o.uDevice = oStat.st_dev;
    o.uInode = oStat.st_ino;
    o.lSize = oStat.st_size;
    o.oModified = oStat.st_mtim;
    o.oChanged = oStat.st_ctim;
    return o;
}

bool SFileStamp::operator==(const SFileStamp& o) const {
    // A look that failed tells nothing, not even that the file is as it was.
    if (iError != 0 || o.iError != 0) return false;
    if (bExists != o.bExists) return false;
    // Two stamps of a missing file are equal: a file that stays absent has not changed.
    if (!bExists) return true;
    return uDevice == o.uDevice && uInode == o.uInode && lSize == o.lSize &&
           oModified.tv_sec == o.oModified.tv_sec && oModified.tv_nsec == o.oModified.tv_nsec &&
           oChanged.tv_sec == o.oChanged.tv_sec && oChanged.tv_nsec == o.oChanged.tv_nsec;
}

SKnownFile::SKnownFile(const SFileStamp& oFileStamp, const std::string& sFileContent) : oStamp(oFileStamp) {
    if (InSeconds()) sContent = sFileContent;
}

bool SKnownFile::Holds(const SFileStamp& oNow, const sys::CChangeLock* pLock) const {
    // With finer times the stamp alone decides. With whole seconds and a lock, the locked file's
    // content must also match the kept content.
    return oNow == oStamp && (pLock == nullptr || !InSeconds() || pLock->Holds(sContent));
}

}  // namespace settingsio
