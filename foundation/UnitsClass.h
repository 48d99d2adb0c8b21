// Tells nanometres from angstrom by the size of a wavelength and converts an array
// of wavelengths to angstrom.
#pragma once

class CUnits {
public:
    // A wavelength below 2500 is taken as nanometres.
    bool IsNanometer(double fValue) const;
    // Multiplies each of the lNumberValues values by 10 (nanometres to angstrom).
    void ConvertToAngstrom(double* paValues, long lNumberValues) const;
};
