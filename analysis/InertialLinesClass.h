// A list of named reference wavelengths (laboratory lines or the lines of a calibration
// lamp) read from a line-list file, with the name of the file it came from.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/CSVFileClass.h"

class CInertialLines : public CCSVFile {
public:
    // Length of a line name or file name with its terminating NUL.
    static const int NAME_SIZE = 32;

    CInertialLines();

    // Replaces the list by the lines of a line-list file: one line per text line,
    // name ";" or tab wavelength; a list whose first wavelength is below 2500 is taken
    // as nanometres and converted to angstrom. False (empty list) when the file cannot
    // be read or holds no line.
    bool LoadInertialLines(const char* cFileName);
    void FreeSpectralLines();
    // The line nearest to fWavelength (the lower index on equal distances); false
    // when the list is empty. cLineName holds NAME_SIZE characters.
    bool GetNearestSpectralLine(double fWavelength, long& lIndex, double& fInertialWavelength, char* cLineName);
    bool GetSpectralLine(long Index, double& fInertialWavelength, char* cLineName);
    long GetNumberSpectralLines() const;
    // The list's file name as the caller stores it (at most 31 characters kept).
    void SetFileName(const char* cFileName);
    void GetFileName(char* cFileName) const;

    // The line-list section of the project file, little-endian: int32 length and the
    // characters of the file name, int32 number of lines, then per line int32 length
    // of the name + 1, the name with its NUL, float64 wavelength.
    void WriteToStream(std::ostream& oStream) const;
    // Replaces file name and list by the section read from the stream. False, with an
    // empty list and file name, when the stream ends early or holds a negative length
    // or count; overlong names keep their first 31 characters.
    bool ReadFromStream(std::istream& oStream);

protected:
    long m_lNumberSpectralLines;                    // number of lines n
    std::vector<std::string> m_asSpectralLineName;  // n names, at most 31 characters each
    std::vector<double> m_afInertialWavelength;     // n wavelengths, angstrom as a rule
    char m_cFileName[NAME_SIZE];                    // name of the list's file
};
