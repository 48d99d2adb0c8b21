// The walk of a path one name at a time, and the kernel's rule for links in shared folders
// that it keeps whatever the system's setting.
#include "SysFilesPlace.h"

#include <climits>
#include <utility>
#include <vector>

#include <fcntl.h>

namespace sys::files {

namespace {

// Longest chain of symbolic links followed, as the kernel's own limit.
const int MAX_LINKS = 40;

// The names of a path, pushed so that the first comes off the back first. A path that ends
// in "/" names a folder, as if it ended in "/.".
void PushNames(const std::string& sPath, std::vector<std::string>& vPending) {
    std::vector<std::string> vNames;
    for (size_t p = 0; p < sPath.size();) {
        size_t q = sPath.find('/', p);
        if (q == std::string::npos) q = sPath.size();
        if (q > p) vNames.push_back(sPath.substr(p, q - p));
        p = q + 1;
    }
    if (!sPath.empty() && sPath.back() == '/') vNames.push_back(".");
    vPending.insert(vPending.end(), vNames.rbegin(), vNames.rend());
}

bool ReadLinkAt(int iFolder, const std::string& sName, std::string& sLink) {
    std::vector<char> vText(256);
    while (true) {
        const ssize_t lLength = ::readlinkat(iFolder, sName.c_str(), vText.data(), vText.size());
        if (lLength < 0) return false;
        if (static_cast<size_t>(lLength) < vText.size()) {
            sLink.assign(vText.data(), static_cast<size_t>(lLength));
            return true;
        }
        if (vText.size() >= 65536) {
            errno = ENAMETOOLONG;
            return false;
        }
        vText.resize(vText.size() * 2);
    }
}

}  // namespace

std::string FolderOf(const std::string& sPath) {
    const size_t p = sPath.rfind('/');
    if (p == std::string::npos) return ".";
    if (p == 0) return "/";
    return sPath.substr(0, p);
}

std::string OwnDescriptorPath(int iFile) {
    return "/proc/self/fd/" + std::to_string(iFile);
}

bool SharedFolderAllows(int iFolder, const struct stat& oEntry) {
    if (oEntry.st_uid == ::geteuid()) return true;
    struct stat oFolder;
    if (::fstat(iFolder, &oFolder) != 0) return false;
    if ((oFolder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return oFolder.st_uid == oEntry.st_uid;
}

int CPlace::Resolve(const std::string& sPath, bool bMakeFolders) {
    if (sPath.empty()) return ENOENT;
    if (!OpenRoot(sPath[0] == '/' ? "/" : ".")) return errno;
    std::vector<std::string> vPending;
    PushNames(sPath, vPending);
    int iLinks = 0;
    while (!vPending.empty()) {
        const std::string sName = std::move(vPending.back());
        vPending.pop_back();
        struct stat oStat;
        if (::fstatat(m_oFolder.Get(), sName.c_str(), &oStat, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && bMakeFolders) {
                // Made by someone else meanwhile: looked at again.
                if (::mkdirat(m_oFolder.Get(), sName.c_str(), 0700) != 0 && errno != EEXIST) return errno;
                vPending.push_back(sName);
                continue;
            }
            // A new file: the last name may be missing.
            if (errno != ENOENT || !vPending.empty()) return errno;
            m_sName = sName;
            return 0;
        }
        if (S_ISLNK(oStat.st_mode)) {
            if (++iLinks > MAX_LINKS) return ELOOP;
            if (!SharedFolderAllows(m_oFolder.Get(), oStat)) return EACCES;
            std::string sLink;
            if (!ReadLinkAt(m_oFolder.Get(), sName, sLink)) return errno;
            if (sLink.empty()) return ENOENT;
            if (sLink[0] == '/' && !OpenRoot("/")) return errno;
            PushNames(sLink, vPending);
            continue;
        }
        if (vPending.empty()) {
            m_sName = sName;
            return 0;
        }
        if (!S_ISDIR(oStat.st_mode)) return ENOTDIR;
        const int iNext = ::openat(m_oFolder.Get(), sName.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (iNext < 0) return errno;
        m_oFolder.Reset(iNext);
    }
    return ENOENT;
}

std::string CPlace::FolderPath() const {
    char acPath[PATH_MAX];
    const std::string sOwn = OwnDescriptorPath(m_oFolder.Get());
    const ssize_t lLength = ::readlink(sOwn.c_str(), acPath, sizeof acPath);
    if (lLength <= 0 || static_cast<size_t>(lLength) >= sizeof acPath || acPath[0] != '/') return "";
    return std::string(acPath, static_cast<size_t>(lLength));
}

bool CPlace::OpenRoot(const char* pcRoot) {
    const int iFolder = ::open(pcRoot, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (iFolder < 0) return false;
    m_oFolder.Reset(iFolder);
    return true;
}

}  // namespace sys::files
