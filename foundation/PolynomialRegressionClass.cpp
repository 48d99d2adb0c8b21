#include "foundation/PolynomialRegressionClass.h"

#include "platform/system/SysAssert.h"

#include <cmath>

CPolynomialRegression::CPolynomialRegression() : m_oCoefficients(6, 6), m_fEpsilon(1e-12) {}

void CPolynomialRegression::Fit(long lOrder, const double* fXValues, const double* fYValues, long lArraySize)
{
    SYS_ASSERT(fXValues!=NULL && fYValues!=NULL && lOrder>0 && lArraySize>0);
    const std::size_t m = static_cast<std::size_t>(lOrder) + 1;

    // Normal equations: M[q][j] = sum x^(q+j), r[q] = sum x^q * y, summed in index order.
    math::matrix<double> oM(m, m);
    math::matrix<double> oR(m, 1);
    for (std::size_t q = 0; q < m; ++q) {
        for (std::size_t j = 0; j < m; ++j) {
            double fSum = 0.0;
            for (long i = 0; i < lArraySize; ++i) fSum += std::pow(fXValues[i], static_cast<double>(q + j));
            oM(q, j) = fSum;
        }
        double fSum = 0.0;
        for (long i = 0; i < lArraySize; ++i) fSum += std::pow(fXValues[i], static_cast<double>(q)) * fYValues[i];
        oR(q, 0) = fSum;
    }

    // Assigned only once the inversion has succeeded, so a singular system keeps the old fit.
    m_oCoefficients = !oM * oR;
}

double CPolynomialRegression::Evaluate(double fX) const
{
    if (std::fabs(fX) < m_fEpsilon) fX = m_fEpsilon;
    double fSum = 0.0;
    for (std::size_t k = 0; k < m_oCoefficients.RowNo(); ++k)
        fSum += m_oCoefficients(k, 0) * std::pow(fX, static_cast<double>(k));
    return fSum;
}
