// The observer's table of radial velocities: one row per measured spectrum, one cell per
// identified line, with the coordinates and the laboratory line list it was measured with.
// It is kept in the project file and written to two text exports.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "analysis/InertialLinesClass.h"
#include "analysis/RadialVelocityClass.h"
#include "foundation/MeasuredDataArrayClass.h"

class CSpectrum;

// One cell of the table: the velocity measured from one identified line, or two for a
// line with two components. A cross-correlation cell has only fRadialVelocity1 (key 0).
struct SLineMeasurement {
    double fObservedWavelength1 = 0.0;  // fitted centre of the first Gaussian
    double fObservedWavelength2 = 0.0;  // second centre as the line holds it
    double fInertialWavelength = 0.0;   // laboratory wavelength of the identification
    double fRadialVelocity1 = 0.0;      // corrected velocity of the first component, km/s
    double fRadialVelocity2 = 0.0;      // km/s; 0 unless bIsDoubleLine
    int32_t lInertialLineIndex = 0;     // laboratory line index = column key
    bool bIsDoubleLine = false;         // the cell holds two velocities
};

// One row of the table: one spectrum.
struct SMeasurementRow {
    std::vector<SLineMeasurement> pasLineMeasurement;  // the cells, owned by the row
    int32_t lNumberLineMeasurements = 0;               // cells in use (= pasLineMeasurement.size())
    double fJulianDate = 0.0;                          // observation time, Julian date (UT)
    double fIntensitySum = 0.0;  // key: the spectrum's intensity sum; equal keys = same spectrum
};

class CMatrix : public CRadialVelocity, public CInertialLines {
public:
    // Size of the text buffer of GetValueText.
    static const int VALUE_TEXT_SIZE = 32;

    CMatrix();
    ~CMatrix();

    // The row of the spectrum's identified lines, replacing an earlier row of the same
    // spectrum and inserted in date order.
    void AddMeasurement(const CSpectrum* pSpectrum);
    // A row with a single cell of key 0 holding fRadialVelocity (km/s).
    void AddSingleMeasurement(const CSpectrum* pSpectrum, double fRadialVelocity);
    // False for NULL; true when a row's key equals the spectrum's intensity sum.
    bool IsSpectrumInMatrix(const CSpectrum* pSpectrum) const;
    // Deletes the first row keyed by the spectrum, if any.
    void RemoveSpectrum(const CSpectrum* pSpectrum);
    // A row outside 0 .. rows - 1 throws std::out_of_range.
    void DeleteRow(long lRow);
    // Removes the first cell of the ordinal's key from every row; a row left without
    // cells is deleted. Always marks the table unsaved.
    void DeleteColumn(long lOrdinal);
    // Removes the row's first cell of the ordinal's key (the row when it was its only
    // cell). A row outside the table throws std::out_of_range.
    void ClearCell(long lRow, long lOrdinal);
    // Removes all rows; coordinates and line list stay. The table counts as saved.
    void Clear();

    // Rows, and columns = number of distinct keys used by the cells.
    void GetDimension(long& lRows, long& lColumns) const;
    // Smallest and largest key of all cells and max - min + 1; 0, -1 and 0 without cells.
    long GetLineIndexRange(long& lMin, long& lMax) const;
    bool IsLineIndexUsed(long lKey) const;
    // The text of the row's cell in the column of the ordinal: "%6.2f" of the first
    // velocity, or "%6.2f/%6.2f" of both; "" with bValueExists false when the row has no
    // such cell. cValue holds VALUE_TEXT_SIZE characters; a longer text is cut. A row
    // outside the table throws std::out_of_range.
    void GetValueText(long lRow, long lOrdinal, char* cValue, bool& bRowExists, bool& bValueExists) const;
    // The same text for the column of a key (one of GetUsedKeys) instead of an ordinal: finding
    // the key of an ordinal walks the whole table, so a caller that fills every cell takes the
    // keys once.
    void GetValueTextOfKey(long lRow, long lKey, char* cValue, bool& bRowExists, bool& bValueExists) const;
    // The used keys in ascending order: the key of each column by its ordinal.
    std::vector<long> GetUsedKeys() const;
    // A row outside the table throws std::out_of_range.
    double GetJulianDate(long lRow) const;
    // x = Julian date of each row, y = mean first velocity of its cells (0 without cells).
    void GetMeanRadialVelocities(CMeasuredDataArray& oData) const;
    bool IsSaved() const;

    // The row of a spectrum: one cell per identified line; a line combined with its right
    // neighbour takes the neighbour's centre as its second position.
    SMeasurementRow CreateMeasurementRow(const CSpectrum* pSpectrum) const;
    // Replaces the first row of the same key and inserts the row before the first row of
    // an equal or later date; takes over the row's cells.
    void InsertMeasurementRow(SMeasurementRow sRow);

    // --- project file ---
    // Writes the table, its coordinates and its laboratory line list through
    // sys::WriteWholeFile (as a rule a failed save leaves the previous file as it was).
    // False, with the saved flag unchanged, when the file cannot be created or written;
    // *piError (when given) is then the system's reason, 0 for a failure that is none of the
    // system's (no name, the table not put into bytes), and 0 after a save.
    bool SaveMatrix(const char* cFileName, int* piError = NULL);
    // Reads and checks the whole file first; only a complete file replaces rows,
    // coordinates and line list. Stored names keep at most 31 characters, with or without
    // their terminating zero. False, with the table unchanged, for a file that ends early
    // or has bytes after its last line-list entry, or holds a negative count or one larger
    // than the file.
    bool LoadMatrix(const char* cFileName);

    // --- text exports (lines end with CR LF) ---
    // The whole table as fixed-width cells joined by ";": two heading lines with the
    // laboratory names and wavelengths, then one line per row. One column per key of the
    // cells' range that the laboratory list holds (blank where no cell uses it), and one
    // per used key outside the list. False when the file cannot be created or written,
    // *piError given as by SaveMatrix.
    bool DumpMatrix(const char* cFileName, int* piError = NULL) const;
    // One tab-separated line per group of rows within fThreshold days of the group's
    // first row: date, mean velocity and scatter (and those of the second component).
    // False when the file cannot be created or written, *piError given as by SaveMatrix.
    bool ExportResults(double fThreshold, const char* cFileName, int* piError = NULL) const;
    // The line of the group of rows lBegin .. lEnd, dated fJulianDate.
    void WriteResultLine(long lBegin, long lEnd, double fJulianDate, std::ostream& oOutput) const;

private:
    // The ordinal-th used key; an ordinal outside the used columns gives max + 1, which no
    // cell carries.
    long GetKeyOfOrdinal(long lOrdinal) const;

    std::vector<SMeasurementRow> m_vMeasurementRow;  // ascending fJulianDate when built here
    bool m_bIsSaved;  // no change since construction, Clear, SaveMatrix or LoadMatrix
};
