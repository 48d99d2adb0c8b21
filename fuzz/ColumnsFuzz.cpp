// Fuzz target of the column reader: the first bytes choose how the file is cut (separators or
// fixed borders, merging, lines skipped, the column), the rest is the file. Every reading call
// must agree with the others on the rows and the values, and no field may leave its buffer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/CSVFileClass.h"

namespace {

const char TARGET[] = "fuzz_columns";
// Rows compared one by one with ReadString, which opens the file for each.
const long MAX_ROWS_COMPARED = 16;

void Check(bool bCondition, const char* pcWhat) { fuzz::Check(bCondition, TARGET, pcWhat); }

}  // namespace

// Input: flags (bit 0 fixed borders instead of separators, bit 1 merge), lines to skip,
// column, number k of separators or borders, then k bytes of them, then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    if (uSize < 4) return 0;
    const bool bFixed = (pData[0] & 1) != 0;
    const bool bMerge = (pData[0] & 2) != 0;
    const long lSkip = pData[1] % 16;
    const long lColumn = static_cast<int8_t>(pData[2]);
    const size_t uSettings = pData[3] % 6 + 1;
    if (uSize < 4 + uSettings) return 0;
    const uint8_t* pSettings = pData + 4;
    static const std::string sPath = fuzz::ScratchFile("columns.txt");
    if (!fuzz::WriteFile(sPath, pData + 4 + uSettings, uSize - 4 - uSettings)) return 0;

    CCSVFile oFile;
    if (bFixed) {
        std::vector<long> vlBorders;
        for (size_t i = 0; i < uSettings; i++) vlBorders.push_back(static_cast<int8_t>(pSettings[i]) * 8);
        oFile.SetColumnBorders(static_cast<long>(vlBorders.size()), vlBorders.data());
    } else {
        std::string sSeparators(reinterpret_cast<const char*>(pSettings), uSettings);
        sSeparators = sSeparators.c_str();  // the separators end at a NUL
        Check(oFile.SetSeparators(sSeparators.c_str()) == 0, "separators refused");
    }

    long lAll = -1, lRows = -1;
    Check(oFile.GetNumberRows(0, sPath.c_str(), lAll) == 0, "a regular file cannot be counted");
    Check(oFile.GetNumberRows(lSkip, sPath.c_str(), lRows) == 0, "a regular file cannot be counted");
    Check(lRows == (lAll > lSkip ? lAll - lSkip : 0), "skipped lines are not counted as rows");

    std::vector<AnsiString> vsFields;
    Check(oFile.ReadStringColumn(vsFields, 32, lColumn, lSkip, bMerge, sPath.c_str()) == 0, "cannot read texts");
    Check(static_cast<long>(vsFields.size()) == lRows, "one text per row");

    std::vector<double> vfValues(static_cast<size_t>(lRows) + 1, -12345.0);
    Check(oFile.ReadColumn(lRows, lColumn, lSkip, vfValues.data(), sPath.c_str(), bMerge) == 0, "cannot read values");
    for (long i = 0; i < lRows; i++) Check(!std::isnan(vfValues[i]), "a field read as NaN");
    Check(vfValues[lRows] == -12345.0, "a value was stored beyond the rows");

    // The one pass gives the same rows and, for this column and its neighbour, the same values.
    long lOnePassRows = -1;
    std::vector<std::vector<double>> vvfOnePass;
    const std::vector<long> vlColumns = {lColumn, lColumn + 1};
    Check(oFile.ReadColumns(lSkip, sPath.c_str(), vlColumns, bMerge, lOnePassRows, vvfOnePass) == 0,
          "cannot read the columns in one pass");
    Check(lOnePassRows == lRows && vvfOnePass.size() == 2 && vvfOnePass[0].size() == static_cast<size_t>(lRows) &&
              vvfOnePass[1].size() == static_cast<size_t>(lRows),
          "the one pass counts other rows");
    for (long i = 0; i < lRows; i++)
        Check(std::memcmp(&vvfOnePass[0][i], &vfValues[i], sizeof(double)) == 0, "the one pass reads another value");

    // The lines found through the index of the one pass are those read from the file's start.
    SLineIndex oIndex;
    Check(oFile.ReadColumns(lSkip, sPath.c_str(), vlColumns, bMerge, lOnePassRows, vvfOnePass, &oIndex) == 0,
          "cannot index the lines");
    std::vector<AnsiString> vsLines, vsIndexed;
    Check(CCSVFile::ReadRawLines(sPath.c_str(), lAll, vsLines) == 0, "cannot read the lines");
    Check(oIndex.lNumberLines == lAll && static_cast<long>(vsLines.size()) == lAll, "the index counts other lines");
    for (long lFirst : {0L, lAll / 2, lAll - 1}) {
        Check(CCSVFile::ReadRawLines(sPath.c_str(), oIndex, lFirst, MAX_ROWS_COMPARED, vsIndexed) == 0,
              "cannot read the lines through the index");
        const long lFrom = std::max(0L, std::min(lFirst, lAll));
        const long lTo = std::min(lAll, lFrom + MAX_ROWS_COMPARED);
        Check(vsIndexed == std::vector<AnsiString>(vsLines.begin() + lFrom, vsLines.begin() + lTo),
              "a line read through the index differs");
    }

    char acField[40];
    for (long i = 0; i < lRows && i < MAX_ROWS_COMPARED; i++) {
        std::memset(acField, 0x5A, sizeof acField);
        Check(oFile.ReadString(acField, 32, lColumn, lSkip + i, bMerge, sPath.c_str()) == 0, "cannot read a text");
        Check(std::memchr(acField, '\0', 32) != nullptr && acField[32] == 0x5A, "a text left its buffer");
        Check(vsFields[i] == acField, "a row's text differs between the two readers");
        Check(vsFields[i].size() <= 31, "a text is longer than its buffer");
    }
    return 0;
}
