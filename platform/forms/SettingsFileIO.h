// File access of the registry store beyond the whole-file reads and saves of
// platform/system: the folders that hold the store.
#pragma once

#include <string>

namespace settingsio {

// Creates the folder and its missing parents (mode 0700 for new ones); false on failure.
bool MakeFolders(const std::string& sPath);

}  // namespace settingsio
