// Where Tombasil keeps its settings: the program file's path with ".ini" in place of its
// extension (Tombasil.ini next to the program).
#pragma once

#include "platform/system/SysUtils.h"

// The settings file's full name. Every reader and writer opens it anew with this name.
AnsiString TombasilIniFileName();

// Puts the settings file elsewhere (tests keep their settings in their own folder); the empty
// text returns to the file next to the program.
void SetTombasilIniFileName(const AnsiString& sFileName);
