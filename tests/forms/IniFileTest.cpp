// The INI file: Windows profile-file reading rules, writes that keep the rest of the file,
// and refused writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <grp.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <chrono>
#include <unistd.h>
#include <vector>

#include "FailingLooks.h"
#include "ProcessesAtOnce.h"
#include "platform/forms/Forms.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/SettingsFileIO.h"
#include "platform/system/SysFiles.h"
#include "platform/system/SysFilesChangeLock.h"
#include "tests/FailingCalls.h"

namespace {

// The bytes that the process has read from files so far (rchar of /proc/self/io); -1 when
// the system does not count them.
long long BytesReadByThisProcess() {
    std::ifstream oIo("/proc/self/io");
    std::string sName;
    long long lValue = -1;
    while (oIo >> sName >> lValue)
        if (sName == "rchar:") return lValue;
    return -1;
}

const uid_t OTHER_USER = 65534;

// Runs as the other user in a child (groups, group, user); false where it cannot.
bool BecomeOtherUser() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(OTHER_USER) == 0 && ::setuid(OTHER_USER) == 0;
}

// fnWork's result (0 to 2) as the exit code of a child process that runs it as another user;
// 3 where there is no other user to be.
int ExitCodeAsOtherUser(const std::function<int()>& fnWork) {
    const pid_t iChild = ::fork();
    if (iChild == 0) {
        if (::setgid(OTHER_USER) != 0 || ::setuid(OTHER_USER) != 0) ::_exit(3);
        ::_exit(fnWork());
    }
    int iStatus = 0;
    if (iChild < 0 || ::waitpid(iChild, &iStatus, 0) != iChild || !WIFEXITED(iStatus)) return -1;
    return WEXITSTATUS(iStatus);
}

// fnWork's result (0 to 255) as the exit code of a child process that runs it; -1 where it
// did not end normally.
int ExitCodeOfChild(const std::function<int()>& fnWork) {
    const pid_t iChild = ::fork();
    if (iChild == 0) ::_exit(fnWork());
    int iStatus = 0;
    if (iChild < 0 || ::waitpid(iChild, &iStatus, 0) != iChild || !WIFEXITED(iStatus)) return -1;
    return WEXITSTATUS(iStatus);
}

std::string ContentOf(const std::string& sFile) {
    std::ifstream oFile(sFile, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
}

int RemoveEntry(const char* pcPath, const struct stat*, int, FTW*) { return ::remove(pcPath); }

// A folder of its own in /tmp, where other users can reach it, with the mode given; removed
// with everything in it at the end.
class CSharedFolder {
public:
    explicit CSharedFolder(mode_t uMode) {
        char acFolder[] = "/tmp/inifile-XXXXXX";
        if (::mkdtemp(acFolder) == nullptr) return;
        m_sPath = acFolder;
        ::chmod(acFolder, uMode);
    }
    ~CSharedFolder() {
        if (!m_sPath.empty()) ::nftw(m_sPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    bool Made() const { return !m_sPath.empty(); }
    const std::string& Path() const { return m_sPath; }

private:
    std::string m_sPath;
};

// Process iProcess's writes of the tests of programs that write one file at once: true where
// none was refused.
bool WriteValuesOfProcess(const std::string& sFile, int iProcess, int iValues) {
    bool bRefused = false;
    TIniFile::RefusalReporter() = [&](const AnsiString&) { bRefused = true; };
    TIniFile oIni(sFile);
    for (int i = 0; i < iValues; ++i)
        oIni.WriteInteger(i % 2 == 0 ? "Paths" : "Process" + std::to_string(iProcess),
                          "P" + std::to_string(iProcess) + "K" + std::to_string(i), i);
    return !bRefused;
}

// How many of the values that WriteValuesOfProcess writes the file holds.
int ValuesKept(const TIniFile& oIni, int iProcesses, int iValues) {
    int iKept = 0;
    for (int p = 0; p < iProcesses; ++p)
        for (int i = 0; i < iValues; ++i)
            iKept += oIni.ReadInteger(i % 2 == 0 ? "Paths" : "Process" + std::to_string(p),
                                      "P" + std::to_string(p) + "K" + std::to_string(i), -1) == i;
    return iKept;
}

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sFolder = std::string(TEST_OUTPUT_DIR) + "/ini-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(m_sFolder.c_str(), 0700);
        m_sFile = m_sFolder + "/Tombasil.ini";
        ::chmod(m_sFile.c_str(), 0600);
        ::unlink(m_sFile.c_str());
        m_cSeparator = sys::GetDecimalSeparator();
    }
    void TearDown() override { sys::SetDecimalSeparator(m_cSeparator); }

    void WriteFile(const std::string& sContent) const {
        std::ofstream(m_sFile, std::ios::binary) << sContent;
    }
    std::string FileContent() const {
        std::ifstream oFile(m_sFile, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    }
    bool FileExists() const { return ::access(m_sFile.c_str(), F_OK) == 0; }
    // Names in the folder other than the INI file (a temporary file left behind).
    int StrayFiles() const {
        int n = 0;
        if (DIR* pDir = ::opendir(m_sFolder.c_str())) {
            while (const dirent* pEntry = ::readdir(pDir)) {
                const std::string s = pEntry->d_name;
                if (s != "." && s != ".." && s != "Tombasil.ini") ++n;
            }
            ::closedir(pDir);
        }
        return n;
    }

    std::string m_sFolder;
    std::string m_sFile;
    char m_cSeparator = '.';
};

}  // namespace

TEST_F(IniFileTest, MissingFileGivesDefaultsAndReadingCreatesNothing) {
    const TIniFile oIni(m_sFile);
    EXPECT_EQ(oIni.ReadString("Paths", "SpectraPath", "."), ".");
    EXPECT_EQ(oIni.ReadInteger("ExtremaDeterminationSettings", "MaxIntervallWidth", 20), 20);
    EXPECT_TRUE(oIni.ReadBool("GraphicsSettings", "KeepYAxisFixed", true));
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("Settings", "TimeThreshold", 0.2), 0.2);
    EXPECT_FALSE(FileExists());
}

TEST_F(IniFileTest, ValuesReadAsTheProfileFunctionsReadThem) {
    WriteFile(
        "; settings\r\n"
        "[ExtremaDeterminationSettings]\r\n"
        "MaxIntervallWidth=0x2D\r\n"
        "Upper=0X2d\r\n"
        "Dollar=$10\r\n"
        "BareHex=0x\r\n"
        "Padded =  7  \r\n"
        "Negative=-3\r\n"
        "Trailing=12abc\r\n"
        "[GraphicsSettings]\n"
        "KeepYAxisFixed=2\n"
        "Off=0\n"
        "Word=abc\n"
        "[Settings]\n"
        "TimeThreshold=abc\n"
        "Empty=\n"
        "Point=1.5\n"
        "Comma=1,5\n"
        "Quoted=\"  C:\\data  \"\n"
        "Single='x'\n"
        "Half=\"x\n"
        ";Commented=5\n"
        "NoEquals\n");
    const TIniFile oIni(m_sFile);
    struct {
        const char* pcSection;
        const char* pcKey;
        int iDefault;
        int iExpected;
    } const aIntegers[] = {
        {"ExtremaDeterminationSettings", "MaxIntervallWidth", 20, 45},  // hexadecimal after 0x
        {"ExtremaDeterminationSettings", "Upper", 20, 45},
        {"ExtremaDeterminationSettings", "Dollar", 0, 16},
        {"ExtremaDeterminationSettings", "BareHex", 9, 9},  // "0x" alone is no number
        {"ExtremaDeterminationSettings", "Padded", 0, 7},
        {"ExtremaDeterminationSettings", "Negative", 0, -3},
        {"ExtremaDeterminationSettings", "Trailing", 5, 5},
        {"GraphicsSettings", "Word", 5, 5},
        {"Settings", "Commented", 8, 8},  // a comment line is no key
        {"Settings", "NoEquals", 8, 8},
        {"extremadeterminationsettings", "maxintervallwidth", 0, 45},  // names without regard to case
    };
    for (const auto& c : aIntegers) {
        SCOPED_TRACE(c.pcKey);
        EXPECT_EQ(oIni.ReadInteger(c.pcSection, c.pcKey, c.iDefault), c.iExpected);
    }
    EXPECT_TRUE(oIni.ReadBool("GraphicsSettings", "KeepYAxisFixed", false)) << "any value but 0 is true";
    EXPECT_FALSE(oIni.ReadBool("GraphicsSettings", "Off", true));
    EXPECT_TRUE(oIni.ReadBool("GraphicsSettings", "Word", true));
    EXPECT_FALSE(oIni.ReadBool("GraphicsSettings", "Word", false));

    sys::SetDecimalSeparator('.');
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("Settings", "TimeThreshold", 0.2), 0.2);
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("Settings", "Empty", 0.2), 0.2);
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("Settings", "Point", 0.0), 1.5);
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("Settings", "Comma", 0.2), 0.2) << "written under \",\", read under \".\"";
    sys::SetDecimalSeparator(',');
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("Settings", "Comma", 0.2), 1.5);

    EXPECT_EQ(oIni.ReadString("Settings", "Quoted", ""), "  C:\\data  ") << "quotes go, the inside stays";
    EXPECT_EQ(oIni.ReadString("Settings", "Single", ""), "x");
    EXPECT_EQ(oIni.ReadString("Settings", "Half", ""), "\"x");
    EXPECT_EQ(oIni.ReadString("Settings", "Empty", "."), "") << "an empty value is no absent key";
    EXPECT_EQ(oIni.ReadString("GraphicsSettings", "Point", "-"), "-") << "keys belong to their section";
}

TEST_F(IniFileTest, FirstSectionAndKeyOfADuplicateCountAndLongValuesAreCut) {
    WriteFile("[A]\nK=first\nK=second\n[a]\nK=third\nOther=1\n[Long]\nV=" + std::string(3000, 'x') + "\n");
    const TIniFile oIni(m_sFile);
    EXPECT_EQ(oIni.ReadString("A", "K", ""), "first");
    EXPECT_EQ(oIni.ReadString("A", "Other", "none"), "none");
    EXPECT_EQ(oIni.ReadString("Long", "V", "").size(), 2047u);
    EXPECT_EQ(oIni.ReadString("Long", "Missing", std::string(2100, 'd')).size(), 2047u);
}

TEST_F(IniFileTest, FirstWriteCreatesTheFileWithCrLfLines) {
    TIniFile oIni(m_sFile);
    oIni.WriteInteger("FormSettings", "Top", 99);
    EXPECT_EQ(FileContent(), "[FormSettings]\r\nTop=99\r\n");
    oIni.WriteBool("GraphicsSettings", "KeepYAxisFixed", false);
    oIni.WriteInteger("FormSettings", "Left", -125);
    EXPECT_EQ(FileContent(), "[FormSettings]\r\nTop=99\r\nLeft=-125\r\n\r\n[GraphicsSettings]\r\nKeepYAxisFixed=0\r\n");
    EXPECT_EQ(oIni.ReadInteger("formsettings", "LEFT", 0), -125);
    EXPECT_EQ(StrayFiles(), 0);
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile) {
    WriteFile(
        "; Tombasil settings\n"
        "[Paths]\n"
        "SpectraPath = /old\n"
        "; the folder of bitmaps\n"
        "BitmapPath=/pictures\n"
        "\n"
        "[Settings]\n"
        "TimeThreshold=0.2\n");
    TIniFile oIni(m_sFile);
    oIni.WriteString("PATHS", "spectrapath", "/new/spectra");  // replaced where it stands
    oIni.WriteString("Paths", "MatrixPath", "/projects");       // after the section's last key
    oIni.WriteString("Calibration", "Extra", "");
    EXPECT_EQ(FileContent(),
              "; Tombasil settings\r\n"
              "[Paths]\r\n"
              "SpectraPath=/new/spectra\r\n"
              "; the folder of bitmaps\r\n"
              "BitmapPath=/pictures\r\n"
              "MatrixPath=/projects\r\n"
              "\r\n"
              "[Settings]\r\n"
              "TimeThreshold=0.2\r\n"
              "\r\n"
              "[Calibration]\r\n"
              "Extra=\r\n");
}

TEST_F(IniFileTest, FloatsAreWrittenWithTheLocaleSeparator) {
    TIniFile oIni(m_sFile);
    sys::SetDecimalSeparator(',');
    oIni.WriteFloat("GeographicCoordinates", "LongDeg", 9.25);
    EXPECT_NE(FileContent().find("LongDeg=9,25\r\n"), std::string::npos);
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("GeographicCoordinates", "LongDeg", 0.0), 9.25);
    sys::SetDecimalSeparator('.');
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("GeographicCoordinates", "LongDeg", 9.0), 9.0);
    oIni.WriteFloat("GeographicCoordinates", "LongDeg", 1e-7);
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("GeographicCoordinates", "LongDeg", 9.0), 1e-7);
}

TEST_F(IniFileTest, AValueCannotAddLinesToTheFile) {
    TIniFile oIni(m_sFile);
    oIni.WriteString("Paths", "SpectraPath", "/tmp/a\r\n[Paths]\r\nBitmapPath=/evil");
    EXPECT_EQ(oIni.ReadString("Paths", "SpectraPath", ""), "/tmp/a");
    EXPECT_EQ(oIni.ReadString("Paths", "BitmapPath", "."), ".");
    EXPECT_EQ(FileContent(), "[Paths]\r\nSpectraPath=/tmp/a\r\n");
}

// A refused write stops nothing: the value is read back for the rest of the run, also by
// other TIniFile objects and after the file changed on the disk, the observer is told once
// per file, and the next write that succeeds saves the refused values too.
TEST_F(IniFileTest, RefusedWritesStayInForceAndAreReportedOnce) {
    std::vector<std::string> vsMessages;
    Application->SetMessageBoxAnswerer([&](const AnsiString& sText, const AnsiString& sCaption, int) {
        vsMessages.push_back(sCaption + "|" + sText);
        return IDOK;
    });
    WriteFile("[Settings]\r\nTimeThreshold=0.5\r\n");
    ::chmod(m_sFile.c_str(), 0444);
    TIniFile oIni(m_sFile);
    oIni.WriteFloat("Settings", "TimeThreshold", 0.7);
    oIni.WriteInteger("Settings", "DefTimeZone", 3);
    EXPECT_EQ(FileContent(), "[Settings]\r\nTimeThreshold=0.5\r\n");
    EXPECT_EQ(StrayFiles(), 0);
    EXPECT_DOUBLE_EQ(TIniFile(m_sFile).ReadFloat("Settings", "TimeThreshold", 0.2), 0.7);
    EXPECT_EQ(TIniFile(m_sFile).ReadInteger("Settings", "DefTimeZone", 1), 3);
    ASSERT_EQ(vsMessages.size(), 1u);
    EXPECT_EQ(vsMessages[0], "Warning!|The settings cannot be saved to " + m_sFile +
                                 ": Permission denied.\nThey are kept until the program ends.");

    // Another program changes the file: its values come in, ours stay in force for the keys
    // it left as they were; where it wrote one of ours since, its later value stands.
    ::chmod(m_sFile.c_str(), 0644);
    WriteFile("[Settings]\r\nTimeThreshold=0.9\r\nUseJulianDate=1\r\n");
    ::chmod(m_sFile.c_str(), 0444);
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("Settings", "TimeThreshold", 0.2), 0.9);
    EXPECT_EQ(oIni.ReadInteger("Settings", "DefTimeZone", 1), 3);
    EXPECT_TRUE(oIni.ReadBool("Settings", "UseJulianDate", false));

    // Writable again: the next write saves everything the run holds.
    ::chmod(m_sFile.c_str(), 0644);
    oIni.WriteString("Paths", "SpectraPath", "/data");
    EXPECT_EQ(FileContent(), "[Settings]\r\nTimeThreshold=0.9\r\nUseJulianDate=1\r\nDefTimeZone=3\r\n\r\n"
                             "[Paths]\r\nSpectraPath=/data\r\n");
    EXPECT_EQ(vsMessages.size(), 1u);

    TIniFile oNowhere(m_sFolder + "/no-such-folder/Tombasil.ini");
    oNowhere.WriteInteger("FormSettings", "Top", 1);
    EXPECT_EQ(oNowhere.ReadInteger("FormSettings", "Top", 5), 1);
    ASSERT_EQ(vsMessages.size(), 2u) << "each file is reported once";
    EXPECT_NE(vsMessages[1].find("no-such-folder/Tombasil.ini: No such file or directory."), std::string::npos)
        << vsMessages[1];
    Application->SetMessageBoxAnswerer(nullptr);
}

// The reason is told in the program's own language, also where the system's messages are
// in another one (a German desktop).
TEST_F(IniFileTest, TheReasonOfARefusalIsInTheProgramsLanguage) {
    AnsiString sMessage;
    Application->SetMessageBoxAnswerer([&](const AnsiString& sText, const AnsiString&, int) {
        sMessage = sText;
        return IDOK;
    });
    const std::string sOldMessages = std::setlocale(LC_MESSAGES, nullptr);
    const char* pcLanguage = std::getenv("LANGUAGE");
    const std::string sOldLanguage = pcLanguage != nullptr ? pcLanguage : "";
    ::setenv("LANGUAGE", "de", 1);
    const bool bGerman = std::setlocale(LC_MESSAGES, "C.UTF-8") != nullptr &&
                         std::string(std::strerror(ENOENT)) != "No such file or directory";
    TIniFile(m_sFolder + "/no-such-folder/Tombasil.ini").WriteInteger("FormSettings", "Top", 1);
    std::setlocale(LC_MESSAGES, sOldMessages.c_str());
    if (pcLanguage != nullptr)
        ::setenv("LANGUAGE", sOldLanguage.c_str(), 1);
    else
        ::unsetenv("LANGUAGE");
    Application->SetMessageBoxAnswerer(nullptr);
    if (!bGerman) GTEST_SKIP() << "no German system messages here";
    EXPECT_NE(sMessage.find("Tombasil.ini: No such file or directory."), AnsiString::npos) << sMessage;
}

// The file is read once and kept while it does not change, however many keys are read.
TEST_F(IniFileTest, ALargeFileIsReadOnceForManyKeys) {
    std::string sContent = "[Paths]\r\n";
    for (int i = 0; i < 200000; i++) sContent += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    sContent += "[Settings]\r\nTimeThreshold=0.25\r\n";
    WriteFile(sContent);
    const TIniFile oIni(m_sFile);
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("Settings", "TimeThreshold", 0.2), 0.25);
    // Many more keys read less than one more reading of the file would.
    const long long lBefore = BytesReadByThisProcess();
    ASSERT_GE(lBefore, 0) << "no read count of the process here";
    for (int i = 0; i < 200000; i += 997)
        ASSERT_EQ(oIni.ReadString("Paths", "Key" + std::to_string(i), ""), "value " + std::to_string(i));
    EXPECT_LT(BytesReadByThisProcess() - lBefore, static_cast<long long>(sContent.size() / 2));
    // The file is taken away under the reader: what was read stays until the file changes,
    // and a missing file is such a change.
    const std::string sMoved = m_sFile + ".moved";
    ASSERT_EQ(::link(m_sFile.c_str(), sMoved.c_str()), 0);
    for (int i = 0; i < 200000; i += 997)
        ASSERT_EQ(oIni.ReadString("Paths", "key" + std::to_string(i), ""), "value " + std::to_string(i));
    ::unlink(m_sFile.c_str());
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("Settings", "TimeThreshold", 0.2), 0.2);
    ::unlink(sMoved.c_str());
}

// A file that is there but cannot be read at one moment (no descriptor left) is read again
// at the next call, and not taken as empty for the rest of the run.
TEST_F(IniFileTest, AFileThatCouldNotBeReadIsReadAgain) {
    WriteFile("[Paths]\r\nSpectraPath=/data\r\n[Settings]\r\nTimeThreshold=0.5\r\n");
    const TIniFile oIni(m_sFile);
    struct rlimit oOld;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &oOld), 0);
    struct rlimit oNone = oOld;
    oNone.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &oNone), 0);
    const AnsiString sWhileRefused = oIni.ReadString("Settings", "TimeThreshold", "none");
    ::setrlimit(RLIMIT_NOFILE, &oOld);
    EXPECT_EQ(sWhileRefused, "none");
    EXPECT_EQ(oIni.ReadString("Settings", "TimeThreshold", "none"), "0.5");
    EXPECT_EQ(oIni.ReadString("Paths", "SpectraPath", "."), "/data");
}

// A file that may be written but not read: a write would replace every line it holds by
// the one key, so it is refused, and the value stays in force as for a read-only file.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNotOverwritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "the file is made unreadable for another user, which needs root";
    // A folder that the other user may enter and write, with a file of theirs they cannot read.
    const CSharedFolder oFolder(0777);
    ASSERT_TRUE(oFolder.Made());
    const std::string sFile = oFolder.Path() + "/Tombasil.ini";
    const std::string sOld = "[Paths]\r\nSpectraPath=/data\r\n";
    std::ofstream(sFile, std::ios::binary) << sOld;
    ASSERT_EQ(::chown(sFile.c_str(), OTHER_USER, OTHER_USER), 0);
    ::chmod(sFile.c_str(), 0200);
    Application->SetMessageBoxAnswerer([](const AnsiString&, const AnsiString&, int) { return IDOK; });
    const int iExit = ExitCodeAsOtherUser([&] {
        TIniFile oIni(sFile);
        oIni.WriteString("Paths", "BitmapPath", "/charts");
        return oIni.ReadString("Paths", "BitmapPath", ".") == "/charts" ? 0 : 2;
    });
    Application->SetMessageBoxAnswerer(nullptr);
    const std::string sAfter = ContentOf(sFile);
    if (iExit == 3) GTEST_SKIP() << "no other user here";
    EXPECT_EQ(iExit, 0) << "the value is not in force";
    EXPECT_EQ(sAfter, sOld);
}

// A look at the file that fails for another reason than "no such file" (a failing disk)
// tells nothing of what it holds: a write then is refused as for a file that cannot be read,
// the value stays in force, and the file keeps every line.
TEST_F(IniFileTest, AFileThatCannotBeLookedAtIsNotOverwritten) {
    // Seen as missing first; then another program writes it.
    EXPECT_EQ(TIniFile(m_sFile).ReadString("Paths", "SpectraPath", "."), ".");
    const std::string sOld = "[Paths]\r\nSpectraPath=/data\r\n";
    WriteFile(sOld);
    AnsiString sReport;
    Application->SetMessageBoxAnswerer([&](const AnsiString& sText, const AnsiString&, int) {
        sReport = sText;
        return IDOK;
    });
    {
        const CFailingLooks oFailing(m_sFile, EIO);
        TIniFile oIni(m_sFile);
        oIni.WriteString("Paths", "BitmapPath", "/charts");
        EXPECT_EQ(oIni.ReadString("Paths", "BitmapPath", "."), "/charts");
    }
    Application->SetMessageBoxAnswerer(nullptr);
    EXPECT_EQ(FileContent(), sOld);
    EXPECT_NE(sReport.find("Input/output error"), AnsiString::npos) << sReport;
    EXPECT_EQ(TIniFile(m_sFile).ReadString("Paths", "SpectraPath", "."), "/data") << "read once it can be looked at";
}

TEST_F(IniFileTest, AWriteKeepsTheFilesPermissions) {
    WriteFile("[A]\r\nK=1\r\n");
    ::chmod(m_sFile.c_str(), 0640);
    TIniFile oIni(m_sFile);
    oIni.WriteInteger("A", "K", 2);
    struct stat oStat;
    ASSERT_EQ(::stat(m_sFile.c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_mode & 0777, 0640u);
}

// Programs of the system that write the file at the same time (two windows closing) keep
// each other's values: each change is read, made and saved while the others wait.
TEST_F(IniFileTest, ProgramsThatWriteTheFileAtOnceKeepEachOthersValues) {
    const int PROCESSES = 3, VALUES = 60;
    WriteFile("[Settings]\r\nTimeThreshold=0.5\r\n");
    const bool bAllWritten = RunInProcessesAtOnce(
        PROCESSES, [&](int iProcess) { return WriteValuesOfProcess(m_sFile, iProcess, VALUES); });
    EXPECT_TRUE(bAllWritten) << "a write was refused";
    const TIniFile oIni(m_sFile);
    EXPECT_EQ(ValuesKept(oIni, PROCESSES, VALUES), PROCESSES * VALUES);
    EXPECT_DOUBLE_EQ(oIni.ReadFloat("Settings", "TimeThreshold", 0.2), 0.5);
    EXPECT_EQ(StrayFiles(), 0);
}

// A write waits a few seconds for another program's change; one that takes longer refuses it,
// as a write that the system refuses: the value stays in force and is saved with the next.
TEST_F(IniFileTest, AWriteThatCannotWaitForAnotherChangeIsKeptForTheRun) {
    WriteFile("[Settings]\r\nTimeThreshold=0.5\r\n");
    std::vector<std::string> vsMessages;
    const auto fnOldReporter = TIniFile::RefusalReporter();
    TIniFile::RefusalReporter() = [&](const AnsiString& sText) { vsMessages.push_back(sText); };
    TIniFile oIni(m_sFile);
    {
        sys::CChangeLock oOther;
        int iError = 0;
        ASSERT_TRUE(oOther.Take(m_sFile, iError)) << std::strerror(iError);
        oIni.WriteInteger("Settings", "DefTimeZone", 3);
    }
    EXPECT_EQ(FileContent(), "[Settings]\r\nTimeThreshold=0.5\r\n");
    EXPECT_EQ(oIni.ReadInteger("Settings", "DefTimeZone", 1), 3);
    ASSERT_EQ(vsMessages.size(), 1u);
    EXPECT_EQ(vsMessages[0], "The settings cannot be saved to " + m_sFile +
                                 ": another save is writing the file.\nThey are kept until the program ends.");
    oIni.WriteInteger("Settings", "UseJulianDate", 1);
    TIniFile::RefusalReporter() = fnOldReporter;
    EXPECT_EQ(FileContent(), "[Settings]\r\nTimeThreshold=0.5\r\nDefTimeZone=3\r\nUseJulianDate=1\r\n");
}

// An installed program: its folder is the superuser's and takes no new file, its INI file may
// be written by every user. Users' writes are saved there in place, and several programs
// that write it at once keep each other's values.
TEST_F(IniFileTest, AnInstalledProgramsFolderTakesItsUsersWrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "the folder is made unwritable for another user, which needs root";
    if (ExitCodeAsOtherUser([] { return 0; }) == 3) GTEST_SKIP() << "no other user here";
    const int PROCESSES = 3, VALUES = 40;
    const CSharedFolder oFolder(0755);
    ASSERT_TRUE(oFolder.Made());
    const std::string sFile = oFolder.Path() + "/Tombasil.ini";
    std::ofstream(sFile, std::ios::binary) << "[Paths]\r\nSpectraPath=/data\r\n";
    ::chmod(sFile.c_str(), 0666);
    const bool bAllWritten = RunInProcessesAtOnce(PROCESSES, [&](int iProcess) {
        return BecomeOtherUser() && WriteValuesOfProcess(sFile, iProcess, VALUES);
    });
    EXPECT_TRUE(bAllWritten) << "a write was refused";
    const TIniFile oIni(sFile);
    EXPECT_EQ(ValuesKept(oIni, PROCESSES, VALUES), PROCESSES * VALUES);
    EXPECT_EQ(oIni.ReadString("Paths", "SpectraPath", "."), "/data");
    struct stat oStat;
    ASSERT_EQ(::stat(sFile.c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_uid, 0u) << "written in place";
    EXPECT_EQ(oStat.st_mode & 0777, 0666u);
}

// The superuser with a strict umask writes a user's file first: the user's own writes of it
// are saved afterwards, as before.
TEST_F(IniFileTest, AFirstWriterWithAStrictUmaskLeavesTheFileToItsUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "the file is another user's, which needs root";
    if (ExitCodeAsOtherUser([] { return 0; }) == 3) GTEST_SKIP() << "no other user here";
    const CSharedFolder oFolder(0755);
    ASSERT_TRUE(oFolder.Made());
    ASSERT_EQ(::chown(oFolder.Path().c_str(), OTHER_USER, OTHER_USER), 0);
    const std::string sFile = oFolder.Path() + "/Tombasil.ini";
    std::ofstream(sFile, std::ios::binary) << "[Paths]\r\nSpectraPath=/data\r\n";
    ASSERT_EQ(::chown(sFile.c_str(), OTHER_USER, OTHER_USER), 0);
    ::chmod(sFile.c_str(), 0644);
    const mode_t uOldMask = ::umask(077);
    TIniFile(sFile).WriteString("Paths", "BitmapPath", "/charts");
    ::umask(uOldMask);
    const int iExit = ExitCodeAsOtherUser([&] {
        bool bRefused = false;
        TIniFile::RefusalReporter() = [&](const AnsiString&) { bRefused = true; };
        TIniFile(sFile).WriteString("Paths", "DataPath", "/spectra");
        return bRefused ? 2 : 0;
    });
    EXPECT_EQ(iExit, 0) << "the user's write was refused";
    EXPECT_EQ(ContentOf(sFile), "[Paths]\r\nSpectraPath=/data\r\nBitmapPath=/charts\r\nDataPath=/spectra\r\n");
    std::vector<std::string> vNames;
    if (DIR* pDir = ::opendir(oFolder.Path().c_str())) {
        while (const dirent* pEntry = ::readdir(pDir))
            if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0)
                vNames.push_back(pEntry->d_name);
        ::closedir(pDir);
    }
    EXPECT_EQ(vNames, std::vector<std::string>{"Tombasil.ini"});
}

// While another program is held in its change of the file, a program waits a few seconds in
// all, not for each write (a window that closes writes several values); the refused values
// stay in force, and the first write that gets the lock saves them all.
TEST_F(IniFileTest, AProgramWaitsAFewSecondsInAllForABusyFile) {
    WriteFile("[Settings]\r\nTimeThreshold=0.5\r\n");
    const auto fnOldReporter = TIniFile::RefusalReporter();
    int iReports = 0;
    TIniFile::RefusalReporter() = [&](const AnsiString&) { ++iReports; };
    TIniFile oIni(m_sFile);
    const auto tStart = std::chrono::steady_clock::now();
    {
        sys::CChangeLock oOther;
        int iError = 0;
        ASSERT_TRUE(oOther.Take(m_sFile, iError)) << std::strerror(iError);
        for (int i = 0; i < 8; ++i) oIni.WriteInteger("FormSettings", "K" + std::to_string(i), i);
    }
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    EXPECT_LT(fSeconds, 8.0) << "the writes waited for the lock one after the other";
    EXPECT_EQ(iReports, 1);
    EXPECT_EQ(FileContent(), "[Settings]\r\nTimeThreshold=0.5\r\n");
    oIni.WriteInteger("FormSettings", "K8", 8);
    TIniFile::RefusalReporter() = fnOldReporter;
    std::string sExpected = "[Settings]\r\nTimeThreshold=0.5\r\n\r\n[FormSettings]\r\n";
    for (int i = 0; i <= 8; ++i) sExpected += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    EXPECT_EQ(FileContent(), sExpected);
}

// Where the file system offers no lock (NFS without its lock service), writes go ahead as
// the saves do there.
TEST_F(IniFileTest, WritesGoAheadWhereTheSystemHasNoLocks) {
    WriteFile("[Settings]\r\nTimeThreshold=0.5\r\n");
    const int iExit = ExitCodeOfChild([&] {
        if (!FailCalls({SYS_flock}, ENOLCK)) return 5;
        bool bRefused = false;
        TIniFile::RefusalReporter() = [&](const AnsiString&) { bRefused = true; };
        TIniFile oIni(m_sFile);
        oIni.WriteInteger("Settings", "DefTimeZone", 3);
        oIni.WriteInteger("Settings", "UseJulianDate", 1);
        return bRefused ? 2 : 0;
    });
    if (iExit == 5) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(iExit, 0) << "a write was refused";
    EXPECT_EQ(FileContent(), "[Settings]\r\nTimeThreshold=0.5\r\nDefTimeZone=3\r\nUseJulianDate=1\r\n");
}

// A value refused while the file could not be read stays in force, once the file is read
// again, only where the file holds no value for its key: any value there may be another
// program's later one.
TEST_F(IniFileTest, AValueRefusedWhileTheFileCouldNotBeReadGivesWayToTheFilesOwn) {
    WriteFile("[S]\r\nK=0\r\n");
    TIniFile oIni(m_sFile);
    const auto fnOldReporter = TIniFile::RefusalReporter();
    TIniFile::RefusalReporter() = [](const AnsiString&) {};
    {
        const CFailingLooks oFailing(m_sFile, EIO);
        oIni.WriteString("S", "K", "1");
        oIni.WriteString("S", "M", "7");
    }
    TIniFile::RefusalReporter() = fnOldReporter;
    WriteFile("[S]\r\nK=5\r\n");
    EXPECT_EQ(oIni.ReadString("S", "K", ""), "5");
    EXPECT_EQ(oIni.ReadString("S", "M", ""), "7");
    oIni.WriteString("S", "L", "x");
    EXPECT_EQ(FileContent(), "[S]\r\nK=5\r\nM=7\r\nL=x\r\n");
}

// Where the file system keeps its times in whole seconds, two changes within one second may
// leave the same stamp: under the lock the file's content tells whether it is as known.
TEST_F(IniFileTest, StampsInWholeSecondsAreCheckedByTheContentUnderTheLock) {
    WriteFile("[A]\r\nK=1\r\n");
    settingsio::SFileStamp oStamp = settingsio::SFileStamp::Of(m_sFile);
    oStamp.oModified.tv_nsec = oStamp.oChanged.tv_nsec = 0;
    settingsio::SKnownFile oKnown(oStamp, "[A]\r\nK=2\r\n");
    EXPECT_TRUE(oKnown.Holds(oStamp, nullptr)) << "the stamp alone";
    sys::CChangeLock oLock;
    int iError = 0;
    ASSERT_TRUE(oLock.Take(m_sFile, iError)) << std::strerror(iError);
    EXPECT_FALSE(oKnown.Holds(oStamp, &oLock));
    oKnown.sContent = "[A]\r\nK=1\r\n";
    EXPECT_TRUE(oKnown.Holds(oStamp, &oLock));
    oKnown.sContent += "L=1\r\n";
    EXPECT_FALSE(oKnown.Holds(oStamp, &oLock));
}
