/*
 * Tests CCSVFile, which counts the rows of delimited or fixed-width text files, reads their
 * columns as doubles or texts, cuts fields out of single rows and writes columns of doubles. Lines
 * are read in pieces of at most CSV_LINE_READ_LIMIT characters, with CR LF folded into one
 * newline. Every reader counts pieces the same way, so the count from GetNumberRows sizes the
 * arrays the other readers fill. Hand-written cases fix the edge rules. CPlainReader then redoes
 * the reading character by character on top of CAuxStringTools, and random files and numbers must
 * give its results bit for bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/CSVFileClass.h"
#include "tests/FileSizeLimit.h"

namespace {

// A file of exactly the given bytes in the test's output folder; the name carries
// the test's name, so tests running side by side never share a file.
std::string WriteFile(const std::string& sBytes, const char* pcSuffix = "")
{
    const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
    // The suffix lets one test keep several files side by side; calling again with the same suffix
    // overwrites the earlier file.
    const std::string sPath = std::string(TEST_OUTPUT_DIR) + "/csv_" + pInfo->test_suite_name() + "_" +
                              pInfo->name() + pcSuffix + ".txt";
    // Binary mode keeps CR LF and NUL bytes exactly as given, and trunc replaces what an earlier
    // run left.
    std::ofstream oFile(sPath, std::ios::binary | std::ios::trunc);
    oFile << sBytes;
    return sPath;
}

std::string ReadBytes(const std::string& sPath)
{
    std::ifstream oFile(sPath, std::ios::binary);
    std::stringstream oStream;
    oStream << oFile.rdbuf();
    return oStream.str();
}

// The folder does not exist, so the path can be opened neither for reading nor for writing.
const char* MISSING_FILE = TEST_OUTPUT_DIR "/no such folder/none.txt";

long CountRows(CCSVFile& oFile, const std::string& sPath, long lSkip = 0)
{
    // The marker shows up in a failure message if the call leaves the count untouched, as it does
    // for unreadable files.
    long lRows = -99;
    EXPECT_EQ(oFile.GetNumberRows(lSkip, sPath.c_str(), lRows), 0);
    return lRows;
}

std::string Field(CCSVFile& oFile, const char* pcRow, long lColumn, bool bMerge)
{
    char acRow[CSV_BUFFER_SIZE];
    // GetField may rewrite the row when merging, so it gets a writable copy; snprintf cuts the row
    // to the buffer.
    std::snprintf(acRow, sizeof(acRow), "%s", pcRow);
    char acField[CSV_BUFFER_SIZE];
    oFile.GetField(acRow, lColumn, bMerge, acField);
    return acField;
}

TEST(CSVFile, GetNumberRowsCountsEmptyLinesAndALastLineWithoutNewline)
{
    CCSVFile oFile;
    // The empty second line counts as a row; skipping 5 of its 3 lines gives 0 rather than a
    // negative count.
    const std::string sPath = WriteFile("1;2\n\n3;4\n", "lf");
    EXPECT_EQ(CountRows(oFile, sPath, 0), 3);
    EXPECT_EQ(CountRows(oFile, sPath, 1), 2);
    EXPECT_EQ(CountRows(oFile, sPath, 5), 0);
    EXPECT_EQ(CountRows(oFile, WriteFile("1;2\n\n3;4", "open")), 3);
    EXPECT_EQ(CountRows(oFile, WriteFile("1;2\r\n\r\n3;4\r\n", "crlf")), 3);
    EXPECT_EQ(CountRows(oFile, WriteFile("", "empty")), 0);
    // A lone newline is one empty row, while an empty file has none.
    EXPECT_EQ(CountRows(oFile, WriteFile("\n", "newline")), 1);
}

TEST(CSVFile, UnreadableFilesGiveMinusOneAndTouchNothing)
{
    CCSVFile oFile;
    oFile.SetSeparators(";");
    long lRows = 17;
    // A failing call returns -1 and leaves the row count and every output buffer as it was.
    EXPECT_EQ(oFile.GetNumberRows(0, MISSING_FILE, lRows), -1);
    EXPECT_EQ(lRows, 17);
    EXPECT_EQ(oFile.GetNumberRows(0, TEST_OUTPUT_DIR, lRows), -1);  // a folder
    EXPECT_EQ(lRows, 17);

    double afValues[2] = {5.0, 6.0};
    EXPECT_EQ(oFile.ReadColumn(2, 0, 0, afValues, MISSING_FILE, false), -1);
    EXPECT_EQ(afValues[0], 5.0);

    char acName[8] = "keep";
    EXPECT_EQ(oFile.ReadString(acName, 8, 0, 0, false, MISSING_FILE), -1);
    EXPECT_STREQ(acName, "keep");

    std::vector<AnsiString> vsNames = {"keep"};
    EXPECT_EQ(oFile.ReadStringColumn(vsNames, 32, 0, 0, false, MISSING_FILE), -1);
    EXPECT_EQ(vsNames, std::vector<AnsiString>{"keep"});

    const double afColumn[] = {1.0};
    // Writing fails the same way when the target cannot be created.
    EXPECT_EQ(oFile.WriteColumns(MISSING_FILE, 1, ";", {afColumn}), -1);
}

// A line is read in pieces of at most 1022 characters, the newline included.
// CR LF ends count as the single newline they stand for.
TEST(CSVFile, LongLinesAreReadAsPiecesOf1022Characters)
{
    // The counts follow from pieces of 1022: 1500 characters give 1022 and then 478 plus the
    // newline, two rows; 5000 give four full pieces and then 912 plus the newline, five rows.
    const struct {
        size_t nLength;  // characters before the line end
        long lExpectedRows;
    } aCases[] = {
        {1021, 1},  // 1021 + newline fill one read exactly
        {1022, 2},  // the newline is left for a second read
        {1500, 2},
        {2044, 3},  // two full pieces, then the newline alone
        {5000, 5},
    };
    CCSVFile oFile;
    for (const auto& c : aCases) {
        SCOPED_TRACE(testing::Message() << c.nLength << " characters");
        const std::string sLine(c.nLength, 'x');
        // The "1;2" line after the long one adds its one row to both the LF and the CR LF file.
        EXPECT_EQ(CountRows(oFile, WriteFile(sLine + "\n1;2\n", "lf")), c.lExpectedRows + 1);
        EXPECT_EQ(CountRows(oFile, WriteFile(sLine + "\r\n1;2\r\n", "crlf")), c.lExpectedRows + 1);
        // As the last line without a newline: only full pieces and the rest.
        EXPECT_EQ(CountRows(oFile, WriteFile("1;2\n" + sLine, "open")),
                  1 + static_cast<long>((c.nLength + 1021) / 1022));
    }
}

TEST(CSVFile, ThePiecesOfALongLineAreParsedAsRowsOfTheirOwn)
{
    // 1022 characters "1;2xxx...", then "7;8" and the newline as the second piece.
    const std::string sFirst = "1;2" + std::string(1019, 'x');
    // The first piece is "1;2" followed by the x's, 1022 characters, so "7;8" and the CR LF start
    // a second row.
    const std::string sPath = WriteFile(sFirst + "7;8\r\n3;4\r\n");
    CCSVFile oFile;
    oFile.SetSeparators(";");
    ASSERT_EQ(CountRows(oFile, sPath), 3);
    double afY[4] = {-1, -1, -1, -1};
    // Column 1 of the first piece is "2xxx…", whose first run of number characters is "2"; four
    // rows are asked for while three exist.
    ASSERT_EQ(oFile.ReadColumn(4, 1, 0, afY, sPath.c_str(), false), 0);
    EXPECT_EQ(afY[0], 2.0);
    EXPECT_EQ(afY[1], 8.0);
    EXPECT_EQ(afY[2], 4.0);
    EXPECT_EQ(afY[3], -1.0);  // beyond the end of the file: untouched
}

TEST(CSVFile, ACrLfSplitByThePieceLimitStillEndsTheLine)
{
    // 1021 characters and CR LF fit one read; with 1022 the CR LF forms a second
    // row that holds just the newline, as the LF file does.
    CCSVFile oFile;
    oFile.SetSeparators(";");
    // With 1022 characters the piece ends just before the CR, so the next read sees CR LF and
    // returns the newline alone, as the LF file does.
    for (size_t n : {1021u, 1022u}) {
        const std::string sCrLf = WriteFile(std::string(n, '5') + "\r\n6;7\r\n", "crlf");
        const std::string sLf = WriteFile(std::string(n, '5') + "\n6;7\n", "lf");
        const long lRows = CountRows(oFile, sLf);
        ASSERT_EQ(CountRows(oFile, sCrLf), lRows);
        std::vector<AnsiString> vsCrLf, vsLf;
        // A capacity of 2000 keeps whole pieces, so the CR LF and LF files are compared in full.
        ASSERT_EQ(oFile.ReadStringColumn(vsCrLf, 2000, 1, 0, false, sCrLf.c_str()), 0);
        ASSERT_EQ(oFile.ReadStringColumn(vsLf, 2000, 1, 0, false, sLf.c_str()), 0);
        EXPECT_EQ(vsCrLf, vsLf) << n;
        // Since CR LF is folded into one newline, the last field keeps "\n" but never "\r\n".
        EXPECT_EQ(vsCrLf.back(), "7\n");  // no CR left in the last field
    }
}

TEST(CSVFile, ALoneCrIsAnOrdinaryCharacter)
{
    CCSVFile oFile;
    oFile.SetSeparators(";");
    const std::string sPath = WriteFile("a;b\rc\n");
    // A CR followed by anything other than LF neither ends the row nor starts a new one.
    EXPECT_EQ(CountRows(oFile, sPath), 1);
    char acField[16];
    ASSERT_EQ(oFile.ReadString(acField, 16, 1, 0, false, sPath.c_str()), 0);
    EXPECT_STREQ(acField, "b\rc\n");
}

struct FieldCase {
    const char* pcSeparators;
    const char* pcRow;
    long lColumn;
    bool bMerge;
    const char* pcExpected;
};

TEST(CSVFile, SeparatorFieldsAreCutBetweenSeparators)
{
    // A field runs from just after separator c to just before separator c + 1. In "1;2", column 3
    // has no third separator, so it starts beyond the text and is empty.
    const FieldCase aCases[] = {
        {";", "1;;2", 0, false, "1"},
        {";", "1;;2", 1, false, ""},
        {";", "1;;2", 2, false, "2"},
        {";", "1;;2", 1, true, "2"},          // the run of two counts as one
        {" ", "   5 6", 0, true, ""},         // leading blanks leave field 0 empty
        {" ", "   5 6", 1, true, "5"},
        {";", "1;2", 3, false, ""},           // fewer separators than the column
        {";", "1;2", 1, false, "2"},          // exactly c separators: the rest of the line
        {";", "a;b\n", 1, false, "b\n"},      // the last field keeps the newline
        {";\t", "a\tb;c", 1, false, "b"},     // either character separates
        {";\t", "1;\t2", 1, true, ""},        // different separators are no run
        {";", "1;2", -1, false, ""},          // a negative column
        {";", "", 0, false, ""},
    };
    for (const FieldCase& c : aCases) {
        // A fresh object for each case, so separators set by an earlier case play no part.
        CCSVFile oFile;
        oFile.SetSeparators(c.pcSeparators);
        EXPECT_EQ(Field(oFile, c.pcRow, c.lColumn, c.bMerge), c.pcExpected)
            << "row \"" << c.pcRow << "\" column " << c.lColumn << " merge " << c.bMerge;
    }
}

TEST(CSVFile, FixedFieldsAreCutAtTheBorders)
{
    const long alBorders[] = {0, 10, 30};
    CCSVFile oFile;
    // Three borders make two fields: field k runs from border k up to one before border k + 1, so
    // field 1 covers characters 10 to 29, clamped to the 15 characters of the line.
    oFile.SetColumnBorders(3, alBorders);
    const char* pcLine = "0123456789abcde";  // 15 characters
    EXPECT_EQ(Field(oFile, pcLine, 0, false), "0123456789");
    EXPECT_EQ(Field(oFile, pcLine, 1, false), "abcde");
    EXPECT_EQ(Field(oFile, pcLine, 1, true), "abcde");  // merge has no effect here
    EXPECT_EQ(Field(oFile, "short", 1, false), "");     // the line ends before the start
    EXPECT_EQ(Field(oFile, pcLine, 2, false), "");      // no border after the last field
    EXPECT_EQ(Field(oFile, pcLine, -1, false), "");

    CCSVFile oUnset;
    // Neither separators nor borders are set, so every field is empty.
    EXPECT_EQ(Field(oUnset, pcLine, 0, false), "");
}

TEST(CSVFile, TheModeIsTheOneSetLast)
{
    const long alBorders[] = {0, 2, 4};
    CCSVFile oFile;
    oFile.SetSeparators(";");
    oFile.SetColumnBorders(3, alBorders);
    // With borders {0, 2, 4}, field 1 is characters 2 and 3 of "1;234", "23"; setting separators
    // again switches back and gives "234".
    EXPECT_EQ(Field(oFile, "1;234", 1, false), "23");
    oFile.SetSeparators(";");
    EXPECT_EQ(Field(oFile, "1;234", 1, false), "234");
}

TEST(CSVFile, GetValueReadsTheFirstNumberOfTheField)
{
    const struct {
        const char* pcField;
        double fExpected;
    } aCases[] = {
        {"6562,8", 6562.8},  // a comma is a decimal point on import
        {"H-alpha", 0.0},    // its first run of number characters is a lone minus
        {"1.5e3x", 1500.0},
        {"  42\n", 42.0},
        {"-3.5E-2", -0.035},
        {"+7", 7.0},
        {"1,2,3", 1.2},      // converts as far as it goes
        {"abc", 0.0},
        {"", 0.0},
        {"1e", 1.0},
    };
    // Both decimal separators are tried; the saved one is restored so later tests see the setting
    // they started with.
    for (char cSeparator : {'.', ','}) {  // the user's separator plays no part
        const char cSaved = sys::GetDecimalSeparator();
        sys::SetDecimalSeparator(cSeparator);
        for (const auto& c : aCases) {
            CCSVFile oFile;
            oFile.SetSeparators(";");
            char acRow[64];
            // The field sits in column 1 behind "x;", so it is cut at a separator before it is
            // converted.
            std::snprintf(acRow, sizeof(acRow), "x;%s", c.pcField);
            EXPECT_DOUBLE_EQ(oFile.GetValue(acRow, 1, false), c.fExpected) << "field \"" << c.pcField << "\"";
        }
        sys::SetDecimalSeparator(cSaved);
    }
}

TEST(CSVFile, FindSeparatorAndMerge)
{
    CCSVFile oFile;
    // Separator 0 lies at -1, so column 0 starts at position 0; when fewer than k separators
    // exist, the length of the text is returned.
    EXPECT_EQ(oFile.FindSeparator(0, "a;b;c", ";"), -1);
    EXPECT_EQ(oFile.FindSeparator(1, "a;b;c", ";"), 1);
    EXPECT_EQ(oFile.FindSeparator(2, "a;b;c", ";"), 3);
    EXPECT_EQ(oFile.FindSeparator(3, "a;b;c", ";"), 5);  // fewer: the length

    char acRow[] = ";;;a;;\t\tb\t;c  d";
    // Without merging the row stays as it is.
    oFile.MergeConsecutiveSeparators(false, acRow, ";\t");
    EXPECT_STREQ(acRow, ";;;a;;\t\tb\t;c  d");
    // A separator equal to the one written just before it is dropped: ";;;" becomes ";" and "\t\t"
    // becomes "\t", but ";\t" stays, and blanks are kept because they are not in the mask.
    oFile.MergeConsecutiveSeparators(true, acRow, ";\t");
    EXPECT_STREQ(acRow, ";a;\tb\t;c  d");
}

TEST(CSVFile, ReadColumnSkipsLinesAndReadsTheRequestedRows)
{
    // The header line is skipped with lSkip 1; row 2 has an empty field that only merging removes.
    const std::string sPath = WriteFile("lambda;flux\r\n6562,8;1.5\r\n6563.0;;2\r\n6563.2;3\r\n");
    CCSVFile oFile;
    oFile.SetSeparators(";");
    std::vector<double> vX(4, -1.0), vY(4, -1.0);
    // Two rows are asked for, so the last two entries keep -1.
    ASSERT_EQ(oFile.ReadColumn(2, 0, 1, vX.data(), sPath.c_str(), false), 0);
    EXPECT_EQ(vX, (std::vector<double>{6562.8, 6563.0, -1.0, -1.0}));
    // With merging, "6563.0;;2" becomes "6563.0;2", so column 1 gives 2.
    ASSERT_EQ(oFile.ReadColumn(3, 1, 1, vY.data(), sPath.c_str(), true), 0);
    EXPECT_EQ(vY, (std::vector<double>{1.5, 2.0, 3.0, -1.0}));
    // Row counts of 0 or below still return 0.
    ASSERT_EQ(oFile.ReadColumn(0, 1, 1, vY.data(), sPath.c_str(), false), 0);
    ASSERT_EQ(oFile.ReadColumn(-2, 1, 1, vY.data(), sPath.c_str(), false), 0);
}

TEST(CSVFile, ReadStringCutsToTheCapacity)
{
    const std::string sName40(40, 'N');
    const std::string sPath = WriteFile(sName40 + ";6562.8\nHa;6562.8\n");
    CCSVFile oFile;
    oFile.SetSeparators(";\t");
    char acName[32];
    // A capacity of 32 keeps 31 characters and the terminator.
    ASSERT_EQ(oFile.ReadString(acName, 32, 0, 0, false, sPath.c_str()), 0);
    EXPECT_EQ(std::string(acName), sName40.substr(0, 31));
    ASSERT_EQ(oFile.ReadString(acName, 32, 0, 1, false, sPath.c_str()), 0);
    EXPECT_STREQ(acName, "Ha");
    ASSERT_EQ(oFile.ReadString(acName, 32, 0, 2, false, sPath.c_str()), 0);
    EXPECT_STREQ(acName, "");  // the end of the file
    // A capacity of 1 holds only the terminator.
    ASSERT_EQ(oFile.ReadString(acName, 1, 0, 1, false, sPath.c_str()), 0);
    EXPECT_STREQ(acName, "");
}

TEST(CSVFile, ReadStringColumnGivesWhatReadStringGivesRowByRow)
{
    // Long names, empty fields, tabs, a 1500-character line, CR LF and LF ends, a
    // NUL inside a line and no final newline.
    std::string sBytes;
    sBytes += std::string(40, 'A') + ";6562.8\r\n";
    sBytes += "Hb\t4861.3\n";
    sBytes += ";;5000\n";
    sBytes += "\n";
    sBytes += std::string(1500, 'L') + ";1\r\n";
    sBytes += std::string("Nu") + '\0' + "l;5\n";
    sBytes += "  He  I;;5875.6";
    const std::string sPath = WriteFile(sBytes);
    for (bool bMerge : {false, true}) {
        for (long lColumn : {0L, 1L, 5L}) {
            for (long lCapacity : {32L, 2000L}) {
                SCOPED_TRACE(testing::Message() << "merge " << bMerge << " column " << lColumn << " capacity "
                                                << lCapacity);
                CCSVFile oFile;
                oFile.SetSeparators(";\t");
                long lRows = 0;
                // Skipping the first line, rows are counted the way ReadStringColumn walks them, a
                // long line counting once per piece.
                ASSERT_EQ(oFile.GetNumberRows(1, sPath.c_str(), lRows), 0);
                std::vector<AnsiString> vsExpected;
                std::vector<char> vcBuffer(static_cast<size_t>(lCapacity));
                for (long i = 0; i < lRows; ++i) {
                    // The line index for ReadString counts from the start of the file, hence 1 + i
                    // to match the one skipped line.
                    ASSERT_EQ(oFile.ReadString(vcBuffer.data(), lCapacity, lColumn, 1 + i, bMerge, sPath.c_str()),
                              0);
                    vsExpected.emplace_back(vcBuffer.data());
                }
                // The stale entry must be gone: ReadStringColumn replaces the vector rather than
                // appending to it.
                std::vector<AnsiString> vsNames = {"stale"};
                ASSERT_EQ(oFile.ReadStringColumn(vsNames, lCapacity, lColumn, 1, bMerge, sPath.c_str()), 0);
                EXPECT_EQ(vsNames, vsExpected);
            }
        }
    }
}

TEST(CSVFile, ReadRawLinesGivesTheLinesInTheRowPiecesWithoutTheirNewlines)
{
    // CR LF and LF ends, an empty line, a 1500-character line (two pieces), a NUL, no final newline.
    std::string sBytes = "a;1\r\nb;2\n\n" + std::string(1500, 'L') + "\r\n" + std::string("Nu") + '\0' + "l\nend";
    const std::string sPath = WriteFile(sBytes);
    long lRows = 0;
    CCSVFile oFile;
    ASSERT_EQ(oFile.GetNumberRows(0, sPath.c_str(), lRows), 0);
    std::vector<AnsiString> vsLines = {"stale"};
    ASSERT_EQ(CCSVFile::ReadRawLines(sPath.c_str(), lRows, vsLines), 0);
    const std::vector<AnsiString> vsExpected = {"a;1", "b;2", "", std::string(CSV_LINE_READ_LIMIT, 'L'),
                                                std::string(1500 - CSV_LINE_READ_LIMIT, 'L'), "Nu", "end"};
    EXPECT_EQ(vsLines, vsExpected);
    EXPECT_EQ(static_cast<long>(vsLines.size()), lRows);

    // Only as many lines as asked for are read; a count of 0 gives an empty vector.
    ASSERT_EQ(CCSVFile::ReadRawLines(sPath.c_str(), 2, vsLines), 0);
    EXPECT_EQ(vsLines, (std::vector<AnsiString>{"a;1", "b;2"}));
    ASSERT_EQ(CCSVFile::ReadRawLines(sPath.c_str(), 0, vsLines), 0);
    EXPECT_TRUE(vsLines.empty());
    vsLines = {"stale"};
    // On failure the vector is emptied as well as -1 being returned.
    EXPECT_EQ(CCSVFile::ReadRawLines(MISSING_FILE, 5, vsLines), -1);
    EXPECT_TRUE(vsLines.empty());

    // A file that cannot be opened leaves the index as it was and gives no lines through it.
    SLineIndex oIndex;
    long lIndexed = 0;
    std::vector<std::vector<double>> vvfNone;
    // A pass that reads no columns still fills the index, and counts every line of the file
    // because lSkip is 0.
    ASSERT_EQ(oFile.ReadColumns(0, sPath.c_str(), {}, false, lIndexed, vvfNone, &oIndex), 0);
    EXPECT_EQ(oIndex.lNumberLines, lRows);
    EXPECT_EQ(oFile.ReadColumns(0, MISSING_FILE, {}, false, lIndexed, vvfNone, &oIndex), -1);
    EXPECT_EQ(oIndex.lNumberLines, lRows);
    vsLines = {"stale"};
    // The overload that starts from the index returns -1 and clears the vector when the file
    // cannot be opened.
    EXPECT_EQ(CCSVFile::ReadRawLines(MISSING_FILE, oIndex, 0, 5, vsLines), -1);
    EXPECT_TRUE(vsLines.empty());
}

TEST(CSVFile, BinaryFilesReadWithoutHarm)
{
    std::string sBytes;
    unsigned uState = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A fixed linear congruential step gives the same 20000 bytes on every run, so a failure
        // can be repeated.
        uState = uState * 1103515245u + 12345u;
        sBytes += static_cast<char>(uState >> 16);
    }
    const std::string sPath = WriteFile(sBytes);
    for (int iMode = 0; iMode < 2; ++iMode) {
        CCSVFile oFile;
        const long alBorders[] = {0, 700, 5000};
        if (iMode == 0) oFile.SetSeparators(";\t ");
        else oFile.SetColumnBorders(3, alBorders);
        const long lRows = CountRows(oFile, sPath);
        ASSERT_GT(lRows, 0);
        // One entry more than the counted rows, which must keep 99.0.
        std::vector<double> vValues(static_cast<size_t>(lRows) + 1, 99.0);
        EXPECT_EQ(oFile.ReadColumn(lRows, 1, 0, vValues.data(), sPath.c_str(), true), 0);
        EXPECT_EQ(vValues.back(), 99.0);  // nothing beyond the rows counted
        std::vector<AnsiString> vsFields;
        EXPECT_EQ(oFile.ReadStringColumn(vsFields, 32, 1, 0, true, sPath.c_str()), 0);
        EXPECT_EQ(static_cast<long>(vsFields.size()), lRows);
        // A capacity of 32 allows at most 31 characters, whatever the bytes are.
        for (const AnsiString& s : vsFields) EXPECT_LE(s.size(), 31u);
    }
}

TEST(CSVFile, GetFieldCutsAFieldLongerThanItsBuffer)
{
    // A row handed in directly may be longer than any line read from a file.
    std::string sRow = "1;" + std::string(2000, '7');
    CCSVFile oFile;
    oFile.SetSeparators(";");
    std::vector<char> vcRow(sRow.begin(), sRow.end());
    vcRow.push_back('\0');
    char acField[CSV_BUFFER_SIZE];
    oFile.GetField(vcRow.data(), 1, false, acField);
    // The field is cut to CSV_BUFFER_SIZE - 1 characters so that the terminator still fits.
    EXPECT_EQ(std::string(acField), std::string(CSV_BUFFER_SIZE - 1, '7'));
}

TEST(CSVFile, WriteColumnsWritesSixDecimalsAndCrLf)
{
    const double afX[] = {6562.8, -0.5, 1e7};
    const double afY[] = {1.0, 2.25, 0.0000004};
    CCSVFile oFile;
    const std::string sOne = WriteFile("old contents that must go", "one");
    // Only the first row of each column is written, and the old contents are dropped.
    ASSERT_EQ(oFile.WriteColumns(sOne.c_str(), 1, ";", {afX, afY}), 0);
    EXPECT_EQ(ReadBytes(sOne), "6562.800000;1.000000\r\n");

    const char cSaved = sys::GetDecimalSeparator();
    // The decimal separator is set to a comma, yet the file below must still have points.
    sys::SetDecimalSeparator(',');  // files always get the point
    const std::string sThree = WriteFile("", "three");
    ASSERT_EQ(oFile.WriteColumns(sThree.c_str(), 3, "\t", {afX, afY, afX}), 0);
    sys::SetDecimalSeparator(cSaved);
    EXPECT_EQ(ReadBytes(sThree),
              "6562.800000\t1.000000\t6562.800000\r\n"
              "-0.500000\t2.250000\t-0.500000\r\n"
              "10000000.000000\t0.000000\t10000000.000000\r\n");

    const std::string sNone = WriteFile("x", "none");
    // A count of 0 writes nothing, yet the file is still truncated.
    ASSERT_EQ(oFile.WriteColumns(sNone.c_str(), 0, ";", {afX}), 0);
    EXPECT_EQ(ReadBytes(sNone), "");
}

TEST(CSVFile, WrittenColumnsReadBack)
{
    std::vector<double> vX, vY;
    for (int i = 0; i < 50; ++i) {
        vX.push_back(4000.0 + 0.125 * i);
        vY.push_back(1.0 - 0.001 * i * i);
    }
    CCSVFile oFile;
    const std::string sPath = WriteFile("");
    ASSERT_EQ(oFile.WriteColumns(sPath.c_str(), 50, ";", {vX.data(), vY.data()}), 0);
    oFile.SetSeparators(";");
    ASSERT_EQ(CountRows(oFile, sPath), 50);
    std::vector<double> vXRead(50), vYRead(50);
    ASSERT_EQ(oFile.ReadColumn(50, 0, 0, vXRead.data(), sPath.c_str(), false), 0);
    ASSERT_EQ(oFile.ReadColumn(50, 1, 0, vYRead.data(), sPath.c_str(), false), 0);
    for (int i = 0; i < 50; ++i) {
        // Six decimals round to within 5e-7, which bounds the difference after reading back.
        EXPECT_NEAR(vXRead[i], vX[i], 5e-7);
        EXPECT_NEAR(vYRead[i], vY[i], 5e-7);
    }
}

// A write that fails half-way (the disk is full) is reported and leaves the former file.
TEST(CSVFile, AFailedWriteIsReportedAndKeepsTheFormerFile)
{
    const std::string sPath = WriteFile("the former export\r\n");
    const std::vector<double> v(100000, 1.0);
    CCSVFile oFile;
    {
        // The limit applies only inside this block, so the former bytes can be read once it ends.
        const CFileSizeLimit oLimit(4096);
        if (!oLimit.IsSet()) GTEST_SKIP() << "no file-size limit can be set here";
        // 100000 rows of "1.000000\r\n" come to about a million bytes, far beyond the 4096
        // allowed.
        EXPECT_EQ(oFile.WriteColumns(sPath.c_str(), 100000, ";", {v.data()}), -1);
    }
    EXPECT_EQ(ReadBytes(sPath), "the former export\r\n");
    EXPECT_EQ(oFile.WriteColumns(MISSING_FILE, 1, ";", {v.data()}), -1);
}

// The reading of columns as the plain character-by-character code does it: one getc per
// character, each field copied to a buffer of its own, its commas replaced, its first run
// of number characters extracted and handed to the C library's conversion. The reference
// that the block-wise reading, the field cutting in place and the conversion of short
// numbers must match to the bit.
class CPlainReader : public CAuxStringTools {
public:
    // Mode 2 cuts at separators and mode 1 at borders; whichever setter ran last decides, as it
    // does for CCSVFile.
    void SetSeparators(const std::string& sSeparators)
    {
        m_sSeparators = sSeparators;
        m_iMode = 2;
    }
    void SetColumnBorders(const std::vector<long>& vlBorders)
    {
        m_vlBorders = vlBorders;
        m_iMode = 1;
    }

    // Each piece ReadLine returns counts as a row, so a long line counts once per piece.
    long GetNumberRows(long lSkip, const std::string& sPath)
    {
        FILE* in = std::fopen(sPath.c_str(), "rb");
        SkipLines(lSkip, in);
        char acLine[CSV_BUFFER_SIZE];
        long lCount = 0;
        while (ReadLine(in, acLine) > 0) ++lCount;
        std::fclose(in);
        return lCount;
    }
    // Reading stops at the end of the file, so entries past the last row keep their values.
    void ReadColumn(long lRows, long lColumn, long lSkip, double* pfValues, const std::string& sPath, bool bMerge)
    {
        FILE* in = std::fopen(sPath.c_str(), "rb");
        SkipLines(lSkip, in);
        char acLine[CSV_BUFFER_SIZE];
        for (long i = 0; i < lRows; ++i) {
            if (ReadLine(in, acLine) == 0) break;
            pfValues[i] = GetValue(acLine, lColumn, bMerge);
        }
        std::fclose(in);
    }
    std::vector<AnsiString> ReadStringColumn(long lCapacity, long lColumn, long lSkip, bool bMerge,
                                             const std::string& sPath)
    {
        FILE* in = std::fopen(sPath.c_str(), "rb");
        SkipLines(lSkip, in);
        std::vector<AnsiString> vsRead;
        char acLine[CSV_BUFFER_SIZE], acField[CSV_BUFFER_SIZE], acCut[CSV_BUFFER_SIZE];
        // The capacity is held to CSV_BUFFER_SIZE, so CopyCut never writes past acCut.
        const long lCutCapacity = lCapacity < CSV_BUFFER_SIZE ? lCapacity : CSV_BUFFER_SIZE;
        while (ReadLine(in, acLine) > 0) {
            GetField(acLine, lColumn, bMerge, acField);
            // CopyCut writes nothing for a capacity of 0 or below, so each text starts empty
            // rather than keeping the previous line's bytes.
            acCut[0] = '\0';
            CopyCut(acCut, acField, lCutCapacity);
            vsRead.emplace_back(acCut);
        }
        std::fclose(in);
        return vsRead;
    }
    std::vector<AnsiString> ReadRawLines(const std::string& sPath, long lNumberLines)
    {
        FILE* in = std::fopen(sPath.c_str(), "rb");
        std::vector<AnsiString> vsLines;
        char acLine[CSV_BUFFER_SIZE];
        for (long i = 0; i < lNumberLines; ++i) {
            // The line index starts at the file's beginning: no lines are skipped here.
            long n = ReadLine(in, acLine);
            if (n == 0) break;
            // CR LF has already been folded into "\n", so dropping one character removes the whole
            // line end.
            if (acLine[n - 1] == '\n') acLine[--n] = '\0';
            vsLines.emplace_back(acLine);
        }
        std::fclose(in);
        return vsLines;
    }
    std::string ReadString(long lCapacity, long lColumn, long lSkip, bool bMerge, const std::string& sPath)
    {
        FILE* in = std::fopen(sPath.c_str(), "rb");
        SkipLines(lSkip, in);
        char acLine[CSV_BUFFER_SIZE], acField[CSV_BUFFER_SIZE], acString[CSV_BUFFER_SIZE + 8];
        acField[0] = '\0';
        // ReadString with no room leaves the caller's buffer unchanged; the tests prefill theirs
        // with the same 'u's so the results can be compared.
        std::memset(acString, 'u', sizeof(acString));  // what a capacity of 0 leaves untouched
        acString[sizeof(acString) - 1] = '\0';
        // A line beyond the end leaves the field empty.
        if (ReadLine(in, acLine) > 0) GetField(acLine, lColumn, bMerge, acField);
        CopyCut(acString, acField, lCapacity);
        std::fclose(in);
        return acString;
    }

    void GetField(char* pcRow, long lColumn, bool bMerge, char* cValue)
    {
        cValue[0] = '\0';
        long lStart = 0, lEnd = -1;
        if (m_iMode == 1) {
            // n borders give n - 1 fields, so the last border only closes the one before it.
            if (lColumn < 0 || lColumn >= static_cast<long>(m_vlBorders.size()) - 1) return;
            lStart = m_vlBorders[lColumn];
            lEnd = m_vlBorders[lColumn + 1] - 1;
        } else if (m_iMode == 2) {
            // LONG_MAX is refused because lColumn + 1 would overflow.
            if (lColumn < 0 || lColumn == LONG_MAX) return;
            // Merging rewrites the row in place before the separators are counted; callers see the
            // merged row afterwards.
            MergeConsecutiveSeparators(bMerge, pcRow, m_sSeparators.c_str());
            lStart = FindSeparator(lColumn, pcRow, m_sSeparators.c_str()) + 1;
            lEnd = FindSeparator(lColumn + 1, pcRow, m_sSeparators.c_str()) - 1;
        } else {
            return;
        }
        // Clamping: a negative start becomes 0 and an end past the text becomes the last
        // character; unsorted borders or a missing separator leave the end before the start, and
        // the field stays empty.
        const long lLength = static_cast<long>(std::strlen(pcRow));
        if (lStart < 0) lStart = 0;
        if (lEnd > lLength - 1) lEnd = lLength - 1;
        if (lEnd < lStart) return;
        long lCount = lEnd - lStart + 1;
        // No more than CSV_BUFFER_SIZE - 1 characters are copied, so cValue always has room for
        // the terminator.
        if (lCount > CSV_BUFFER_SIZE - 1) lCount = CSV_BUFFER_SIZE - 1;
        std::memcpy(cValue, pcRow + lStart, static_cast<size_t>(lCount));
        cValue[lCount] = '\0';
    }
    double GetValue(char* pcRow, long lColumn, bool bMerge)
    {
        char acField[CSV_BUFFER_SIZE];
        GetField(pcRow, lColumn, bMerge, acField);
        ReplaceCharacter(acField, ',', '.');
        ExtractCharacters(acField, "0123456789+-Ee.");
        // The C locale is built on the first call and kept, so the conversion always reads a point
        // whatever the program's locale or decimal separator.
        static const locale_t oLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return strtod_l(acField, NULL, oLocale);
    }

private:
    // Reads one piece of at most CSV_LINE_READ_LIMIT characters. A CR followed by LF becomes a
    // single "\n"; any other byte after a CR is pushed back for the next read, and a CR at the end
    // of the file is kept. The loop checks the limit before reading, so with 1022 characters
    // already read the CR LF is left for the next call.
    static long ReadLine(FILE* in, char* pcBuffer)
    {
        long n = 0;
        while (n < CSV_LINE_READ_LIMIT) {
            int c = getc(in);
            if (c == EOF) break;
            if (c == '\r') {
                const int cNext = getc(in);
                if (cNext == '\n') c = '\n';
                else if (cNext != EOF) ungetc(cNext, in);
            }
            pcBuffer[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        pcBuffer[n] = '\0';
        return n;
    }
    // A short file stops the skipping early; later reads then find nothing.
    static void SkipLines(long lNumber, FILE* in)
    {
        char acLine[CSV_BUFFER_SIZE];
        for (long i = 0; i < lNumber; ++i)
            if (ReadLine(in, acLine) == 0) return;
    }
    // Copies at most lCapacity - 1 characters and a terminator; a capacity of 0 or below writes
    // nothing at all.
    static void CopyCut(char* pcTarget, const char* pcSource, long lCapacity)
    {
        if (lCapacity <= 0) return;
        size_t nLength = std::strlen(pcSource);
        if (nLength > static_cast<size_t>(lCapacity - 1)) nLength = static_cast<size_t>(lCapacity - 1);
        std::memcpy(pcTarget, pcSource, nLength);
        pcTarget[nLength] = '\0';
    }
    // Gives the position of the k-th separator, -1 for k = 0, or the length when there are fewer:
    // in "a;b;c", k = 2 gives 3 and k = 3 gives 5.
    long FindSeparator(long k, const char* pcRow, const char* pcMask)
    {
        if (k == 0) return -1;
        long lFound = 0, lPosition = 0;
        for (; pcRow[lPosition] != '\0'; ++lPosition)
            if (IsInMask(pcRow[lPosition], pcMask) && ++lFound == k) return lPosition;
        return lPosition;
    }
    void MergeConsecutiveSeparators(bool bMerge, char* pcRow, const char* pcMask)
    {
        if (!bMerge) return;
        char* pcWrite = pcRow;
        for (const char* pcRead = pcRow; *pcRead != '\0'; ++pcRead) {
            // A character is dropped only if it is in the mask and equals the last character
            // written, so ";;" collapses while ";\t" stays.
            if (pcWrite != pcRow && *pcRead == pcWrite[-1] && IsInMask(*pcRead, pcMask)) continue;
            *pcWrite++ = *pcRead;
        }
        *pcWrite = '\0';
    }

    std::string m_sSeparators;
    std::vector<long> m_vlBorders;
    int m_iMode = 0;
};

// Bit patterns are compared so that -0 differs from 0 and any ULP difference fails, which
// EXPECT_DOUBLE_EQ would let through.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A random number text: signs, digits around a point or a comma, exponents from tiny to
// huge, more digits than a double holds, and the broken forms ("1e", "-", ".", "1.2.3").
std::string RandomNumber(std::mt19937& oGen)
{
    auto Pick = [&oGen](int n) { return static_cast<int>(oGen() % static_cast<unsigned>(n)); };
    auto Digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Pick(10));
        return s;
    };
    std::string s;
    // One sign in five is "-" and one in five is "+".
    const int iSign = Pick(5);
    if (iSign == 0) s += '-';
    if (iSign == 1) s += '+';
    const int iShape = Pick(12);
    // Shape 0 has no digit at all, shape 1 has two points, shape 2 leading zeros, shape 3 up to 39
    // digits and shape 4 up to 29 decimals.
    if (iShape == 0) return s + (Pick(2) ? "." : "") + (Pick(2) ? "e5" : "");  // no digit
    if (iShape == 1) return s + Digits(1 + Pick(3)) + "." + Digits(Pick(4)) + "." + Digits(Pick(3));
    if (iShape == 2) s += std::string(static_cast<size_t>(Pick(30)), '0');  // leading zeros
    s += Digits(Pick(iShape == 3 ? 40 : 12));
    // When a fractional part is added, one time in four it comes after a comma, which GetValue
    // must turn into a point.
    if (Pick(3) != 0) s += (Pick(4) == 0 ? "," : ".") + Digits(Pick(iShape == 4 ? 30 : 10));
    if (Pick(3) == 0) {
        s += Pick(2) ? 'e' : 'E';
        const int iExponentSign = Pick(3);
        if (iExponentSign == 0) s += '-';
        if (iExponentSign == 1) s += '+';
        // Exponent sizes 0 to 3 give numbers below 400 or below 30, size 4 a long zero-padded
        // form, and size 5 no digits.
        const int iSize = Pick(6);
        if (iSize < 4) s += std::to_string(Pick(iSize == 0 ? 400 : 30));  // 1e-400 underflows, 1e400 overflows
        else if (iSize == 4) s += "00000000000000000000000000000000000009";
        // and sometimes no exponent digits at all
    }
    return s;
}

// A random file of lNumberLines lines for the readers: numbers and text between
// separators and blanks, lone CRs, CR LF and LF ends, NUL bytes, empty lines, and lines
// of about a piece's length whose ends fall on the piece limit.
std::string RandomFile(std::mt19937& oGen, int iNumberLines)
{
    auto Pick = [&oGen](int n) { return static_cast<int>(oGen() % static_cast<unsigned>(n)); };
    const char* const apcNoise[] = {";", "\t", " ", "  ", ",", ";;", "x", "H-alpha", "Fe I", "\r", "e", "-"};
    std::string sFile;
    for (int iLine = 0; iLine < iNumberLines; ++iLine) {
        std::string sLine;
        // Kind 0 makes a line of about one piece, kind 1 a long line with one ";" among its first
        // 1000 characters, kind 2 an empty line, and all others random fields.
        const int iKind = Pick(20);
        if (iKind == 0) {
            // About one piece: the CR LF lands right at, before or after the limit.
            sLine = std::string(static_cast<size_t>(CSV_LINE_READ_LIMIT - 3 + Pick(6)), Pick(2) ? '7' : ';');
        } else if (iKind == 1) {
            sLine = std::string(static_cast<size_t>(1500 + Pick(1500)), '1');
            sLine[static_cast<size_t>(Pick(1000))] = ';';
        } else if (iKind > 2) {
            const int iFields = Pick(6);
            for (int f = 0; f < iFields; ++f) {
                if (Pick(40) == 0) sLine += '\0';
                if (Pick(3) == 0) sLine += apcNoise[Pick(12)];
                sLine += RandomNumber(oGen);
                sLine += apcNoise[Pick(6)];
            }
        }
        const int iEnd = Pick(10);
        sFile += sLine;
        if (iLine + 1 == iNumberLines && iEnd == 0) break;  // a last line without an end
        // Half of the ends are CR LF, four in ten LF and one in ten a lone CR, which joins the
        // line to the next one instead of ending it.
        sFile += iEnd < 5 ? "\r\n" : (iEnd < 9 ? "\n" : "\r");
    }
    return sFile;
}

TEST(CSVFile, ColumnsAndTextsAreTheBitsOfThePlainReadingOnRandomFiles)
{
    // The fixed seed makes every case repeat, so a failure can be traced by its case number.
    std::mt19937 oGen(4711);
    auto Pick = [&oGen](int n) { return static_cast<int>(oGen() % static_cast<unsigned>(n)); };
    const char* const apcSeparators[] = {";", ";\t", " ", ", ", "\t", ""};
    for (int iCase = 0; iCase < 60; ++iCase) {
        SCOPED_TRACE("case " + std::to_string(iCase));
        // Several of the files exceed the reader's block, so lines cross block borders.
        const std::string sPath = WriteFile(RandomFile(oGen, iCase % 10 == 0 ? 9000 : 5 + Pick(300)));
        CCSVFile oFile;
        CPlainReader oPlain;
        if (Pick(4) == 0) {
            std::vector<long> vlBorders;
            // One to five borders between -5 and 34; half of the time they stay unsorted, so
            // fields with an end before their start come up.
            for (int i = 0, n = 1 + Pick(5); i < n; ++i) vlBorders.push_back(Pick(40) - 5);
            if (Pick(2)) std::sort(vlBorders.begin(), vlBorders.end());
            oFile.SetColumnBorders(static_cast<long>(vlBorders.size()), vlBorders.data());
            oPlain.SetColumnBorders(vlBorders);
        } else {
            const char* pcSeparators = apcSeparators[Pick(6)];
            oFile.SetSeparators(pcSeparators);
            oPlain.SetSeparators(pcSeparators);
        }
        const bool bMerge = Pick(2) == 0;
        const long lSkip = Pick(4) == 0 ? Pick(8) : 0;
        // The first column can be -1, to cover negative columns.
        const std::vector<long> vlColumns = {Pick(5) - 1, Pick(4), Pick(7)};

        long lRows = -1;
        ASSERT_EQ(oFile.GetNumberRows(lSkip, sPath.c_str(), lRows), 0);
        ASSERT_EQ(lRows, oPlain.GetNumberRows(lSkip, sPath));

        long lOnePassRows = -1;
        std::vector<std::vector<double>> vvfOnePass;
        // ReadColumns reads all the listed columns in one pass and must give one vector for each,
        // holding exactly lRows values.
        ASSERT_EQ(oFile.ReadColumns(lSkip, sPath.c_str(), vlColumns, bMerge, lOnePassRows, vvfOnePass), 0);
        ASSERT_EQ(lOnePassRows, lRows);
        ASSERT_EQ(vvfOnePass.size(), vlColumns.size());
        for (size_t k = 0; k < vlColumns.size(); ++k) {
            SCOPED_TRACE("column " + std::to_string(vlColumns[k]));
            // One row more than the file holds: the entry beyond stays as it was.
            std::vector<double> vfValues(static_cast<size_t>(lRows) + 1, 99.0), vfPlain = vfValues;
            ASSERT_EQ(oFile.ReadColumn(lRows + 1, vlColumns[k], lSkip, vfValues.data(), sPath.c_str(), bMerge), 0);
            oPlain.ReadColumn(lRows + 1, vlColumns[k], lSkip, vfPlain.data(), sPath, bMerge);
            ASSERT_EQ(vvfOnePass[k].size(), static_cast<size_t>(lRows));
            for (long r = 0; r <= lRows; ++r) {
                ASSERT_TRUE(SameBits(vfValues[r], vfPlain[r])) << "row " << r << ": " << vfValues[r] << " against " << vfPlain[r];
                if (r < lRows) {
                    ASSERT_TRUE(SameBits(vvfOnePass[k][r], vfPlain[r])) << "row " << r << " of the one pass";
                }
            }
        }

        std::vector<AnsiString> vsLines;
        // One time in three only a few lines are asked for, otherwise more than the file has.
        const long lLines = Pick(3) == 0 ? Pick(10) : lRows + lSkip + 2;
        ASSERT_EQ(CCSVFile::ReadRawLines(sPath.c_str(), lLines, vsLines), 0);
        ASSERT_EQ(vsLines, oPlain.ReadRawLines(sPath, lLines));
        // The same lines through the index of the one pass (whose former contents it
        // replaces), from any line on: at the file's start and end and around indexed lines.
        SLineIndex oIndex;
        // Stale values in the index must be replaced by the pass; its line count covers the whole
        // file and ignores lSkip.
        oIndex.lNumberLines = 3;
        oIndex.vllStarts = {5, 9};
        long lIndexedRows = -1;
        ASSERT_EQ(oFile.ReadColumns(lSkip, sPath.c_str(), vlColumns, bMerge, lIndexedRows, vvfOnePass, &oIndex), 0);
        ASSERT_EQ(lIndexedRows, lRows);
        const std::vector<AnsiString> vsAll = oPlain.ReadRawLines(sPath, LONG_MAX);
        const long lAll = static_cast<long>(vsAll.size());
        ASSERT_EQ(oIndex.lNumberLines, lAll);
        // Starting lines around the first index step, inside the file, at its last line and past
        // its end.
        const long alFirst[] = {0, 1, CSV_LINE_INDEX_STEP - 1, CSV_LINE_INDEX_STEP, CSV_LINE_INDEX_STEP + 1,
                                Pick(static_cast<int>(lAll) + 1), lAll - 1, lAll, lAll + 3};
        for (long lFirst : alFirst) {
            for (long lNumber : {1L, static_cast<long>(Pick(300)), LONG_MAX}) {
                SCOPED_TRACE("lines " + std::to_string(lFirst) + " + " + std::to_string(lNumber));
                std::vector<AnsiString> vsStretch = {"stale"};
                ASSERT_EQ(CCSVFile::ReadRawLines(sPath.c_str(), oIndex, lFirst, lNumber, vsStretch), 0);
                // Expected stretch: nothing from lAll on, otherwise up to lNumber lines stopping
                // at lAll; min keeps LONG_MAX from being added to lFirst.
                const long lEnd = lFirst >= lAll ? lFirst : lFirst + std::min(lNumber, lAll - lFirst);
                ASSERT_EQ(vsStretch, std::vector<AnsiString>(vsAll.begin() + std::min(lFirst, lAll),
                                                             vsAll.begin() + std::min(lEnd, lAll)));
            }
        }
        // The fields of rows handed in, and the rows as merging leaves them.
        for (size_t i = 0; i < vsLines.size() && i < 40; ++i) {
            char acRow[CSV_BUFFER_SIZE], acPlainRow[CSV_BUFFER_SIZE], acField[CSV_BUFFER_SIZE], acPlainField[CSV_BUFFER_SIZE];
            std::snprintf(acRow, sizeof(acRow), "%s", vsLines[i].c_str());
            std::snprintf(acPlainRow, sizeof(acPlainRow), "%s", vsLines[i].c_str());
            oFile.GetField(acRow, vlColumns[1], bMerge, acField);
            oPlain.GetField(acPlainRow, vlColumns[1], bMerge, acPlainField);
            ASSERT_STREQ(acField, acPlainField) << "line " << i;
            // The rows are compared too, because merging rewrites them in place.
            ASSERT_STREQ(acRow, acPlainRow) << "line " << i;
        }

        // One time in three the capacity is 0 to 3, so the cases with no room or almost none are
        // covered.
        const long lCapacity = Pick(3) == 0 ? Pick(4) : 32 + Pick(1200);
        std::vector<AnsiString> vsTexts;
        ASSERT_EQ(oFile.ReadStringColumn(vsTexts, lCapacity, vlColumns[1], lSkip, bMerge, sPath.c_str()), 0);
        ASSERT_EQ(vsTexts, oPlain.ReadStringColumn(lCapacity, vlColumns[1], lSkip, bMerge, sPath));
        // Line numbers count from the file's start: the first row after the skip, the one after
        // it, the last row and a line past the end.
        for (long lLine : {lSkip, lSkip + 1, lRows + lSkip - 1, lRows + lSkip + 3}) {
            char acString[CSV_BUFFER_SIZE + 8];
            // Filled as CPlainReader::ReadString fills its own buffer, so a capacity of 0 compares
            // the same untouched bytes.
            std::memset(acString, 'u', sizeof(acString));
            acString[sizeof(acString) - 1] = '\0';
            ASSERT_EQ(oFile.ReadString(acString, lCapacity, vlColumns[2], lLine, bMerge, sPath.c_str()), 0);
            ASSERT_EQ(std::string(acString), oPlain.ReadString(lCapacity, vlColumns[2], lLine, bMerge, sPath))
                << "line " << lLine;
        }
    }
}

// Columns of a file large enough for their memory to come in large pages hold the values the
// reading per column gives, row by row, and read again into the same arrays give them again.
TEST(CSVFile, ColumnsOfALargeFileAreTheBitsOfTheReadingPerColumn)
{
    std::string sBytes;
    for (long i = 0; i < 600000; ++i) {
        sBytes += std::to_string(3800.0 + 0.01 * static_cast<double>(i)) + ";" + std::to_string(i % 977) +
                  (i % 5 == 0 ? ";;7\r\n" : "\r\n");
    }
    const std::string sPath = WriteFile(sBytes);
    CCSVFile oFile;
    oFile.SetSeparators(";");
    long lRows = 0;
    ASSERT_EQ(oFile.GetNumberRows(1, sPath.c_str(), lRows), 0);
    // The first of the 600000 lines is skipped.
    ASSERT_EQ(lRows, 599999);
    std::vector<std::vector<double>> vvfPlain(3, std::vector<double>(static_cast<size_t>(lRows)));
    for (long k = 0; k < 3; ++k) oFile.ReadColumn(lRows, k, 1, vvfPlain[k].data(), sPath.c_str(), true);

    std::vector<std::vector<double>> vvfColumns;
    // The second reading reuses the vectors filled by the first and must give the same values
    // again.
    for (int iReading = 0; iReading < 2; ++iReading) {
        long lOnePassRows = 0;
        ASSERT_EQ(oFile.ReadColumns(1, sPath.c_str(), {0, 1, 2}, true, lOnePassRows, vvfColumns), 0);
        ASSERT_EQ(lOnePassRows, lRows);
        ASSERT_EQ(vvfColumns.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            ASSERT_EQ(vvfColumns[k].size(), static_cast<size_t>(lRows));
            for (size_t r = 0; r < vvfColumns[k].size(); ++r)
                ASSERT_TRUE(SameBits(vvfColumns[k][r], vvfPlain[k][r])) << "column " << k << ", row " << r;
        }
    }
    // The file of several megabytes is deleted after the test.
    std::remove(sPath.c_str());
}

TEST(CSVFile, NumbersConvertToTheBitsOfTheCLibrarysConversion)
{
    // Many more numbers than the files hold, through the field of a row: short ones take
    // the exact product or quotient, long and extreme ones the library itself.
    std::mt19937 oGen(99);
    CCSVFile oFile;
    CPlainReader oPlain;
    oFile.SetSeparators(";");
    oPlain.SetSeparators(";");
    const char* const apcAround[] = {"", " ", "x", "\n", "abc", "1"};
    for (int i = 0; i < 200000; ++i) {
        const std::string sNumber = RandomNumber(oGen);
        // The text before the number is drawn from the first five entries, the text after it from
        // all six, so digits or letters can touch the number on either side.
        const std::string sRow = "0;" + std::string(apcAround[oGen() % 5]) + sNumber + apcAround[oGen() % 6];
        char acRow[CSV_BUFFER_SIZE], acPlainRow[CSV_BUFFER_SIZE];
        std::snprintf(acRow, sizeof(acRow), "%s", sRow.c_str());
        std::snprintf(acPlainRow, sizeof(acPlainRow), "%s", sRow.c_str());
        const double fValue = oFile.GetValue(acRow, 1, false);
        const double fPlain = oPlain.GetValue(acPlainRow, 1, false);
        ASSERT_TRUE(SameBits(fValue, fPlain)) << "\"" << sRow << "\": " << fValue << " against " << fPlain;
    }
    // The edges of the exact range and of the double's digits, both signs.
    for (const char* pc : {"9007199254740992", "9007199254740993", "1e22", "1e23", "123456789e-22", "1e-23",
                           "-0", "-0.0e5", "+0", "0e999999", "4.9e-324", "2.4703282292062327e-324", "1.7976931348623157e308",
                           "1.7976931348623159e308", "0.1", "-0.3", "6562,8", "3800.0100", "1e+", "1e-", "-.", "+-1"}) {
        char acRow[64], acPlainRow[64];
        std::snprintf(acRow, sizeof(acRow), "0;%s", pc);
        std::snprintf(acPlainRow, sizeof(acPlainRow), "0;%s", pc);
        const double fValue = oFile.GetValue(acRow, 1, false);
        const double fPlain = oPlain.GetValue(acPlainRow, 1, false);
        EXPECT_TRUE(SameBits(fValue, fPlain)) << pc << ": " << fValue << " against " << fPlain;
    }
}

using CSVFileDeathTest = testing::Test;

TEST_F(CSVFileDeathTest, NullArgumentsEndTheProgram)
{
    CCSVFile oFile;
    long lRows = 0;
    // Each null argument ends the process with exit code 3; the message names the condition and,
    // for the first, the source file.
    EXPECT_EXIT(oFile.GetNumberRows(0, NULL, lRows), testing::ExitedWithCode(3),
                "Assertion failed: FilePathAndName!=NULL, file CSVFileClass.cpp");
    EXPECT_EXIT(oFile.ReadColumn(1, 0, 0, NULL, "x", false), testing::ExitedWithCode(3),
                "Assertion failed: pcFilePathAndName!=NULL && pfValues!=NULL");
    EXPECT_EXIT(oFile.ReadString(NULL, 32, 0, 0, false, "x"), testing::ExitedWithCode(3),
                "Assertion failed: pcString!=NULL && pcFilePathAndName!=NULL");
    EXPECT_EXIT(oFile.SetSeparators(NULL), testing::ExitedWithCode(3), "Assertion failed: pcSeparators!=NULL");
    EXPECT_EXIT(oFile.SetColumnBorders(2, NULL), testing::ExitedWithCode(3), "Assertion failed: plColumns!=NULL");
    EXPECT_EXIT(oFile.SkipLines(1, NULL), testing::ExitedWithCode(3), "Assertion failed: in!=NULL");
}

}  // namespace
