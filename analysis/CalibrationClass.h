// Wavelength calibration: pairs of a measured line position and the reference
// wavelength of a calibration-lamp line, turned into a least-squares polynomial of order
// 1 to 4 or a piecewise-linear curve through the points, and applied to a spectrum.
#pragma once

#include "analysis/InertialLinesClass.h"
#include "foundation/PolynomialRegressionClass.h"

#include <vector>

// One calibration point.
struct SCalibrationPoint {
    double fX;       // measured position on the uncalibrated scale; mean of the merged measurements
    double fLambda;  // reference wavelength
    long lCount;     // number of measurements averaged into fX
};

// The reference line list of the lamp is the CInertialLines part, the fitted
// polynomial the CPolynomialRegression part.
class CCalibration : public CInertialLines, public CPolynomialRegression {
public:
    // Modes: 0 .. 3 polynomial of order 1 .. 4, 4 sampling points (piecewise linear),
    // 5 (and any other value) no calibration.
    CCalibration();

    // A measurement closer than 5.0 to a point is averaged into it (its wavelength
    // stays); otherwise a new point is inserted in ascending order of position.
    void AddCalibrationPoint(double fX, double fLambda);
    // Inserts before the point at lIndex (the count appends); another index is ignored.
    void InsertCalibrationPoint(long lIndex, const SCalibrationPoint& oPoint);
    // An index outside 0 .. count - 1 changes nothing.
    void DeleteCalibrationPoint(long lIndex);
    // Removes the points; mode and polynomial stay.
    void ClearCalibrationPoints();
    long GetCalibrationPointCount() const;
    void GetCalibrationPoint(unsigned long lIndex, double& fX, double& fLambda) const;
    void SetCalibrationMode(unsigned char cCalibrationMode);

    // Fits the polynomial of the current mode to the points, lowering the order to the
    // number of points - 1 when there are too few (bReduced then set). False without
    // points (bReduced untouched), and false with bReduced set for a single point in a
    // polynomial mode, where no polynomial can be fitted and the old one stays. The
    // other modes fit nothing and give true.
    bool Fit(bool& bReduced);
    // Replaces every position by its calibrated value; false, the array unchanged, with
    // fewer than 2 points.
    bool CalibrateValues(long lNumberValues, double* fXValues);
    double GetCalibratedValue(double fX) const;
    // The straight segment through the two points around fX, extended at both ends;
    // fX unchanged with fewer than 2 points.
    double InterpolateSamplingPoints(double fX) const;
    // Mean square and largest magnitude of the polynomial's residuals at the points;
    // false (both 0) in sampling-point mode or without points.
    bool GetDeviations(double& fMeanSquare, double& fMaximum) const;

private:
    std::vector<SCalibrationPoint> m_vCalibrationPoint;  // ascending fX
    unsigned char m_cCalibrationMode;
};
