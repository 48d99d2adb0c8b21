// Tombasil on a real X server (Xvfb), driven with the keyboard through xdotool: the message
// boxes of the first start answer OK to Return, a file dialog cancels on Escape and opens a
// typed file on Return, and the window closes from its menu and writes its settings.
// Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/forms/IniFiles.h"

namespace {

bool OnPath(const char* pcProgram)
{
    const std::string sCommand = std::string("command -v ") + pcProgram + " > /dev/null 2>&1";
    return std::system(sCommand.c_str()) == 0;
}

int RemoveEntry(const char* pcPath, const struct stat*, int, FTW*) { return ::remove(pcPath); }

class RealDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        // A folder per test: CTest runs the tests of this file side by side.
        m_sFolder = std::string(TEST_OUTPUT_DIR) + "/run-RealDisplay-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::nftw(m_sFolder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        ::mkdir(m_sFolder.c_str(), 0700);
        // The program with its INI file in a folder of the test's own.
        CopyFile(TOMBASIL_EXE, m_sFolder + "/Tombasil");
        ::chmod((m_sFolder + "/Tombasil").c_str(), 0755);
        CopyFile(std::string(PROJECT_DATA_DIR) + "/Neon.asc", m_sFolder + "/Neon.asc");
        StartServer();
    }

    void TearDown() override
    {
        if (m_iProgram > 0) {
            ::kill(m_iProgram, SIGKILL);
            ::waitpid(m_iProgram, nullptr, 0);
        }
        if (m_iServer > 0) {
            ::kill(m_iServer, SIGTERM);
            ::waitpid(m_iServer, nullptr, 0);
        }
        // The server's folder of sockets goes again where it made it and no other server
        // uses it.
        if (!m_bHadSocketFolder) ::rmdir(SOCKET_FOLDER);
    }

    static void CopyFile(const std::string& sFrom, const std::string& sTo)
    {
        std::ifstream oIn(sFrom, std::ios::binary);
        std::ofstream oOut(sTo, std::ios::binary);
        oOut << oIn.rdbuf();
    }

    // Xvfb on a free display, which it names through a pipe.
    void StartServer()
    {
        m_bHadSocketFolder = ::access(SOCKET_FOLDER, F_OK) == 0;
        int aiPipe[2];
        ASSERT_EQ(::pipe(aiPipe), 0);
        m_iServer = ::fork();
        ASSERT_GE(m_iServer, 0);
        if (m_iServer == 0) {
            ::close(aiPipe[0]);
            const std::string sFd = std::to_string(aiPipe[1]);
            const int iNull = ::open("/dev/null", O_WRONLY);
            ::dup2(iNull, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", sFd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(aiPipe[1]);
        char acDisplay[32] = "";
        ssize_t n = 0;
        for (size_t i = 0; i + 1 < sizeof acDisplay; ++i) {
            n = ::read(aiPipe[0], acDisplay + i, 1);
            if (n <= 0 || acDisplay[i] == '\n') {
                acDisplay[i] = '\0';
                break;
            }
        }
        ::close(aiPipe[0]);
        ASSERT_NE(acDisplay[0], '\0') << "Xvfb did not start";
        m_sDisplay = std::string(":") + acDisplay;
    }

    void StartProgram()
    {
        m_iProgram = ::fork();
        ASSERT_GE(m_iProgram, 0);
        if (m_iProgram == 0) {
            if (::chdir(m_sFolder.c_str()) != 0) ::_exit(126);
            ::setenv("DISPLAY", m_sDisplay.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            // The X keyboard library copies names of a fixed length with strndup, which the
            // sanitizer's strict string checks take for a read beyond them: in a sanitizer
            // build the program runs with every other check.
            if (const char* pcOptions = std::getenv("ASAN_OPTIONS"))
                ::setenv("ASAN_OPTIONS", (std::string(pcOptions) + ":strict_string_checks=0").c_str(), 1);
            // What the program says goes to a log that a failing test shows.
            const int iLog = ::open("Tombasil.log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(iLog, 1);
            ::dup2(iLog, 2);
            ::execl((m_sFolder + "/Tombasil").c_str(), "Tombasil", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    // The output of an xdotool command on the test's display.
    std::string XDoTool(const std::string& sArguments) const
    {
        const std::string sCommand = "DISPLAY=" + m_sDisplay + " xdotool " + sArguments + " 2>/dev/null";
        FILE* pPipe = ::popen(sCommand.c_str(), "r");
        if (pPipe == nullptr) return "";
        std::string sOutput;
        char acBuffer[256];
        while (std::fgets(acBuffer, sizeof acBuffer, pPipe) != nullptr) sOutput += acBuffer;
        ::pclose(pPipe);
        while (!sOutput.empty() && (sOutput.back() == '\n' || sOutput.back() == ' ')) sOutput.pop_back();
        return sOutput;
    }

    // Waits (60 s at most) until the window with the keyboard focus has this title.
    bool WaitForFocus(const std::string& sTitle) const
    {
        for (int i = 0; i < 600; ++i) {
            if (XDoTool("getwindowfocus getwindowname") == sTitle) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Waits (60 s at most) for a visible window with this title and gives it the focus.
    bool FocusWindow(const std::string& sTitle) const
    {
        for (int i = 0; i < 600; ++i) {
            const std::string sId = XDoTool("search --onlyvisible --name '^" + sTitle + "$'");
            if (!sId.empty()) {
                XDoTool("windowfocus --sync " + sId.substr(0, sId.find('\n')));
                if (WaitForFocus(sTitle)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Waits (60 s at most) for the program to end; its exit code, or -1.
    int WaitForExit()
    {
        for (int i = 0; i < 600; ++i) {
            int iStatus = 0;
            if (::waitpid(m_iProgram, &iStatus, WNOHANG) == m_iProgram) {
                m_iProgram = 0;
                return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    std::string Log() const
    {
        std::ifstream oIn(m_sFolder + "/Tombasil.log");
        std::string sLog((std::istreambuf_iterator<char>(oIn)), std::istreambuf_iterator<char>());
        return sLog.size() > 6000 ? sLog.substr(0, 6000) : sLog;
    }

    // Answers the start's message about a missing line list with Return and waits for the
    // file dialog that asks for the list; a loaded machine may still be laying it out.
    void AnswerMissingList(const std::string& sDialog) const
    {
        ASSERT_TRUE(WaitForFocus("Error!")) << "the message before " << sDialog;
        XDoTool("key Return");
        ASSERT_TRUE(WaitForFocus(sDialog));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // Types a file name into the file dialog that has the focus and confirms it with Return.
    void TypeFileName(const std::string& sName) const
    {
        XDoTool("type --delay 20 '" + m_sFolder + "/" + sName + "'");
        XDoTool("key Return");
    }

    // Opens the main window's "&Project" menu.
    void OpenProjectMenu() const
    {
        ASSERT_TRUE(FocusWindow("Tombasil 2.1.3"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        XDoTool("key alt+p");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // "E&xit Tombasil (Alt+F4)" from the menu; the program ends well.
    void ExitFromMenu()
    {
        OpenProjectMenu();
        if (HasFatalFailure()) return;
        XDoTool("key x");
        EXPECT_EQ(WaitForExit(), 0) << Log();
    }

    // Where X servers put their sockets.
    static constexpr const char* SOCKET_FOLDER = "/tmp/.X11-unix";

    std::string m_sFolder;
    std::string m_sDisplay;
    bool m_bHadSocketFolder = true;
    pid_t m_iServer = 0;
    pid_t m_iProgram = 0;
};

TEST_F(RealDisplay, MessageBoxesAndFileDialogsAnswerTheKeyboardAndTheMenuClosesTheWindow)
{
    StartProgram();
    // No laboratory list here: Return answers the message, Escape cancels the file dialog.
    ASSERT_NO_FATAL_FAILURE(AnswerMissingList("Load file with inertial (laboratory) lines"));
    XDoTool("key Escape");
    // The calibration list: a typed file name and Return open it.
    ASSERT_NO_FATAL_FAILURE(AnswerMissingList("Load file with calibration reference lines"));
    TypeFileName("Neon.asc");
    ASSERT_NO_FATAL_FAILURE(ExitFromMenu());

    const TIniFile oIni(m_sFolder + "/Tombasil.ini");
    EXPECT_EQ(oIni.ReadString("Paths", "CalibrationFilePath", ""), m_sFolder + "/Neon.asc");
    EXPECT_EQ(oIni.ReadString("Paths", "InertialLinesFilePath", "absent"), "absent");
    EXPECT_EQ(oIni.ReadInteger("FormSettings", "Width", 0), 882);
    EXPECT_EQ(oIni.ReadInteger("FormSettings", "Height", 0), 582);
    EXPECT_EQ(oIni.ReadString("GraphicsSettings", "KeepYAxisFixed", ""), "1");
}

TEST_F(RealDisplay, TheFileDialogOpensAnExistingNameAsTypedAndAddsTheExtensionToAMissingOne)
{
    // A laboratory list named without an extension; the calibration list only with one.
    CopyFile(std::string(PROJECT_DATA_DIR) + "/LinesX.txt", m_sFolder + "/Lines");
    CopyFile(std::string(PROJECT_DATA_DIR) + "/Neon.asc", m_sFolder + "/Neon.txt");
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(AnswerMissingList("Load file with inertial (laboratory) lines"));
    TypeFileName("Lines");
    ASSERT_NO_FATAL_FAILURE(AnswerMissingList("Load file with calibration reference lines"));
    TypeFileName("Neon");
    ASSERT_NO_FATAL_FAILURE(ExitFromMenu());
    const TIniFile oIni(m_sFolder + "/Tombasil.ini");
    EXPECT_EQ(oIni.ReadString("Paths", "InertialLinesFilePath", ""), m_sFolder + "/Lines");
    EXPECT_EQ(oIni.ReadString("Paths", "CalibrationFilePath", ""), m_sFolder + "/Neon.txt");
}

TEST_F(RealDisplay, TheOpenButtonOpensATypedNameThatNamesAFileWithTheExtension)
{
    // Qt greys "Open" while the typed name, with the suffix it is given, names no file.
    CopyFile(std::string(PROJECT_DATA_DIR) + "/Neon.asc", m_sFolder + "/orbit.mtx");
    StartProgram();
    for (const char* pcList : {"Load file with inertial (laboratory) lines", "Load file with calibration reference lines"}) {
        ASSERT_NO_FATAL_FAILURE(AnswerMissingList(pcList));
        XDoTool("key Escape");
    }
    ASSERT_NO_FATAL_FAILURE(OpenProjectMenu());
    // "p" is the mark of three items: the first "p" goes from "O&pen spectrum" to "Open &project".
    XDoTool("key p");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XDoTool("key Return");
    ASSERT_TRUE(WaitForFocus("Load matrix"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XDoTool("type --delay 20 '" + m_sFolder + "/orbit'");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XDoTool("key alt+o");  // "&Open"
    ASSERT_TRUE(WaitForFocus("File format error!")) << "orbit.mtx is opened, and it is no project";
    XDoTool("key Return");
    ASSERT_NO_FATAL_FAILURE(ExitFromMenu());
}

}  // namespace
