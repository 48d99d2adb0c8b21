// Programs that this program starts (the desktop's opener of a document).
#pragma once

#include <string>
#include <vector>

namespace sys {

// Starts sProgram (a path, or a name looked up in PATH) with the arguments asArguments, each
// one word, never read by a shell. The program runs on its own, in a session of its own: it
// is never waited for and outlives this one. It starts with the default disposition of
// SIGXFSZ, which this program ignores for its saves, so that it meets a file-size limit as
// when started from a shell. False, with errno the reason, when it cannot be started (no
// such program, not executable, no process left).
bool StartProgram(const std::string& sProgram, const std::vector<std::string>& asArguments);

}  // namespace sys
