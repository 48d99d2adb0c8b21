// File access shared by the two settings stores (INI file, registry store): whole-file
// reads and the one-step replacement of a file.
#pragma once

#include <string>

namespace settingsio {

// The whole content of a file; false when it cannot be opened (missing, unreadable, a folder).
bool ReadWholeFile(const std::string& sPath, std::string& sContent);

// Writes sContent to a new file beside sPath and renames it over sPath, so that readers see
// either the old or the new file, never a part. An existing file keeps its permissions, and
// a symbolic link is followed. A file without any write permission counts as read-only and
// is refused, as the original platform refused it. False when refused or failed; the old
// file is then untouched.
bool ReplaceFile(const std::string& sPath, const std::string& sContent);

// Creates the folder and its missing parents (mode 0700 for new ones); false on failure.
bool MakeFolders(const std::string& sPath);

}  // namespace settingsio
