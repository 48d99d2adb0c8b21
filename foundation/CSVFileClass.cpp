#include "foundation/CSVFileClass.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <new>

#include "platform/system/SysAssert.h"
#include "platform/system/SysFiles.h"

namespace {

const int MODE_NOT_SET = 0;
const int MODE_FIXED_COLUMNS = 1;
const int MODE_SEPARATORS = 2;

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

// Copies at most lCapacity - 1 of the lLength characters of pcSource and a NUL.
void CopyCut(char* pcTarget, const char* pcSource, long lLength, long lCapacity)
{
    if (lCapacity <= 0) return;
    if (lLength > lCapacity - 1) lLength = lCapacity - 1;
    std::memcpy(pcTarget, pcSource, static_cast<size_t>(lLength));
    pcTarget[lLength] = '\0';
}

// Numbers in files always use the point, whatever the user's locale says.
locale_t ClassicLocale()
{
    static const locale_t oLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return oLocale;
}

// Reads an open file in large blocks and hands out its line reads, each exactly the
// piece that ReadLine delivers (at most CSV_LINE_READ_LIMIT characters, a CR LF read as
// one newline), without a library call per character.
class CLineReader {
public:
    explicit CLineReader(FILE* in)
        : m_pIn(in), m_nStart(0), m_nEnd(0), m_nNul(0), m_bEnd(false), m_llConsumed(0)
    {
    }

    // Characters of the file handed out so far, newlines as they are in the file.
    long long Consumed() const { return m_llConsumed; }

    // The next piece: pcLine points at its lLength characters, of which the first
    // lText come before any NUL (the text the fields are cut from). The piece may be
    // changed in place and stays valid until the next call. False at the end of the file.
    bool Next(char*& pcLine, long& lLength, long& lText)
    {
        if (m_nEnd - m_nStart <= static_cast<size_t>(CSV_LINE_READ_LIMIT) && !m_bEnd) Refill();
        const size_t nAvailable = m_nEnd - m_nStart;
        if (nAvailable == 0) return false;
        char* pcStart = m_acBuffer + m_nStart;
        const size_t nLook = nAvailable < static_cast<size_t>(CSV_LINE_READ_LIMIT)
                                 ? nAvailable
                                 : static_cast<size_t>(CSV_LINE_READ_LIMIT);
        size_t nLength = nLook;   // characters delivered
        size_t nConsumed = nLook; // characters taken from the file
        const char* pcNewline = static_cast<const char*>(std::memchr(pcStart, '\n', nLook));
        if (pcNewline != NULL) {
            const size_t nAt = static_cast<size_t>(pcNewline - pcStart);
            nConsumed = nAt + 1;
            nLength = nAt + 1;
            // A CR right before the LF is part of the one newline.
            if (nAt > 0 && pcStart[nAt - 1] == '\r') {
                pcStart[nAt - 1] = '\n';
                nLength = nAt;
            }
        } else if (nAvailable > nLook && pcStart[nLook - 1] == '\r' && pcStart[nLook] == '\n') {
            // The CR read as the last character allowed takes its LF along.
            pcStart[nLook - 1] = '\n';
            nConsumed = nLook + 1;
        }
        // The first NUL at or after the piece's start, searched once per stretch.
        if (m_nNul < m_nStart) {
            const void* pNul = std::memchr(pcStart, '\0', nAvailable);
            m_nNul = pNul != NULL ? static_cast<size_t>(static_cast<const char*>(pNul) - m_acBuffer) : m_nEnd;
        }
        pcLine = pcStart;
        lLength = static_cast<long>(nLength);
        lText = static_cast<long>(m_nNul - m_nStart < nLength ? m_nNul - m_nStart : nLength);
        m_nStart += nConsumed;
        m_llConsumed += static_cast<long long>(nConsumed);
        return true;
    }

private:
    // A block on the stack: its memory is at hand at every call, where memory taken
    // from the heap may have to come from the system anew each time.
    static const size_t BLOCK_SIZE = 1 << 16;

    // Moves the rest to the front and reads until the buffer is full or the file ends.
    void Refill()
    {
        const size_t nRest = m_nEnd - m_nStart;
        std::memmove(m_acBuffer, m_acBuffer + m_nStart, nRest);
        m_nStart = 0;
        m_nEnd = nRest;
        while (m_nEnd < BLOCK_SIZE) {
            const size_t nRead = std::fread(m_acBuffer + m_nEnd, 1, BLOCK_SIZE - m_nEnd, m_pIn);
            if (nRead == 0) {
                // The end of the file, or a read error, which a character read also takes as the end.
                m_bEnd = true;
                break;
            }
            m_nEnd += nRead;
        }
        const void* pNul = std::memchr(m_acBuffer, '\0', m_nEnd);
        m_nNul = pNul != NULL ? static_cast<size_t>(static_cast<const char*>(pNul) - m_acBuffer) : m_nEnd;
    }

    FILE* m_pIn;
    char m_acBuffer[BLOCK_SIZE];
    size_t m_nStart;  // first character not yet handed out
    size_t m_nEnd;    // end of the characters read
    size_t m_nNul;    // first NUL at or after m_nStart, or m_nEnd
    bool m_bEnd;      // the file has no more characters
    long long m_llConsumed;
};

// Size in bytes of the open file, or -1 when it cannot be told.
long long FileSize(FILE* in)
{
    struct stat oStat;
    if (::fstat(fileno(in), &oStat) != 0) return -1;
    return static_cast<long long>(oStat.st_size);
}

// Asks the system to back the whole 2 MiB stretches of a large block with large pages: a
// column of a large file then takes a few page faults instead of thousands, which cost more
// than reading its numbers. A system without them ignores the request; the values are the same.
void AskForLargePages(void* pBlock, size_t nBytes)
{
    const uintptr_t uLarge = uintptr_t(1) << 21;
    const uintptr_t uStart = (reinterpret_cast<uintptr_t>(pBlock) + uLarge - 1) & ~(uLarge - 1);
    const uintptr_t uEnd = (reinterpret_cast<uintptr_t>(pBlock) + nBytes) & ~(uLarge - 1);
    if (uEnd > uStart) ::madvise(reinterpret_cast<void*>(uStart), uEnd - uStart, MADV_HUGEPAGE);
}

// Rows after which ReadColumns foresees the rest of the file from the length of the
// rows read so far.
const long ROWS_BEFORE_ESTIMATE = 1024;

// Counts a line read that started at llStart into the index, when there is one.
void AddToIndex(SLineIndex* pIndex, long long llStart)
{
    if (pIndex == NULL) return;
    if (pIndex->lNumberLines % CSV_LINE_INDEX_STEP == 0) pIndex->vllStarts.push_back(llStart);
    ++pIndex->lNumberLines;
}

// Performs lNumber line reads and discards them, counting them into the index when there
// is one; false when the file ended first.
bool SkipPieces(CLineReader& oReader, long lNumber, SLineIndex* pIndex = NULL)
{
    char* pcLine;
    long lLength, lText;
    for (long i = 0; i < lNumber; ++i) {
        const long long llStart = oReader.Consumed();
        if (!oReader.Next(pcLine, lLength, lText)) return false;
        AddToIndex(pIndex, llStart);
    }
    return true;
}

// Up to lNumberLines line reads as texts, each up to a NUL it may hold or without its newline.
void AppendRawLines(CLineReader& oReader, long lNumberLines, std::vector<AnsiString>& vsLines)
{
    // Room for the lines asked for, as far as a sane count goes.
    vsLines.reserve(vsLines.size() + static_cast<size_t>(lNumberLines > 0 ? std::min(lNumberLines, 1L << 24) : 0));
    char* pcLine;
    long lLength, lText;
    for (long i = 0; i < lNumberLines; ++i) {
        if (!oReader.Next(pcLine, lLength, lText)) break;
        if (lText == lLength && pcLine[lLength - 1] == '\n') --lText;
        vsLines.emplace_back(pcLine, static_cast<size_t>(lText));
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A character of a number field: a digit, a sign, an exponent mark or the decimal point,
// which a comma stands for.
bool IsNumberCharacter(char c)
{
    return IsDigit(c) || c == '+' || c == '-' || c == 'E' || c == 'e' || c == '.' || c == ',';
}

// The powers of ten that a double holds exactly.
const double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number of a field of lLength characters as the import reads it: the first run of
// number characters (a comma standing for the point) converted by the C library's
// conversion in the "C" locale, which takes an optional sign, digits with an optional
// decimal point and an optional exponent, up to the first character that does not fit,
// and gives 0.0 when no digit leads. As every character that conversion takes is a number
// character, it never reaches the end of the run, so the run needs no search of its own.
// A number of at most 2^53 in its digits, scaled by a power of ten that a double holds
// exactly, is one correctly rounded multiplication or division of two exact doubles,
// which is the conversion's own correctly rounded result; every other number goes to the
// conversion itself.
double FieldValue(const char* pcField, long lLength)
{
    const char* const pcEnd = pcField + lLength;
    const char* pcRun = pcField;
    while (pcRun < pcEnd && !IsNumberCharacter(*pcRun)) ++pcRun;

    const char* pc = pcRun;
    bool bNegative = false;
    if (pc < pcEnd && (*pc == '+' || *pc == '-')) bNegative = *pc++ == '-';
    unsigned long long ullDigits = 0;
    int iSignificant = 0;  // digits in ullDigits from the first that is not 0
    long lExponent = 0;
    bool bExact = true;    // every significant digit is in ullDigits
    const char* const pcMantissa = pc;
    // Zeros before the first significant digit add nothing.
    while (pc < pcEnd && *pc == '0') ++pc;
    for (; pc < pcEnd && IsDigit(*pc); ++pc) {
        if (iSignificant < 19) {
            ullDigits = ullDigits * 10 + static_cast<unsigned>(*pc - '0');
            ++iSignificant;
        } else {
            bExact = false;
        }
    }
    bool bAnyDigit = pc != pcMantissa;
    if (pc < pcEnd && (*pc == '.' || *pc == ',')) {
        const char* const pcFraction = ++pc;
        if (iSignificant == 0) {
            for (; pc < pcEnd && *pc == '0'; ++pc) --lExponent;
        }
        for (; pc < pcEnd && IsDigit(*pc); ++pc) {
            if (iSignificant < 19) {
                ullDigits = ullDigits * 10 + static_cast<unsigned>(*pc - '0');
                ++iSignificant;
                --lExponent;
            } else {
                bExact = false;
            }
        }
        bAnyDigit = bAnyDigit || pc != pcFraction;
    }
    if (!bAnyDigit) return 0.0;
    if (pc < pcEnd && (*pc == 'e' || *pc == 'E')) {
        const char* pcExponent = pc + 1;
        bool bNegativeExponent = false;
        if (pcExponent < pcEnd && (*pcExponent == '+' || *pcExponent == '-')) bNegativeExponent = *pcExponent++ == '-';
        if (pcExponent < pcEnd && IsDigit(*pcExponent)) {
            long lValue = 0;
            for (; pcExponent < pcEnd && IsDigit(*pcExponent); ++pcExponent) {
                if (lValue < 100000) lValue = lValue * 10 + (*pcExponent - '0');
            }
            lExponent += bNegativeExponent ? -lValue : lValue;
        }
    }
    if (ullDigits == 0) return bNegative ? -0.0 : 0.0;
    if (bExact && ullDigits <= (1ULL << 53) && lExponent >= -22 && lExponent <= 22) {
        // The sign goes first, so that the one rounding is the conversion's in every mode.
        const double fDigits = bNegative ? -static_cast<double>(ullDigits) : static_cast<double>(ullDigits);
        return lExponent >= 0 ? fDigits * EXACT_POWERS_OF_TEN[lExponent] : fDigits / EXACT_POWERS_OF_TEN[-lExponent];
    }
    char acNumber[CSV_BUFFER_SIZE];
    long lCopy = 0;
    for (; pcRun + lCopy < pcEnd && lCopy < CSV_BUFFER_SIZE - 1 && IsNumberCharacter(pcRun[lCopy]); ++lCopy)
        acNumber[lCopy] = pcRun[lCopy] == ',' ? '.' : pcRun[lCopy];
    acNumber[lCopy] = '\0';
    return strtod_l(acNumber, NULL, ClassicLocale());
}

}  // namespace

CCSVFile::CCSVFile() : m_cColumnMode(MODE_NOT_SET) { std::memset(m_abIsSeparator, 0, sizeof(m_abIsSeparator)); }

int CCSVFile::SetSeparators(const char* pcSeparators)
{
    SYS_ASSERT(pcSeparators!=NULL);
    try {
        m_sSeparators = pcSeparators;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memset(m_abIsSeparator, 0, sizeof(m_abIsSeparator));
    for (const char* pc = pcSeparators; *pc != '\0'; ++pc) m_abIsSeparator[static_cast<unsigned char>(*pc)] = true;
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
    // Character by character: the caller reads on from where the skip ends.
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
    CLineReader oReader(in);
    SkipPieces(oReader, lSkip);
    char* pcLine;
    long lLength, lText;
    long lCount = 0;
    while (oReader.Next(pcLine, lLength, lText)) ++lCount;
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
    CLineReader oReader(in);
    SkipPieces(oReader, lSkip);
    char* pcLine;
    long lLength, lText;
    for (long i = 0; i < lRows; ++i) {
        if (!oReader.Next(pcLine, lLength, lText)) break;
        pfValues[i] = ValueOfLine(pcLine, lText, lColumn, bMerge);
    }
    return 0;
}

int CCSVFile::ReadColumns(long lSkip, const char* pcFilePathAndName, const std::vector<long>& vlColumns, bool bMerge,
                          long& lRows, std::vector<std::vector<double>>& vvfValues, SLineIndex* pIndex)
{
    SYS_ASSERT(pcFilePathAndName!=NULL);
    FILE* in = OpenForReading(pcFilePathAndName);
    if (in == NULL) return -1;
    CFileCloser oCloser(in);
    if (pIndex != NULL) {
        pIndex->lNumberLines = 0;
        pIndex->vllStarts.clear();
    }
    CLineReader oReader(in);
    SkipPieces(oReader, lSkip, pIndex);
    // The columns given keep their room: a caller that reads the file again with the
    // same arrays takes no new memory.
    vvfValues.resize(vlColumns.size());
    for (std::vector<double>& vfColumn : vvfValues) vfColumn.clear();
    std::vector<std::vector<double>>& vvfRead = vvfValues;
    const long long llSize = FileSize(in);
    const long long llFirstRow = oReader.Consumed();
    char* pcLine;
    long lLength, lText;
    long lRowCount = 0;
    for (long long llStart = oReader.Consumed(); oReader.Next(pcLine, lLength, lText); llStart = oReader.Consumed()) {
        AddToIndex(pIndex, llStart);
        if (lRowCount == ROWS_BEFORE_ESTIMATE && llSize > 0) {
            // Room for the rows the rest of the file will hold if its rows are as long as
            // these, and an eighth more: the columns then grow without copying, and of the
            // room that stays unused no more than the rest of a large page is ever touched.
            const double fRowLength = static_cast<double>(oReader.Consumed() - llFirstRow) / lRowCount;
            double fRows = static_cast<double>(llSize - llFirstRow) / fRowLength * 1.125 + 64.0;
            if (fRows > static_cast<double>(llSize)) fRows = static_cast<double>(llSize);
            if (!(fRows >= 0.0)) fRows = 0.0;  // a file that shrank while its first rows were read
            for (std::vector<double>& vfColumn : vvfRead) {
                vfColumn.reserve(static_cast<size_t>(fRows));
                AskForLargePages(vfColumn.data(), vfColumn.capacity() * sizeof(double));
            }
            if (pIndex != NULL) {
                pIndex->vllStarts.reserve(static_cast<size_t>((static_cast<double>(pIndex->lNumberLines) + fRows) /
                                                              CSV_LINE_INDEX_STEP) + 1);
            }
        }
        // Merging once is merging for every column: a merged line has no runs left.
        lText = MergeLine(pcLine, lText, bMerge);
        for (size_t k = 0; k < vlColumns.size(); ++k) {
            long lStart, lCount;
            FindField(pcLine, lText, vlColumns[k], lStart, lCount);
            vvfRead[k].push_back(FieldValue(pcLine + lStart, lCount));
        }
        ++lRowCount;
    }
    lRows = lRowCount;
    return 0;
}

int CCSVFile::ReadString(char* pcString, long lCapacity, long lColumn, long lSkip, bool bMerge,
                         const char* pcFilePathAndName)
{
    SYS_ASSERT(pcString!=NULL && pcFilePathAndName!=NULL);
    FILE* in = OpenForReading(pcFilePathAndName);
    if (in == NULL) return -1;
    CFileCloser oCloser(in);
    CLineReader oReader(in);
    SkipPieces(oReader, lSkip);
    char* pcLine;
    long lLength, lText;
    const char* pcField = "";  // empty at the end of the file
    long lCount = 0;
    if (oReader.Next(pcLine, lLength, lText)) {
        lText = MergeLine(pcLine, lText, bMerge);
        long lStart;
        FindField(pcLine, lText, lColumn, lStart, lCount);
        pcField = pcLine + lStart;
    }
    CopyCut(pcString, pcField, lCount, lCapacity);
    return 0;
}

int CCSVFile::ReadStringColumn(std::vector<AnsiString>& vsStrings, long lCapacity, long lColumn, long lSkip,
                               bool bMerge, const char* pcFilePathAndName)
{
    SYS_ASSERT(pcFilePathAndName!=NULL);
    FILE* in = OpenForReading(pcFilePathAndName);
    if (in == NULL) return -1;
    CFileCloser oCloser(in);
    CLineReader oReader(in);
    SkipPieces(oReader, lSkip);
    std::vector<AnsiString> vsRead;
    // The same cut as ReadString's, so both give the same texts.
    const long lCut = lCapacity < CSV_BUFFER_SIZE ? lCapacity - 1 : CSV_BUFFER_SIZE - 1;
    char* pcLine;
    long lLength, lText;
    while (oReader.Next(pcLine, lLength, lText)) {
        lText = MergeLine(pcLine, lText, bMerge);
        long lStart, lCount;
        FindField(pcLine, lText, lColumn, lStart, lCount);
        if (lCount > lCut) lCount = lCut > 0 ? lCut : 0;
        vsRead.emplace_back(pcLine + lStart, static_cast<size_t>(lCount));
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
    CLineReader oReader(in);
    AppendRawLines(oReader, lNumberLines, vsLines);
    return 0;
}

int CCSVFile::ReadRawLines(const char* pcFilePathAndName, const SLineIndex& oIndex, long lFirst, long lNumberLines,
                           std::vector<AnsiString>& vsLines)
{
    SYS_ASSERT(pcFilePathAndName!=NULL);
    vsLines.clear();
    FILE* in = OpenForReading(pcFilePathAndName);
    if (in == NULL) return -1;
    CFileCloser oCloser(in);
    if (lFirst < 0 || lFirst >= oIndex.lNumberLines) return 0;
    lNumberLines = std::min(lNumberLines, oIndex.lNumberLines - lFirst);
    const size_t nEntry = static_cast<size_t>(lFirst / CSV_LINE_INDEX_STEP);
    if (lNumberLines <= 0 || nEntry >= oIndex.vllStarts.size()) return 0;
    // A line read starts where the one before it ended, so the pieces from an indexed start
    // on are those of the reading from the file's start.
    if (::fseeko(in, static_cast<off_t>(oIndex.vllStarts[nEntry]), SEEK_SET) != 0) return 0;
    CLineReader oReader(in);
    if (!SkipPieces(oReader, lFirst - static_cast<long>(nEntry) * CSV_LINE_INDEX_STEP)) return 0;
    AppendRawLines(oReader, lNumberLines, vsLines);
    return 0;
}

void CCSVFile::GetField(char* pcRow, long lColumn, bool bMerge, char* cValue)
{
    SYS_ASSERT(pcRow!=NULL && cValue!=NULL);
    const long lLength = static_cast<long>(std::strlen(pcRow));
    const long lText = MergeLine(pcRow, lLength, bMerge);
    if (lText < lLength) pcRow[lText] = '\0';  // a merged row ends where its text now ends
    long lStart, lCount;
    FindField(pcRow, lText, lColumn, lStart, lCount);
    std::memcpy(cValue, pcRow + lStart, static_cast<size_t>(lCount));
    cValue[lCount] = '\0';
}

double CCSVFile::GetValue(char* pcRow, long lColumn, bool bMerge)
{
    SYS_ASSERT(pcRow!=NULL);
    const long lLength = static_cast<long>(std::strlen(pcRow));
    const long lText = MergeLine(pcRow, lLength, bMerge);
    if (lText < lLength) pcRow[lText] = '\0';  // a merged row ends where its text now ends
    long lStart, lCount;
    FindField(pcRow, lText, lColumn, lStart, lCount);
    return FieldValue(pcRow + lStart, lCount);
}

double CCSVFile::ValueOfLine(char* pcRow, long lText, long lColumn, bool bMerge) const
{
    lText = MergeLine(pcRow, lText, bMerge);
    long lStart, lCount;
    FindField(pcRow, lText, lColumn, lStart, lCount);
    return FieldValue(pcRow + lStart, lCount);
}

long CCSVFile::MergeLine(char* pcRow, long lText, bool bMerge) const
{
    if (!bMerge || m_cColumnMode != MODE_SEPARATORS) return lText;
    // A separator equal to the one just kept belongs to the same run.
    long lWrite = 0;
    for (long lRead = 0; lRead < lText; ++lRead) {
        const char c = pcRow[lRead];
        if (lWrite > 0 && c == pcRow[lWrite - 1] && m_abIsSeparator[static_cast<unsigned char>(c)]) continue;
        pcRow[lWrite++] = c;
    }
    return lWrite;
}

void CCSVFile::FindField(const char* pcRow, long lText, long lColumn, long& lStart, long& lCount) const
{
    lStart = 0;
    lCount = 0;
    long lFirst = 0;
    long lLast = -1;
    if (m_cColumnMode == MODE_FIXED_COLUMNS) {
        // Field c runs from border c up to the character before border c + 1.
        if (lColumn < 0 || lColumn >= static_cast<long>(m_vlColumnBorders.size()) - 1) return;
        lFirst = m_vlColumnBorders[lColumn];
        lLast = m_vlColumnBorders[lColumn + 1] - 1;
    } else if (m_cColumnMode == MODE_SEPARATORS) {
        // Between the c-th and the (c+1)-th separator; the line's start and end count as
        // separators where the line holds fewer.
        if (lColumn < 0 || lColumn == LONG_MAX) return;
        long lPosition = 0;
        long lFound = 0;
        lFirst = lText + 1;
        if (lColumn == 0) {
            lFirst = 0;
        } else {
            for (; lPosition < lText; ++lPosition) {
                if (m_abIsSeparator[static_cast<unsigned char>(pcRow[lPosition])] && ++lFound == lColumn) {
                    lFirst = lPosition + 1;
                    ++lPosition;
                    break;
                }
            }
        }
        lLast = lText - 1;
        if (lFirst <= lText) {
            for (; lPosition < lText; ++lPosition) {
                if (m_abIsSeparator[static_cast<unsigned char>(pcRow[lPosition])]) {
                    lLast = lPosition - 1;
                    break;
                }
            }
        }
    } else {
        return;
    }
    // Only the characters that exist, and no more than a field buffer holds.
    if (lFirst < 0) lFirst = 0;
    if (lLast > lText - 1) lLast = lText - 1;
    if (lLast < lFirst) return;
    lStart = lFirst;
    lCount = lLast - lFirst + 1;
    if (lCount > CSV_BUFFER_SIZE - 1) lCount = CSV_BUFFER_SIZE - 1;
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
