// Runs a piece of work in several processes at once, as several programs of the system that
// write one settings file.
#pragma once

#include <functional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// fnWork(i) runs in child process i (0 to iProcesses - 1); the children start together once
// all of them are there. True when every child's work returned true.
inline bool RunInProcessesAtOnce(int iProcesses, const std::function<bool(int)>& fnWork) {
    int aiStart[2];
    if (::pipe(aiStart) != 0) return false;
    std::vector<pid_t> vChildren;
    for (int i = 0; i < iProcesses; ++i) {
        const pid_t iChild = ::fork();
        if (iChild == 0) {
            ::close(aiStart[1]);
            char c;
            // The start: the parent closes its end.
            while (::read(aiStart[0], &c, 1) > 0) {
            }
            ::_exit(fnWork(i) ? 0 : 1);
        }
        if (iChild > 0) vChildren.push_back(iChild);
    }
    ::close(aiStart[0]);
    ::close(aiStart[1]);
    bool bAll = static_cast<int>(vChildren.size()) == iProcesses;
    for (const pid_t iChild : vChildren) {
        int iStatus = 0;
        bAll = ::waitpid(iChild, &iStatus, 0) == iChild && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0 && bAll;
    }
    return bAll;
}
