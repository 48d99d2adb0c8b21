// Least-squares polynomial of a given order through pairs (x, y), fitted through the
// normal equations, and its value at any x; the base of the wavelength calibration.
#pragma once

#include "foundation/MatrixKit.h"

class CPolynomialRegression {
public:
    CPolynomialRegression();

    // Replaces the coefficients by the least-squares polynomial of degree lOrder through
    // the lArraySize pairs. A singular normal matrix raises math::matrix_error and the
    // previous coefficients stay.
    void Fit(long lOrder, const double* fXValues, const double* fYValues, long lArraySize);

    // The polynomial at fX; |fX| below m_fEpsilon is taken as m_fEpsilon.
    double Evaluate(double fX) const;

private:
    math::matrix<double> m_oCoefficients;  // column vector, row k the coefficient of x^k
    double m_fEpsilon;                     // smallest magnitude of x that Evaluate uses
};
