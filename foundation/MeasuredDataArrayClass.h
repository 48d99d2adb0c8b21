// A pair of equally long arrays of doubles (x and y) with their common length: the
// exchange type of the analysis layer (spectra, data windows, correlation grids).
#pragma once

#include <memory>

class CMeasuredDataArray {
public:
    CMeasuredDataArray();
    CMeasuredDataArray(const CMeasuredDataArray& oOther);
    CMeasuredDataArray& operator=(const CMeasuredDataArray& oOther);
    // Takes over the other's arrays without copying them; the other is left empty.
    CMeasuredDataArray(CMeasuredDataArray&& oOther) noexcept;
    CMeasuredDataArray& operator=(CMeasuredDataArray&& oOther) noexcept;
    ~CMeasuredDataArray();

    // Frees both arrays; the size becomes 0.
    void Reset();
    // Reset, then lArraySize pairs of 0.0; a size of 0 or less leaves the array empty.
    void SetArraySize(long lArraySize);
    long GetArraySize() const;

    void SetX(long lIndex, double fValue);
    void SetY(long lIndex, double fValue);
    double GetX(long lIndex) const;
    double GetY(long lIndex) const;
    // The x and the y values as arrays of GetArraySize() entries (null when empty), for
    // loops that read them all; valid until the array changes.
    const double* GetXValues() const;
    const double* GetYValues() const;

    // Copies lArraySize pairs; both sources may be the same array.
    void SetData(const double* pfaValuesX, const double* pfaValuesY, long lArraySize);

    // Keeps pairs lFirst .. lLast (clamped to the array); an empty range empties it.
    void Crop(long lFirst, long lLast);
    // Natural logarithm of every x (x <= 0 gives -inf or NaN, as std::log does).
    void LogX();
    // Index of the x nearest to fValue by bisection; x must be ascending. A value
    // halfway between two neighbours gives the upper index.
    long FindNearestIndex(double fValue) const;

private:
    std::unique_ptr<double[]> m_pafx;  // x values, as the user of the array decides
    std::unique_ptr<double[]> m_pafy;  // y values
    long m_lArraySize;                 // number of pairs; 0 exactly when no arrays exist
};
