// Programs started by this one: they start with the default disposition of SIGXFSZ, which
// this program ignores, take each argument as one word, are not children of this process
// (none is left to wait for), and a failed start is reported.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/system/SysProcess.h"

namespace {

// The content of a file that a started program writes, once it is there; empty when it does
// not come.
std::string AwaitFile(const std::string& sPath)
{
    for (int i = 0; i < 2000; ++i) {
        std::ifstream oFile(sPath);
        if (oFile) {
            std::stringstream oContent;
            oContent << oFile.rdbuf();
            return oContent.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::string();
}

}  // namespace

TEST(SysProcess, ProgramStartsOnItsOwnWithTheDefaultFileSizeSignalAndItsArgumentsAsWords)
{
    void (*pOldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    const std::string sOut = std::string(TEST_OUTPUT_DIR) + "/started-program.txt";
    std::remove(sOut.c_str());
    const std::string sWord = "two words; $(echo not run) *";
    // The file is renamed into place whole.
    const std::string sScript =
        "{ grep SigIgn /proc/self/status; printf '%s\\n' \"$2\" \"$PPID\"; } > \"$1.part\" && mv \"$1.part\" \"$1\"";
    ASSERT_TRUE(sys::StartProgram("sh", {"-c", sScript, "sh", sOut, sWord}));
    std::signal(SIGXFSZ, pOldHandler);
    const std::string sContent = AwaitFile(sOut);
    std::remove(sOut.c_str());
    unsigned long long ulIgnored = 0;
    ASSERT_EQ(std::sscanf(sContent.c_str(), "SigIgn: %llx", &ulIgnored), 1) << sContent;
    EXPECT_EQ(ulIgnored & (1ULL << (SIGXFSZ - 1)), 0u) << "SIGXFSZ ignored in the started program";
    const std::size_t nWord = sContent.find("\n" + sWord + "\n");
    ASSERT_NE(nWord, std::string::npos) << sContent;
    EXPECT_NE(std::stol(sContent.substr(nWord + sWord.size() + 2)), static_cast<long>(getpid()));
}

TEST(SysProcess, AFailedStartIsReported)
{
    const struct {
        const char* pcProgram;
        int iError;
    } aoCases[] = {
        {"", ENOENT},
        {"no-such-program-of-tombasil", ENOENT},
        {"/no/such/program", ENOENT},
        {"/", EACCES},  // a folder
    };
    for (const auto& oCase : aoCases) {
        SCOPED_TRACE(oCase.pcProgram);
        errno = 0;
        EXPECT_FALSE(sys::StartProgram(oCase.pcProgram, {}));
        EXPECT_EQ(errno, oCase.iError);
    }
}
