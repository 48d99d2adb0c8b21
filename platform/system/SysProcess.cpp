#include "platform/system/SysProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sys {
namespace {

bool IsProgramFile(const std::string& sFile)
{
    struct stat oStat;
    return ::stat(sFile.c_str(), &oStat) == 0 && S_ISREG(oStat.st_mode) && ::access(sFile.c_str(), X_OK) == 0;
}

// The file of a program: a name with a slash as it stands, any other the first program of
// that name in the folders of PATH, as a shell finds it. Looked up before the process is
// split, where the child may call nothing that takes memory.
std::string FindProgram(const std::string& sProgram)
{
    if (sProgram.find('/') != std::string::npos) return sProgram;
    const char* pcPath = std::getenv("PATH");
    const std::string sPath = pcPath ? pcPath : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t nStart = 0;;) {
        const std::size_t nEnd = sPath.find(':', nStart);
        const std::string sFolder = sPath.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart);
        const std::string sFile = (sFolder.empty() ? std::string(".") : sFolder) + "/" + sProgram;
        if (IsProgramFile(sFile)) return sFile;
        if (nEnd == std::string::npos) return std::string();
        nStart = nEnd + 1;
    }
}

// A child's last word to the parent: why the program did not start.
void Report(int iPipe, int iError)
{
    while (::write(iPipe, &iError, sizeof iError) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool StartProgram(const std::string& sProgram, const std::vector<std::string>& asArguments)
{
    const std::string sFile = sProgram.empty() ? std::string() : FindProgram(sProgram);
    if (sFile.empty()) {
        errno = ENOENT;
        return false;
    }
    std::vector<char*> apcArguments;
    apcArguments.push_back(const_cast<char*>(sProgram.c_str()));
    for (const std::string& sArgument : asArguments) apcArguments.push_back(const_cast<char*>(sArgument.c_str()));
    apcArguments.push_back(nullptr);
    struct sigaction oDefault;
    std::memset(&oDefault, 0, sizeof oDefault);
    oDefault.sa_handler = SIG_DFL;
    sigemptyset(&oDefault.sa_mask);

    // The reason of a failed start comes through the pipe; a started program closes it.
    int aiPipe[2];
    if (::pipe2(aiPipe, O_CLOEXEC) != 0) return false;
    // Split twice, as a daemon is started: the program's parent ends at once, so that the
    // program is nobody's child here. Between the splits and the start only calls that are
    // safe in the child of a process with threads.
    const pid_t iChild = ::fork();
    if (iChild == 0) {
        ::close(aiPipe[0]);
        ::setsid();
        const pid_t iProgram = ::fork();
        if (iProgram == 0) {
            ::sigaction(SIGXFSZ, &oDefault, nullptr);
            ::execve(sFile.c_str(), apcArguments.data(), environ);
            Report(aiPipe[1], errno);
            ::_exit(127);
        }
        if (iProgram < 0) Report(aiPipe[1], errno);
        ::_exit(0);
    }
    const int iForkError = errno;
    ::close(aiPipe[1]);
    if (iChild < 0) {
        ::close(aiPipe[0]);
        errno = iForkError;
        return false;
    }
    int iStatus = 0;
    while (::waitpid(iChild, &iStatus, 0) < 0 && errno == EINTR) {
    }
    int iError = 0;
    ssize_t lRead;
    while ((lRead = ::read(aiPipe[0], &iError, sizeof iError)) < 0 && errno == EINTR) {
    }
    ::close(aiPipe[0]);
    if (lRead == static_cast<ssize_t>(sizeof iError)) {
        errno = iError;
        return false;
    }
    return true;
}

}  // namespace sys
