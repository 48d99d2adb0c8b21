// Line lists: the line-list file with its unit rule, the nearest line, and the
// line-list section of the project file.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "analysis/InertialLinesClass.h"

namespace {

// Builds the path of a line-list fixture from the build's TEST_DATA_DIR, e.g. "nanometre.txt"
// becomes TEST_DATA_DIR + "/lines/nanometre.txt".
std::string Fixture(const char* pcName)
{
    return std::string(TEST_DATA_DIR) + "/lines/" + pcName;
}

// One expected list entry: its name, and its wavelength in Ångström after any unit conversion.
struct SExpectedLine {
    const char* pcName;
    double fWavelength;
};

void ExpectLines(CInertialLines& oLines, const std::vector<SExpectedLine>& aoExpected)
{
    // The count is asserted before the loop so that no index past the list is ever requested,
    // since that ends the program (see the death test at the end).
    ASSERT_EQ(oLines.GetNumberSpectralLines(), static_cast<long>(aoExpected.size()));
    for (size_t i = 0; i < aoExpected.size(); i++) {
        SCOPED_TRACE(i);
        char cName[CInertialLines::NAME_SIZE];
        double fWavelength;
        ASSERT_TRUE(oLines.GetSpectralLine(static_cast<long>(i), fWavelength, cName));
        EXPECT_STREQ(cName, aoExpected[i].pcName);
        // The tolerance allows for converted values: 656.28 * 10 need not equal the literal 6562.8
        // bit for bit.
        EXPECT_NEAR(fWavelength, aoExpected[i].fWavelength, 1e-9);
    }
}

}  // namespace

// Only the first wavelength decides the unit of the whole list.
TEST(InertialLines, LoadsFilesInNanometreAndAngstrom)
{
    struct SCase {
        const char* pcFile;
        std::vector<SExpectedLine> aoLines;
    };
    // In angstrom.txt the first value, 4861.33, marks the whole list as Ångström, so 588.99 is
    // kept as it stands rather than multiplied by ten. In nanometre.txt, 656.28 becomes 6562.8.
    const SCase aoCases[] = {
        {"nanometre.txt", {{"Ha", 6562.8}, {"Hb", 4861.3}}},
        {"angstrom.txt", {{"H-beta", 4861.33}, {"Na D1", 588.99}}},
        // tab separator, decimal comma, CR LF line ends
        {"tab-comma-crlf.txt", {{"H-alpha", 6562.8}, {"H-beta", 4861.3}}},
        // a 40-character name keeps 31; an empty name field stays empty; later fields are ignored
        {"long-and-empty-names.txt", {{"Fe I abcdefghijklmnopqrstuvwxyz", 5269.54}, {"", 6562.8}}},
    };
    for (const SCase& oCase : aoCases) {
        SCOPED_TRACE(oCase.pcFile);
        CInertialLines oLines;
        EXPECT_TRUE(oLines.LoadInertialLines(Fixture(oCase.pcFile).c_str()));
        ExpectLines(oLines, oCase.aoLines);
    }
}

TEST(InertialLines, UnreadableOrEmptyFileLeavesAnEmptyList)
{
    for (const char* pcFile : {"missing.txt", "empty.txt"}) {
        SCOPED_TRACE(pcFile);
        CInertialLines oLines;
        // A valid list is loaded first, so the test also shows that a failed load discards the
        // lines already held.
        ASSERT_TRUE(oLines.LoadInertialLines(Fixture("nanometre.txt").c_str()));
        EXPECT_FALSE(oLines.LoadInertialLines(Fixture(pcFile).c_str()));
        EXPECT_EQ(oLines.GetNumberSpectralLines(), 0);
        char cName[CInertialLines::NAME_SIZE];
        // The sentinel -7 shows that a search in an empty list leaves the index output untouched.
        long lIndex = -7;
        double fWavelength;
        EXPECT_FALSE(oLines.GetNearestSpectralLine(5000.0, lIndex, fWavelength, cName));
        EXPECT_EQ(lIndex, -7);
    }
}

TEST(InertialLines, NearestLineAndTieToTheLowerIndex)
{
    CInertialLines oLines;
    ASSERT_TRUE(oLines.LoadInertialLines(Fixture("nearest.txt").c_str()));
    struct SCase {
        double fWavelength;
        long lIndex;
        const char* pcName;
    };
    // With Ha 6562.75 at index 0, Hb 4861.25 at 1 and HeI 5875.75 at 2, the probe 5500 lies 375.75
    // from HeI and 638.75 from Hb. On an exact tie the lower index wins, not the lower wavelength,
    // so 6219.25 gives Ha (index 0) over HeI (index 2).
    const SCase aoCases[] = {
        {5200.0, 1, "Hb"},
        {5368.5, 1, "Hb"},   // exactly halfway between 4861.25 and 5875.75
        {6219.25, 0, "Ha"},  // exactly halfway between 5875.75 and 6562.75
        {9000.0, 0, "Ha"},
        {5500.0, 2, "HeI"},
    };
    for (const SCase& oCase : aoCases) {
        SCOPED_TRACE(oCase.fWavelength);
        char cName[CInertialLines::NAME_SIZE];
        long lIndex;
        double fWavelength;
        ASSERT_TRUE(oLines.GetNearestSpectralLine(oCase.fWavelength, lIndex, fWavelength, cName));
        EXPECT_EQ(lIndex, oCase.lIndex);
        EXPECT_STREQ(cName, oCase.pcName);
    }
}

TEST(InertialLines, FileNameIsCutTo31Characters)
{
    CInertialLines oLines;
    char cName[CInertialLines::NAME_SIZE];
    // A new object has an empty file name.
    oLines.GetFileName(cName);
    EXPECT_STREQ(cName, "");
    // Forty characters go in and 31 come out, so the name and its terminating zero fit a NAME_SIZE
    // buffer.
    oLines.SetFileName(std::string(40, 'n').c_str());
    oLines.GetFileName(cName);
    EXPECT_EQ(std::string(cName), std::string(31, 'n'));
}

TEST(InertialLines, ShippedListsLoad)
{
    struct SCase {
        const char* pcFile;
        double fProbe;
        double fExpected;
    };
    // The wavelength is compared exactly, so the nearest line's value must be the very double
    // parsed from the shipped file: 6563.1 finds 6562.817 in LinesX.txt.
    for (const SCase& oCase : {SCase{"LinesX.txt", 6563.1, 6562.817}, SCase{"Neon.asc", 5852.0, 5852.488}}) {
        SCOPED_TRACE(oCase.pcFile);
        CInertialLines oLines;
        ASSERT_TRUE(oLines.LoadInertialLines((std::string(PROJECT_DATA_DIR) + "/" + oCase.pcFile).c_str()));
        // More than 20 lines shows that the whole file was read, not just its first entries.
        EXPECT_GT(oLines.GetNumberSpectralLines(), 20);
        char cName[CInertialLines::NAME_SIZE];
        long lIndex;
        double fWavelength;
        ASSERT_TRUE(oLines.GetNearestSpectralLine(oCase.fProbe, lIndex, fWavelength, cName));
        EXPECT_EQ(fWavelength, oCase.fExpected);
    }
}

// --- stream section ----------------------------------------------------------------

TEST(InertialLinesStream, WritesLittleEndianFieldByField)
{
    CInertialLines oLines;
    ASSERT_TRUE(oLines.LoadInertialLines(Fixture("nanometre.txt").c_str()));
    oLines.SetFileName("LinesX.txt");
    std::ostringstream oOut(std::ios::binary);
    oLines.WriteToStream(oOut);

    // The explicit length of 18 keeps the embedded zero bytes, where the pointer-only constructor
    // would stop. The bytes are a four-byte name length, the ten characters "LinesX.txt" with no
    // terminator, and a four-byte line count.
    std::string sExpected("\x0A\0\0\0LinesX.txt\x02\0\0\0", 18);
    auto AppendLine = [&](const char* pcName, double fWavelength) {
        // Line names are stored with their terminating zero, so "Ha" has length 3 and three name
        // bytes.
        const uint32_t uLength = static_cast<uint32_t>(std::strlen(pcName) + 1);
        for (int i = 0; i < 4; i++) sExpected += static_cast<char>((uLength >> (8 * i)) & 0xFF);
        sExpected.append(pcName, uLength);
        uint64_t u;
        // The double's bit pattern is emitted low byte first, so the expectation matches only if
        // the loader stored exactly 656.28 * 10.
        std::memcpy(&u, &fWavelength, 8);
        for (int i = 0; i < 8; i++) sExpected += static_cast<char>((u >> (8 * i)) & 0xFF);
    };
    AppendLine("Ha", 656.28 * 10);
    AppendLine("Hb", 486.13 * 10);
    EXPECT_EQ(oOut.str(), sExpected);
    // 4 + 10 + 4 bytes of header, plus 15 bytes per line (4 for the length, 3 for the name, 8 for
    // the wavelength), gives 48.
    EXPECT_EQ(oOut.str().size(), 4u + 10 + 4 + 2 * (4 + 3 + 8));
}

TEST(InertialLinesStream, RoundTripKeepsFileNameNamesAndWavelengths)
{
    CInertialLines oLines;
    ASSERT_TRUE(oLines.LoadInertialLines(Fixture("long-and-empty-names.txt").c_str()));
    oLines.SetFileName("long-and-empty-names.txt");
    // One stream is opened for both directions, so the copy reads back exactly what was just
    // written.
    std::stringstream oStream(std::ios::in | std::ios::out | std::ios::binary);
    oLines.WriteToStream(oStream);
    oStream << "tail";  // whatever follows the section is left unread

    CInertialLines oCopy;
    // The copy is first loaded with a different list, which shows that reading replaces the lines
    // rather than appending to them.
    ASSERT_TRUE(oCopy.LoadInertialLines(Fixture("nearest.txt").c_str()));
    ASSERT_TRUE(oCopy.ReadFromStream(oStream));
    ExpectLines(oCopy, {{"Fe I abcdefghijklmnopqrstuvwxyz", 5269.54}, {"", 6562.8}});
    char cName[CInertialLines::NAME_SIZE];
    oCopy.GetFileName(cName);
    EXPECT_STREQ(cName, "long-and-empty-names.txt");
    std::string sTail;
    // Getting "tail" back proves that the reader consumed exactly the section and nothing after
    // it.
    oStream >> sTail;
    EXPECT_EQ(sTail, "tail");

    // An empty list with no file name is eight bytes of zero.
    CInertialLines oEmpty;
    std::ostringstream oOut(std::ios::binary);
    oEmpty.WriteToStream(oOut);
    // The eight zero bytes are a zero file-name length and a zero line count, with no entries.
    EXPECT_EQ(oOut.str(), std::string(8, '\0'));
}

namespace {

// Encodes low byte first through an unsigned cast, so a negative value such as -1 becomes four
// 0xFF bytes whatever the host's byte order.
std::string Int32(int32_t i)
{
    std::string s;
    for (int k = 0; k < 4; k++) s += static_cast<char>((static_cast<uint32_t>(i) >> (8 * k)) & 0xFF);
    return s;
}

// Copies the double's bits into a 64-bit integer so they can be emitted low byte first, matching
// the writer's layout.
std::string Float64(double f)
{
    uint64_t u;
    std::memcpy(&u, &f, 8);
    std::string s;
    for (int k = 0; k < 8; k++) s += static_cast<char>((u >> (8 * k)) & 0xFF);
    return s;
}

}  // namespace

// Sections written by another tool or damaged files: the reader must neither read past
// the data nor allocate by a stored count, and must not leave a half-read list.
TEST(InertialLinesStream, DamagedSectionsAreRefusedWithAnEmptyList)
{
    // A complete entry: length 3, "Ha" with its zero, and one wavelength. Placed after a count of
    // 0x7FFFFFFF, it shows that the reader must fail at the end of the data instead of reserving
    // room for that many lines.
    const std::string sGoodLine = Int32(3) + std::string("Ha\0", 3) + Float64(6562.8);
    struct SCase {
        const char* pcWhat;
        std::string sBytes;
    };
    const SCase aoCases[] = {
        {"nothing at all", ""},
        {"file name longer than the stream", Int32(1000) + "abc"},
        {"negative file-name length", Int32(-1) + Int32(0)},
        {"negative line count", Int32(0) + Int32(-5)},
        {"line count far beyond the data", Int32(0) + Int32(0x7FFFFFFF) + sGoodLine},
        {"name longer than the stream", Int32(0) + Int32(1) + Int32(0x7FFFFFF0) + "Ha"},
        {"negative name length", Int32(0) + Int32(1) + Int32(-3) + Float64(1.0)},
        {"wavelength cut short", Int32(0) + Int32(1) + Int32(3) + std::string("Ha\0", 3) + "\x01\x02"},
    };
    for (const SCase& oCase : aoCases) {
        SCOPED_TRACE(oCase.pcWhat);
        CInertialLines oLines;
        // The list and the name "before" are set up first and must both be gone after a refused
        // read, so a failure can leave neither old state nor a half-read list.
        ASSERT_TRUE(oLines.LoadInertialLines(Fixture("nanometre.txt").c_str()));
        oLines.SetFileName("before");
        std::istringstream oIn(oCase.sBytes, std::ios::binary);
        EXPECT_FALSE(oLines.ReadFromStream(oIn));
        EXPECT_EQ(oLines.GetNumberSpectralLines(), 0);
        char cName[CInertialLines::NAME_SIZE];
        oLines.GetFileName(cName);
        EXPECT_STREQ(cName, "");
    }
}

TEST(InertialLinesStream, OverlongStoredNamesKeep31Characters)
{
    const std::string sLong(50, 'q');
    // The 40 file-name bytes without a zero come back as 31. The line name of 50 'q' plus its zero
    // (length 51) also keeps 31. The stated length 6 for "Na\0xyz" yields "Na" but must still
    // consume all six bytes, or 5889.95 would not be read as the next wavelength.
    const std::string sBytes = Int32(40) + std::string(40, 'f') + Int32(2) +
                               Int32(51) + sLong + std::string(1, '\0') + Float64(4861.3) +
                               // a name with a NUL inside: what follows the NUL is not part of it
                               Int32(6) + std::string("Na\0xyz", 6) + Float64(5889.95);
    std::istringstream oIn(sBytes, std::ios::binary);
    CInertialLines oLines;
    ASSERT_TRUE(oLines.ReadFromStream(oIn));
    ExpectLines(oLines, {{"qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq", 4861.3}, {"Na", 5889.95}});
    char cName[CInertialLines::NAME_SIZE];
    oLines.GetFileName(cName);
    EXPECT_EQ(std::string(cName), std::string(31, 'f'));
}

TEST(InertialLinesDeathTest, IndexOutsideTheListEndsTheProgram)
{
    CInertialLines oLines;
    ASSERT_TRUE(oLines.LoadInertialLines(Fixture("nanometre.txt").c_str()));
    char cName[CInertialLines::NAME_SIZE];
    double fWavelength;
    // Index 2 in the two-line nanometre list is one past the end. The death test matches the
    // assertion's exit code 3 and its message.
    EXPECT_EXIT(oLines.GetSpectralLine(2, fWavelength, cName), ::testing::ExitedWithCode(3),
                "Assertion failed: Index>=0 && Index<m_lNumberSpectralLines, file InertialLinesClass");
}
