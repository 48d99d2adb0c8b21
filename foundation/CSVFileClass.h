// Reads columns of numbers or single text fields from line-oriented text files,
// cut at separator characters or at fixed character positions, and writes columns
// of numbers. Every call opens the file, does its work and closes it again. Only a regular
// file is read: a folder, a device or a pipe counts as a file that cannot be opened.
#pragma once

#include <cstdio>
#include <vector>

#include "foundation/AuxStringToolsClass.h"
#include "platform/system/SysUtils.h"

// Size of the line and field buffers. One line read takes at most
// CSV_LINE_READ_LIMIT characters (the newline included when it is reached), so a
// longer line is read, counted and parsed as two or more rows.
const int CSV_BUFFER_SIZE = 1024;
const int CSV_LINE_READ_LIMIT = CSV_BUFFER_SIZE - 2;

// Every CSV_LINE_INDEX_STEP-th line read has its start in the file kept in a line index.
const long CSV_LINE_INDEX_STEP = 64;

// Where the line reads of a file start, for every CSV_LINE_INDEX_STEP-th of them: any
// stretch of lines can then be read again from near its start instead of from the file's,
// for a few bytes per thousand lines.
struct SLineIndex {
    long lNumberLines = 0;              // line reads of the file
    std::vector<long long> vllStarts;   // vllStarts[k]: start of line read k * CSV_LINE_INDEX_STEP
};

class CCSVFile : public CAuxStringTools {
public:
    CCSVFile();

    // Each character of pcSeparators is one separator; switches to separator mode.
    // 0, or -1 when the copy cannot be stored.
    int SetSeparators(const char* pcSeparators);
    // Start positions (0-based) of fixed columns: n borders give n - 1 fields;
    // switches to fixed-column mode. 0.
    int SetColumnBorders(long lNumberColumnBorders, const long* plColumns);

    // Counts the rows after lSkip skipped line reads; an empty last read (the file
    // ends with a newline) is not counted. 0, or -1 (lRows untouched) when the file
    // cannot be opened.
    int GetNumberRows(long lSkip, const char* FilePathAndName, long& lRows);
    // After lSkip line reads stores the number of field lColumn of up to lRows rows
    // in pfValues; stops early at the end of the file, leaving the rest untouched.
    // 0, or -1 when the file cannot be opened.
    int ReadColumn(long lRows, long lColumn, long lSkip, double* pfValues, const char* pcFilePathAndName,
                   bool bMerge);
    // One pass for what GetNumberRows and ReadColumn give: counts the rows after lSkip
    // line reads into lRows and reads the numbers of the fields vlColumns of every row,
    // vvfValues[k][r] being what ReadColumn(lRows, vlColumns[k], lSkip, ...) stores at r.
    // Replaces the contents of vvfValues, reusing the room its arrays have. With pIndex, the
    // same pass indexes the line reads it made, the skipped ones included (the room of the
    // index is reused as well). 0, or -1 (lRows, vvfValues and the index untouched) when the
    // file cannot be opened.
    int ReadColumns(long lSkip, const char* pcFilePathAndName, const std::vector<long>& vlColumns, bool bMerge,
                    long& lRows, std::vector<std::vector<double>>& vvfValues, SLineIndex* pIndex = nullptr);
    // After lSkip line reads stores field lColumn of the next row in pcString, at
    // most lCapacity - 1 characters and a NUL; empty at the end of the file.
    // 0, or -1 (pcString untouched) when the file cannot be opened.
    int ReadString(char* pcString, long lCapacity, long lColumn, long lSkip, bool bMerge,
                   const char* pcFilePathAndName);
    // Field lColumn of every row after lSkip line reads, in one pass: the texts that
    // ReadString with lSkip, lSkip + 1, ... would store, each cut to lCapacity - 1
    // characters. Replaces vsStrings. 0, or -1 (vsStrings untouched) when the file
    // cannot be opened.
    int ReadStringColumn(std::vector<AnsiString>& vsStrings, long lCapacity, long lColumn, long lSkip, bool bMerge,
                         const char* pcFilePathAndName);
    // The first lNumberLines line reads of the file as texts, each without its newline (and
    // up to a NUL it may hold), in the pieces every other reading cuts; fewer at the end of
    // the file. Replaces vsLines. 0, or -1 (vsLines empty) when the file cannot be opened.
    static int ReadRawLines(const char* pcFilePathAndName, long lNumberLines, std::vector<AnsiString>& vsLines);
    // The same texts for the lNumberLines line reads from line read lFirst on, found through
    // the index of the file (ReadColumns); no more than the index holds. Replaces vsLines. 0,
    // or -1 (vsLines empty) when the file cannot be opened.
    static int ReadRawLines(const char* pcFilePathAndName, const SLineIndex& oIndex, long lFirst, long lNumberLines,
                            std::vector<AnsiString>& vsLines);
    // Performs lNumber line reads on an open file and discards them.
    void SkipLines(long lNumber, FILE* in);

    // Writes field lColumn of pcRow into cValue, which holds CSV_BUFFER_SIZE
    // characters (a longer field is cut to CSV_BUFFER_SIZE - 1). In separator mode
    // with bMerge the row itself is merged first. A column outside the row or the
    // borders gives the empty field.
    void GetField(char* pcRow, long lColumn, bool bMerge, char* cValue);
    // The field as a number: a comma is a decimal point, the first run of number
    // characters is converted as far as it goes; nothing convertible gives 0.0.
    double GetValue(char* pcRow, long lColumn, bool bMerge);
    // -1 for k = 0; else the position of the k-th character of pcRow that belongs
    // to pcMask, or the length of pcRow when it holds fewer.
    long FindSeparator(long k, const char* pcRow, const char* pcMask);
    // With bMerge reduces every run of equal consecutive mask characters to one.
    void MergeConsecutiveSeparators(bool bMerge, char* pcRow, const char* pcMask);

    // Saves the file (sys::WriteWholeFile) with lRows lines; line r holds
    // vColumns[0][r], vColumns[1][r], ... formatted "%f", joined by pcSeparator and
    // ended by CR LF. Each column holds at least lRows values. 0, or -1 when the file
    // cannot be created or written.
    int WriteColumns(const char* pcFilePathAndName, long lRows, const char* pcSeparator,
                     const std::vector<const double*>& vColumns);

private:
    // The number of field lColumn of the lText characters of pcRow, which hold no NUL;
    // with bMerge the row is merged in place first.
    double ValueOfLine(char* pcRow, long lText, long lColumn, bool bMerge) const;
    // In separator mode with bMerge reduces every run of equal consecutive separators of
    // the lText characters of pcRow to one; the new length. Writes nothing beyond them.
    long MergeLine(char* pcRow, long lText, bool bMerge) const;
    // Field lColumn of the lText characters of pcRow (merged already): its first position
    // and its length, at most CSV_BUFFER_SIZE - 1; 0 and 0 for the empty field.
    void FindField(const char* pcRow, long lText, long lColumn, long& lStart, long& lCount) const;

    AnsiString m_sSeparators;              // separator characters of separator mode
    bool m_abIsSeparator[256];             // membership of each character in m_sSeparators
    std::vector<long> m_vlColumnBorders;   // start positions of the fixed columns
    char m_cColumnMode;                    // 0 not set, 1 fixed columns, 2 separators
};
