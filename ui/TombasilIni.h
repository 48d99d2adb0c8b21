// Where Tombasil keeps its settings: the program file's path with ".ini" in place of its
// extension (Tombasil.ini next to the program). Every window opens its TIniFile on this name.
#pragma once

#include "platform/system/SysUtils.h"

AnsiString TombasilIniFileName();

// Points the settings at another file (tests give each case a file of its own); an empty
// name returns to the file next to the program.
void SetTombasilIniFileName(const AnsiString& sFileName);
