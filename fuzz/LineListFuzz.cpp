// Fuzz target of the line-list reader: any bytes load as a list of at most one line per text
// line, with names that fit their 32-character buffers, or are refused with an empty list; a
// loaded list answers every query and survives the project file's stream section.
#include <cmath>
#include <cstring>
#include <sstream>

#include "FuzzSupport.h"
#include "analysis/InertialLinesClass.h"

namespace {

const char TARGET[] = "fuzz_linelist";

void Check(bool bCondition, const char* pcWhat) { fuzz::Check(bCondition, TARGET, pcWhat); }

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static const std::string sPath = fuzz::ScratchFile("lines.txt");
    if (!fuzz::WriteFile(sPath, pData, uSize)) return 0;

    CInertialLines oLines;
    const bool bLoaded = oLines.LoadInertialLines(sPath.c_str());
    const long n = oLines.GetNumberSpectralLines();
    Check(bLoaded == (n > 0), "the result does not say whether lines were read");
    // Each text line gives at most two rows per 1022 bytes; never more rows than bytes.
    Check(n >= 0 && static_cast<size_t>(n) <= uSize, "more lines than the file can hold");

    char acName[CInertialLines::NAME_SIZE + 8];
    std::memset(acName, 0x5A, sizeof acName);
    for (long i = 0; i < n; i++) {
        double fWavelength = 0.0;
        Check(oLines.GetSpectralLine(i, fWavelength, acName), "an existing line cannot be read");
        Check(std::memchr(acName, '\0', CInertialLines::NAME_SIZE) != nullptr, "a name does not fit its buffer");
    }
    for (int i = CInertialLines::NAME_SIZE; i < CInertialLines::NAME_SIZE + 8; i++)
        Check(acName[i] == 0x5A, "a name overran its buffer");

    long lIndex = -1;
    double fNearest = 0.0;
    Check(oLines.GetNearestSpectralLine(5000.0, lIndex, fNearest, acName) == bLoaded, "nearest line of an empty list");
    Check(!bLoaded || (lIndex >= 0 && lIndex < n), "the nearest line is outside the list");

    // The project file's section gives back the same list.
    oLines.SetFileName("fuzz.txt");
    std::stringstream oStream(std::ios::in | std::ios::out | std::ios::binary);
    oLines.WriteToStream(oStream);
    CInertialLines oCopy;
    Check(oCopy.ReadFromStream(oStream), "a written list cannot be read back");
    Check(oCopy.GetNumberSpectralLines() == n, "the read-back list has another length");
    for (long i = 0; i < n; i++) {
        double fWavelength = 0.0, fCopy = 0.0;
        char acCopy[CInertialLines::NAME_SIZE];
        oLines.GetSpectralLine(i, fWavelength, acName);
        oCopy.GetSpectralLine(i, fCopy, acCopy);
        Check(std::strcmp(acName, acCopy) == 0 && SameBits(fWavelength, fCopy), "a line changed on its way back");
    }
    return 0;
}
