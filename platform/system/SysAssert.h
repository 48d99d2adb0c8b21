// The precondition check of the computing classes: a failed check names the
// expression, the source file and the line on the standard error stream and ends
// the program.
#pragma once

namespace sys {
[[noreturn]] void AssertionFailed(const char* pcExpression, const char* pcFile, int iLine);
}

#define SYS_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : ::sys::AssertionFailed(#expr, __FILE__, __LINE__))
