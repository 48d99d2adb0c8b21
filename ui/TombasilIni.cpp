#include "ui/TombasilIni.h"

#include "platform/forms/Forms.h"

namespace {

AnsiString s_sIniFileName;  // empty: next to the program

// The program file's full path; "Tombasil" in the current folder when the system cannot say.
AnsiString ProgramFileName()
{
    const AnsiString sName = Application->ExeName();
    return sName.empty() ? AnsiString("Tombasil") : sName;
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
