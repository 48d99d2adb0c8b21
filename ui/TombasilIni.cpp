#include "ui/TombasilIni.h"

#include <unistd.h>

namespace {

AnsiString s_sIniFileName;  // empty: next to the program

// The program file's full path; "Tombasil" in the current folder when the system cannot say.
AnsiString ProgramFileName()
{
    char acPath[4096];
    const ssize_t n = ::readlink("/proc/self/exe", acPath, sizeof acPath - 1);
    if (n <= 0) return "Tombasil";
    return AnsiString(acPath, static_cast<size_t>(n));
}

}  // namespace

AnsiString TombasilIniFileName()
{
    if (!s_sIniFileName.empty()) return s_sIniFileName;
    AnsiString sName = ProgramFileName();
    // Only a dot inside the file's own name starts an extension, not one in a folder's name.
    const AnsiString::size_type uSlash = sName.find_last_of('/');
    const AnsiString::size_type uDot = sName.find_last_of('.');
    if (uDot != AnsiString::npos && (uSlash == AnsiString::npos || uDot > uSlash)) sName.erase(uDot);
    return sName + ".ini";
}

void SetTombasilIniFileName(const AnsiString& sFileName)
{
    s_sIniFileName = sFileName;
}
