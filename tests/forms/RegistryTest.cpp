// The current user's registry store: typed values, nothing created by reading, errors of
// type and size, and key names that stay inside the store.
#include <gtest/gtest.h>

#include "FailingLooks.h"
#include "ProcessesAtOnce.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <vector>
#include <ftw.h>
#include <stdio.h>
#include <iterator>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/forms/Registry.h"
#include "platform/system/SysFiles.h"
#include "platform/system/SysFilesChangeLock.h"
#include "tests/FailingCalls.h"
#include "tests/FileSizeLimit.h"
#include "tests/MemoryLimit.h"

namespace {

int RemoveEntry(const char* pcPath, const struct stat*, int, FTW*) { return ::remove(pcPath); }

const char* const SETTINGS = "Software\\Orlimbex\\Settings";

// Each test gets an empty configuration folder of its own.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* pcOld = std::getenv("XDG_CONFIG_HOME");
        m_bHadConfig = pcOld != nullptr;
        if (m_bHadConfig) m_sOldConfig = pcOld;
        m_sConfig = std::string(TEST_OUTPUT_DIR) + "/config-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::nftw(m_sConfig.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        ::mkdir(m_sConfig.c_str(), 0700);
        ::setenv("XDG_CONFIG_HOME", m_sConfig.c_str(), 1);
    }
    void TearDown() override {
        if (m_bHadConfig) ::setenv("XDG_CONFIG_HOME", m_sOldConfig.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
    std::string StoreContent() const {
        std::ifstream oFile(TRegistry::StoreFileName(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    }
    bool StoreExists() const { return ::access(TRegistry::StoreFileName().c_str(), F_OK) == 0; }
    // Process iProcess's writes of the tests of programs that write the store at once: true
    // where none was refused.
    static bool WriteValuesOfProcess(int iProcess, int iValues) {
        try {
            TRegistry oRegistry;
            if (!oRegistry.OpenKey(SETTINGS, true)) return false;
            for (int i = 0; i < iValues; ++i)
                oRegistry.WriteInteger("P" + std::to_string(iProcess) + "V" + std::to_string(i), i);
        } catch (const ERegistryException&) {
            return false;
        }
        return true;
    }
    // How many of the values that WriteValuesOfProcess writes the store holds.
    static int ValuesKept(int iProcesses, int iValues) {
        TRegistry oRegistry;
        if (!oRegistry.OpenKey(SETTINGS, false)) return 0;
        int iKept = 0;
        for (int p = 0; p < iProcesses; ++p)
            for (int i = 0; i < iValues; ++i) {
                const AnsiString sName = "P" + std::to_string(p) + "V" + std::to_string(i);
                iKept += oRegistry.ValueExists(sName) && oRegistry.ReadInteger(sName) == i;
            }
        return iKept;
    }
    // The store as another program saves it: a new file put in place of the old.
    void ReplaceStore(const std::string& sContent) const {
        const std::string sFile = TRegistry::StoreFileName();
        ::mkdir(sFile.substr(0, sFile.rfind('/')).c_str(), 0700);
        std::ofstream(sFile + ".other", std::ios::binary) << sContent;
        ASSERT_EQ(::rename((sFile + ".other").c_str(), sFile.c_str()), 0);
    }
    // Every file below the configuration folder.
    std::vector<std::string> FilesBelow(const std::string& sFolder) const {
        std::vector<std::string> v;
        if (DIR* pDir = ::opendir(sFolder.c_str())) {
            while (const dirent* pEntry = ::readdir(pDir)) {
                const std::string s = pEntry->d_name;
                if (s == "." || s == "..") continue;
                const std::string sPath = sFolder + "/" + s;
                struct stat oStat;
                if (::stat(sPath.c_str(), &oStat) == 0 && S_ISDIR(oStat.st_mode)) {
                    for (const std::string& t : FilesBelow(sPath)) v.push_back(t);
                } else {
                    v.push_back(sPath);
                }
            }
            ::closedir(pDir);
        }
        return v;
    }

    std::string m_sConfig;
    std::string m_sOldConfig;
    bool m_bHadConfig = false;
};


}  // namespace

TEST_F(RegistryTest, TheStoreLivesUnderTheConfigurationFolder) {
    EXPECT_EQ(TRegistry::StoreFileName().rfind(m_sConfig + "/", 0), 0u) << TRegistry::StoreFileName();
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored
    const char* pcHome = std::getenv("HOME");
    if (pcHome != nullptr && pcHome[0] != '\0') {
        EXPECT_EQ(TRegistry::StoreFileName().rfind(std::string(pcHome) + "/.config/", 0), 0u);
    }
}

TEST_F(RegistryTest, AnEmptyRegistryReadsNothingAndReadingCreatesNothing) {
    TRegistry oRegistry;
    EXPECT_EQ(oRegistry.RootKey, HKEY_CURRENT_USER);
    EXPECT_FALSE(oRegistry.KeyExists(SETTINGS));
    EXPECT_FALSE(oRegistry.OpenKey(SETTINGS, false));
    EXPECT_FALSE(oRegistry.ValueExists("DefTimeZone"));
    EXPECT_THROW(oRegistry.ReadInteger("DefTimeZone"), ERegistryException);
    EXPECT_FALSE(StoreExists());
    EXPECT_TRUE(FilesBelow(m_sConfig).empty());
}

TEST_F(RegistryTest, TypedValuesRoundTripAndCreatingAKeyCreatesItsParents) {
    {
        TRegistry oRegistry;
        ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, true));
        EXPECT_EQ(oRegistry.CurrentPath(), SETTINGS);
        oRegistry.WriteInteger("DefTimeZone", 3);
        oRegistry.WriteInteger("OtherTimeZone", -5);
        oRegistry.WriteBool("UseJulianDate", true);
        oRegistry.CloseKey();
        ASSERT_TRUE(oRegistry.OpenKey("Software\\Orlimbex\\GeographicCoordinates", true));
        oRegistry.WriteFloat("LongDeg", -13.375);
        const unsigned char acData[3] = {1, 0xFE, 7};
        oRegistry.WriteBinaryData("Raw", acData, 3);
    }
    TRegistry oRegistry;  // a new object sees the store anew
    EXPECT_TRUE(oRegistry.KeyExists("Software\\Orlimbex"));
    EXPECT_TRUE(oRegistry.KeyExists("software\\ORLIMBEX\\settings")) << "names without regard to case";
    ASSERT_TRUE(oRegistry.OpenKey("SOFTWARE\\Orlimbex\\Settings", false));
    EXPECT_EQ(oRegistry.CurrentPath(), SETTINGS) << "the key keeps its first spelling";
    EXPECT_TRUE(oRegistry.ValueExists("deftimezone"));
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 3);
    EXPECT_EQ(oRegistry.ReadInteger("OtherTimeZone"), -5);
    EXPECT_TRUE(oRegistry.ReadBool("UseJulianDate"));
    EXPECT_FALSE(oRegistry.ValueExists("LongDeg")) << "values belong to their key";
    ASSERT_TRUE(oRegistry.OpenKey("\\Software\\Orlimbex\\GeographicCoordinates", false));
    EXPECT_DOUBLE_EQ(oRegistry.ReadFloat("LongDeg"), -13.375);
    unsigned char acRead[3] = {0, 0, 0};
    EXPECT_EQ(oRegistry.ReadBinaryData("Raw", acRead, 3), 3);
    EXPECT_EQ(acRead[1], 0xFE);

    // The double is kept as its 8 little-endian bytes: -13.375 is 0xC02AC00000000000.
    EXPECT_NE(StoreContent().find("\"LongDeg\"=hex:00,00,00,00,00,c0,2a,c0\n"), std::string::npos) << StoreContent();
    EXPECT_NE(StoreContent().find("\"DefTimeZone\"=dword:00000003\n"), std::string::npos);
}

TEST_F(RegistryTest, KeyNamesAreRelativeToTheOpenKey) {
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey("Software", true));
    ASSERT_TRUE(oRegistry.OpenKey("Orlimbex\\", true));
    EXPECT_EQ(oRegistry.CurrentPath(), "Software\\Orlimbex");
    EXPECT_TRUE(oRegistry.KeyExists("\\Software"));
    EXPECT_FALSE(oRegistry.KeyExists("Software")) << "Software\\Orlimbex\\Software does not exist";
}

TEST_F(RegistryTest, WrongTypeOrSizeOrAMissingValueRaisesTheRegistryError) {
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey("Software\\Orlimbex\\GeographicCoordinates", true));
    oRegistry.WriteInteger("LongDeg", 9);  // a double stored as REG_DWORD
    oRegistry.WriteFloat("LatDeg", 52.0);
    const unsigned char acFour[4] = {0, 0, 0, 0};
    oRegistry.WriteBinaryData("LatMin", acFour, 4);  // REG_BINARY of the wrong size

    try {
        oRegistry.ReadFloat("LongDeg");
        ADD_FAILURE() << "a REG_DWORD read as a double";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message, "Invalid data type for 'LongDeg'");
    }
    EXPECT_THROW(oRegistry.ReadInteger("LatDeg"), ERegistryException);
    EXPECT_THROW(oRegistry.ReadBool("LatDeg"), ERegistryException);
    EXPECT_THROW(oRegistry.ReadFloat("LatMin"), ERegistryException);
    unsigned char acBuffer[8];
    EXPECT_THROW(oRegistry.ReadBinaryData("LatDeg", acBuffer, 4), ERegistryException);
    EXPECT_THROW(oRegistry.ReadFloat("LongMin"), ERegistryException);
    EXPECT_DOUBLE_EQ(oRegistry.ReadFloat("LatDeg"), 52.0) << "the failures changed nothing";
}

TEST_F(RegistryTest, AWriteReplacesTheValueWhateverItsType) {
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, true));
    oRegistry.WriteFloat("UseJulianDate", 1.0);
    oRegistry.WriteInteger("usejuliandate", 7);
    EXPECT_TRUE(oRegistry.ReadBool("UseJulianDate")) << "7 is true";
    const std::string s = StoreContent();
    EXPECT_EQ(s.find("sejuliandate\"", s.find("sejuliandate\"") + 1), std::string::npos) << s;
}

TEST_F(RegistryTest, KeyTextStaysAKeyInsideTheStore) {
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey("..\\..\\..\\..\\tmp\\escape", true));
    oRegistry.WriteInteger("x/../../y", 1);
    EXPECT_TRUE(oRegistry.KeyExists("\\..\\..\\..\\..\\tmp\\escape"));
    const std::string sStore = TRegistry::StoreFileName();
    EXPECT_EQ(FilesBelow(m_sConfig), std::vector<std::string>{sStore}) << "the store alone";
    EXPECT_FALSE(oRegistry.OpenKey("Software\\Bad\nName", true)) << "names are single lines";
    EXPECT_THROW(oRegistry.WriteInteger("bad\nname", 1), ERegistryException);
}

TEST_F(RegistryTest, AStoreThatCannotBeWrittenRefusesKeysAndValues) {
    const std::string sBlocker = m_sConfig + "/blocker";
    std::ofstream(sBlocker) << "a file where a folder should be";
    ::setenv("XDG_CONFIG_HOME", sBlocker.c_str(), 1);
    TRegistry oRegistry;
    EXPECT_FALSE(oRegistry.OpenKey(SETTINGS, true));
    try {
        oRegistry.WriteInteger("DefTimeZone", 1);
        ADD_FAILURE() << "the write was not refused";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message, "Failed to set data for 'DefTimeZone'\nNot a directory");
    }
}

TEST_F(RegistryTest, UnreadableLinesOfTheStoreAreSkipped) {
    {
        TRegistry oRegistry;
        ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, true));
        oRegistry.WriteInteger("DefTimeZone", 2);
    }
    std::ofstream(TRegistry::StoreFileName(), std::ios::app) << "garbage\n\"Half\"=dword:12\n\"Odd\"=hex:1\n";
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, false));
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 2);
    EXPECT_FALSE(oRegistry.ValueExists("Half"));
    EXPECT_FALSE(oRegistry.ValueExists("Odd"));
}

TEST_F(RegistryTest, NamesMatchWithoutRegardToTheCaseOfAsciiLettersOnly) {
    ReplaceStore("; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n"
                 "\"DefTimeZone\"=dword:00000002\n\"L\xe4nge\"=dword:00000005\n");
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey("SOFTWARE\\orlimbex\\settings", false));
    EXPECT_EQ(oRegistry.CurrentPath(), SETTINGS);
    const struct {
        const char* pcName;
        int iValue;  // 0: absent
    } aCases[] = {
        {"DefTimeZone", 2}, {"deftimezone", 2}, {"DEFTIMEZONE", 2}, {"dEFtIMEzONE", 2},
        {"L\xe4nge", 5},    {"l\xe4NGE", 5},                   // the ASCII letters of the name in any case
        {"L\xc4nge", 0},                                       // other letters as they stand
        {"DefTimeZon", 0},  {"DefTimeZone ", 0},
    };
    for (const auto& oCase : aCases) {
        EXPECT_EQ(oRegistry.ValueExists(oCase.pcName), oCase.iValue != 0) << oCase.pcName;
        if (oCase.iValue != 0) EXPECT_EQ(oRegistry.ReadInteger(oCase.pcName), oCase.iValue) << oCase.pcName;
        else EXPECT_THROW(oRegistry.ReadInteger(oCase.pcName), ERegistryException) << oCase.pcName;
    }
}

TEST_F(RegistryTest, NamesGivenTwiceInTheFileCountOnceAndAreSavedOnce) {
    // A key named twice is one key under its first spelling; a value named twice is the last
    // one, in the place of the first.
    ReplaceStore("; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n"
                 "\"DefTimeZone\"=dword:00000001\n\"OtherTimeZone\"=dword:00000004\n\"DEFTIMEZONE\"=dword:00000002\n"
                 "\n[software\\orlimbex\\SETTINGS]\n\"deftimezone\"=dword:00000003\n\"UseJulianDate\"=dword:00000001\n"
                 "\n[Software\\Orlimbex\\GeographicCoordinates]\n\"LongDeg\"=hex:00,00,00,00,00,00,22,40\n");
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey("software\\orlimbex\\settings", false));
    EXPECT_EQ(oRegistry.CurrentPath(), SETTINGS);
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 3);
    EXPECT_EQ(oRegistry.ReadInteger("OtherTimeZone"), 4);
    EXPECT_TRUE(oRegistry.ReadBool("UseJulianDate"));

    oRegistry.WriteInteger("othertimezone", 7);  // the stored spelling stays
    EXPECT_EQ(StoreContent(),
              "; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n"
              "\"deftimezone\"=dword:00000003\n\"OtherTimeZone\"=dword:00000007\n\"UseJulianDate\"=dword:00000001\n"
              "\n[Software\\Orlimbex\\GeographicCoordinates]\n\"LongDeg\"=hex:00,00,00,00,00,00,22,40\n");
}

TEST_F(RegistryTest, AValueWrittenReadsBackAtOnceUnderAnySpelling) {
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, true));
    EXPECT_FALSE(oRegistry.ValueExists("Alpha"));
    oRegistry.WriteInteger("Alpha", 1);
    oRegistry.WriteInteger("Beta", 2);
    EXPECT_TRUE(oRegistry.ValueExists("ALPHA"));
    EXPECT_EQ(oRegistry.ReadInteger("alpha"), 1);
    oRegistry.WriteFloat("ALPHA", 2.5);  // replaces the integer under its first spelling
    EXPECT_THROW(oRegistry.ReadInteger("Alpha"), ERegistryException);
    EXPECT_EQ(oRegistry.ReadFloat("alpha"), 2.5);
    EXPECT_EQ(oRegistry.ReadInteger("BETA"), 2);
    TRegistry oOther;
    ASSERT_TRUE(oOther.OpenKey(SETTINGS, false));
    EXPECT_EQ(oOther.ReadFloat("Alpha"), 2.5);
    EXPECT_EQ(StoreContent(), "; Registry of the current user\n\n[Software]\n\n[Software\\Orlimbex]\n\n"
                              "[Software\\Orlimbex\\Settings]\n\"Alpha\"=hex:00,00,00,00,00,00,04,40\n"
                              "\"Beta\"=dword:00000002\n");
}

TEST_F(RegistryTest, AChangeByAnotherProgramIsSeenByTheNextOperation) {
    const std::string sHead = "; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n";
    ReplaceStore(sHead + "\"DefTimeZone\"=dword:00000001\n");
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, false));
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 1);

    ReplaceStore(sHead + "\"DefTimeZone\"=dword:00000002\n");  // a new file of the same size
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 2);

    std::ofstream(TRegistry::StoreFileName(), std::ios::app) << "\"Extra\"=dword:00000009\n";  // the same file grown
    EXPECT_EQ(oRegistry.ReadInteger("Extra"), 9);

    oRegistry.WriteInteger("OtherTimeZone", 3);  // keeps what the other program wrote
    EXPECT_EQ(StoreContent(), sHead + "\"DefTimeZone\"=dword:00000002\n\"Extra\"=dword:00000009\n"
                                      "\"OtherTimeZone\"=dword:00000003\n");

    ASSERT_EQ(std::remove(TRegistry::StoreFileName().c_str()), 0);
    EXPECT_FALSE(oRegistry.ValueExists("DefTimeZone"));
    EXPECT_FALSE(oRegistry.KeyExists("\\Software\\Orlimbex\\Settings"));
}

TEST_F(RegistryTest, ARefusedSaveChangesNothingThatLaterReadsSee) {
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, true));
    oRegistry.WriteInteger("DefTimeZone", 1);
    const std::string sBefore = StoreContent();
    {
        const CFileSizeLimit oLimit(8);
        ASSERT_TRUE(oLimit.IsSet());
        EXPECT_THROW(oRegistry.WriteInteger("DefTimeZone", 2), ERegistryException);
        EXPECT_THROW(oRegistry.WriteInteger("New", 2), ERegistryException);
        EXPECT_FALSE(oRegistry.OpenKey("\\Software\\Other", true));
    }
    // A value that would make the store too large to be read again (three characters a byte).
    const std::vector<char> vLarge((64 << 20) / 3 + 1, '\x5a');
    try {
        oRegistry.WriteBinaryData("Large", vLarge.data(), static_cast<int>(vLarge.size()));
        ADD_FAILURE() << "a store beyond the limit was saved";
    } catch (const ERegistryException& e) {
        const std::string sWhy = "Failed to set data for 'Large': the registry file " + TRegistry::StoreFileName() + " would hold ";
        EXPECT_EQ(e.Message.substr(0, sWhy.size()), sWhy);
        const std::string sLimit = " bytes, more than the 67108864 bytes it may hold";
        EXPECT_TRUE(e.Message.size() > sLimit.size() &&
                    e.Message.compare(e.Message.size() - sLimit.size(), sLimit.size(), sLimit) == 0)
            << e.Message;
    }
    EXPECT_FALSE(oRegistry.ValueExists("Large"));
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 1);
    EXPECT_FALSE(oRegistry.ValueExists("New"));
    EXPECT_FALSE(oRegistry.KeyExists("\\Software\\Other"));
    EXPECT_EQ(StoreContent(), sBefore);
}

// A store that is there but cannot be read (here: a file its user may write but not read) is
// never replaced by the values of one write: the others it holds would be lost.
TEST_F(RegistryTest, AStoreThatCannotBeReadIsNotReplaced) {
    {
        TRegistry oRegistry;
        ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, true));
        oRegistry.WriteInteger("DefTimeZone", 2);
        oRegistry.WriteInteger("OtherTimeZone", 5);
    }
    const std::string sFile = TRegistry::StoreFileName();
    const std::string sBefore = StoreContent();
    // The superuser reads any file: the writes then run as another user.
    const uid_t uUser = ::geteuid() == 0 ? 65534 : ::geteuid();
    const gid_t uGroup = ::geteuid() == 0 ? 65534 : ::getegid();
    ASSERT_EQ(::chown(m_sConfig.c_str(), uUser, uGroup), 0);
    ASSERT_EQ(::chown(sFile.substr(0, sFile.rfind('/')).c_str(), uUser, uGroup), 0);
    ASSERT_EQ(::chown(sFile.c_str(), uUser, uGroup), 0);
    ASSERT_EQ(::chmod(sFile.c_str(), 0200), 0);
    const pid_t iChild = ::fork();
    ASSERT_GE(iChild, 0);
    if (iChild == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uGroup) != 0 || ::setuid(uUser) != 0))
            ::_exit(3);
        if (::access(sFile.c_str(), R_OK) == 0) ::_exit(4);  // the file can be read after all
        int iResult = 0;
        try {
            TRegistry oRegistry;
            oRegistry.OpenKey(SETTINGS, true);
            oRegistry.WriteInteger("DefTimeZone", 1);
            iResult = 1;  // the write was taken
        } catch (const ERegistryException&) {
        }
        ::_exit(iResult);
    }
    int iStatus = 0;
    ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
    ASSERT_TRUE(WIFEXITED(iStatus));
    if (WEXITSTATUS(iStatus) == 4) GTEST_SKIP() << "the store can be read by its writer here";
    EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "1: the write replaced the store; 3: no other user";
    ASSERT_EQ(::chmod(sFile.c_str(), 0600), 0);
    EXPECT_EQ(StoreContent(), sBefore);
}

// A look at the store that fails for another reason than "no such file" tells nothing of what
// the file holds: the store reads as empty and a write is refused, at the first look as after
// an earlier reading, and the store is read again once it can be looked at.
TEST_F(RegistryTest, AStoreThatCannotBeLookedAtReadsAsEmptyAndIsNotReplaced) {
    const std::string sStore = "; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n"
                               "\"DefTimeZone\"=dword:00000002\n";
    // What the program saw before: nothing (a new store), the store, or no store yet, which
    // another program then writes.
    enum class EBefore { Nothing, Reading, NoStore };
    const struct {
        const char* pcName;
        EBefore eBefore;
        int iError;
    } aCases[] = {{"first-look", EBefore::Nothing, EIO},
                  {"after-a-reading", EBefore::Reading, ENOMEM},
                  {"after-no-store", EBefore::NoStore, EIO}};
    for (const auto& oCase : aCases) {
        SCOPED_TRACE(oCase.pcName);
        const std::string sConfig = m_sConfig + "/" + oCase.pcName;  // a store new to the program
        ::mkdir(sConfig.c_str(), 0700);
        ::setenv("XDG_CONFIG_HOME", sConfig.c_str(), 1);
        TRegistry oRegistry;
        if (oCase.eBefore == EBefore::NoStore) {
            EXPECT_FALSE(oRegistry.KeyExists(SETTINGS));
        }
        ReplaceStore(sStore);
        if (oCase.eBefore == EBefore::Reading) {
            ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, false));
            EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 2);
            oRegistry.CloseKey();
        }
        {
            const CFailingLooks oFailing(TRegistry::StoreFileName(), oCase.iError);
            EXPECT_FALSE(oRegistry.KeyExists(SETTINGS));
            EXPECT_FALSE(oRegistry.OpenKey(SETTINGS, true));
            try {
                oRegistry.WriteInteger("DefTimeZone", 1);
                ADD_FAILURE() << "the write was taken";
            } catch (const ERegistryException& e) {
                EXPECT_EQ(e.Message, std::string("Failed to set data for 'DefTimeZone'\n") + sys::ErrorText(oCase.iError));
            }
        }
        EXPECT_EQ(StoreContent(), sStore);
        ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, false));
        EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 2);
    }
}

// A store read once and then replaced by one whose reading runs out of memory is not taken
// for an empty store: the reads find nothing, and a write is refused.
TEST_F(RegistryTest, AReadingThatRunsOutOfMemoryLeavesTheStoreUnreadAndUnreplaced) {
    if (UNDER_SANITIZERS) GTEST_SKIP() << "the sanitizers map memory of their own, which the limit would refuse";
    const std::string sHead = "; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n";
    ReplaceStore(sHead + "\"DefTimeZone\"=dword:00000002\n");
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, false));
    ASSERT_EQ(oRegistry.ReadInteger("DefTimeZone"), 2);

    // The new store: its values, then zeros up to 32 MiB, which no line of it holds (a sparse
    // file: no room taken on the disk).
    const std::string sFile = TRegistry::StoreFileName();
    const std::string sNewHead = sHead + "\"DefTimeZone\"=dword:00000003\n\"OtherTimeZone\"=dword:00000004\n";
    const off_t lNewSize = 32 << 20;
    {
        std::ofstream(sFile + ".other", std::ios::binary) << sNewHead;
        ASSERT_EQ(::truncate((sFile + ".other").c_str(), lNewSize), 0);
        ASSERT_EQ(::rename((sFile + ".other").c_str(), sFile.c_str()), 0);
    }
    bool bFound = true, bThrew = false, bTaken = false;
    {
        CMemoryLimit oLimit(8 << 20);
        ASSERT_TRUE(oLimit.IsSet());
        try {
            bFound = oRegistry.ValueExists("DefTimeZone");
        } catch (...) {
            bThrew = true;
        }
        try {
            oRegistry.WriteInteger("DefTimeZone", 1);
            bTaken = true;
        } catch (...) {
        }
        oLimit.Lift();
    }
    EXPECT_FALSE(bThrew) << "reads give nothing, as for a store that cannot be read";
    EXPECT_FALSE(bFound) << "the store was read under the limit";
    EXPECT_FALSE(bTaken) << "the write replaced the store";
    struct stat oStat;
    ASSERT_EQ(::stat(sFile.c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_size, lNewSize);
    std::string sStart(sNewHead.size(), '\0');
    std::ifstream(sFile, std::ios::binary).read(&sStart[0], static_cast<std::streamsize>(sStart.size()));
    EXPECT_EQ(sStart, sNewHead);
    EXPECT_EQ(oRegistry.ReadInteger("OtherTimeZone"), 4) << "read once memory is there";
}

// Programs that write the store at the same time (two windows of Orlimbex closing) keep each
// other's values: each change is read, made and saved while the others wait.
TEST_F(RegistryTest, ProgramsThatWriteTheStoreAtOnceKeepEachOthersValues) {
    const int PROCESSES = 2, VALUES = 150;
    ASSERT_TRUE(TRegistry().OpenKey(SETTINGS, true));
    const bool bAllWritten = RunInProcessesAtOnce(
        PROCESSES, [&](int iProcess) { return WriteValuesOfProcess(iProcess, VALUES); });
    EXPECT_TRUE(bAllWritten) << "a write was refused";
    EXPECT_EQ(ValuesKept(PROCESSES, VALUES), PROCESSES * VALUES);
}

// A write waits a few seconds for another program's change; one that takes longer is refused
// with the registry error, and the store stays as it was.
TEST_F(RegistryTest, AWriteThatCannotWaitForAnotherChangeIsRefused) {
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, true));
    oRegistry.WriteInteger("DefTimeZone", 1);
    const std::string sBefore = StoreContent();
    {
        sys::CChangeLock oOther;
        int iError = 0;
        ASSERT_TRUE(oOther.Take(TRegistry::StoreFileName(), iError)) << std::strerror(iError);
        try {
            oRegistry.WriteInteger("DefTimeZone", 2);
            ADD_FAILURE() << "written while another program changes the store";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message, "Failed to set data for 'DefTimeZone'\nanother save is writing the file");
        }
    }
    EXPECT_EQ(StoreContent(), sBefore);
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 1);
    oRegistry.WriteInteger("DefTimeZone", 3);
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 3) << "written once the other is done";
}

// A change that would make a new store too large to be read again is refused before its
// folders are made, with the exact size it would have had.
TEST_F(RegistryTest, AStoreTooLargeToBeReadIsRefusedBeforeItsFoldersAreMade) {
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, true));
    const std::string sOther = m_sConfig + "/other";
    ASSERT_EQ(::mkdir(sOther.c_str(), 0700), 0);
    ::setenv("XDG_CONFIG_HOME", sOther.c_str(), 1);
    const size_t uBytes = (64 << 20) / 3 + 1;
    const std::vector<char> vLarge(uBytes, '\x5a');
    // The header line, the lines of the key and its parents, each after an empty one, the
    // value's line.
    const size_t uWouldHold = std::strlen("; Registry of the current user\n") + std::strlen("\n[Software]\n") +
                              std::strlen("\n[Software\\Orlimbex]\n") +
                              std::strlen("\n[Software\\Orlimbex\\Settings]\n") + std::strlen("\"Large\"=hex:") +
                              3 * uBytes - 1 + 1;
    try {
        oRegistry.WriteBinaryData("Large", vLarge.data(), static_cast<int>(vLarge.size()));
        ADD_FAILURE() << "a store beyond the limit was saved";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message, "Failed to set data for 'Large': the registry file " + TRegistry::StoreFileName() +
                                 " would hold " + std::to_string(uWouldHold) +
                                 " bytes, more than the 67108864 bytes it may hold");
    }
    EXPECT_TRUE(FilesBelow(sOther).empty());
    EXPECT_NE(::access((sOther + "/binary-star-spectroscopy").c_str(), F_OK), 0) << "its folder was made";
}

// The store's folder takes no new file (0555), the store may be written by every user: users'
// writes are saved in place, and programs that write it at once keep each other's values.
TEST_F(RegistryTest, AStoreInAFolderThatTakesNoNewFileTakesItsUsersWrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "the folder is made unwritable for another user, which needs root";
    const pid_t iProbe = ::fork();
    if (iProbe == 0) ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? 0 : 3);
    int iProbeStatus = 0;
    if (iProbe < 0 || ::waitpid(iProbe, &iProbeStatus, 0) != iProbe || !WIFEXITED(iProbeStatus) ||
        WEXITSTATUS(iProbeStatus) != 0)
        GTEST_SKIP() << "no other user here";
    const int PROCESSES = 2, VALUES = 40;
    const std::string sFile = TRegistry::StoreFileName();
    const std::string sFolder = sFile.substr(0, sFile.rfind('/'));
    ASSERT_EQ(::mkdir(sFolder.c_str(), 0755), 0);
    std::ofstream(sFile, std::ios::binary) << "; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n"
                                              "\"DefTimeZone\"=dword:00000002\n";
    ::chmod(sFile.c_str(), 0666);
    ::chmod(sFolder.c_str(), 0555);
    ::chmod(m_sConfig.c_str(), 0755);
    const bool bAllWritten = RunInProcessesAtOnce(PROCESSES, [&](int iProcess) {
        return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
               WriteValuesOfProcess(iProcess, VALUES);
    });
    ::chmod(sFolder.c_str(), 0755);
    EXPECT_TRUE(bAllWritten) << "a write was refused";
    EXPECT_EQ(ValuesKept(PROCESSES, VALUES), PROCESSES * VALUES);
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, false));
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 2);
    EXPECT_EQ(FilesBelow(m_sConfig), std::vector<std::string>{sFile});
}

// Where the file system offers no lock, a write goes ahead as a save does there.
TEST_F(RegistryTest, WritesGoAheadWhereTheSystemHasNoLocks) {
    ASSERT_TRUE(TRegistry().OpenKey(SETTINGS, true));
    const pid_t iChild = ::fork();
    ASSERT_GE(iChild, 0);
    if (iChild == 0) {
        if (!FailCalls({SYS_flock}, ENOLCK)) ::_exit(5);
        try {
            TRegistry oRegistry;
            if (!oRegistry.OpenKey(SETTINGS, true)) ::_exit(2);
            oRegistry.WriteInteger("DefTimeZone", 3);
        } catch (const ERegistryException&) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int iStatus = 0;
    ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
    ASSERT_TRUE(WIFEXITED(iStatus));
    if (WEXITSTATUS(iStatus) == 5) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "2: the key, 3: the value refused";
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey(SETTINGS, false));
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), 3);
}

// A store whose look gives no size beyond the limit, but that holds more when it is read (it
// grew meanwhile; here a file of the system whose size shows only when read): refused as too
// large, without a size.
TEST_F(RegistryTest, AStoreThatHoldsMoreThanItsLookToldIsRefusedAsTooLarge) {
    const std::string sFile = TRegistry::StoreFileName();
    ::mkdir(sFile.substr(0, sFile.rfind('/')).c_str(), 0700);
    ASSERT_EQ(::symlink("/proc/self/pagemap", sFile.c_str()), 0);
    struct stat oStat;
    if (::stat(sFile.c_str(), &oStat) != 0 || !S_ISREG(oStat.st_mode) || oStat.st_size > (64 << 20) ||
        ::access(sFile.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no such file of the system here";
    TRegistry oRegistry;
    try {
        oRegistry.WriteInteger("DefTimeZone", 1);
        ADD_FAILURE() << "the write was taken";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message, "Failed to set data for 'DefTimeZone': the registry file " + sFile +
                                 " holds more than the 67108864 bytes it may hold");
    }
    struct stat oLink;
    ASSERT_EQ(::lstat(sFile.c_str(), &oLink), 0);
    EXPECT_TRUE(S_ISLNK(oLink.st_mode)) << "the store was replaced";
}
