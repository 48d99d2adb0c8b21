// The table of radial velocities: rows, cells, columns and ordinals; the project file,
// byte by byte, with its refusal of damaged files; the two text exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "SyntheticSpectrum.h"
#include "analysis/MatrixClass.h"
#include "analysis/RadialVelocityClass.h"
#include "analysis/SpectrumClass.h"
#include "tests/FileSizeLimit.h"

namespace {

const char BLANK[] = "               ";  // a dump cell without a value: 15 blanks

std::string LabLinesFixture()
{
    return std::string(TEST_DATA_DIR) + "/matrix/lab-lines.txt";
}

// A file in the test's output folder, named after the running test so that tests run in
// parallel never share one.
std::string OutputPath(const std::string& sSuffix)
{
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(TEST_OUTPUT_DIR) + "/matrix-" + pInfo->test_suite_name() + "-" + pInfo->name() + sSuffix;
}

std::string ReadBytes(const std::string& sPath)
{
    std::ifstream oFile(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& sPath, const std::string& sBytes)
{
    std::ofstream oFile(sPath, std::ios::binary | std::ios::trunc);
    oFile.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
    ASSERT_TRUE(oFile.good());
}

SLineMeasurement Cell(int32_t lKey, double fVelocity1, double fVelocity2 = 0.0, bool bIsDouble = false)
{
    SLineMeasurement sCell;
    sCell.lInertialLineIndex = lKey;
    sCell.fRadialVelocity1 = fVelocity1;
    sCell.fRadialVelocity2 = fVelocity2;
    sCell.bIsDoubleLine = bIsDouble;
    return sCell;
}

SMeasurementRow Row(double fJulianDate, double fKey, std::vector<SLineMeasurement> vCells = {})
{
    SMeasurementRow sRow;
    sRow.fJulianDate = fJulianDate;
    sRow.fIntensitySum = fKey;
    sRow.lNumberLineMeasurements = static_cast<int32_t>(vCells.size());
    sRow.pasLineMeasurement = std::move(vCells);
    return sRow;
}

std::vector<double> Dates(const CMatrix& oMatrix)
{
    long lRows, lColumns;
    oMatrix.GetDimension(lRows, lColumns);
    std::vector<double> vDates;
    for (long r = 0; r < lRows; r++) vDates.push_back(oMatrix.GetJulianDate(r));
    return vDates;
}

std::string ValueText(const CMatrix& oMatrix, long lRow, long lOrdinal)
{
    char cValue[CMatrix::VALUE_TEXT_SIZE];
    bool bRowExists = false, bValueExists = true;
    oMatrix.GetValueText(lRow, lOrdinal, cValue, bRowExists, bValueExists);
    EXPECT_TRUE(bRowExists);
    EXPECT_EQ(bValueExists, cValue[0] != '\0');
    return cValue;
}

// Everything the public interface shows of a table, as one text: rows, dates, cell texts,
// row means, coordinates (through the correction they give), flags and line list.
std::string Describe(CMatrix& oMatrix)
{
    std::ostringstream os;
    os << std::hexfloat;
    long lRows, lColumns, lMin, lMax;
    oMatrix.GetDimension(lRows, lColumns);
    os << lRows << 'x' << lColumns << " range " << oMatrix.GetLineIndexRange(lMin, lMax) << ' ' << lMin << ' '
       << lMax << '\n';
    CMeasuredDataArray oMeans;
    oMatrix.GetMeanRadialVelocities(oMeans);
    for (long r = 0; r < lRows; r++) {
        os << oMatrix.GetJulianDate(r) << ' ' << oMeans.GetY(r);
        for (long k = 0; k < lColumns; k++) os << " [" << ValueText(oMatrix, r, k) << ']';
        os << '\n';
    }
    double a, b, c, d;
    os << oMatrix.GetObjectCoordinates(a, b, c, d) << ' ' << a << ' ' << b << ' ' << c << ' ' << d << ' '
       << oMatrix.AreGeographicCoordinatesSet() << ' '
       << static_cast<double>(oMatrix.CorrectRadialVelocity(0.0L, 2451545.0L)) << '\n';
    char cName[CInertialLines::NAME_SIZE];
    oMatrix.GetFileName(cName);
    os << "lines of " << cName << ':';
    for (long i = 0; i < oMatrix.GetNumberSpectralLines(); i++) {
        double fWavelength;
        oMatrix.GetSpectralLine(i, fWavelength, cName);
        os << ' ' << cName << '=' << fWavelength;
    }
    os << " saved " << oMatrix.IsSaved();
    return os.str();
}

// The expected project file, put together field by field from the layout (little-endian,
// no padding), independent of the table's own writer. Each Put returns the offset of the
// field it wrote.
class CProjectBytes {
public:
    size_t Text(const std::string& s)
    {
        const size_t u = m_s.size();
        m_s += s;
        return u;
    }
    size_t U8(uint8_t v) { return Text(std::string(1, static_cast<char>(v))); }
    size_t I32(int32_t v)
    {
        const uint32_t u = static_cast<uint32_t>(v);
        return Text(std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                                static_cast<char>(u >> 24)});
    }
    size_t F64(double f)
    {
        uint64_t u;
        std::memcpy(&u, &f, 8);
        std::string s;
        for (int i = 0; i < 8; i++) s += static_cast<char>(u >> (8 * i));
        return Text(s);
    }
    const std::string& Bytes() const { return m_s; }

private:
    std::string m_s;
};

// Offsets of the counts inside the two-row file, for the corruption tests.
struct SCountOffsets {
    size_t uRows, uCells0, uCells1, uFileNameLength, uLines, uName0, uName1;
};

// Coordinates, flags, line list and two rows of the round-trip table.
void FillTwoRowTable(CMatrix& oMatrix)
{
    oMatrix.SetObjectCoordinates(5.0, 35.25, -5.0, -23.5);  // target: RA 5h35.25m, Dec -5 deg -23.5'
    oMatrix.SetGeographicCoordinates(-13.0, -24.0, 52.0, 31.0);
    ASSERT_TRUE(oMatrix.LoadInertialLines(LabLinesFixture().c_str()));
    oMatrix.SetFileName("lab-lines.txt");
    SLineMeasurement sDouble = Cell(2, -5.5, 40.25, true);
    sDouble.fObservedWavelength1 = 4861.24;
    sDouble.fObservedWavelength2 = 4862.0;
    sDouble.fInertialWavelength = 4861.33;
    oMatrix.InsertMeasurementRow(Row(2451545.25, 1234.5, {sDouble}));
    oMatrix.InsertMeasurementRow(Row(2451546.5, 987.25));  // no cells
}

std::string TwoRowFile(SCountOffsets* pOffsets = nullptr)
{
    CProjectBytes b;
    SCountOffsets o;
    EXPECT_EQ(b.Text("Tombasil matrix file1.2"), 0u);
    EXPECT_EQ(b.F64(5.0), 23u);
    b.F64(35.25);
    b.F64(-5.0);
    b.F64(-23.5);
    EXPECT_EQ(b.F64(-13.0), 55u);
    b.F64(-24.0);
    b.F64(52.0);
    EXPECT_EQ(b.F64(31.0), 79u);
    EXPECT_EQ(b.U8(1), 87u);  // observer coordinates set
    b.U8(1);                  // target coordinates set
    o.uRows = b.I32(2);
    EXPECT_EQ(o.uRows, 89u);
    // row 0: one double cell
    EXPECT_EQ(b.I32(0), 93u);
    o.uCells0 = b.I32(1);
    b.F64(2451545.25);
    b.F64(1234.5);
    EXPECT_EQ(b.F64(4861.24), 93u + 24u);
    b.F64(4862.0);
    b.F64(4861.33);
    b.F64(-5.5);
    b.F64(40.25);
    b.I32(2);
    b.U8(1);
    b.Text(std::string(3, '\0'));
    // row 1: no cells
    EXPECT_EQ(b.I32(0), 93u + 24u + 48u);
    o.uCells1 = b.I32(0);
    b.F64(2451546.5);
    b.F64(987.25);
    // line list
    o.uFileNameLength = b.I32(13);
    b.Text("lab-lines.txt");
    o.uLines = b.I32(3);
    o.uName0 = b.I32(3);
    b.Text(std::string("Ha", 3));
    b.F64(6562.80);
    o.uName1 = b.I32(4);
    b.Text(std::string("HeI", 4));
    b.F64(5875.62);
    b.I32(15);
    b.Text(std::string("VeryLongName12", 15));
    b.F64(4861.33);
    if (pOffsets) *pOffsets = o;
    return b.Bytes();
}

// A different table, to see that a refused file leaves it alone.
void FillOtherTable(CMatrix& oMatrix)
{
    oMatrix.SetObjectCoordinates(12.0, 1.0, 40.0, 2.0);
    oMatrix.SetFileName("before.txt");
    ASSERT_TRUE(oMatrix.LoadInertialLines(LabLinesFixture().c_str()));
    oMatrix.InsertMeasurementRow(Row(2450000.5, 77.0, {Cell(1, 3.25), Cell(0, -1.5, 2.5, true)}));
}

// Files the program makes while saving, left behind in a folder.
std::vector<std::string> TemporaryFiles(const std::string& sFolder)
{
    std::vector<std::string> vNames;
    DIR* pDir = opendir(sFolder.c_str());
    if (pDir == nullptr) return vNames;
    while (dirent* pEntry = readdir(pDir))
        if (std::strstr(pEntry->d_name, "TombasilSave") != nullptr) vNames.push_back(pEntry->d_name);
    closedir(pDir);
    return vNames;
}

std::string MakeFolder(const std::string& sPath)
{
    mkdir(sPath.c_str(), 0755);
    return sPath;
}

// A synthetic spectrum with four absorption lines that the line search finds.
struct SSpectrumFixture {
    CSpectrum oSpectrum{nullptr};
    SSpectrumFixture(double fJulianDate, double fContinuum = 1.0)
    {
        const synthetic::SSpectrum s = synthetic::Make(
            1000, 6480.0, 0.1, {{6500.0, 0.5, -0.5}, {6520.0, 0.5, -0.5}, {6540.0, 0.5, -0.5}, {6560.0, 0.5, -0.5}},
            0.0, 1, fContinuum);
        oSpectrum.SetValues(static_cast<long>(s.afWavelength.size()), s.afWavelength.data(), s.afIntensity.data());
        oSpectrum.FindSpectralLines(41, 0.1);
        oSpectrum.SetObservationTime(fJulianDate);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Table

TEST(Matrix, EmptyTable)
{
    CMatrix oMatrix;
    long lRows = -1, lColumns = -1, lMin = 7, lMax = 7;
    oMatrix.GetDimension(lRows, lColumns);
    EXPECT_EQ(lRows, 0);
    EXPECT_EQ(lColumns, 0);
    EXPECT_EQ(oMatrix.GetLineIndexRange(lMin, lMax), 0);
    EXPECT_EQ(lMin, 0);
    EXPECT_EQ(lMax, -1);
    CMeasuredDataArray oMeans;
    oMeans.SetArraySize(3);
    oMatrix.GetMeanRadialVelocities(oMeans);
    EXPECT_EQ(oMeans.GetArraySize(), 0);
    EXPECT_TRUE(oMatrix.IsSaved());
    EXPECT_FALSE(oMatrix.IsSpectrumInMatrix(nullptr));
    // on an empty table the cell and column commands do nothing
    oMatrix.ClearCell(0, 0);
    EXPECT_TRUE(oMatrix.IsSaved());
}

// Rows stay in date order; an equal date goes ahead; the same key replaces its row (only
// the first one) and the replacement moves to its new date.
TEST(Matrix, InsertKeepsDateOrderAndReplacesRowOfSameKey)
{
    CMatrix oMatrix;
    oMatrix.InsertMeasurementRow(Row(20.0, 2.0, {Cell(0, 1.0)}));
    EXPECT_FALSE(oMatrix.IsSaved());
    oMatrix.InsertMeasurementRow(Row(10.0, 1.0, {Cell(0, 2.0)}));
    oMatrix.InsertMeasurementRow(Row(30.0, 3.0, {Cell(0, 3.0)}));
    oMatrix.InsertMeasurementRow(Row(20.0, 4.0, {Cell(0, 4.0)}));  // same date as key 2
    EXPECT_EQ(Dates(oMatrix), (std::vector<double>{10.0, 20.0, 20.0, 30.0}));
    EXPECT_EQ(ValueText(oMatrix, 1, 0), "  4.00");
    EXPECT_EQ(ValueText(oMatrix, 2, 0), "  1.00");

    oMatrix.Clear();
    EXPECT_TRUE(oMatrix.IsSaved());
    oMatrix.InsertMeasurementRow(Row(10.0, 1.0, {Cell(0, 1.0)}));
    oMatrix.InsertMeasurementRow(Row(20.0, 2.0, {Cell(0, 2.0)}));
    oMatrix.InsertMeasurementRow(Row(30.0, 1.0, {Cell(0, 5.0)}));  // key 1 again, later date
    EXPECT_EQ(Dates(oMatrix), (std::vector<double>{20.0, 30.0}));
    EXPECT_EQ(ValueText(oMatrix, 1, 0), "  5.00");

    // two rows of one key (possible in a loaded file): only the first is replaced
    oMatrix.Clear();
    oMatrix.InsertMeasurementRow(Row(10.0, 9.0, {Cell(0, 1.0)}));
    oMatrix.InsertMeasurementRow(Row(20.0, 8.0, {Cell(0, 2.0)}));
    oMatrix.InsertMeasurementRow(Row(15.0, 8.0, {Cell(0, 3.0)}));
    EXPECT_EQ(Dates(oMatrix), (std::vector<double>{10.0, 15.0}));
}

// Line 0 unidentified, line 1 a double Gaussian, line 2 combined with its identified right
// neighbour 3: two cells; the neighbour's centre is the second position and line 2's
// laboratory wavelength serves both velocities.
TEST(Matrix, AddMeasurementBuildsCellsFromIdentifiedLines)
{
    SSpectrumFixture f(2455000.3);
    CSpectrum& s = f.oSpectrum;
    ASSERT_EQ(s.GetSpectralLineCount(), 4);
    s.SetSpectralLineIdentification(1, 7, 6519.5, "Line7");
    s.SetDoubleGaussian(1, true);
    s.SetSpectralLineIdentification(3, 5, 6541.0, "Line5");
    s.SetCombination(2, 1);  // takes index 5 from line 3
    s.SetSpectralLineIdentification(2, 5, 6539.0, "Line5b");

    CMatrix oMatrix;
    oMatrix.SetObjectCoordinates(5.0, 35.0, -5.0, -23.0);
    oMatrix.SetGeographicCoordinates(-13.0, -24.0, 52.0, 31.0);
    CRadialVelocity oReference;
    oReference.SetObjectCoordinates(5.0, 35.0, -5.0, -23.0);
    oReference.SetGeographicCoordinates(-13.0, -24.0, 52.0, 31.0);
    const double fJD = 2455000.3;

    const SMeasurementRow sRow = oMatrix.CreateMeasurementRow(&s);
    EXPECT_EQ(sRow.fJulianDate, fJD);
    EXPECT_EQ(sRow.fIntensitySum, s.GetIntensitySum());
    ASSERT_EQ(sRow.lNumberLineMeasurements, 2);
    ASSERT_EQ(sRow.pasLineMeasurement.size(), 2u);

    bool bIsDouble = false;
    const SLineMeasurement& a = sRow.pasLineMeasurement[0];
    EXPECT_EQ(a.lInertialLineIndex, 7);
    EXPECT_TRUE(a.bIsDoubleLine);
    EXPECT_EQ(a.fInertialWavelength, 6519.5);
    EXPECT_EQ(a.fObservedWavelength1, s.GetSpectralLineCenter1(1));
    EXPECT_EQ(a.fObservedWavelength2, s.GetSpectralLineCenter2(1, bIsDouble));
    EXPECT_EQ(a.fRadialVelocity1, oReference.ComputeRadialVelocity(6519.5, s.GetSpectralLineCenter1(1), fJD));
    EXPECT_EQ(a.fRadialVelocity2,
              oReference.ComputeRadialVelocity(6519.5, s.GetSpectralLineCenter2(1, bIsDouble), fJD));

    const SLineMeasurement& b = sRow.pasLineMeasurement[1];
    EXPECT_EQ(b.lInertialLineIndex, 5);
    EXPECT_TRUE(b.bIsDoubleLine);
    EXPECT_EQ(b.fInertialWavelength, 6539.0);
    EXPECT_EQ(b.fObservedWavelength1, s.GetSpectralLineCenter1(2));
    EXPECT_EQ(b.fObservedWavelength2, s.GetSpectralLineCenter2(2, bIsDouble));  // as the line holds it
    EXPECT_EQ(b.fRadialVelocity1, oReference.ComputeRadialVelocity(6539.0, s.GetSpectralLineCenter1(2), fJD));
    EXPECT_EQ(b.fRadialVelocity2, oReference.ComputeRadialVelocity(6539.0, s.GetSpectralLineCenter1(3), fJD));

    oMatrix.AddMeasurement(&s);
    EXPECT_TRUE(oMatrix.IsSpectrumInMatrix(&s));
    long lRows, lColumns;
    oMatrix.GetDimension(lRows, lColumns);
    EXPECT_EQ(lRows, 1);
    EXPECT_EQ(lColumns, 2);
    CMeasuredDataArray oMeans;
    oMatrix.GetMeanRadialVelocities(oMeans);
    ASSERT_EQ(oMeans.GetArraySize(), 1);
    EXPECT_EQ(oMeans.GetX(0), fJD);
    EXPECT_DOUBLE_EQ(oMeans.GetY(0), (a.fRadialVelocity1 + b.fRadialVelocity1) / 2.0);

    // the same spectrum measured again at another time replaces its row
    s.SetObservationTime(2455001.0);
    oMatrix.AddMeasurement(&s);
    EXPECT_EQ(Dates(oMatrix), (std::vector<double>{2455001.0}));

    oMatrix.RemoveSpectrum(&s);
    EXPECT_FALSE(oMatrix.IsSpectrumInMatrix(&s));
    oMatrix.GetDimension(lRows, lColumns);
    EXPECT_EQ(lRows, 0);
}

// A spectrum without identified lines gives a row without cells, mean 0; a cross-
// correlation result is a single cell of key 0 that shares the column of laboratory line 0.
TEST(Matrix, RowWithoutCellsAndCrossCorrelationRow)
{
    SSpectrumFixture fNone(2455000.0);
    SSpectrumFixture fLines(2455002.0, 1.1);
    fLines.oSpectrum.SetSpectralLineIdentification(0, 0, 6500.2, "Lab0");
    SSpectrumFixture fCorrelation(2455001.0, 1.2);

    CMatrix oMatrix;
    oMatrix.AddMeasurement(&fNone.oSpectrum);
    oMatrix.AddMeasurement(&fLines.oSpectrum);
    oMatrix.AddSingleMeasurement(&fCorrelation.oSpectrum, 17.25);

    long lRows, lColumns, lMin, lMax;
    oMatrix.GetDimension(lRows, lColumns);
    EXPECT_EQ(lRows, 3);
    EXPECT_EQ(lColumns, 1);
    EXPECT_EQ(oMatrix.GetLineIndexRange(lMin, lMax), 1);
    EXPECT_EQ(Dates(oMatrix), (std::vector<double>{2455000.0, 2455001.0, 2455002.0}));
    EXPECT_EQ(ValueText(oMatrix, 0, 0), "");
    EXPECT_EQ(ValueText(oMatrix, 1, 0), " 17.25");
    EXPECT_NE(ValueText(oMatrix, 2, 0), "");
    CMeasuredDataArray oMeans;
    oMatrix.GetMeanRadialVelocities(oMeans);
    EXPECT_EQ(oMeans.GetY(0), 0.0);
    EXPECT_EQ(oMeans.GetY(1), 17.25);
}

// Columns are the used keys in ascending order; keys in the range that no cell carries
// are skipped; an ordinal past the last column finds nothing.
TEST(Matrix, OrdinalsNameTheUsedKeys)
{
    CMatrix oMatrix;
    oMatrix.InsertMeasurementRow(Row(1.0, 1.0, {Cell(7, 1.5), Cell(3, -2.25, 3.5, true)}));
    oMatrix.InsertMeasurementRow(Row(2.0, 2.0, {Cell(3, 4.0)}));
    oMatrix.InsertMeasurementRow(Row(3.0, 3.0));
    long lRows, lColumns, lMin, lMax;
    oMatrix.GetDimension(lRows, lColumns);
    EXPECT_EQ(lRows, 3);
    EXPECT_EQ(lColumns, 2);
    EXPECT_EQ(oMatrix.GetLineIndexRange(lMin, lMax), 5);
    EXPECT_EQ(lMin, 3);
    EXPECT_EQ(lMax, 7);
    EXPECT_TRUE(oMatrix.IsLineIndexUsed(3));
    EXPECT_FALSE(oMatrix.IsLineIndexUsed(4));

    const struct {
        long lRow, lOrdinal;
        const char* pcText;
    } aoCases[] = {
        {0, 0, " -2.25/  3.50"}, {0, 1, "  1.50"}, {1, 0, "  4.00"}, {1, 1, ""},
        {2, 0, ""},              {0, 2, ""},       {0, -1, ""},
    };
    // The same texts through the key of the column.
    const std::vector<long> vKeys = oMatrix.GetUsedKeys();
    EXPECT_EQ(vKeys, (std::vector<long>{3, 7}));
    for (const auto& c : aoCases) {
        SCOPED_TRACE(testing::Message() << "row " << c.lRow << " ordinal " << c.lOrdinal);
        EXPECT_EQ(ValueText(oMatrix, c.lRow, c.lOrdinal), c.pcText);
        const long lKey = c.lOrdinal >= 0 && c.lOrdinal < 2 ? vKeys[c.lOrdinal] : 4;  // 4: no cell's key
        char cValue[CMatrix::VALUE_TEXT_SIZE];
        bool bRowExists = false, bValueExists = true;
        oMatrix.GetValueTextOfKey(c.lRow, lKey, cValue, bRowExists, bValueExists);
        EXPECT_TRUE(bRowExists);
        EXPECT_EQ(bValueExists, c.pcText[0] != '\0');
        EXPECT_STREQ(cValue, c.pcText);
    }
}

// The main window's buffer is 32 characters; huge velocities are cut, not overrun.
TEST(Matrix, ValueTextStaysInsideItsBuffer)
{
    CMatrix oMatrix;
    oMatrix.InsertMeasurementRow(Row(1.0, 1.0, {Cell(0, -1.0e300, 1.0e300, true)}));
    char acBuffer[64];
    std::memset(acBuffer, 'X', sizeof acBuffer);
    bool bRowExists, bValueExists;
    oMatrix.GetValueText(0, 0, acBuffer, bRowExists, bValueExists);
    EXPECT_TRUE(bValueExists);
    EXPECT_EQ(std::strlen(acBuffer), 31u);
    EXPECT_EQ(std::string(acBuffer, 3), "-10");
    EXPECT_EQ(std::string(acBuffer + 32, 32), std::string(32, 'X'));
}

TEST(Matrix, DeleteColumnRemovesCellsAndEmptiedRows)
{
    CMatrix oMatrix;
    oMatrix.InsertMeasurementRow(Row(1.0, 1.0, {Cell(2, 1.0)}));               // only cell: row goes
    oMatrix.InsertMeasurementRow(Row(2.0, 2.0, {Cell(2, 2.0)}));               // next row, too
    oMatrix.InsertMeasurementRow(Row(3.0, 3.0, {Cell(2, 3.0), Cell(2, 3.5), Cell(4, 9.0)}));
    oMatrix.InsertMeasurementRow(Row(4.0, 4.0, {Cell(4, 8.0)}));
    oMatrix.InsertMeasurementRow(Row(4.5, 4.5, {Cell(2, 4.5)}));               // between kept rows
    oMatrix.InsertMeasurementRow(Row(5.0, 5.0));

    oMatrix.DeleteColumn(0);  // key 2
    EXPECT_EQ(Dates(oMatrix), (std::vector<double>{3.0, 4.0, 5.0}));
    EXPECT_EQ(ValueText(oMatrix, 1, 1), "  8.00");
    // only the first key-2 cell of row 3.0 went; the second one still holds the column
    EXPECT_EQ(ValueText(oMatrix, 0, 0), "  3.50");
    EXPECT_EQ(ValueText(oMatrix, 0, 1), "  9.00");

    ASSERT_TRUE(oMatrix.SaveMatrix(OutputPath(".mtx").c_str()));
    const std::string sBefore = Describe(oMatrix);
    oMatrix.DeleteColumn(2);  // beyond the last column: no row changes, but unsaved
    EXPECT_FALSE(oMatrix.IsSaved());
    EXPECT_EQ(Describe(oMatrix), sBefore.substr(0, sBefore.size() - 1) + "0");
}

TEST(Matrix, ClearCellRemovesOneCellOrTheRow)
{
    CMatrix oMatrix;
    oMatrix.InsertMeasurementRow(Row(1.0, 1.0, {Cell(1, 1.0), Cell(3, 2.0)}));
    oMatrix.InsertMeasurementRow(Row(2.0, 2.0, {Cell(3, 5.0)}));
    ASSERT_TRUE(oMatrix.SaveMatrix(OutputPath(".mtx").c_str()));

    oMatrix.ClearCell(1, 0);  // row 2.0 has no key-1 cell: nothing changes, still saved
    EXPECT_TRUE(oMatrix.IsSaved());
    oMatrix.ClearCell(0, 7);  // no such column
    EXPECT_TRUE(oMatrix.IsSaved());

    oMatrix.ClearCell(0, 1);
    EXPECT_FALSE(oMatrix.IsSaved());
    EXPECT_EQ(ValueText(oMatrix, 0, 0), "  1.00");
    EXPECT_EQ(ValueText(oMatrix, 0, 1), "");
    oMatrix.ClearCell(1, 1);  // its only cell: the row goes
    EXPECT_EQ(Dates(oMatrix), (std::vector<double>{1.0}));
}

TEST(Matrix, RowOutsideTheTableThrows)
{
    CMatrix oMatrix;
    oMatrix.InsertMeasurementRow(Row(1.0, 1.0, {Cell(0, 1.0)}));
    char cValue[CMatrix::VALUE_TEXT_SIZE];
    bool bRowExists, bValueExists;
    for (long lRow : {1L, -1L}) {
        SCOPED_TRACE(lRow);
        EXPECT_THROW(oMatrix.DeleteRow(lRow), std::out_of_range);
        EXPECT_THROW(oMatrix.GetJulianDate(lRow), std::out_of_range);
        EXPECT_THROW(oMatrix.ClearCell(lRow, 0), std::out_of_range);
        EXPECT_THROW(oMatrix.GetValueText(lRow, 0, cValue, bRowExists, bValueExists), std::out_of_range);
        EXPECT_FALSE(bRowExists);
    }
    EXPECT_EQ(Dates(oMatrix), (std::vector<double>{1.0}));
}

TEST(MatrixDeathTest, PreconditionsEndTheProgram)
{
    CMatrix oMatrix;
    EXPECT_EXIT(oMatrix.AddMeasurement(nullptr), ::testing::ExitedWithCode(3),
                "Assertion failed: pSpectrum!=NULL, file MatrixClass");
    EXPECT_EXIT(oMatrix.AddSingleMeasurement(nullptr, 1.0), ::testing::ExitedWithCode(3),
                "Assertion failed: pSpectrum!=NULL, file MatrixClass");
    EXPECT_EXIT(oMatrix.RemoveSpectrum(nullptr), ::testing::ExitedWithCode(3),
                "Assertion failed: pSpectrum!=NULL, file MatrixClass");
    oMatrix.InsertMeasurementRow(Row(1.0, 1.0));
    bool bRowExists, bValueExists;
    EXPECT_EXIT(oMatrix.GetValueText(0, 0, nullptr, bRowExists, bValueExists), ::testing::ExitedWithCode(3),
                "Assertion failed: cValue!=NULL, file MatrixClass");
    std::ostringstream oOutput;
    EXPECT_EXIT(oMatrix.WriteResultLine(1, 0, 1.0, oOutput), ::testing::ExitedWithCode(3),
                "Assertion failed: lEnd>=lBegin, file MatrixClass");
}

// ---------------------------------------------------------------------------------------
// Project file

// Every byte of the written file against the layout; loaded back into a fresh table it
// gives the same table and, saved again, the same bytes.
TEST(MatrixFile, SaveWritesTheLayoutAndLoadsItBack)
{
    CMatrix oMatrix;
    FillTwoRowTable(oMatrix);
    const std::string sPath = OutputPath(".mtx");
    ASSERT_TRUE(oMatrix.SaveMatrix(sPath.c_str()));
    EXPECT_TRUE(oMatrix.IsSaved());
    const std::string sExpected = TwoRowFile();
    EXPECT_EQ(sExpected.size(), 93u + 24u + 48u + 24u + (4u + 13u) + 4u + (4u + 3u + 8u) + (4u + 4u + 8u) +
                                    (4u + 15u + 8u));
    const std::string sWritten = ReadBytes(sPath);
    ASSERT_EQ(sWritten.size(), sExpected.size());
    for (size_t i = 0; i < sExpected.size(); i++)
        ASSERT_EQ(static_cast<int>(static_cast<unsigned char>(sWritten[i])),
                  static_cast<int>(static_cast<unsigned char>(sExpected[i])))
            << "byte " << i;
    // spot checks of the little-endian encoding itself
    EXPECT_EQ(sWritten.substr(89, 4), std::string("\x02\x00\x00\x00", 4));
    EXPECT_EQ(sWritten.substr(23, 8), std::string("\x00\x00\x00\x00\x00\x00\x14\x40", 8));  // 5.0

    CMatrix oLoaded;
    oLoaded.InsertMeasurementRow(Row(1.0, 1.0, {Cell(9, 9.0)}));  // replaced by the load
    ASSERT_TRUE(oLoaded.LoadMatrix(sPath.c_str()));
    EXPECT_TRUE(oLoaded.IsSaved());
    EXPECT_EQ(Describe(oLoaded), Describe(oMatrix));
    EXPECT_TRUE(oLoaded.AreObjectCoordinatesSet());
    EXPECT_EQ(ValueText(oLoaded, 0, 0), " -5.50/ 40.25");

    const std::string sAgain = OutputPath("-again.mtx");
    ASSERT_TRUE(oLoaded.SaveMatrix(sAgain.c_str()));
    EXPECT_EQ(ReadBytes(sAgain), sExpected);
}

TEST(MatrixFile, EmptyTableWrites101Bytes)
{
    CMatrix oMatrix;
    const std::string sPath = OutputPath(".mtx");
    ASSERT_TRUE(oMatrix.SaveMatrix(sPath.c_str()));
    CProjectBytes b;
    b.Text("Tombasil matrix file1.2");
    for (int i = 0; i < 8; i++) b.F64(0.0);
    b.U8(0);
    b.U8(0);
    b.I32(0);  // rows
    b.I32(0);  // file name length
    b.I32(0);  // lines
    EXPECT_EQ(ReadBytes(sPath), b.Bytes());
    EXPECT_EQ(b.Bytes().size(), 101u);

    CMatrix oLoaded;
    FillOtherTable(oLoaded);
    ASSERT_TRUE(oLoaded.LoadMatrix(sPath.c_str()));
    EXPECT_EQ(Describe(oLoaded), Describe(oMatrix));
}

// Rows written by another tool in any order are kept in the file's order; flags of any
// non-zero value count as set.
TEST(MatrixFile, LoadKeepsTheFileOrderOfRows)
{
    std::string s = TwoRowFile();
    const double fLater = 2451546.5, fEarlier = 2451545.0;
    std::memcpy(&s[93 + 8], &fLater, 8);  // little-endian host, as the build requires
    std::memcpy(&s[93 + 24 + 48 + 8], &fEarlier, 8);
    s[87] = 7;
    const std::string sPath = OutputPath(".mtx");
    WriteBytes(sPath, s);
    CMatrix oMatrix;
    ASSERT_TRUE(oMatrix.LoadMatrix(sPath.c_str()));
    EXPECT_EQ(Dates(oMatrix), (std::vector<double>{fLater, fEarlier}));
    EXPECT_TRUE(oMatrix.AreGeographicCoordinatesSet());
}

// A file that is not a complete project file leaves table, coordinates and line list as
// they were: every truncation, bytes after the end, a wrong header, counts that are
// negative or larger than the rest of the file.
TEST(MatrixFile, DamagedFilesAreRefusedAndKeepTheTable)
{
    SCountOffsets o;
    const std::string sValid = TwoRowFile(&o);
    CMatrix oMatrix;
    FillOtherTable(oMatrix);
    ASSERT_TRUE(oMatrix.SaveMatrix(OutputPath("-before.mtx").c_str()));
    const std::string sBefore = Describe(oMatrix);
    const std::string sPath = OutputPath(".mtx");

    auto ExpectRefused = [&](const std::string& sBytes, const std::string& sWhat) {
        SCOPED_TRACE(sWhat);
        WriteBytes(sPath, sBytes);
        EXPECT_FALSE(oMatrix.LoadMatrix(sPath.c_str()));
        EXPECT_EQ(Describe(oMatrix), sBefore);
    };

    for (size_t uLength = 0; uLength < sValid.size(); uLength++)
        ExpectRefused(sValid.substr(0, uLength), "cut at " + std::to_string(uLength));
    // bytes after the last line-list entry, as a cut in-place write of a shorter file leaves
    ExpectRefused(sValid + '\0', "one byte after the end");
    ExpectRefused(sValid + std::string(1024, '\x7f'), "a kilobyte of other bytes after the end");
    ExpectRefused(sValid + sValid.substr(o.uFileNameLength), "the line list of an older file after the end");

    const struct {
        const char* pcName;
        size_t uOffset;
        int32_t lValue;
    } aoCounts[] = {
        {"rows", o.uRows, 2},          {"cells 0", o.uCells0, 1}, {"cells 1", o.uCells1, 0},
        {"file name", o.uFileNameLength, 13}, {"lines", o.uLines, 3}, {"name 0", o.uName0, 3},
        {"name 1", o.uName1, 4},
    };
    for (const auto& c : aoCounts) {
        for (int32_t lBad : {-1, INT32_MIN, INT32_MAX, 0x10000000}) {
            std::string s = sValid;
            const uint32_t u = static_cast<uint32_t>(lBad);
            for (int i = 0; i < 4; i++) s[c.uOffset + i] = static_cast<char>(u >> (8 * i));
            ExpectRefused(s, std::string(c.pcName) + " = " + std::to_string(lBad));
        }
    }

    std::string sHeader = sValid;
    sHeader[22] = '3';  // "Tombasil matrix file1.3"
    ExpectRefused(sHeader, "other header");
    // a name or an entry that reaches past the end
    ExpectRefused(sValid.substr(0, o.uLines) + std::string("\x01\x00\x00\x00\x09\x00\x00\x00", 8) + "Ha",
                  "name longer than the rest of the file");
}

// Files the reader takes although our writer never makes them: it keeps a name's n bytes
// when no zero ends them, and cuts file and line names to the 31 characters of their
// fields.
TEST(MatrixFile, FilesWithUnboundedNamesLoad)
{
    SCountOffsets o;
    const std::string sValid = TwoRowFile(&o);
    const std::string sRows = sValid.substr(0, o.uFileNameLength);  // head and both rows
    struct SEntry {
        int32_t n;          // stored length
        std::string sName;  // its n bytes
        double fWavelength;
    };
    auto File = [&](int32_t lLength, const std::string& sFileName, const std::vector<SEntry>& vEntries) {
        CProjectBytes b;
        b.Text(sRows);
        b.I32(lLength);
        b.Text(sFileName);
        b.I32(static_cast<int32_t>(vEntries.size()));
        for (const SEntry& e : vEntries) {
            b.I32(e.n);
            b.Text(e.sName);
            b.F64(e.fWavelength);
        }
        return b.Bytes();
    };
    const std::string s40(40, 'x'), s31(31, 'x');
    const struct {
        const char* pcWhat;
        std::string sBytes;
        std::string sFileName;                   // expected
        std::vector<std::string> vNames;          // expected
        std::vector<double> vWavelengths;         // expected
    } aoCases[] = {
        {"a name without its zero", File(4, "list", {{2, "Ha", 6562.8}, {3, "HeI", 5875.62}}), "list",
         {"Ha", "HeI"}, {6562.8, 5875.62}},
        {"a name of 40 bytes without zero", File(1, "f", {{40, s40, 6562.8}}), "f", {s31}, {6562.8}},
        {"a line name of 32 characters", File(1, "f", {{33, std::string(32, 'n') + '\0', 6562.8}}), "f",
         {std::string(31, 'n')}, {6562.8}},
        {"the longest names that fit", File(31, s31, {{32, std::string(31, 'n') + '\0', 6562.8}}), s31,
         {std::string(31, 'n')}, {6562.8}},
        {"a file name of 40 characters", File(40, s40, {{3, std::string("Ha", 3), 6562.8}}), s31, {"Ha"},
         {6562.8}},
        {"a file name of 32 characters", File(32, std::string(32, 'f'), {{3, std::string("Ha", 3), 6562.8}}),
         std::string(31, 'f'), {"Ha"}, {6562.8}},
        {"an empty name of no byte", File(0, "", {{0, "", 4861.33}, {3, std::string("Ha", 3), 6562.8}}), "",
         {"", "Ha"}, {4861.33, 6562.8}},
    };
    for (const auto& c : aoCases) {
        SCOPED_TRACE(c.pcWhat);
        CMatrix oMatrix;
        FillOtherTable(oMatrix);
        const std::string sPath = OutputPath(".mtx");
        WriteBytes(sPath, c.sBytes);
        ASSERT_TRUE(oMatrix.LoadMatrix(sPath.c_str()));
        EXPECT_TRUE(oMatrix.IsSaved());
        EXPECT_EQ(Dates(oMatrix), (std::vector<double>{2451545.25, 2451546.5}));
        EXPECT_EQ(ValueText(oMatrix, 0, 0), " -5.50/ 40.25");
        char cName[CInertialLines::NAME_SIZE];
        oMatrix.GetFileName(cName);
        EXPECT_EQ(std::string(cName), c.sFileName);
        ASSERT_EQ(oMatrix.GetNumberSpectralLines(), static_cast<long>(c.vNames.size()));
        for (size_t i = 0; i < c.vNames.size(); i++) {
            double fWavelength = 0.0;
            oMatrix.GetSpectralLine(static_cast<long>(i), fWavelength, cName);
            EXPECT_EQ(std::string(cName), c.vNames[i]) << "line " << i;
            EXPECT_EQ(fWavelength, c.vWavelengths[i]) << "line " << i;
        }
        // Saved again, the names are the cut ones.
        const std::string sAgain = OutputPath("-again.mtx");
        ASSERT_TRUE(oMatrix.SaveMatrix(sAgain.c_str()));
        CMatrix oReloaded;
        ASSERT_TRUE(oReloaded.LoadMatrix(sAgain.c_str()));
        EXPECT_EQ(Describe(oReloaded), Describe(oMatrix));
    }
}

TEST(MatrixFile, MissingFilesAndFolders)
{
    CMatrix oMatrix;
    FillOtherTable(oMatrix);
    const std::string sBefore = Describe(oMatrix);
    EXPECT_FALSE(oMatrix.LoadMatrix((std::string(TEST_OUTPUT_DIR) + "/no-such-file.mtx").c_str()));
    EXPECT_FALSE(oMatrix.LoadMatrix(TEST_OUTPUT_DIR));  // a folder
    EXPECT_FALSE(oMatrix.SaveMatrix((std::string(TEST_OUTPUT_DIR) + "/no-such-folder/a.mtx").c_str()));
    EXPECT_EQ(Describe(oMatrix), sBefore);  // still unsaved

    // a folder in the file's place stays, and nothing is left behind
    const std::string sFolder = MakeFolder(OutputPath("-folder"));
    const std::string sTarget = MakeFolder(sFolder + "/project.mtx");
    EXPECT_FALSE(oMatrix.SaveMatrix(sTarget.c_str()));
    struct stat oStat;
    ASSERT_EQ(stat(sTarget.c_str(), &oStat), 0);
    EXPECT_TRUE(S_ISDIR(oStat.st_mode));
    EXPECT_TRUE(TemporaryFiles(sFolder).empty());
    EXPECT_FALSE(oMatrix.IsSaved());

    // nor is a special file replaced by a project (here a pipe; a device alike)
    const std::string sPipe = sFolder + "/pipe.mtx";
    unlink(sPipe.c_str());
    ASSERT_EQ(mkfifo(sPipe.c_str(), 0644), 0);
    EXPECT_FALSE(oMatrix.SaveMatrix(sPipe.c_str()));
    ASSERT_EQ(lstat(sPipe.c_str(), &oStat), 0);
    EXPECT_TRUE(S_ISFIFO(oStat.st_mode));
    EXPECT_TRUE(TemporaryFiles(sFolder).empty());
}

// The write fails after the file was opened (here: the file-size limit of the process):
// the save reports it, the table stays unsaved and the previous project is untouched.
TEST(MatrixFile, FailedWriteKeepsThePreviousProject)
{
    const std::string sFolder = MakeFolder(OutputPath("-folder"));
    const std::string sPath = sFolder + "/project.mtx";
    CMatrix oMatrix;
    ASSERT_TRUE(oMatrix.SaveMatrix(sPath.c_str()));
    const std::string sOld = ReadBytes(sPath);
    FillTwoRowTable(oMatrix);
    for (int i = 0; i < 20; i++) oMatrix.InsertMeasurementRow(Row(100.0 + i, 100.0 + i, {Cell(1, i)}));

    struct rlimit oOld;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oOld), 0);
    void (*pOldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit oSmall = oOld;
    oSmall.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &oSmall), 0);
    const bool bSaved = oMatrix.SaveMatrix(sPath.c_str());
    setrlimit(RLIMIT_FSIZE, &oOld);
    std::signal(SIGXFSZ, pOldHandler);

    EXPECT_FALSE(bSaved);
    EXPECT_FALSE(oMatrix.IsSaved());
    EXPECT_EQ(ReadBytes(sPath), sOld);
    EXPECT_TRUE(TemporaryFiles(sFolder).empty());

    EXPECT_TRUE(oMatrix.SaveMatrix(sPath.c_str()));  // without the limit it works
    EXPECT_TRUE(oMatrix.IsSaved());
}

// Saving through a symbolic link replaces the file it names and keeps the link.
TEST(MatrixFile, SaveThroughSymbolicLink)
{
    const std::string sFolder = MakeFolder(OutputPath("-folder"));
    const std::string sTarget = sFolder + "/real.mtx", sLink = sFolder + "/link.mtx";
    CMatrix oMatrix;
    ASSERT_TRUE(oMatrix.SaveMatrix(sTarget.c_str()));
    unlink(sLink.c_str());
    ASSERT_EQ(symlink("real.mtx", sLink.c_str()), 0);
    FillTwoRowTable(oMatrix);
    ASSERT_TRUE(oMatrix.SaveMatrix(sLink.c_str()));
    struct stat oStat;
    ASSERT_EQ(lstat(sLink.c_str(), &oStat), 0);
    EXPECT_TRUE(S_ISLNK(oStat.st_mode));
    EXPECT_EQ(ReadBytes(sTarget), TwoRowFile());

    // a link to a project not written yet: the project is created where the link points
    const std::string sNewTarget = sFolder + "/new.mtx", sNewLink = sFolder + "/new-link.mtx";
    unlink(sNewTarget.c_str());
    unlink(sNewLink.c_str());
    ASSERT_EQ(symlink("new.mtx", sNewLink.c_str()), 0);
    ASSERT_TRUE(oMatrix.SaveMatrix(sNewLink.c_str()));
    ASSERT_EQ(lstat(sNewLink.c_str(), &oStat), 0);
    EXPECT_TRUE(S_ISLNK(oStat.st_mode));
    EXPECT_EQ(ReadBytes(sNewTarget), TwoRowFile());

    // a loop of links names no file
    const std::string sLoop = sFolder + "/loop.mtx";
    unlink(sLoop.c_str());
    ASSERT_EQ(symlink("loop.mtx", sLoop.c_str()), 0);
    EXPECT_FALSE(oMatrix.SaveMatrix(sLoop.c_str()));
    ASSERT_EQ(lstat(sLoop.c_str(), &oStat), 0);
    EXPECT_TRUE(S_ISLNK(oStat.st_mode));
    EXPECT_TRUE(TemporaryFiles(sFolder).empty());
}

// ---------------------------------------------------------------------------------------
// Text exports

TEST(MatrixExport, DumpOfEmptyTable)
{
    CMatrix oMatrix;
    const std::string sPath = OutputPath(".txt");
    ASSERT_TRUE(oMatrix.DumpMatrix(sPath.c_str()));
    EXPECT_EQ(ReadBytes(sPath), "              ;\r\n              ;\r\n");
}

// Keys 0 and 2 used, key 1 not: a blank column in every line; the long name widens its
// heading cell; a double cell shows both velocities; a row without cells is all blank.
TEST(MatrixExport, DumpWritesFixedWidthCells)
{
    CMatrix oMatrix;
    ASSERT_TRUE(oMatrix.LoadInertialLines(LabLinesFixture().c_str()));
    oMatrix.InsertMeasurementRow(Row(2451545.25, 1.0, {Cell(0, 12.25), Cell(2, -5.5, 40.25, true)}));
    oMatrix.InsertMeasurementRow(Row(2451546.5, 2.0));
    // cells out of key order: the cursor waits at key 2 and never reaches the key-0 cell
    oMatrix.InsertMeasurementRow(Row(2451547.0, 3.0, {Cell(2, 7.0), Cell(0, 99.0)}));
    const std::string sPath = OutputPath(".txt");
    ASSERT_TRUE(oMatrix.DumpMatrix(sPath.c_str()));
    const std::string B = BLANK;
    const std::string sExpected = std::string("              ;") + "         Ha    ;" + B + ";VeryLongName12    \r\n" +
                                  "              ;" + "    6562.80    ;" + B + ";    4861.33    \r\n" +
                                  " 2451545.250  ;" + "      12.25    ;" + B + ";  -5.50/  40.25\r\n" +
                                  " 2451546.500  ;" + B + ";" + B + ";" + B + "\r\n" +
                                  " 2451547.000  ;" + B + ";" + B + ";       7.00    \r\n";
    EXPECT_EQ(ReadBytes(sPath), sExpected);
}

// The dump as first written: every key from the smallest to the largest a column, used
// or not; for the tables of the laboratory list the dump must give these bytes.
std::string DumpWalkingEveryKey(const std::vector<std::string>& vNames, const std::vector<double>& vWavelengths,
                                const std::vector<SMeasurementRow>& vRows)
{
    std::vector<long> vUsed;
    for (const SMeasurementRow& r : vRows)
        for (const SLineMeasurement& c : r.pasLineMeasurement) vUsed.push_back(c.lInertialLineIndex);
    long lMin = 0, lMax = -1;
    if (!vUsed.empty()) {
        lMin = *std::min_element(vUsed.begin(), vUsed.end());
        lMax = *std::max_element(vUsed.begin(), vUsed.end());
    }
    auto Used = [&](long k) { return std::find(vUsed.begin(), vUsed.end(), k) != vUsed.end(); };
    auto Format = [](const char* pcFormat, auto... args) {
        char ac[256];
        std::snprintf(ac, sizeof ac, pcFormat, args...);
        return std::string(ac);
    };
    const long lLines = static_cast<long>(vNames.size());
    std::string sNames = "              ;", sWavelengths = "              ;", sOut;
    for (long k = lMin; k <= lMax; k++) {
        if (k > lMin) {
            sNames += ';';
            sWavelengths += ';';
        }
        const bool bHeading = Used(k) && k >= 0 && k < lLines;
        sNames += bHeading ? Format("%11s    ", vNames[k].c_str()) : BLANK;
        sWavelengths += bHeading ? Format("%11.2f    ", vWavelengths[k]) : BLANK;
    }
    sOut = sNames + "\r\n" + sWavelengths + "\r\n";
    for (const SMeasurementRow& r : vRows) {
        std::string sLine = Format("%12.3f  ;", r.fJulianDate);
        size_t uCursor = 0;
        for (long k = lMin; k <= lMax; k++) {
            if (k > lMin) sLine += ';';
            if (Used(k) && uCursor < r.pasLineMeasurement.size() && r.pasLineMeasurement[uCursor].lInertialLineIndex == k) {
                const SLineMeasurement& c = r.pasLineMeasurement[uCursor++];
                sLine += c.bIsDoubleLine ? Format("%7.2f/%7.2f", c.fRadialVelocity1, c.fRadialVelocity2)
                                         : Format("%11.2f    ", c.fRadialVelocity1);
            } else {
                sLine += BLANK;
            }
        }
        sOut += sLine + "\r\n";
    }
    return sOut;
}

// Tables whose keys all lie in the laboratory list dump exactly as when every key of the
// range was walked: unused keys inside the list keep their blank columns.
TEST(MatrixExport, DumpOfKeysInTheLineListWalksEveryKeyOfTheRange)
{
    const std::vector<std::string> vNames = {"Ha", "HeI", "VeryLongName12"};
    const std::vector<double> vWavelengths = {6562.80, 5875.62, 4861.33};
    const std::vector<std::vector<SMeasurementRow>> aTables = {
        {Row(2451545.25, 1.0, {Cell(0, 12.25), Cell(2, -5.5, 40.25, true)}), Row(2451546.5, 2.0),
         Row(2451547.0, 3.0, {Cell(2, 7.0), Cell(0, 99.0)})},                       // a gap, cells out of order
        {Row(100.0, 1.0, {Cell(1, 3.0), Cell(1, 4.0)}), Row(101.0, 2.0, {Cell(1, -2.0, 5.0, true)})},  // one key
        {Row(10.0, 1.0, {Cell(0, -0.004)}), Row(11.0, 2.0, {Cell(2, 1e6)}), Row(12.0, 3.0, {Cell(0, 1.5)})},
        {Row(10.0, 1.0)},  // no cell at all
    };
    for (size_t t = 0; t < aTables.size(); t++) {
        SCOPED_TRACE("table " + std::to_string(t));
        CMatrix oMatrix;
        ASSERT_TRUE(oMatrix.LoadInertialLines(LabLinesFixture().c_str()));
        for (const SMeasurementRow& r : aTables[t]) oMatrix.InsertMeasurementRow(r);
        const std::string sPath = OutputPath(".txt");
        ASSERT_TRUE(oMatrix.DumpMatrix(sPath.c_str()));
        EXPECT_EQ(ReadBytes(sPath), DumpWalkingEveryKey(vNames, vWavelengths, aTables[t]));
    }
}

// Keys beyond the line list get a column only where a cell uses them: the valid 221-byte
// project with keys 0 and 2147483647 dumps two columns, not two billion.
TEST(MatrixExport, DumpBeyondTheLineListHasOnlyTheUsedKeys)
{
    CProjectBytes b;
    b.Text("Tombasil matrix file1.2");
    for (int i = 0; i < 8; i++) b.F64(0.0);
    b.U8(0);
    b.U8(0);
    b.I32(1);  // one row of two cells
    b.I32(0);
    b.I32(2);
    b.F64(2450000.5);
    b.F64(1.0);
    for (int32_t lKey : {0, INT32_MAX}) {
        for (double f : {0.0, 0.0, 0.0, lKey == 0 ? 1.5 : -2.25, 0.0}) b.F64(f);
        b.I32(lKey);
        b.U8(0);
        b.Text(std::string(3, '\0'));
    }
    b.I32(0);  // no file name
    b.I32(0);  // no line list
    ASSERT_EQ(b.Bytes().size(), 221u);
    const std::string sProject = OutputPath(".mtx");
    WriteBytes(sProject, b.Bytes());
    CMatrix oMatrix;
    ASSERT_TRUE(oMatrix.LoadMatrix(sProject.c_str()));
    long lMin, lMax;
    EXPECT_EQ(oMatrix.GetLineIndexRange(lMin, lMax), 2147483648L);

    const std::string sPath = OutputPath(".txt");
    ASSERT_TRUE(oMatrix.DumpMatrix(sPath.c_str()));
    const std::string B = BLANK;
    EXPECT_EQ(ReadBytes(sPath), "              ;" + B + ";" + B + "\r\n              ;" + B + ";" + B +
                                    "\r\n 2450000.500  ;       1.50    ;      -2.25    \r\n");

    // With a list: its keys keep their columns, keys below and above it only when used.
    CMatrix oMixed;
    ASSERT_TRUE(oMixed.LoadInertialLines(LabLinesFixture().c_str()));
    oMixed.InsertMeasurementRow(Row(10.0, 1.0, {Cell(-5, 1.0), Cell(0, 2.0), Cell(2, 3.0), Cell(10, 4.0)}));
    oMixed.InsertMeasurementRow(Row(11.0, 2.0, {Cell(1000000, 5.0, 6.0, true)}));
    ASSERT_TRUE(oMixed.DumpMatrix(sPath.c_str()));
    EXPECT_EQ(ReadBytes(sPath), "              ;" + B + ";         Ha    ;" + B + ";VeryLongName12    ;" + B + ";" +
                                    B + "\r\n" +
                                    "              ;" + B + ";    6562.80    ;" + B + ";    4861.33    ;" + B + ";" +
                                    B + "\r\n" +
                                    "      10.000  ;       1.00    ;       2.00    ;" + B + ";       3.00    ;" +
                                    "       4.00    ;" + B + "\r\n" +
                                    "      11.000  ;" + B + ";" + B + ";" + B + ";" + B + ";" + B +
                                    ";   5.00/   6.00\r\n");
}

// A used key that the laboratory list does not hold (here: no list at all) heads a blank column.
TEST(MatrixExport, DumpWithoutLineList)
{
    CMatrix oMatrix;
    oMatrix.InsertMeasurementRow(Row(10.0, 1.0, {Cell(0, 1.0)}));
    const std::string sPath = OutputPath(".txt");
    ASSERT_TRUE(oMatrix.DumpMatrix(sPath.c_str()));
    const std::string B = BLANK;
    EXPECT_EQ(ReadBytes(sPath), "              ;" + B + "\r\n              ;" + B +
                                    "\r\n      10.000  ;       1.00    \r\n");
}

// Per group: each laboratory line weighs once (the mean of its cells), the scatter is the
// sample deviation of those means; a second component adds its own pair of columns.
TEST(MatrixExport, ResultsPerTimeGroup)
{
    CMatrix oMatrix;
    oMatrix.InsertMeasurementRow(Row(100.0, 1.0, {Cell(0, 10.0), Cell(1, 20.0)}));
    oMatrix.InsertMeasurementRow(Row(100.1, 2.0, {Cell(0, 14.0), Cell(1, 30.0, -50.0, true)}));
    oMatrix.InsertMeasurementRow(Row(100.3, 3.0));                             // no cells
    oMatrix.InsertMeasurementRow(Row(101.0, 4.0, {Cell(1, 5.0), Cell(1, 7.0)}));  // one key only
    const std::string sPath = OutputPath(".txt");
    ASSERT_TRUE(oMatrix.ExportResults(0.2, sPath.c_str()));
    // group 1: line means 12 and 25 -> 18.5, sqrt(84.5); second component -50 alone
    EXPECT_EQ(ReadBytes(sPath), "     100.000\t  18.500\t  9.192\t -50.000\t  0.000\r\n"
                                "     100.300\t   0.000\t  0.000\r\n"
                                "     101.000\t   6.000\t  0.000\r\n");
}

TEST(MatrixExport, ResultGroupsFollowTheThreshold)
{
    CMatrix oMatrix;
    oMatrix.InsertMeasurementRow(Row(10.0, 1.0, {Cell(0, 1.0)}));
    oMatrix.InsertMeasurementRow(Row(10.0, 2.0, {Cell(0, 3.0)}));
    oMatrix.InsertMeasurementRow(Row(10.5, 3.0, {Cell(0, 8.0)}));
    const struct {
        double fThreshold;
        const char* pcExpected;
    } aoCases[] = {
        {0.5, "      10.000\t   4.000\t  0.000\r\n"},  // one group: all cells of key 0 together
        {0.0, "      10.000\t   2.000\t  0.000\r\n      10.500\t   8.000\t  0.000\r\n"},
        {-0.1, "      10.000\t   3.000\t  0.000\r\n      10.000\t   1.000\t  0.000\r\n"
               "      10.500\t   8.000\t  0.000\r\n"},
    };
    for (const auto& c : aoCases) {
        SCOPED_TRACE(c.fThreshold);
        const std::string sPath = OutputPath(".txt");
        ASSERT_TRUE(oMatrix.ExportResults(c.fThreshold, sPath.c_str()));
        EXPECT_EQ(ReadBytes(sPath), c.pcExpected);
    }

    CMatrix oEmpty;
    const std::string sPath = OutputPath("-empty.txt");
    ASSERT_TRUE(oEmpty.ExportResults(0.2, sPath.c_str()));
    EXPECT_EQ(ReadBytes(sPath), "");
}

// Both exports report a file they cannot create or write; neither changes the table.
TEST(MatrixExport, ExportsReportFailures)
{
    CMatrix oMatrix;
    oMatrix.InsertMeasurementRow(Row(10.0, 1.0, {Cell(0, 1.0)}));
    const std::string sMissing = std::string(TEST_OUTPUT_DIR) + "/no-such-folder/out.txt";
    EXPECT_FALSE(oMatrix.DumpMatrix(sMissing.c_str()));
    EXPECT_FALSE(oMatrix.ExportResults(0.2, sMissing.c_str()));
    // A write that fails half-way (a full disk) is reported and keeps the former file.
    const std::string sDump = OutputPath("-dump.txt"), sResults = OutputPath("-results.txt");
    ASSERT_TRUE(oMatrix.DumpMatrix(sDump.c_str()));
    ASSERT_TRUE(oMatrix.ExportResults(0.2, sResults.c_str()));
    const std::string sFormerDump = ReadBytes(sDump), sFormerResults = ReadBytes(sResults);
    for (int i = 0; i < 200; i++) oMatrix.InsertMeasurementRow(Row(20.0 + i, 2.0 + i, {Cell(0, i)}));
    {
        const CFileSizeLimit oLimit(1024);
        ASSERT_TRUE(oLimit.IsSet());
        EXPECT_FALSE(oMatrix.DumpMatrix(sDump.c_str()));
        EXPECT_FALSE(oMatrix.ExportResults(0.2, sResults.c_str()));
    }
    EXPECT_EQ(ReadBytes(sDump), sFormerDump);
    EXPECT_EQ(ReadBytes(sResults), sFormerResults);
    EXPECT_FALSE(oMatrix.IsSaved());
}
