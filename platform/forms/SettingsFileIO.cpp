#include "SettingsFileIO.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace settingsio {

bool ReadWholeFile(const std::string& sPath, std::string& sContent) {
    sContent.clear();
    struct stat oStat;
    if (::stat(sPath.c_str(), &oStat) != 0 || !S_ISREG(oStat.st_mode)) return false;
    std::FILE* pFile = std::fopen(sPath.c_str(), "rb");
    if (pFile == nullptr) return false;
    char acBuffer[65536];
    size_t n;
    while ((n = std::fread(acBuffer, 1, sizeof acBuffer, pFile)) > 0) sContent.append(acBuffer, n);
    const bool bOk = !std::ferror(pFile);
    std::fclose(pFile);
    return bOk;
}

namespace {

std::string FolderOf(const std::string& sPath) {
    const size_t p = sPath.rfind('/');
    if (p == std::string::npos) return ".";
    if (p == 0) return "/";
    return sPath.substr(0, p);
}

bool WriteAll(int iFile, const std::string& sContent) {
    const char* p = sContent.data();
    size_t uLeft = sContent.size();
    while (uLeft > 0) {
        const ssize_t n = ::write(iFile, p, uLeft);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        uLeft -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool ReplaceFile(const std::string& sPath, const std::string& sContent) {
    if (sPath.empty()) return false;
    std::string sTarget = sPath;
    mode_t uMode = 0666;
    bool bExists = false;
    struct stat oStat;
    if (::lstat(sPath.c_str(), &oStat) == 0) {
        if (S_ISLNK(oStat.st_mode)) {
            char acResolved[PATH_MAX];
            if (::realpath(sPath.c_str(), acResolved) != nullptr) sTarget = acResolved;
        }
        if (::stat(sTarget.c_str(), &oStat) == 0) {
            if (!S_ISREG(oStat.st_mode)) return false;
            // Read-only: no write permission bits, or none for us (checked apart from the
            // bits because the superuser may write anything).
            if ((oStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(sTarget.c_str(), W_OK) != 0)
                return false;
            uMode = oStat.st_mode & 07777;
            bExists = true;
        }
    }

    std::string sTemplate = sTarget + ".XXXXXX";
    std::vector<char> vName(sTemplate.begin(), sTemplate.end());
    vName.push_back('\0');
    const int iFile = ::mkstemp(vName.data());
    if (iFile < 0) return false;
    const std::string sTemp(vName.data());
    bool bOk = WriteAll(iFile, sContent);
    if (bOk) {
        if (!bExists) {
            const mode_t uMask = ::umask(0);
            ::umask(uMask);
            uMode = 0666 & ~uMask;
        }
        bOk = ::fchmod(iFile, uMode) == 0 && ::fsync(iFile) == 0;
    }
    bOk = (::close(iFile) == 0) && bOk;
    if (bOk) bOk = ::rename(sTemp.c_str(), sTarget.c_str()) == 0;
    if (!bOk) {
        ::unlink(sTemp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int iFolder = ::open(FolderOf(sTarget).c_str(), O_RDONLY | O_DIRECTORY);
    if (iFolder >= 0) {
        ::fsync(iFolder);
        ::close(iFolder);
    }
    return true;
}

bool MakeFolders(const std::string& sPath) {
    if (sPath.empty()) return false;
    struct stat oStat;
    if (::stat(sPath.c_str(), &oStat) == 0) return S_ISDIR(oStat.st_mode);
    const size_t p = sPath.find_last_not_of('/');
    if (p == std::string::npos) return false;
    const size_t q = sPath.rfind('/', p);
    if (q != std::string::npos && q > 0 && !MakeFolders(sPath.substr(0, q))) return false;
    return ::mkdir(sPath.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace settingsio
