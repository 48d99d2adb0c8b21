// The programs' 8-bit texts to Qt and back: the one place that decides how their bytes are read.
// Inside the programs a text is bytes; their own texts are Latin-1 (the degree sign 0xB0), while
// this platform's file names are UTF-8.
#pragma once

#include <QString>

#include "platform/system/SysUtils.h"

namespace gfx {

// A text that is valid UTF-8 shows as UTF-8, any other as Latin-1. An ASCII text reads the
// same both ways; a Latin-1 text whose bytes happen to form UTF-8 ("Ã©") shows as UTF-8.
QString ToQt(const AnsiString& s);

// A text that fits Latin-1 comes back as Latin-1, any other as UTF-8: a name typed with
// letters beyond Latin-1 ("č", "–") opens and saves under the name the user sees.
AnsiString FromQt(const QString& s);

// A file name that Qt found or resolved (a chosen file, a full path): the file system's
// bytes, which Qt takes as UTF-8 on this platform.
AnsiString FileNameFromQt(const QString& s);

}  // namespace gfx
