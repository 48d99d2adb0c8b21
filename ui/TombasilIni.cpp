#include "ui/TombasilIni.h"

#include <unistd.h>

namespace {

AnsiString s_sIniFileName;  // empty: next to the program

// The program file's full path; "Tombasil" in the current folder when the system cannot tell.
AnsiString ProgramFileName()
{
    char acPath[4096];
    const ssize_t n = ::readlink("/proc/self/exe", acPath, sizeof(acPath) - 1);
    if (n <= 0) return "Tombasil";
    return AnsiString(acPath, static_cast<size_t>(n));
}

}  // namespace

AnsiString TombasilIniFileName()
{
    if (!s_sIniFileName.empty()) return s_sIniFileName;
    AnsiString sPath = ProgramFileName();
    // Only a dot in the file's own name starts an extension, not one in a folder's name.
    const size_t iSlash = sPath.find_last_of('/');
    const size_t iDot = sPath.find_last_of('.');
    if (iDot != AnsiString::npos && (iSlash == AnsiString::npos || iDot > iSlash)) sPath.erase(iDot);
    return sPath + ".ini";
}

void SetTombasilIniFileName(const AnsiString& sFileName) { s_sIniFileName = sFileName; }
