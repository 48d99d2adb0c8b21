/*
 * Keeps named reference wavelengths in two parallel vectors, name and wavelength at the same
 * index, with their count in m_lNumberSpectralLines. LoadInertialLines fills them from a separated
 * text file through the CSV base. ReadFromStream fills them from the binary section that
 * WriteToStream writes. The lookups copy a name back into a caller buffer of NAME_SIZE characters.
 * Both loaders clear the list before filling it, so a failed load leaves it empty.
 */
#include "analysis/InertialLinesClass.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/UnitsClass.h"
#include "platform/system/SysAssert.h"

namespace {

void CopyName(char* pcTarget, const char* pcSource)
{
    // strncpy leaves the target unterminated when the source has 31 characters or more, so the
    // last byte is set by hand; the target must hold NAME_SIZE characters.
    std::strncpy(pcTarget, pcSource, CInertialLines::NAME_SIZE - 1);
    pcTarget[CInertialLines::NAME_SIZE - 1] = '\0';
}

// --- little-endian fields, byte by byte -------------------------------------------

void WriteInt32(std::ostream& oStream, int32_t iValue)
{
    // Bytes are taken from the unsigned value, low byte first, so the byte order in the file does
    // not depend on the host's byte order.
    const uint32_t u = static_cast<uint32_t>(iValue);
    const char acBytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                             static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    oStream.write(acBytes, 4);
}

void WriteFloat64(std::ostream& oStream, double fValue)
{
    uint64_t u;
    // memcpy takes the double's bit pattern without breaking aliasing rules.
    std::memcpy(&u, &fValue, sizeof u);
    char acBytes[8];
    for (int i = 0; i < 8; i++) acBytes[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    oStream.write(acBytes, 8);
}

bool ReadInt32(std::istream& oStream, int32_t& iValue)
{
    unsigned char acBytes[4];
    // A short read returns false and leaves iValue unchanged.
    if (!oStream.read(reinterpret_cast<char*>(acBytes), 4)) return false;
    const uint32_t u = static_cast<uint32_t>(acBytes[0]) | (static_cast<uint32_t>(acBytes[1]) << 8) |
                       (static_cast<uint32_t>(acBytes[2]) << 16) | (static_cast<uint32_t>(acBytes[3]) << 24);
    iValue = static_cast<int32_t>(u);
    return true;
}

bool ReadFloat64(std::istream& oStream, double& fValue)
{
    unsigned char acBytes[8];
    // As for ReadInt32: a short read returns false and leaves fValue unchanged.
    if (!oStream.read(reinterpret_cast<char*>(acBytes), 8)) return false;
    uint64_t u = 0;
    for (int i = 0; i < 8; i++) u |= static_cast<uint64_t>(acBytes[i]) << (8 * i);
    std::memcpy(&fValue, &u, sizeof fValue);
    return true;
}

// Reads lLength characters and keeps the first 31 before the first NUL. A stored
// length is not trusted for an allocation: the characters are read in small pieces,
// so a length beyond the stream's end only fails the read.
bool ReadName(std::istream& oStream, int32_t lLength, std::string& sName)
{
    sName.clear();
    bool bEnded = false;
    char acPiece[256];
    for (int32_t lLeft = lLength; lLeft > 0;) {
        const int32_t lPiece = lLeft < 256 ? lLeft : 256;
        if (!oStream.read(acPiece, lPiece)) return false;
        // Bytes after the first NUL are still read, so the stream ends up after all lLength bytes
        // and the next field lines up. Example: a length of 40 with no NUL reads 40 bytes and
        // keeps 31.
        for (int32_t i = 0; i < lPiece && !bEnded; i++) {
            if (acPiece[i] == '\0') bEnded = true;
            else if (sName.size() < static_cast<size_t>(CInertialLines::NAME_SIZE - 1)) sName += acPiece[i];
        }
        lLeft -= lPiece;
    }
    return true;
}

}  // namespace

// m_cFileName{} zeroes the buffer, so the file name starts empty.
CInertialLines::CInertialLines() : m_lNumberSpectralLines(0), m_cFileName{}
{
}

bool CInertialLines::LoadInertialLines(const char* cFileName)
{
    SYS_ASSERT(cFileName!=NULL);
    // Cleared first, so each early false leaves an empty list.
    FreeSpectralLines();
    SetSeparators(";\t");

    // The rows and their wavelengths in one pass.
    long lRows = 0;
    std::vector<std::vector<double>> vafColumns;
    if (ReadColumns(0, cFileName, {1}, false, lRows, vafColumns) != 0) return false;
    std::vector<double>& afWavelength = vafColumns[0];
    if (lRows > 0) {
        CUnits oUnits;
        // The unit is judged from the first wavelength alone, and the whole column is converted
        // together.
        if (oUnits.IsNanometer(afWavelength[0])) oUnits.ConvertToAngstrom(afWavelength.data(), lRows);
    }

    // All names in one pass over the file, cut as a 32-character buffer would cut them.
    std::vector<AnsiString> asNames;
    if (lRows > 0 && ReadStringColumn(asNames, NAME_SIZE, 0, 0, false, cFileName) != 0) return false;
    // Pads or cuts the names to the row count, so both vectors hold one entry per line, as the
    // index lookups need.
    asNames.resize(lRows > 0 ? lRows : 0);

    m_afInertialWavelength = std::move(afWavelength);
    m_asSpectralLineName.assign(asNames.begin(), asNames.end());
    m_lNumberSpectralLines = static_cast<long>(m_afInertialWavelength.size());
    return m_lNumberSpectralLines != 0;
}

void CInertialLines::FreeSpectralLines()
{
    m_asSpectralLineName.clear();
    m_afInertialWavelength.clear();
    m_lNumberSpectralLines = 0;
}

bool CInertialLines::GetNearestSpectralLine(double fWavelength, long& lIndex, double& fInertialWavelength,
                                            char* cLineName)
{
    SYS_ASSERT(cLineName!=NULL);
    if (m_lNumberSpectralLines <= 0) return false;
    long lBest = 0;
    // Seeded with entry 0, and the strict < keeps the lower index on ties: lines at 5000 and 5010
    // queried with 5005 give index 0.
    double fBest = std::fabs(m_afInertialWavelength[0] - fWavelength);
    for (long i = 0; i < m_lNumberSpectralLines; i++) {
        const double fDistance = std::fabs(m_afInertialWavelength[i] - fWavelength);
        if (fDistance < fBest) {
            fBest = fDistance;
            lBest = i;
        }
    }
    lIndex = lBest;
    fInertialWavelength = m_afInertialWavelength[lBest];
    CopyName(cLineName, m_asSpectralLineName[lBest].c_str());
    return true;
}

bool CInertialLines::GetSpectralLine(long Index, double& fInertialWavelength, char* cLineName)
{
    SYS_ASSERT(cLineName!=NULL);
    // Index is checked only by the assertion; the method returns true whenever it returns.
    SYS_ASSERT(Index>=0 && Index<m_lNumberSpectralLines);
    fInertialWavelength = m_afInertialWavelength[Index];
    CopyName(cLineName, m_asSpectralLineName[Index].c_str());
    return true;
}

long CInertialLines::GetNumberSpectralLines() const
{
    return m_lNumberSpectralLines;
}

void CInertialLines::SetFileName(const char* cFileName)
{
    SYS_ASSERT(cFileName != NULL);
    CopyName(m_cFileName, cFileName);
}

void CInertialLines::GetFileName(char* cFileName) const
{
    SYS_ASSERT(cFileName != NULL);
    CopyName(cFileName, m_cFileName);
}

void CInertialLines::WriteToStream(std::ostream& oStream) const
{
    const int32_t lLength = static_cast<int32_t>(std::strlen(m_cFileName));
    WriteInt32(oStream, lLength);
    // The file name is written without its NUL, while each line name is written with its NUL and a
    // length of size + 1.
    oStream.write(m_cFileName, lLength);
    WriteInt32(oStream, static_cast<int32_t>(m_lNumberSpectralLines));
    for (long i = 0; i < m_lNumberSpectralLines; i++) {
        const std::string& sName = m_asSpectralLineName[i];
        WriteInt32(oStream, static_cast<int32_t>(sName.size() + 1));
        oStream.write(sName.c_str(), static_cast<std::streamsize>(sName.size() + 1));
        WriteFloat64(oStream, m_afInertialWavelength[i]);
    }
}

bool CInertialLines::ReadFromStream(std::istream& oStream)
{
    auto Fail = [this]() {
        FreeSpectralLines();
        m_cFileName[0] = '\0';
        return false;
    };

    int32_t lLength = 0;
    std::string sFileName;
    if (!ReadInt32(oStream, lLength) || lLength < 0 || !ReadName(oStream, lLength, sFileName)) return Fail();
    // The file name is set before the lines are read; Fail clears it again if a later read fails.
    CopyName(m_cFileName, sFileName.c_str());

    FreeSpectralLines();
    int32_t lCount = 0;
    if (!ReadInt32(oStream, lCount) || lCount < 0) return Fail();
    // Grown line by line: a count larger than the stream holds ends in a failed read,
    // not in a huge allocation.
    std::vector<std::string> asNames;
    std::vector<double> afWavelength;
    for (int32_t i = 0; i < lCount; i++) {
        int32_t lNameLength = 0;
        std::string sName;
        double fWavelength = 0.0;
        if (!ReadInt32(oStream, lNameLength) || lNameLength < 0 || !ReadName(oStream, lNameLength, sName) ||
            !ReadFloat64(oStream, fWavelength))
            return Fail();
        asNames.push_back(sName);
        afWavelength.push_back(fWavelength);
    }
    m_asSpectralLineName = std::move(asNames);
    m_afInertialWavelength = std::move(afWavelength);
    // Set only after every line was read, so it equals both vector sizes.
    m_lNumberSpectralLines = lCount;
    return true;
}
