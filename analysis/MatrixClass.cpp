#include "analysis/MatrixClass.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "analysis/SpectrumClass.h"
#include "platform/system/SysAssert.h"
#include "platform/system/SysFiles.h"

namespace {

// --- project file layout -------------------------------------------------------------

const char MATRIX_FILE_HEADER[] = "Tombasil matrix file1.2";
const size_t HEADER_LENGTH = 23;      // header text, stored without terminator
const size_t ROW_RECORD_SIZE = 24;    // reserved word, cell count, date, key
const size_t CELL_RECORD_SIZE = 48;   // five doubles, key, flag, three reserved bytes
const size_t LINE_ENTRY_MIN_SIZE = 4 + 8;      // length, an empty name, wavelength

// Fields are appended little-endian, byte by byte, whatever the host's order.
void PutUInt8(std::string& sImage, uint8_t uValue)
{
    sImage += static_cast<char>(uValue);
}

void PutInt32(std::string& sImage, int32_t lValue)
{
    const uint32_t u = static_cast<uint32_t>(lValue);
    for (int i = 0; i < 4; i++) sImage += static_cast<char>((u >> (8 * i)) & 0xFF);
}

void PutFloat64(std::string& sImage, double fValue)
{
    uint64_t u;
    std::memcpy(&u, &fValue, sizeof u);
    for (int i = 0; i < 8; i++) sImage += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Reads little-endian fields from a file image held in memory; a field that would
// reach past the end fails and reads nothing.
class CByteReader {
public:
    explicit CByteReader(const std::string& sImage) : m_sImage(sImage), m_uPosition(0) {}

    size_t Left() const { return m_sImage.size() - m_uPosition; }
    size_t Position() const { return m_uPosition; }

    bool Skip(size_t uCount)
    {
        if (uCount > Left()) return false;
        m_uPosition += uCount;
        return true;
    }
    bool UInt8(uint8_t& uValue)
    {
        if (Left() < 1) return false;
        uValue = static_cast<uint8_t>(m_sImage[m_uPosition++]);
        return true;
    }
    bool Int32(int32_t& lValue)
    {
        if (Left() < 4) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; i++) u |= static_cast<uint32_t>(Byte(m_uPosition + i)) << (8 * i);
        m_uPosition += 4;
        lValue = static_cast<int32_t>(u);
        return true;
    }
    bool Float64(double& fValue)
    {
        if (Left() < 8) return false;
        uint64_t u = 0;
        for (int i = 0; i < 8; i++) u |= static_cast<uint64_t>(Byte(m_uPosition + i)) << (8 * i);
        m_uPosition += 8;
        std::memcpy(&fValue, &u, sizeof fValue);
        return true;
    }
    // The byte at an absolute position, which must lie inside the image.
    unsigned char Byte(size_t uPosition) const { return static_cast<unsigned char>(m_sImage[uPosition]); }

private:
    const std::string& m_sImage;
    size_t m_uPosition;
};

// The whole file in memory. The header is checked as soon as it is read, so a file of
// another kind (or a device that never ends) is refused without reading it all.
bool ReadProjectFile(const char* pcFileName, std::string& sImage)
{
    FILE* pFile = sys::OpenRegularFile(pcFileName);
    if (pFile == NULL) return false;
    sImage.assign(HEADER_LENGTH, '\0');
    bool bOk = std::fread(&sImage[0], 1, HEADER_LENGTH, pFile) == HEADER_LENGTH &&
               std::memcmp(sImage.data(), MATRIX_FILE_HEADER, HEADER_LENGTH) == 0;
    char acPiece[65536];
    while (bOk) {
        const size_t uRead = std::fread(acPiece, 1, sizeof acPiece, pFile);
        sImage.append(acPiece, uRead);
        if (uRead < sizeof acPiece) {
            bOk = !std::ferror(pFile);
            break;
        }
    }
    std::fclose(pFile);
    return bOk;
}

// --- text exports ----------------------------------------------------------------------

// printf formatting of the C run time (the point as decimal separator, as "%f" writes
// it in every file of the program), of any length.
AnsiString FormatText(const char* pcFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

AnsiString FormatText(const char* pcFormat, ...)
{
    char acBuffer[128];
    va_list args;
    va_start(args, pcFormat);
    const int iLength = std::vsnprintf(acBuffer, sizeof acBuffer, pcFormat, args);
    va_end(args);
    if (iLength < 0) return AnsiString();
    if (static_cast<size_t>(iLength) < sizeof acBuffer) return AnsiString(acBuffer, iLength);
    AnsiString sText(static_cast<size_t>(iLength) + 1, '\0');
    va_start(args, pcFormat);
    std::vsnprintf(&sText[0], sText.size(), pcFormat, args);
    va_end(args);
    sText.resize(iLength);
    return sText;
}

// A text export is built in memory and saved when it is complete, so that a failed write
// leaves the former file (or none) instead of a cut one. Lines are ended by the caller
// with CR LF.
bool OpenExport(std::ostringstream& oFile, const char* pcFileName)
{
    (void)oFile;
    return pcFileName != NULL;
}

// Saves the export; false when the file cannot be created or written (disk full, I/O error),
// with the reason in *piError when given.
bool CloseExport(const std::ostringstream& oFile, const char* pcFileName, int* piError)
{
    return sys::WriteWholeFile(pcFileName, oFile.str(), piError);
}

const char DUMP_FIRST_CELL[] = "              ;";  // 14 blanks and the separator
const char DUMP_BLANK_CELL[] = "               ";  // 15 blanks

}  // namespace

// --- table ---------------------------------------------------------------------------------

CMatrix::CMatrix() : m_bIsSaved(true)
{
}

CMatrix::~CMatrix()
{
    Clear();
}

void CMatrix::AddMeasurement(const CSpectrum* pSpectrum)
{
    SYS_ASSERT(pSpectrum!=NULL);
    InsertMeasurementRow(CreateMeasurementRow(pSpectrum));
}

void CMatrix::AddSingleMeasurement(const CSpectrum* pSpectrum, double fRadialVelocity)
{
    SYS_ASSERT(pSpectrum!=NULL);
    SMeasurementRow sRow;
    pSpectrum->GetObservationTime(sRow.fJulianDate);
    sRow.fIntensitySum = pSpectrum->GetIntensitySum();
    SLineMeasurement sCell;  // key 0, no wavelengths: a cross-correlation result
    sCell.fRadialVelocity1 = fRadialVelocity;
    sRow.pasLineMeasurement.push_back(sCell);
    InsertMeasurementRow(std::move(sRow));
}

bool CMatrix::IsSpectrumInMatrix(const CSpectrum* pSpectrum) const
{
    if (pSpectrum == NULL) return false;
    const double fKey = pSpectrum->GetIntensitySum();
    for (const SMeasurementRow& sRow : m_vMeasurementRow)
        if (sRow.fIntensitySum == fKey) return true;
    return false;
}

void CMatrix::RemoveSpectrum(const CSpectrum* pSpectrum)
{
    SYS_ASSERT(pSpectrum!=NULL);
    const double fKey = pSpectrum->GetIntensitySum();
    for (size_t i = 0; i < m_vMeasurementRow.size(); i++) {
        if (m_vMeasurementRow[i].fIntensitySum == fKey) {
            DeleteRow(static_cast<long>(i));
            return;
        }
    }
}

void CMatrix::DeleteRow(long lRow)
{
    if (lRow < 0 || static_cast<size_t>(lRow) >= m_vMeasurementRow.size())
        throw std::out_of_range("CMatrix::DeleteRow: row outside the table");
    m_vMeasurementRow.erase(m_vMeasurementRow.begin() + lRow);
    m_bIsSaved = false;
}

void CMatrix::DeleteColumn(long lOrdinal)
{
    m_bIsSaved = false;
    long lMin, lMax;
    if (m_vMeasurementRow.empty() || GetLineIndexRange(lMin, lMax) == 0) return;
    const long lKey = GetKeyOfOrdinal(lOrdinal);
    // The rows that keep a cell move up in one pass: deleting each emptied row on its own
    // would move the rest of the table once per row (a column of cross-correlation rows).
    size_t uKept = 0;
    for (size_t i = 0; i < m_vMeasurementRow.size(); i++) {
        SMeasurementRow& sRow = m_vMeasurementRow[i];
        std::vector<SLineMeasurement>& vCells = sRow.pasLineMeasurement;
        auto it = std::find_if(vCells.begin(), vCells.end(),
                               [lKey](const SLineMeasurement& s) { return s.lInertialLineIndex == lKey; });
        if (it != vCells.end()) {
            if (vCells.size() == 1) continue;  // its only cell: the row goes
            vCells.erase(it);
            sRow.lNumberLineMeasurements = static_cast<int32_t>(vCells.size());
        }
        if (uKept != i) m_vMeasurementRow[uKept] = std::move(sRow);
        uKept++;
    }
    m_vMeasurementRow.erase(m_vMeasurementRow.begin() + static_cast<long>(uKept), m_vMeasurementRow.end());
}

void CMatrix::ClearCell(long lRow, long lOrdinal)
{
    if (m_vMeasurementRow.empty()) return;
    const long lKey = GetKeyOfOrdinal(lOrdinal);
    SMeasurementRow& sRow = m_vMeasurementRow.at(lRow);
    std::vector<SLineMeasurement>& vCells = sRow.pasLineMeasurement;
    auto it = std::find_if(vCells.begin(), vCells.end(),
                           [lKey](const SLineMeasurement& s) { return s.lInertialLineIndex == lKey; });
    if (it == vCells.end()) return;
    if (vCells.size() > 1) {
        vCells.erase(it);
        sRow.lNumberLineMeasurements = static_cast<int32_t>(vCells.size());
    } else {
        DeleteRow(lRow);
    }
    m_bIsSaved = false;
}

void CMatrix::Clear()
{
    m_vMeasurementRow.clear();
    m_bIsSaved = true;
}

void CMatrix::GetDimension(long& lRows, long& lColumns) const
{
    lRows = static_cast<long>(m_vMeasurementRow.size());
    lColumns = static_cast<long>(GetUsedKeys().size());
}

long CMatrix::GetLineIndexRange(long& lMin, long& lMax) const
{
    lMin = 0;
    lMax = -1;
    bool bFirst = true;
    for (const SMeasurementRow& sRow : m_vMeasurementRow) {
        for (const SLineMeasurement& sCell : sRow.pasLineMeasurement) {
            const long lKey = sCell.lInertialLineIndex;
            if (bFirst) lMin = lKey;
            bFirst = false;
            lMin = std::min(lMin, lKey);
            lMax = std::max(lMax, lKey);
        }
    }
    return lMax - lMin + 1;
}

bool CMatrix::IsLineIndexUsed(long lKey) const
{
    for (const SMeasurementRow& sRow : m_vMeasurementRow)
        for (const SLineMeasurement& sCell : sRow.pasLineMeasurement)
            if (sCell.lInertialLineIndex == lKey) return true;
    return false;
}

void CMatrix::GetValueText(long lRow, long lOrdinal, char* cValue, bool& bRowExists, bool& bValueExists) const
{
    GetValueTextOfKey(lRow, GetKeyOfOrdinal(lOrdinal), cValue, bRowExists, bValueExists);
}

void CMatrix::GetValueTextOfKey(long lRow, long lKey, char* cValue, bool& bRowExists, bool& bValueExists) const
{
    SYS_ASSERT(cValue!=NULL);
    cValue[0] = '\0';
    bValueExists = false;
    bRowExists = lRow >= 0 && static_cast<size_t>(lRow) < m_vMeasurementRow.size();
    const SMeasurementRow& sRow = m_vMeasurementRow.at(lRow);
    for (const SLineMeasurement& sCell : sRow.pasLineMeasurement) {
        if (sCell.lInertialLineIndex != lKey) continue;
        // Cut, never overrun: velocities of huge magnitude do not fit the buffer.
        if (sCell.bIsDoubleLine)
            std::snprintf(cValue, VALUE_TEXT_SIZE, "%6.2f/%6.2f", sCell.fRadialVelocity1, sCell.fRadialVelocity2);
        else
            std::snprintf(cValue, VALUE_TEXT_SIZE, "%6.2f", sCell.fRadialVelocity1);
        bValueExists = true;
        return;
    }
}

double CMatrix::GetJulianDate(long lRow) const
{
    return m_vMeasurementRow.at(lRow).fJulianDate;
}

void CMatrix::GetMeanRadialVelocities(CMeasuredDataArray& oData) const
{
    oData.SetArraySize(static_cast<long>(m_vMeasurementRow.size()));
    for (size_t i = 0; i < m_vMeasurementRow.size(); i++) {
        const SMeasurementRow& sRow = m_vMeasurementRow[i];
        double fSum = 0.0;
        for (const SLineMeasurement& sCell : sRow.pasLineMeasurement) fSum += sCell.fRadialVelocity1;
        const size_t uCells = sRow.pasLineMeasurement.size();
        oData.SetX(static_cast<long>(i), sRow.fJulianDate);
        oData.SetY(static_cast<long>(i), uCells > 0 ? fSum / static_cast<double>(uCells) : 0.0);
    }
}

bool CMatrix::IsSaved() const
{
    return m_bIsSaved;
}

SMeasurementRow CMatrix::CreateMeasurementRow(const CSpectrum* pSpectrum) const
{
    SYS_ASSERT(pSpectrum!=NULL);
    SMeasurementRow sRow;
    double fJulianDate = 0.0;
    pSpectrum->GetObservationTime(fJulianDate);  // taken as stored; the caller has set it
    sRow.fJulianDate = fJulianDate;
    sRow.fIntensitySum = pSpectrum->GetIntensitySum();

    const long lLines = pSpectrum->GetSpectralLineCount();
    char cLineName[CInertialLines::NAME_SIZE];
    for (long r = 0; r < lLines; r++) {
        double fInertialWavelength = 0.0, fCenter1 = 0.0, fCenter2 = 0.0;
        long lInertialLineIndex = -1;
        bool bIsDouble = false;
        pSpectrum->GetSpectralLineParameters(r, fInertialWavelength, lInertialLineIndex, cLineName, fCenter1,
                                             fCenter2, bIsDouble);
        if (lInertialLineIndex < 0) continue;  // not identified: no cell

        const char cCombination = pSpectrum->GetCombination(r);
        SLineMeasurement sCell;
        sCell.fObservedWavelength1 = fCenter1;
        sCell.fObservedWavelength2 = fCenter2;
        sCell.fInertialWavelength = fInertialWavelength;
        sCell.lInertialLineIndex = static_cast<int32_t>(lInertialLineIndex);
        sCell.bIsDoubleLine = bIsDouble || cCombination == 1;
        sCell.fRadialVelocity1 = ComputeRadialVelocity(fInertialWavelength, fCenter1, fJulianDate);

        double fSecondPosition = fCenter2;
        if (cCombination == 1) {
            // The right neighbour is the second component; it gives no cell of its own.
            double fPartnerWavelength = 0.0, fPartnerCenter1 = 0.0, fPartnerCenter2 = 0.0;
            long lPartnerIndex = -1;
            bool bPartnerDouble = false;
            pSpectrum->GetSpectralLineParameters(r + 1, fPartnerWavelength, lPartnerIndex, cLineName,
                                                 fPartnerCenter1, fPartnerCenter2, bPartnerDouble);
            fSecondPosition = fPartnerCenter1;
            r++;
        }
        // Both components against the laboratory wavelength of this line.
        sCell.fRadialVelocity2 =
            sCell.bIsDoubleLine ? ComputeRadialVelocity(fInertialWavelength, fSecondPosition, fJulianDate) : 0.0;
        sRow.pasLineMeasurement.push_back(sCell);
    }
    sRow.lNumberLineMeasurements = static_cast<int32_t>(sRow.pasLineMeasurement.size());
    return sRow;
}

void CMatrix::InsertMeasurementRow(SMeasurementRow sRow)
{
    sRow.lNumberLineMeasurements = static_cast<int32_t>(sRow.pasLineMeasurement.size());
    // The same spectrum measured again replaces its row (first match only).
    for (size_t i = 0; i < m_vMeasurementRow.size(); i++) {
        if (m_vMeasurementRow[i].fIntensitySum == sRow.fIntensitySum) {
            m_vMeasurementRow.erase(m_vMeasurementRow.begin() + static_cast<long>(i));
            break;
        }
    }
    m_bIsSaved = false;
    // Ahead of the first row of an equal or later date.
    auto it = std::find_if(m_vMeasurementRow.begin(), m_vMeasurementRow.end(),
                           [&sRow](const SMeasurementRow& s) { return s.fJulianDate >= sRow.fJulianDate; });
    m_vMeasurementRow.insert(it, std::move(sRow));
}

std::vector<long> CMatrix::GetUsedKeys() const
{
    std::vector<long> vKeys;
    for (const SMeasurementRow& sRow : m_vMeasurementRow)
        for (const SLineMeasurement& sCell : sRow.pasLineMeasurement) vKeys.push_back(sCell.lInertialLineIndex);
    std::sort(vKeys.begin(), vKeys.end());
    vKeys.erase(std::unique(vKeys.begin(), vKeys.end()), vKeys.end());
    return vKeys;
}

long CMatrix::GetKeyOfOrdinal(long lOrdinal) const
{
    const std::vector<long> vKeys = GetUsedKeys();
    if (lOrdinal >= 0 && static_cast<size_t>(lOrdinal) < vKeys.size()) return vKeys[lOrdinal];
    long lMin, lMax;
    GetLineIndexRange(lMin, lMax);
    return lMax + 1;
}

// --- project file ----------------------------------------------------------------------------

bool CMatrix::SaveMatrix(const char* cFileName, int* piError)
{
    if (piError != NULL) *piError = 0;
    if (cFileName == NULL) return false;
    std::string sImage(MATRIX_FILE_HEADER, HEADER_LENGTH);
    for (double fValue : {m_fRightAscensionHours, m_fRightAscensionMinutes, m_fDeclinationDegrees,
                          m_fDeclinationMinutes, m_fLongitudeDegrees, m_fLongitudeMinutes, m_fLatitudeDegrees,
                          m_fLatitudeMinutes})
        PutFloat64(sImage, fValue);
    PutUInt8(sImage, m_bAreGeographicCoordinatesSet ? 1 : 0);
    PutUInt8(sImage, m_bAreObjectCoordinatesSet ? 1 : 0);
    PutInt32(sImage, static_cast<int32_t>(m_vMeasurementRow.size()));

    for (const SMeasurementRow& sRow : m_vMeasurementRow) {
        PutInt32(sImage, 0);  // the place of the cell pointer
        PutInt32(sImage, static_cast<int32_t>(sRow.pasLineMeasurement.size()));
        PutFloat64(sImage, sRow.fJulianDate);
        PutFloat64(sImage, sRow.fIntensitySum);
        for (const SLineMeasurement& sCell : sRow.pasLineMeasurement) {
            PutFloat64(sImage, sCell.fObservedWavelength1);
            PutFloat64(sImage, sCell.fObservedWavelength2);
            PutFloat64(sImage, sCell.fInertialWavelength);
            PutFloat64(sImage, sCell.fRadialVelocity1);
            PutFloat64(sImage, sCell.fRadialVelocity2);
            PutInt32(sImage, sCell.lInertialLineIndex);
            PutUInt8(sImage, sCell.bIsDoubleLine ? 1 : 0);
            sImage.append(3, '\0');
        }
    }

    std::ostringstream oLines(std::ios::out | std::ios::binary);
    WriteToStream(oLines);
    if (!oLines) return false;
    sImage += oLines.str();

    if (!sys::WriteWholeFile(cFileName, sImage, piError)) return false;
    m_bIsSaved = true;
    return true;
}

bool CMatrix::LoadMatrix(const char* cFileName)
{
    if (cFileName == NULL) return false;
    std::string sImage;
    if (!ReadProjectFile(cFileName, sImage)) return false;

    // Everything is read into new objects first; the table changes only when the whole
    // file is consistent. Every count is held against the bytes that are left, so
    // nothing is allocated beyond what the file can hold.
    CByteReader oReader(sImage);
    oReader.Skip(HEADER_LENGTH);
    double afCoordinate[8];
    for (double& fValue : afCoordinate)
        if (!oReader.Float64(fValue)) return false;
    uint8_t uGeographicSet = 0, uObjectSet = 0;
    int32_t lRows = 0;
    if (!oReader.UInt8(uGeographicSet) || !oReader.UInt8(uObjectSet) || !oReader.Int32(lRows)) return false;
    if (lRows < 0 || static_cast<size_t>(lRows) > oReader.Left() / ROW_RECORD_SIZE) return false;

    std::vector<SMeasurementRow> vRows;
    vRows.reserve(static_cast<size_t>(lRows));
    for (int32_t i = 0; i < lRows; i++) {
        SMeasurementRow sRow;
        int32_t lCells = 0;
        if (!oReader.Skip(4) || !oReader.Int32(lCells) || !oReader.Float64(sRow.fJulianDate) ||
            !oReader.Float64(sRow.fIntensitySum))
            return false;
        if (lCells < 0 || static_cast<size_t>(lCells) > oReader.Left() / CELL_RECORD_SIZE) return false;
        sRow.pasLineMeasurement.resize(static_cast<size_t>(lCells));
        for (SLineMeasurement& sCell : sRow.pasLineMeasurement) {
            uint8_t uDouble = 0;
            if (!oReader.Float64(sCell.fObservedWavelength1) || !oReader.Float64(sCell.fObservedWavelength2) ||
                !oReader.Float64(sCell.fInertialWavelength) || !oReader.Float64(sCell.fRadialVelocity1) ||
                !oReader.Float64(sCell.fRadialVelocity2) || !oReader.Int32(sCell.lInertialLineIndex) ||
                !oReader.UInt8(uDouble) || !oReader.Skip(3))
                return false;
            sCell.bIsDoubleLine = uDouble != 0;
        }
        sRow.lNumberLineMeasurements = lCells;
        vRows.push_back(std::move(sRow));  // in the file's order, neither sorted nor merged
    }

    // The line-list section ends with its last entry, and so does the file: bytes after it
    // (a cut in-place write leaves such) are refused as a file that ends early is. Names
    // of any stored length are taken, with or without their terminating zero, and cut to
    // their 32-character fields by the line list.
    const size_t uSectionStart = oReader.Position();
    int32_t lLength = 0;
    if (!oReader.Int32(lLength) || lLength < 0 || !oReader.Skip(static_cast<size_t>(lLength))) return false;
    int32_t lLines = 0;
    if (!oReader.Int32(lLines) || lLines < 0 || static_cast<size_t>(lLines) > oReader.Left() / LINE_ENTRY_MIN_SIZE)
        return false;
    for (int32_t i = 0; i < lLines; i++) {
        int32_t lNameSize = 0;
        double fWavelength = 0.0;
        if (!oReader.Int32(lNameSize) || lNameSize < 0 || !oReader.Skip(static_cast<size_t>(lNameSize)) ||
            !oReader.Float64(fWavelength))
            return false;
    }
    if (oReader.Left() != 0) return false;

    std::istringstream oSection(sImage.substr(uSectionStart, oReader.Position() - uSectionStart),
                                std::ios::in | std::ios::binary);
    CInertialLines oLines;
    if (!oLines.ReadFromStream(oSection)) return false;

    // Commit: coordinates, rows and line list at once.
    m_fRightAscensionHours = afCoordinate[0];
    m_fRightAscensionMinutes = afCoordinate[1];
    m_fDeclinationDegrees = afCoordinate[2];
    m_fDeclinationMinutes = afCoordinate[3];
    m_fLongitudeDegrees = afCoordinate[4];
    m_fLongitudeMinutes = afCoordinate[5];
    m_fLatitudeDegrees = afCoordinate[6];
    m_fLatitudeMinutes = afCoordinate[7];
    m_bAreGeographicCoordinatesSet = uGeographicSet != 0;
    m_bAreObjectCoordinatesSet = uObjectSet != 0;
    m_vMeasurementRow = std::move(vRows);
    static_cast<CInertialLines&>(*this) = std::move(oLines);
    m_bIsSaved = true;
    return true;
}

// --- text exports ------------------------------------------------------------------------------

bool CMatrix::DumpMatrix(const char* cFileName, int* piError) const
{
    if (piError != NULL) *piError = 0;
    std::ostringstream oFile(std::ios::out | std::ios::binary);
    if (!OpenExport(oFile, cFileName)) return false;

    // The columns: every key of the range that the laboratory list holds, used or not
    // (an unused one stays blank), and beyond the list only the keys that cells use, so
    // that a stray key far off costs no run of blank columns.
    long lMin, lMax;
    GetLineIndexRange(lMin, lMax);
    const std::vector<long> vKeys = GetUsedKeys();
    struct SColumn {
        long lKey;
        bool bUsed;
    };
    std::vector<SColumn> vColumns;
    const long lListFirst = std::max(lMin, 0L);
    const long lListLast = std::min(lMax, m_lNumberSpectralLines - 1);
    size_t uKey = 0;
    for (; uKey < vKeys.size() && vKeys[uKey] < lListFirst; uKey++) vColumns.push_back({vKeys[uKey], true});
    for (long k = lListFirst; k <= lListLast; k++) {
        const bool bUsed = uKey < vKeys.size() && vKeys[uKey] == k;
        if (bUsed) uKey++;
        vColumns.push_back({k, bUsed});
    }
    for (; uKey < vKeys.size(); uKey++) vColumns.push_back({vKeys[uKey], true});

    // Heading lines: name and wavelength of each used key's laboratory line. A key the
    // list does not hold (a cross-correlation row without a list) stays blank.
    std::string sNames = DUMP_FIRST_CELL, sWavelengths = DUMP_FIRST_CELL;
    for (size_t c = 0; c < vColumns.size(); c++) {
        const long k = vColumns[c].lKey;
        if (c > 0) {
            sNames += ';';
            sWavelengths += ';';
        }
        if (vColumns[c].bUsed && k >= 0 && k < m_lNumberSpectralLines) {
            sNames += FormatText("%11s    ", m_asSpectralLineName[k].c_str());
            sWavelengths += FormatText("%11.2f    ", m_afInertialWavelength[k]);
        } else {
            sNames += DUMP_BLANK_CELL;
            sWavelengths += DUMP_BLANK_CELL;
        }
    }
    oFile << sNames << "\r\n" << sWavelengths << "\r\n";

    // One line per row; a cursor walks the row's cells in their stored order.
    for (const SMeasurementRow& sRow : m_vMeasurementRow) {
        const std::vector<SLineMeasurement>& vCells = sRow.pasLineMeasurement;
        std::string sLine = FormatText("%12.3f  ;", sRow.fJulianDate);
        size_t uCursor = 0;
        for (size_t c = 0; c < vColumns.size(); c++) {
            const long k = vColumns[c].lKey;
            if (c > 0) sLine += ';';
            if (vColumns[c].bUsed && uCursor < vCells.size() && vCells[uCursor].lInertialLineIndex == k) {
                const SLineMeasurement& sCell = vCells[uCursor++];
                sLine += sCell.bIsDoubleLine
                             ? FormatText("%7.2f/%7.2f", sCell.fRadialVelocity1, sCell.fRadialVelocity2)
                             : FormatText("%11.2f    ", sCell.fRadialVelocity1);
            } else {
                sLine += DUMP_BLANK_CELL;
            }
        }
        oFile << sLine << "\r\n";
    }
    return CloseExport(oFile, cFileName, piError);
}

bool CMatrix::ExportResults(double fThreshold, const char* cFileName, int* piError) const
{
    if (piError != NULL) *piError = 0;
    std::ostringstream oFile(std::ios::out | std::ios::binary);
    if (!OpenExport(oFile, cFileName)) return false;
    const long lRows = static_cast<long>(m_vMeasurementRow.size());
    if (lRows > 0) {
        // A group lasts while rows lie within the threshold of the group's first row.
        long lBegin = 0;
        double fGroupDate = m_vMeasurementRow[0].fJulianDate;
        for (long i = 1; i < lRows; i++) {
            const double fJulianDate = m_vMeasurementRow[i].fJulianDate;
            if (fJulianDate > fGroupDate + fThreshold) {
                WriteResultLine(lBegin, i - 1, fGroupDate, oFile);
                lBegin = i;
                fGroupDate = fJulianDate;
            }
        }
        WriteResultLine(lBegin, lRows - 1, fGroupDate, oFile);
    }
    return CloseExport(oFile, cFileName, piError);
}

void CMatrix::WriteResultLine(long lBegin, long lEnd, double fJulianDate, std::ostream& oOutput) const
{
    SYS_ASSERT(lEnd>=lBegin);
    // Per laboratory line: count and sum of the first velocities, and of the second ones
    // of the double cells. Keys no cell of the group carries add nothing.
    struct SKeySums {
        long lCount1 = 0;
        double fSum1 = 0.0;
        long lCount2 = 0;
        double fSum2 = 0.0;
    };
    std::map<long, SKeySums> mSums;
    bool bHasSecondComponent = false;
    for (long i = lBegin; i <= lEnd; i++) {
        for (const SLineMeasurement& sCell : m_vMeasurementRow.at(i).pasLineMeasurement) {
            SKeySums& s = mSums[sCell.lInertialLineIndex];
            s.lCount1++;
            s.fSum1 += sCell.fRadialVelocity1;
            if (sCell.bIsDoubleLine) {
                s.lCount2++;
                s.fSum2 += sCell.fRadialVelocity2;
                bHasSecondComponent = true;
            }
        }
    }

    // Each line weighs once: mean and sample deviation of the per-line means.
    std::vector<double> vMeans1, vMeans2;
    for (const auto& oEntry : mSums) {
        const SKeySums& s = oEntry.second;
        if (s.lCount1 > 0) vMeans1.push_back(s.fSum1 / s.lCount1);
        if (s.lCount2 > 0) vMeans2.push_back(s.fSum2 / s.lCount2);
    }
    auto MeanAndDeviation = [](const std::vector<double>& vValues, double& fMean, double& fDeviation) {
        fMean = 0.0;
        fDeviation = 0.0;
        if (vValues.empty()) return;
        for (double f : vValues) fMean += f;
        fMean /= static_cast<double>(vValues.size());
        if (vValues.size() < 2) return;
        double fSquares = 0.0;
        for (double f : vValues) fSquares += (f - fMean) * (f - fMean);
        fDeviation = std::sqrt(fSquares / static_cast<double>(vValues.size() - 1));
    };
    double fMean1, fDeviation1, fMean2, fDeviation2;
    MeanAndDeviation(vMeans1, fMean1, fDeviation1);
    MeanAndDeviation(vMeans2, fMean2, fDeviation2);

    std::string sLine = FormatText("%12.3f\t%8.3f\t%7.3f", fJulianDate, fMean1, fDeviation1);
    if (bHasSecondComponent) sLine += FormatText("\t%8.3f\t%7.3f", fMean2, fDeviation2);
    oOutput << sLine << "\r\n";
}
