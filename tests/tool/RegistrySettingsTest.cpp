// The tool's settings in the registry: defaults of an empty store, typed values under
// "Software\Orlimbex\", and the registry error for a value of the wrong kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ConfigFolder.h"
#include "platform/forms/Registry.h"
#include "tool/RegistrySettingsClass.h"

namespace {

// Builds on ConfigFolderTest, whose StoreExists and m_sConfig the tests use; StoreContent gives
// the store file's bytes, or an empty string when the file cannot be opened.
class RegistrySettingsTest : public ConfigFolderTest {
protected:
    std::string StoreContent() const
    {
        // Binary mode keeps the bytes as stored, with no line-ending translation.
        std::ifstream oFile(TRegistry::StoreFileName(), std::ios::binary);
        // The extra parentheses around the first iterator stop the line being parsed as a function
        // declaration.
        return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    }
};

// The bytes this thread has read from files so far; -1 where the system does not count them.
long long BytesReadByThisThread()
{
    // The file is a series of "name: value" pairs, so reading a word and then a number walks it
    // pair by pair; rchar counts every byte read through read calls, whether or not the disk was
    // touched.
    std::ifstream oIo("/proc/thread-self/io");
    std::string sField;
    long long llBytes = -1;
    while (oIo >> sField >> llBytes)
        if (sField == "rchar:") return llBytes;
    // Reached when the file is absent or has no rchar field, so callers treat a negative result as
    // "not counted".
    return -1;
}

}  // namespace

// Each read is tried with more than one default (true and false for the boolean), so a passing
// test shows the value comes from the argument; the last check shows a read never writes the store
// file.
TEST_F(RegistrySettingsTest, AnEmptyRegistryGivesEveryDefaultAndReadingCreatesNothing)
{
    EXPECT_FALSE(CRegistrySettings::SettingExists("Settings", "DefTimeZone"));
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "DefTimeZone", 1), 1);
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "OtherTimeZone", 0), 0);
    EXPECT_FALSE(CRegistrySettings::ReadBoolSetting("Settings", "UseJulianDate", false));
    EXPECT_TRUE(CRegistrySettings::ReadBoolSetting("Settings", "UseJulianDate", true));
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LongDeg", 9.0), 9.0);
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LatDeg", 52.0), 52.0);
    EXPECT_FALSE(StoreExists()) << "a read created the store";
}

// One write creates the Settings key, so this checks the case where the key exists but the value
// does not, and that a name is looked up only in its own section.
TEST_F(RegistrySettingsTest, AKeyWithoutTheValueGivesTheDefault)
{
    CRegistrySettings::WriteIntegerSetting("Settings", "OtherTimeZone", 5);
    EXPECT_TRUE(CRegistrySettings::SettingExists("Settings", "OtherTimeZone"));
    EXPECT_FALSE(CRegistrySettings::SettingExists("Settings", "DefTimeZone"));
    EXPECT_FALSE(CRegistrySettings::SettingExists("GeographicCoordinates", "OtherTimeZone")) << "values belong to their section";
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "DefTimeZone", 1), 1);
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "OtherTimeZone", 0), 5);
}

TEST_F(RegistrySettingsTest, WritesKeepTheirTypesUnderTheProgramsKeyAndReadBack)
{
    CRegistrySettings::WriteIntegerSetting("Settings", "DefTimeZone", -1);
    CRegistrySettings::WriteBoolSetting("Settings", "UseJulianDate", true);
    CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LongDeg", -13.375);
    // 0.1 has no exact binary form, so it reads back equal only if the full double is stored
    // rather than a narrower float.
    CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LatMin", 0.1);
    CRegistrySettings::WriteBoolSetting("Settings", "UseJulianDate", false);  // replaces

    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "DefTimeZone", 1), -1);
    EXPECT_FALSE(CRegistrySettings::ReadBoolSetting("Settings", "UseJulianDate", true));
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LongDeg", 9.0), -13.375);
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LatMin", 0.0), 0.1) << "all 8 bytes kept";

    // What another program reading the registry sees: the keys and the raw typed values.
    TRegistry oRegistry;
    // The second argument false opens without creating, so the assertion also proves the writes
    // above created the key.
    ASSERT_TRUE(oRegistry.OpenKey("Software\\Orlimbex\\Settings", false));
    EXPECT_EQ(oRegistry.ReadInteger("UseJulianDate"), 0) << "a boolean is the REG_DWORD 0 or 1";
    EXPECT_EQ(oRegistry.ReadInteger("DefTimeZone"), -1);
    ASSERT_TRUE(oRegistry.OpenKey("\\Software\\Orlimbex\\GeographicCoordinates", false));
    unsigned char acBytes[8];
    // ReadBinaryData returns the byte count copied, so 8 shows a float setting is kept as an
    // eight-byte binary value.
    ASSERT_EQ(oRegistry.ReadBinaryData("LongDeg", acBytes, 8), 8);
    const unsigned char acWant[8] = {0, 0, 0, 0, 0, 0xc0, 0x2a, 0xc0};  // -13.375, little-endian IEEE
    for (int i = 0; i < 8; ++i) EXPECT_EQ(acBytes[i], acWant[i]) << "byte " << i;
}

TEST_F(RegistrySettingsTest, ABooleanIsTrueForAnyStoredNonZeroInteger)
{
    TRegistry oRegistry;
    // Written through TRegistry directly, because CRegistrySettings only ever writes 0 or 1 for a
    // boolean.
    ASSERT_TRUE(oRegistry.OpenKey("Software\\Orlimbex\\Settings", true));
    oRegistry.WriteInteger("UseJulianDate", 7);
    oRegistry.CloseKey();
    EXPECT_TRUE(CRegistrySettings::ReadBoolSetting("Settings", "UseJulianDate", false));
}

// Each value has a kind the reader does not expect: a DWORD where a double is read, a four-byte
// binary, and a float read as integer and as boolean; each case raises ERegistryException instead
// of falling back to the default.
TEST_F(RegistrySettingsTest, AValueOfTheWrongTypeOrSizeRaisesTheRegistryError)
{
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey("Software\\Orlimbex\\GeographicCoordinates", true));
    oRegistry.WriteInteger("LongDeg", 9);  // a double stored as REG_DWORD
    const unsigned char acFour[4] = {0, 0, 0, 0};
    oRegistry.WriteBinaryData("LatDeg", acFour, 4);  // REG_BINARY of 4 bytes, not 8
    oRegistry.WriteFloat("LongMin", 2.0);
    oRegistry.CloseKey();

    EXPECT_THROW(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LongDeg", 9.0), ERegistryException);
    EXPECT_THROW(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LatDeg", 52.0), ERegistryException);
    EXPECT_THROW(CRegistrySettings::ReadIntegerSetting("GeographicCoordinates", "LongMin", 0), ERegistryException);
    EXPECT_THROW(CRegistrySettings::ReadBoolSetting("GeographicCoordinates", "LongMin", false), ERegistryException);
}

TEST_F(RegistrySettingsTest, AStoreThatCannotBeWrittenRaisesTheRegistryErrorOnWrite)
{
    // A regular file is put where XDG_CONFIG_HOME names a folder, so the store's folder cannot be
    // made under it and both writes must raise the error.
    const std::string sBlocker = m_sConfig + "/blocker";
    std::ofstream(sBlocker) << "a file where the configuration folder should be";
    ::setenv("XDG_CONFIG_HOME", sBlocker.c_str(), 1);
    EXPECT_THROW(CRegistrySettings::WriteIntegerSetting("Settings", "DefTimeZone", 1), ERegistryException);
    EXPECT_THROW(CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LongDeg", 9.0), ERegistryException);
    // A read still gives its default instead of raising when the store cannot exist.
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "DefTimeZone", 1), 1) << "absent still reads as default";
}

TEST_F(RegistrySettingsTest, TheWindowsShowAndCloseReadAStoreOfManyValuesOnce)
{
    // Each "Other" line takes 23 bytes plus its digits, so the 2000 of them add 46000 + 6890 =
    // 52890 bytes, and the store is about 53 KB.
    std::string sStore = "; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n";
    // 48 bytes hold the longest line, "Other1999" at 27 characters, with its terminating zero.
    char acLine[48];
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(acLine, sizeof acLine, "\"Other%d\"=dword:%08x\n", i, static_cast<unsigned>(i));
        sStore += acLine;
    }
    sStore += "\"DefTimeZone\"=dword:00000002\n\n[Software\\Orlimbex\\GeographicCoordinates]\n"
              "\"LongDeg\"=hex:00,00,00,00,00,00,2c,40\n";
    const std::string sFile = TRegistry::StoreFileName();
    ::mkdir(sFile.substr(0, sFile.rfind('/')).c_str(), 0700);
    std::ofstream(sFile, std::ios::binary) << sStore;
    const long long llBefore = BytesReadByThisThread();
    // Where /proc gives no rchar field, the byte count cannot be checked, so the test is skipped
    // rather than failed.
    if (llBefore < 0) GTEST_SKIP() << "the system counts no bytes read";

    // The reads of the window's show and the writes of its close, in their order.
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "DefTimeZone", 1), 2);
    // The seven reads and seven writes below are the sequence the window makes; the byte count
    // after them tells how often the store was read.
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "OtherTimeZone", 0), 0);
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LongDeg", 9.0), 14.0);
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LongMin", 0.0), 0.0);
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LatDeg", 52.0), 52.0);
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LatMin", 0.0), 0.0);
    EXPECT_FALSE(CRegistrySettings::ReadBoolSetting("Settings", "UseJulianDate", false));
    CRegistrySettings::WriteIntegerSetting("Settings", "DefTimeZone", 1);
    CRegistrySettings::WriteIntegerSetting("Settings", "OtherTimeZone", 1);
    CRegistrySettings::WriteBoolSetting("Settings", "UseJulianDate", true);
    CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LongDeg", 9.0);
    CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LongMin", 0.0);
    CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LatDeg", 52.0);
    CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LatMin", 0.0);

    // Any read of the whole store adds its size to rchar, so about 53 KB per read of this store.
    const long long llRead = BytesReadByThisThread() - llBefore;
    EXPECT_GE(llRead, static_cast<long long>(sStore.size()));
    // With the 53 KB store, fourteen calls must read between 53 KB and 106 KB, which only a single
    // read of the file allows.
    EXPECT_LT(llRead, 2 * static_cast<long long>(sStore.size())) << "the store was read more than once";
    // The store was rewritten by the writes above; Other1999 was stored as 000007cf, so reading
    // 1999 shows the untouched values survived.
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "Other1999", 0), 1999) << "the other values kept";
}

// A store holds a few kilobytes; one beyond 64 MiB is neither read into memory nor replaced:
// the reads give their defaults, and a write says why it is refused.
TEST_F(RegistrySettingsTest, AStoreLargerThanItsLimitIsNeitherReadNorReplaced)
{
    // 64 << 20 is 67108864, the number the expected error messages give.
    const long long llLimit = 64LL << 20;
    const std::string sHead = "; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n"
                              "\"DefTimeZone\"=dword:00000003\n";
    const std::string sFile = TRegistry::StoreFileName();
    ::mkdir(sFile.substr(0, sFile.rfind('/')).c_str(), 0700);
    // Exactly the limit must still work; one byte more and 4 GiB must both be refused.
    for (const long long llSize : {llLimit, llLimit + 1, 4LL << 30}) {
        SCOPED_TRACE(llSize);
        // The values, then zeros that no line holds, in a sparse file that takes no room.
        std::remove(sFile.c_str());
        std::ofstream(sFile, std::ios::binary) << sHead;
        // truncate pads with zeros as a hole; a filesystem that cannot hold the size makes
        // GTEST_SKIP end the whole test.
        if (::truncate(sFile.c_str(), static_cast<off_t>(llSize)) != 0) GTEST_SKIP() << "no file of that size here";
        const long long llBefore = BytesReadByThisThread();

        // At the limit the store is read and rewritten as usual; the next iteration removes the
        // rewritten file.
        if (llSize <= llLimit) {
            EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "DefTimeZone", 1), 3);
            CRegistrySettings::WriteIntegerSetting("Settings", "OtherTimeZone", 2);
            EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "OtherTimeZone", 0), 2);
            continue;
        }
        // DefTimeZone=3 is in the head, yet the read gives the default 1, so an oversize file is
        // not parsed at all.
        EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "DefTimeZone", 1), 1);
        // The reason is shared by both errors below; only the prefix naming the failed step
        // differs.
        const std::string sWhy =
            ": the registry file " + sFile + " holds " + std::to_string(llSize) + " bytes, more than the 67108864 bytes it may hold";
        try {
            CRegistrySettings::WriteIntegerSetting("Settings", "OtherTimeZone", 2);
            ADD_FAILURE() << "the write was taken";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message, "Failed to open key 'Software\\Orlimbex\\Settings'" + sWhy);
        }
        // A bare TRegistry with no key opened still checks the store's size and raises with the
        // same reason.
        TRegistry oRegistry;
        try {
            oRegistry.WriteInteger("DefTimeZone", 2);
            ADD_FAILURE() << "the write was taken";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message, "Failed to set data for 'DefTimeZone'" + sWhy);
        }
        // Less than 1 MiB read over the whole check shows the oversize store was never loaded.
        if (llBefore >= 0) {
            EXPECT_LT(BytesReadByThisThread() - llBefore, 1 << 20) << "the store was read";
        }

        struct stat oStat;
        // The size and the head bytes checked below show the refused writes did not replace or
        // shorten the file.
        ASSERT_EQ(::stat(sFile.c_str(), &oStat), 0);
        EXPECT_EQ(oStat.st_size, llSize);
        std::string sStart(sHead.size(), '\0');
        std::ifstream(sFile, std::ios::binary).read(&sStart[0], static_cast<std::streamsize>(sStart.size()));
        EXPECT_EQ(sStart, sHead);
    }
}
