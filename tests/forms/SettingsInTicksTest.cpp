// Settings written by several programs where the file times come in ticks of a few
// milliseconds (kernels before 6.13, some file systems on later ones, a ramfs on every
// kernel): a change that one
// program makes is seen by the next writer, whoever may write the file (its owner, the
// superuser, or a user who may write it but does not own it), also when two changes of the
// same size come within one tick and leave the file's size as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

#include <ftw.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/forms/IniFiles.h"
#include "platform/forms/Registry.h"

namespace {

const uid_t OTHER_USER = 65534;
const char* const SETTINGS = "Software\\Orlimbex\\Settings";

int RemoveEntry(const char* pcPath, const struct stat*, int, FTW*) { return ::remove(pcPath); }
// A folder that a case left without write permission must give up its files.
int OpenFolder(const char* pcPath, const struct stat* pStat, int iKind, FTW*) {
    if (iKind == FTW_D && (pStat->st_mode & 0700) != 0700) ::chmod(pcPath, 0755);
    return 0;
}

// Whether this process's children can be the other user (not in a namespace that maps the
// superuser alone, for one).
bool OtherUserCanBePlayed() {
    const pid_t iChild = ::fork();
    if (iChild == 0) ::_exit(::setgroups(0, nullptr) == 0 && ::setgid(OTHER_USER) == 0 && ::setuid(OTHER_USER) == 0 ? 0 : 3);
    int iStatus = 0;
    return iChild > 0 && ::waitpid(iChild, &iStatus, 0) == iChild && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

std::string ContentOf(const std::string& sFile) {
    std::ifstream oFile(sFile, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
}

// A folder where other users can reach it, removed with everything in it at the end. Run as
// the superuser, a ramfs is mounted in it, whose file times come in ticks on every kernel;
// elsewhere it stays on the file system of the build folder (in ticks there on the kernels
// before 6.13).
class CTickedFolder {
public:
    CTickedFolder() {
        std::string sTemplate = std::string(::geteuid() == 0 ? "/tmp" : TEST_OUTPUT_DIR) + "/ticks-XXXXXX";
        if (::mkdtemp(&sTemplate[0]) == nullptr) return;
        m_sPath = sTemplate;
        ::chmod(m_sPath.c_str(), 0755);
        m_bMounted = ::geteuid() == 0 && ::mount("ramfs", m_sPath.c_str(), "ramfs", 0, "mode=0755") == 0;
    }
    ~CTickedFolder() {
        if (m_sPath.empty()) return;
        if (m_bMounted) ::umount2(m_sPath.c_str(), MNT_DETACH);
        ::nftw(m_sPath.c_str(), OpenFolder, 16, FTW_PHYS);
        ::nftw(m_sPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& Path() const { return m_sPath; }
    bool Mounted() const { return m_bMounted; }

private:
    std::string m_sPath;
    bool m_bMounted = false;
};

// A program of the system that writes one value when it is told to: a child process, run as
// the given user, that takes a key and a value through a pipe, writes them and answers.
class CWritingProgram {
public:
    using FWrite = std::function<bool(const std::string& sKey, int iValue)>;

    CWritingProgram(uid_t uUser, const FWrite& fnWrite) {
        int aiOrders[2], aiAnswers[2];
        if (::pipe(aiOrders) != 0) return;
        if (::pipe(aiAnswers) != 0) {
            ::close(aiOrders[0]);
            ::close(aiOrders[1]);
            return;
        }
        m_iChild = ::fork();
        if (m_iChild == 0) {
            ::close(aiOrders[1]);
            ::close(aiAnswers[0]);
            if (uUser != ::geteuid() &&
                (::setgroups(0, nullptr) != 0 || ::setgid(uUser) != 0 || ::setuid(uUser) != 0))
                ::_exit(3);
            std::FILE* pOrders = ::fdopen(aiOrders[0], "r");
            char acKey[32];
            int iValue = 0;
            while (pOrders != nullptr && std::fscanf(pOrders, "%31s %d", acKey, &iValue) == 2) {
                const char c = fnWrite(acKey, iValue) ? 'y' : 'n';
                if (::write(aiAnswers[1], &c, 1) != 1) break;
            }
            ::_exit(0);
        }
        ::close(aiOrders[0]);
        ::close(aiAnswers[1]);
        m_iOrders = aiOrders[1];
        m_iAnswers = aiAnswers[0];
    }
    ~CWritingProgram() {
        if (m_iOrders >= 0) ::close(m_iOrders);
        if (m_iAnswers >= 0) ::close(m_iAnswers);
        if (m_iChild > 0) ::waitpid(m_iChild, nullptr, 0);
    }
    // False where the program could not be started as its user.
    bool Started() const { return m_iChild > 0 && m_iOrders >= 0; }
    // True once the value is written and none of its writes was refused.
    bool Write(const std::string& sKey, int iValue) const {
        const std::string sOrder = sKey + " " + std::to_string(iValue) + "\n";
        char c = 0;
        return ::write(m_iOrders, sOrder.data(), sOrder.size()) == static_cast<ssize_t>(sOrder.size()) &&
               ::read(m_iAnswers, &c, 1) == 1 && c == 'y';
    }

private:
    pid_t m_iChild = -1;
    int m_iOrders = -1;
    int m_iAnswers = -1;
};

enum class ESettings { IniFile, Store };

// Who writes the file: the user who owns it (and its folder), the superuser (the file is
// its own), or a user who may write it but does not own it (the superuser's file of mode
// 0666). Where the test does not run as the superuser, the owner is this process's user.
enum class EWriter { Owner, Superuser, MayOnlyWrite };

struct STicksCase {
    const char* pcName;
    ESettings eSettings;
    EWriter eWriter;
    mode_t uFolderMode;  // 0555: the folder takes no new file, so that the file is written in place
    bool bSecondLink;    // the file has a second hard link, so that it is written in place
};

void PrintTo(const STicksCase& c, std::ostream* pStream) { *pStream << c.pcName; }

const STicksCase TICKS_CASES[] = {
    // An installed program's Tombasil.ini, which every user may write.
    {"IniFileOfAUserWhoMayOnlyWrite", ESettings::IniFile, EWriter::MayOnlyWrite, 0755, false},
    // Orlimbex's store that every user may write, in a folder that takes no new file.
    {"StoreOfAUserWhoMayOnlyWrite", ESettings::Store, EWriter::MayOnlyWrite, 0555, false},
    {"IniFileOfItsOwner", ESettings::IniFile, EWriter::Owner, 0555, false},
    {"IniFileOfTheSuperuser", ESettings::IniFile, EWriter::Superuser, 0755, true},
};

class SettingsInTicksTest : public ::testing::TestWithParam<STicksCase> {
protected:
    void SetUp() override {
        const char* pcOld = std::getenv("XDG_CONFIG_HOME");
        m_bHadConfig = pcOld != nullptr;
        if (m_bHadConfig) m_sOldConfig = pcOld;
    }
    void TearDown() override {
        if (m_bHadConfig) ::setenv("XDG_CONFIG_HOME", m_sOldConfig.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    std::string m_sOldConfig;
    bool m_bHadConfig = false;
};

// Two programs write three keys of a file in turn, A, B, C, each a value of three digits, so
// that no write changes the file's size: the second program's B, written within the tick of
// the first program's A, must be in the file after the first program's C, round after round.
// Run as the superuser, the file lies on a ramfs; elsewhere only the owner's case runs, on the
// file system of the build folder, where the times come in ticks on kernels before 6.13.
TEST_P(SettingsInTicksTest, EveryChangeIsSeenByTheNextWriter) {
    const STicksCase& c = GetParam();
    const bool bRoot = ::geteuid() == 0;
    if (!bRoot && c.eWriter != EWriter::Owner) GTEST_SKIP() << "another user and the superuser need a run as root";
    if (bRoot && c.eWriter != EWriter::Superuser && !OtherUserCanBePlayed()) GTEST_SKIP() << "no other user here";
    const CTickedFolder oFolder;
    ASSERT_FALSE(oFolder.Path().empty());
    if (bRoot && !oFolder.Mounted()) std::printf("no ramfs here: the file system of /tmp\n");
    const uid_t uWriter = bRoot && c.eWriter != EWriter::Superuser ? OTHER_USER : ::geteuid();
    const uid_t uOwner = c.eWriter == EWriter::Owner ? uWriter : ::geteuid();

    // The settings folder, the file in it and the lines of the values.
    std::string sFolder = oFolder.Path(), sFile, sInitial, sFormat;
    if (c.eSettings == ESettings::IniFile) {
        sFolder += "/program";
        sFile = sFolder + "/Tombasil.ini";
        sInitial = "[Paths]\r\nSpectraPath=/data\r\n\r\n[S]\r\nA=100\r\nB=100\r\nC=100\r\n";
        sFormat = "%s=%d\r\n";
    } else {
        sFolder += "/binary-star-spectroscopy";
        sFile = sFolder + "/HKEY_CURRENT_USER.reg";
        sInitial = "; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n"
                   "\"A\"=dword:00000064\n\"B\"=dword:00000064\n\"C\"=dword:00000064\n";
        sFormat = "\"%s\"=dword:%08x\n";
    }
    ASSERT_EQ(::mkdir(sFolder.c_str(), 0755), 0);
    std::ofstream(sFile, std::ios::binary) << sInitial;
    ::chmod(sFile.c_str(), 0666);
    if (c.bSecondLink) {
        ASSERT_EQ(::link(sFile.c_str(), (sFile + ".link").c_str()), 0);
    }
    ASSERT_EQ(::chown(sFile.c_str(), uOwner, uOwner), 0);
    ASSERT_EQ(::chown(sFolder.c_str(), uOwner, uOwner), 0);
    ::chmod(sFolder.c_str(), c.uFolderMode);  // made writable again at the end

    CWritingProgram::FWrite fnWrite;
    if (c.eSettings == ESettings::IniFile) {
        fnWrite = [sFile](const std::string& sKey, int iValue) {
            bool bRefused = false;
            TIniFile::RefusalReporter() = [&](const AnsiString&) { bRefused = true; };
            TIniFile(sFile).WriteInteger("S", sKey, iValue);
            return !bRefused;
        };
    } else {
        ::setenv("XDG_CONFIG_HOME", oFolder.Path().c_str(), 1);
        ASSERT_EQ(TRegistry::StoreFileName(), sFile);
        fnWrite = [](const std::string& sKey, int iValue) {
            try {
                TRegistry oRegistry;
                if (!oRegistry.OpenKey(SETTINGS, false)) return false;
                oRegistry.WriteInteger(sKey, iValue);
            } catch (const ERegistryException&) {
                return false;
            }
            return true;
        };
    }
    const CWritingProgram oFirst(uWriter, fnWrite), oSecond(uWriter, fnWrite);
    ASSERT_TRUE(oFirst.Started() && oSecond.Started());

    const auto sHolds = [&](const char* pcKey, int iValue) -> std::string {
        char acLine[64];
        std::snprintf(acLine, sizeof acLine, sFormat.c_str(), pcKey, iValue);
        return acLine;
    };
    const int ROUNDS = 40;
    int iLost = 0;
    for (int iRound = 0; iRound < ROUNDS; ++iRound) {
        const int iValue = 101 + iRound;
        ASSERT_TRUE(oFirst.Write("A", iValue)) << "a write was refused (or its program could not start)";
        ASSERT_TRUE(oSecond.Write("B", iValue)) << "a write was refused";
        ASSERT_TRUE(oFirst.Write("C", iValue)) << "a write was refused";
        const std::string sContent = ContentOf(sFile);
        bool bLost = false;
        for (const char* pcKey : {"A", "B", "C"}) bLost = bLost || sContent.find(sHolds(pcKey, iValue)) == std::string::npos;
        iLost += bLost;
    }
    EXPECT_EQ(iLost, 0) << "rounds of " << ROUNDS << " in which a program's value was written over";
    if (c.eSettings == ESettings::IniFile) {
        EXPECT_EQ(ContentOf(sFile).rfind("[Paths]\r\nSpectraPath=/data\r\n", 0), 0u);
    }
    struct stat oStat;
    ASSERT_EQ(::stat(sFile.c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_uid, uOwner);
    EXPECT_EQ(oStat.st_mode & 0777, 0666u);
}

INSTANTIATE_TEST_SUITE_P(Writers, SettingsInTicksTest, ::testing::ValuesIn(TICKS_CASES),
                         [](const ::testing::TestParamInfo<STicksCase>& i) { return std::string(i.param.pcName); });

}  // namespace
