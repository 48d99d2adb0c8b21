// Fuzz target of the project-file reader: any bytes given to CMatrix::LoadMatrix either
// load as a whole or are refused with the table left exactly as it was; a loaded table
// answers every query without fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "analysis/MatrixClass.h"

namespace {

// One scratch file for the whole run; the reader takes a file name.
const std::string& ScratchPath()
{
    // The file is made once per run by mkstemp under $TMPDIR (or /tmp) and unlinked at exit; the
    // atexit handler cannot capture, so the path it removes is kept in a static string.
    static const std::string sPath = [] {
        const char* pcFolder = std::getenv("TMPDIR");
        std::string sTemplate = std::string(pcFolder != nullptr && *pcFolder ? pcFolder : "/tmp") +
                                "/fuzz_loadmatrix-XXXXXX";
        // mkstemp both picks the name and creates the file; the descriptor is closed at once
        // because every input is written through fopen.
        const int iFile = ::mkstemp(&sTemplate[0]);
        if (iFile < 0) std::abort();
        ::close(iFile);
        static std::string sRemove;
        sRemove = sTemplate;
        std::atexit([] { ::unlink(sRemove.c_str()); });
        return sTemplate;
    }();
    return sPath;
}

// Truncates and rewrites the same scratch file for each input; a failed write makes the caller
// skip the input.
bool WriteScratch(const uint8_t* pData, size_t uSize)
{
    FILE* pFile = std::fopen(ScratchPath().c_str(), "wb");
    if (pFile == nullptr) return false;
    const bool bOk = std::fwrite(pData, 1, uSize, pFile) == uSize;
    return std::fclose(pFile) == 0 && bOk;
}

void Check(bool bCondition, const char* pcWhat)
{
    if (bCondition) return;
    std::fprintf(stderr, "fuzz_loadmatrix: %s\n", pcWhat);
    std::abort();
}

// The table every input is loaded into: one row, coordinates, a file name.
void Prepare(CMatrix& oMatrix)
{
    oMatrix.SetObjectCoordinates(1.0, 2.0, 3.0, 4.0);
    oMatrix.SetFileName("before");
    SMeasurementRow sRow;
    sRow.fJulianDate = 2450000.5;
    sRow.fIntensitySum = 42.0;
    SLineMeasurement sCell;
    sCell.lInertialLineIndex = 3;
    sCell.fRadialVelocity1 = 7.25;
    sRow.pasLineMeasurement.push_back(sCell);
    oMatrix.InsertMeasurementRow(std::move(sRow));
}

// A refused file must leave each value Prepare set, and also the unset geographic flag, the empty
// line list and the unsaved mark.
void CheckUnchanged(CMatrix& oMatrix)
{
    long lRows = 0, lColumns = 0, lMin = 0, lMax = 0;
    oMatrix.GetDimension(lRows, lColumns);
    Check(lRows == 1 && lColumns == 1, "a refused file changed the rows");
    // The one cell's key 3 gives a range of one key, from 3 to 3.
    Check(oMatrix.GetLineIndexRange(lMin, lMax) == 1 && lMin == 3 && lMax == 3, "a refused file changed the cells");
    Check(oMatrix.GetJulianDate(0) == 2450000.5, "a refused file changed a date");
    double a, b, c, d;
    Check(oMatrix.GetObjectCoordinates(a, b, c, d) && a == 1.0 && b == 2.0 && c == 3.0 && d == 4.0,
          "a refused file changed the coordinates");
    Check(!oMatrix.AreGeographicCoordinatesSet(), "a refused file changed a flag");
    char cName[CInertialLines::NAME_SIZE];
    oMatrix.GetFileName(cName);
    Check(std::strcmp(cName, "before") == 0 && oMatrix.GetNumberSpectralLines() == 0,
          "a refused file changed the line list");
    Check(!oMatrix.IsSaved(), "a refused file marked the table saved");
}

void Exercise(CMatrix& oMatrix)
{
    Check(oMatrix.IsSaved(), "a loaded table is not marked saved");
    long lRows = 0, lColumns = 0, lMin = 0, lMax = 0;
    oMatrix.GetDimension(lRows, lColumns);
    const long lRange = oMatrix.GetLineIndexRange(lMin, lMax);
    Check(lColumns <= lRange || lColumns == 0, "more columns than keys");
    // The 8 bytes past VALUE_TEXT_SIZE hold 0x5A and must still hold it after every call, which
    // catches text written beyond the declared size.
    char acValue[CMatrix::VALUE_TEXT_SIZE + 8];
    std::memset(acValue, 0x5A, sizeof acValue);
    // Rows and columns are capped at 32 to bound the time per input; k runs from -1 to lColumns so
    // that column indices on both sides of the range are asked too, and the row must still be
    // reported as existing.
    for (long r = 0; r < lRows && r < 32; r++) {
        for (long k = -1; k <= lColumns && k < 32; k++) {
            bool bRowExists = false, bValueExists = false;
            oMatrix.GetValueText(r, k, acValue, bRowExists, bValueExists);
            Check(bRowExists, "an existing row reported missing");
            Check(std::memchr(acValue, '\0', CMatrix::VALUE_TEXT_SIZE) != nullptr, "value text not ended");
        }
    }
    for (int i = CMatrix::VALUE_TEXT_SIZE; i < CMatrix::VALUE_TEXT_SIZE + 8; i++)
        Check(acValue[i] == 0x5A, "value text overran its buffer");
    CMeasuredDataArray oMeans;
    oMatrix.GetMeanRadialVelocities(oMeans);
    Check(oMeans.GetArraySize() == lRows, "one mean per row");
    char cName[CInertialLines::NAME_SIZE];
    oMatrix.GetFileName(cName);
    Check(std::strlen(cName) < CInertialLines::NAME_SIZE, "file name not ended");
    for (long i = 0; i < oMatrix.GetNumberSpectralLines(); i++) {
        double fWavelength;
        oMatrix.GetSpectralLine(i, fWavelength, cName);
    }
    // The exports follow the table's cells and line list, not the key range.
    if (lRows <= 4096) {
        // Exports are saved to regular files only (never to a device).
        const std::string sExport = ScratchPath() + ".txt";
        Check(oMatrix.DumpMatrix(sExport.c_str()), "dump failed");
        Check(oMatrix.ExportResults(0.2, sExport.c_str()), "results failed");
        ::unlink(sExport.c_str());
    }
    // Runs even when the table has no columns, so clearing and deleting column 0 is tried on a row
    // without cells.
    if (lRows > 0) {
        oMatrix.ClearCell(0, 0);
        oMatrix.DeleteColumn(0);
    }
}

}  // namespace

// Each input gets a fresh table in the Prepare state; a successful load is exercised, a refused
// one checked for being unchanged, and 0 is returned in both cases.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    if (!WriteScratch(pData, uSize)) return 0;
    CMatrix oMatrix;
    Prepare(oMatrix);
    if (oMatrix.LoadMatrix(ScratchPath().c_str()))
        Exercise(oMatrix);
    else
        CheckUnchanged(oMatrix);
    return 0;
}
