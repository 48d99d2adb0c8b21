#include "SettingsFileIO.h"

#include <cerrno>
#include <sys/stat.h>

namespace settingsio {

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
