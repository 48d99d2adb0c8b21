// The desktop's "open" of a document (a PDF manual): the default viewer of its kind shows it.
#pragma once

#include "platform/system/SysUtils.h"

class TWinControl;

constexpr int SW_SHOW = 5;

// Opens sFile, taken relative to sDirectory unless it is absolute ("" and "." are the current
// folder), with the desktop's default program for it, through the desktop's opener
// (xdg-open, started without this program's ignored SIGXFSZ). Only the verb "open" (or an
// empty verb) and no parameters are taken: nothing here runs a command. Answers a value
// above 32 when the document was handed to the desktop, 2 when the file does not exist and
// 31 for any other verb, for parameters or without an opener. The owner window and the show
// mode change nothing here.
// In tests the application's document opener receives the full path instead.
int ShellExecute(TWinControl* pOwner, const AnsiString& sOperation, const AnsiString& sFile,
                 const AnsiString& sParameters, const AnsiString& sDirectory, int iShowCmd);
