// Every test program's runtime folder, where none is set: the windows' toolkit would make one
// of its own in /tmp and leave it there.
#include <cstdlib>

namespace {

const struct SRuntimeFolder {
    SRuntimeFolder() { ::setenv("XDG_RUNTIME_DIR", TEST_RUNTIME_DIR, 0); }
} s_oRuntimeFolder;

}  // namespace
