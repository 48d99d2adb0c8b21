#include "SysAssert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sys {

void AssertionFailed(const char* pcExpression, const char* pcFile, int iLine)
{
    // The file is named without the folders of the build tree.
    const char* pcName = pcFile;
    for (const char* p = pcFile; *p; ++p) {
        if (*p == '/' || *p == '\\') pcName = p + 1;
    }
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", pcExpression, pcName, iLine);
    std::fprintf(stderr, "Abnormal program termination\n");
    std::fflush(stderr);
    std::_Exit(3);
}

}  // namespace sys
