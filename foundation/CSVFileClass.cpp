#include "foundation/CSVFileClass.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>

#include "platform/system/SysAssert.h"
#include "platform/system/SysFiles.h"

namespace {

const int MODE_NOT_SET = 0;
const int MODE_FIXED_COLUMNS = 1;
const int MODE_SEPARATORS = 2;

// Characters that may form a number field once commas have become points.
const char NUMBER_CHARACTERS[] = "0123456789+-Ee.";

// Closes the file when the operation ends, whichever way.
class CFileCloser {
public:
    explicit CFileCloser(FILE* pFile) : m_pFile(pFile) {}
    ~CFileCloser()
    {
        if (m_pFile != NULL) std::fclose(m_pFile);
    }
    CFileCloser(const CFileCloser&) = delete;
    CFileCloser& operator=(const CFileCloser&) = delete;

private:
    FILE* m_pFile;
};

// Opens a text file for reading. The newline translation is done by ReadLine, so the
// file is opened untranslated; only a regular file is read (a folder, a device or a pipe
// counts as a file that cannot be opened).
FILE* OpenForReading(const char* pcFilePathAndName)
{
    return sys::OpenRegularFile(pcFilePathAndName);
}

// One line read into a buffer of CSV_BUFFER_SIZE characters: at most
// CSV_LINE_READ_LIMIT characters, the newline included when it is reached, then a
// NUL. Returns the number of characters delivered; 0 only at the end of the file.
// Text files may end their lines with CR LF: a CR right before an LF is read as
// part of that single newline, before the limit is counted, so a CR LF file is
// read, counted and cut into exactly the same pieces as the same file with LF
// ends. A CR elsewhere stays an ordinary character. NUL bytes are delivered like
// any character; the callers parse the piece only up to its first NUL.
long ReadLine(FILE* in, char* pcBuffer)
{
    long n = 0;
    while (n < CSV_LINE_READ_LIMIT) {
        int c = getc_unlocked(in);
        if (c == EOF) break;
        if (c == '\r') {
            const int cNext = getc_unlocked(in);
            if (cNext == '\n') c = '\n';
            else if (cNext != EOF) ungetc(cNext, in);
        }
        pcBuffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    pcBuffer[n] = '\0';
    return n;
}

// Copies at most nCapacity - 1 characters of pcSource and a NUL.
void CopyCut(char* pcTarget, const char* pcSource, long lCapacity)
{
    if (lCapacity <= 0) return;
    size_t nLength = std::strlen(pcSource);
    if (nLength > static_cast<size_t>(lCapacity - 1)) nLength = static_cast<size_t>(lCapacity - 1);
    std::memcpy(pcTarget, pcSource, nLength);
    pcTarget[nLength] = '\0';
}

// Numbers in files always use the point, whatever the user's locale says.
locale_t ClassicLocale()
{
    static const locale_t oLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return oLocale;
}

}  // namespace

CCSVFile::CCSVFile() : m_cColumnMode(MODE_NOT_SET) {}

int CCSVFile::SetSeparators(const char* pcSeparators)
{
    SYS_ASSERT(pcSeparators!=NULL);
    try {
        m_sSeparators = pcSeparators;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    m_cColumnMode = MODE_SEPARATORS;
    return 0;
}

int CCSVFile::SetColumnBorders(long lNumberColumnBorders, const long* plColumns)
{
    SYS_ASSERT(plColumns!=NULL);
    if (lNumberColumnBorders < 0) lNumberColumnBorders = 0;
    m_vlColumnBorders.assign(plColumns, plColumns + lNumberColumnBorders);
    m_cColumnMode = MODE_FIXED_COLUMNS;
    return 0;
}

void CCSVFile::SkipLines(long lNumber, FILE* in)
{
    SYS_ASSERT(in!=NULL);
    char acLine[CSV_BUFFER_SIZE];
    for (long i = 0; i < lNumber; ++i) {
        if (ReadLine(in, acLine) == 0) return;  // the end of the file
    }
}

int CCSVFile::GetNumberRows(long lSkip, const char* FilePathAndName, long& lRows)
{
    SYS_ASSERT(FilePathAndName!=NULL);
    FILE* in = OpenForReading(FilePathAndName);
    if (in == NULL) return -1;
    CFileCloser oCloser(in);
    SkipLines(lSkip, in);
    char acLine[CSV_BUFFER_SIZE];
    long lCount = 0;
    while (ReadLine(in, acLine) > 0) ++lCount;
    lRows = lCount;
    return 0;
}

int CCSVFile::ReadColumn(long lRows, long lColumn, long lSkip, double* pfValues, const char* pcFilePathAndName,
                         bool bMerge)
{
    SYS_ASSERT(pcFilePathAndName!=NULL && pfValues!=NULL);
    FILE* in = OpenForReading(pcFilePathAndName);
    if (in == NULL) return -1;
    CFileCloser oCloser(in);
    SkipLines(lSkip, in);
    char acLine[CSV_BUFFER_SIZE];
    for (long i = 0; i < lRows; ++i) {
        if (ReadLine(in, acLine) == 0) break;
        pfValues[i] = GetValue(acLine, lColumn, bMerge);
    }
    return 0;
}

int CCSVFile::ReadString(char* pcString, long lCapacity, long lColumn, long lSkip, bool bMerge,
                         const char* pcFilePathAndName)
{
    SYS_ASSERT(pcString!=NULL && pcFilePathAndName!=NULL);
    FILE* in = OpenForReading(pcFilePathAndName);
    if (in == NULL) return -1;
    CFileCloser oCloser(in);
    SkipLines(lSkip, in);
    char acLine[CSV_BUFFER_SIZE];
    char acField[CSV_BUFFER_SIZE];
    acField[0] = '\0';
    if (ReadLine(in, acLine) > 0) GetField(acLine, lColumn, bMerge, acField);
    CopyCut(pcString, acField, lCapacity);
    return 0;
}

int CCSVFile::ReadStringColumn(std::vector<AnsiString>& vsStrings, long lCapacity, long lColumn, long lSkip,
                               bool bMerge, const char* pcFilePathAndName)
{
    SYS_ASSERT(pcFilePathAndName!=NULL);
    FILE* in = OpenForReading(pcFilePathAndName);
    if (in == NULL) return -1;
    CFileCloser oCloser(in);
    SkipLines(lSkip, in);
    std::vector<AnsiString> vsRead;
    char acLine[CSV_BUFFER_SIZE];
    char acField[CSV_BUFFER_SIZE];
    char acCut[CSV_BUFFER_SIZE];
    // The same cut as ReadString's, so both give the same texts.
    const long lCutCapacity = lCapacity < CSV_BUFFER_SIZE ? lCapacity : CSV_BUFFER_SIZE;
    while (ReadLine(in, acLine) > 0) {
        GetField(acLine, lColumn, bMerge, acField);
        acCut[0] = '\0';
        CopyCut(acCut, acField, lCutCapacity);
        vsRead.emplace_back(acCut);
    }
    vsStrings.swap(vsRead);
    return 0;
}

int CCSVFile::ReadRawLines(const char* pcFilePathAndName, long lNumberLines, std::vector<AnsiString>& vsLines)
{
    SYS_ASSERT(pcFilePathAndName!=NULL);
    vsLines.clear();
    FILE* in = OpenForReading(pcFilePathAndName);
    if (in == NULL) return -1;
    CFileCloser oCloser(in);
    // Room for the lines asked for, as far as a sane count goes.
    vsLines.reserve(static_cast<size_t>(lNumberLines > 0 ? std::min(lNumberLines, 1L << 24) : 0));
    char acLine[CSV_BUFFER_SIZE];
    for (long i = 0; i < lNumberLines; ++i) {
        long n = ReadLine(in, acLine);
        if (n == 0) break;
        if (acLine[n - 1] == '\n') acLine[--n] = '\0';
        vsLines.emplace_back(acLine);
    }
    return 0;
}

void CCSVFile::GetField(char* pcRow, long lColumn, bool bMerge, char* cValue)
{
    SYS_ASSERT(pcRow!=NULL && cValue!=NULL);
    cValue[0] = '\0';
    long lStart = 0;
    long lEnd = -1;
    if (m_cColumnMode == MODE_FIXED_COLUMNS) {
        // Field c runs from border c up to the character before border c + 1.
        if (lColumn < 0 || lColumn >= static_cast<long>(m_vlColumnBorders.size()) - 1) return;
        lStart = m_vlColumnBorders[lColumn];
        lEnd = m_vlColumnBorders[lColumn + 1] - 1;
    } else if (m_cColumnMode == MODE_SEPARATORS) {
        if (lColumn < 0 || lColumn == LONG_MAX) return;
        MergeConsecutiveSeparators(bMerge, pcRow, m_sSeparators.c_str());
        lStart = FindSeparator(lColumn, pcRow, m_sSeparators.c_str()) + 1;
        lEnd = FindSeparator(lColumn + 1, pcRow, m_sSeparators.c_str()) - 1;
    } else {
        return;
    }
    // Only the characters that exist, and no more than the field buffer holds.
    const long lLength = static_cast<long>(std::strlen(pcRow));
    if (lStart < 0) lStart = 0;
    if (lEnd > lLength - 1) lEnd = lLength - 1;
    if (lEnd < lStart) return;
    long lCount = lEnd - lStart + 1;
    if (lCount > CSV_BUFFER_SIZE - 1) lCount = CSV_BUFFER_SIZE - 1;
    std::memcpy(cValue, pcRow + lStart, static_cast<size_t>(lCount));
    cValue[lCount] = '\0';
}

double CCSVFile::GetValue(char* pcRow, long lColumn, bool bMerge)
{
    char acField[CSV_BUFFER_SIZE];
    GetField(pcRow, lColumn, bMerge, acField);
    // A comma is always a decimal mark in imported files.
    ReplaceCharacter(acField, ',', '.');
    ExtractCharacters(acField, NUMBER_CHARACTERS);
    return strtod_l(acField, NULL, ClassicLocale());
}

long CCSVFile::FindSeparator(long k, const char* pcRow, const char* pcMask)
{
    SYS_ASSERT(pcRow!=NULL && pcMask!=NULL);
    if (k == 0) return -1;
    long lFound = 0;
    long lPosition = 0;
    for (; pcRow[lPosition] != '\0'; ++lPosition) {
        if (IsInMask(pcRow[lPosition], pcMask) && ++lFound == k) return lPosition;
    }
    return lPosition;
}

void CCSVFile::MergeConsecutiveSeparators(bool bMerge, char* pcRow, const char* pcMask)
{
    SYS_ASSERT(pcRow!=NULL && pcMask!=NULL);
    if (!bMerge) return;
    char* pcWrite = pcRow;
    for (const char* pcRead = pcRow; *pcRead != '\0'; ++pcRead) {
        // A separator equal to the one just kept belongs to the same run.
        if (pcWrite != pcRow && *pcRead == pcWrite[-1] && IsInMask(*pcRead, pcMask)) continue;
        *pcWrite++ = *pcRead;
    }
    *pcWrite = '\0';
}

int CCSVFile::WriteColumns(const char* pcFilePathAndName, long lRows, const char* pcSeparator,
                           const std::vector<const double*>& vColumns)
{
    // Line ends are written as CR LF explicitly. The text is saved in one go when it is
    // complete, so a failed write leaves the former file (or none).
    if (pcFilePathAndName == NULL) return -1;
    const size_t nSeparator = std::strlen(pcSeparator);
    std::string sText;
    char acNumber[512];
    for (long r = 0; r < lRows; ++r) {
        for (size_t c = 0; c < vColumns.size(); ++c) {
            if (c > 0) sText.append(pcSeparator, nSeparator);
            // Six decimals with a point, as "%f" of the C locale writes them.
            const std::to_chars_result oResult =
                std::to_chars(acNumber, acNumber + sizeof(acNumber), vColumns[c][r], std::chars_format::fixed, 6);
            sText.append(acNumber, static_cast<size_t>(oResult.ptr - acNumber));
        }
        sText += "\r\n";
    }
    return sys::WriteWholeFile(pcFilePathAndName, sText) ? 0 : -1;
}
