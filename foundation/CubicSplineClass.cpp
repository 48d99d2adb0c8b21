#include "foundation/CubicSplineClass.h"

#include "foundation/MatrixKit.h"
#include "platform/system/SysAssert.h"
#include "platform/system/SysUtils.h"

#include <cmath>
#include <iostream>

namespace {

// Gaussian elimination with partial pivoting and back substitution on a tridiagonal
// system, kept on its bands (plus the one band of fill-in a row exchange makes). It
// performs the same row exchanges and the same arithmetic as the dense elimination, so
// the solution is the dense one, in O(n). The entry left of the diagonal in row r > 0 is
// h_r = x_(r+1) - x_r of the points pafX, afSuper[r] the one right of it (the last
// unused). afRhs receives the solution.
void SolveTridiagonal(const double* pafX, std::vector<double>& afDiag, std::vector<double>& afSuper,
                      std::vector<double>& afRhs)
{
    const std::size_t n = afDiag.size();
    if (n == 0) return;
    std::vector<double> afSuper2(n, 0.0);  // second super-diagonal, filled by row exchanges
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double fBelow = pafX[k + 2] - pafX[k + 1];
        if (std::fabs(afDiag[k]) >= std::fabs(fBelow)) {
            // The diagonal is the pivot (the first of equal magnitudes stays).
            if (afDiag[k] == 0.0) throw math::matrix_error("matrixT::Solve(): Singular matrix!");
            const double fFactor = fBelow / afDiag[k];
            afDiag[k + 1] -= fFactor * afSuper[k];
            afRhs[k + 1] -= fFactor * afRhs[k];
        } else {
            // Exchange rows k and k + 1, then eliminate.
            const double fFactor = afDiag[k] / fBelow;
            afDiag[k] = fBelow;
            const double fOldDiag = afDiag[k + 1];
            afDiag[k + 1] = afSuper[k] - fFactor * fOldDiag;
            if (k + 2 < n) {
                afSuper2[k] = afSuper[k + 1];
                afSuper[k + 1] = -fFactor * afSuper[k + 1];
            }
            afSuper[k] = fOldDiag;
            const double fOldRhs = afRhs[k];
            afRhs[k] = afRhs[k + 1];
            afRhs[k + 1] = fOldRhs - fFactor * afRhs[k + 1];
        }
    }
    if (afDiag[n - 1] == 0.0) throw math::matrix_error("matrixT::Solve(): Singular matrix!");

    afRhs[n - 1] /= afDiag[n - 1];
    if (n < 2) return;
    afRhs[n - 2] = (afRhs[n - 2] - afSuper[n - 2] * afRhs[n - 1]) / afDiag[n - 2];
    for (std::size_t k = n - 2; k-- > 0;)
        afRhs[k] = (afRhs[k] - afSuper[k] * afRhs[k + 1] - afSuper2[k] * afRhs[k + 2]) / afDiag[k];
}

}  // namespace

CCubicSpline::CCubicSpline() : m_n(0), m_bAscending(false) {}

void CCubicSpline::SetData(const CMeasuredDataArray& oPoints)
{
    const long N = oPoints.GetArraySize();
    SYS_ASSERT(N>1);
    m_n = N - 1;
    m_pafD.assign(static_cast<std::size_t>(N), 0.0);
    m_pafC.assign(static_cast<std::size_t>(N), 0.0);
    m_pafB.assign(static_cast<std::size_t>(N), 0.0);
    m_oPoints = oPoints;
    ComputeCoefficients();
}

void CCubicSpline::ComputeCoefficients()
{
    const long N = m_n;
    const double* afX = m_oPoints.GetXValues();
    const double* afY = m_oPoints.GetYValues();
    m_bAscending = true;
    for (long i = 0; i < N && m_bAscending; ++i) m_bAscending = afX[i] < afX[i + 1];
    // h_i = x_(i+1) - x_i, taken where it is used.
    for (long i = 0; i < N; ++i) {
        // Floating point does not trap here; equal neighbours are the caller's fault.
        if (afX[i + 1] - afX[i] == 0.0) throw EZeroDivide("Floating point division by zero");
    }

    // The inner quadratic coefficients c_1 .. c_(N-1): row r = i - 1 of the tridiagonal
    // system; its entries left of the diagonal are h_(i-1) (none in the first row).
    const std::size_t nUnknowns = static_cast<std::size_t>(N - 1);
    std::vector<double> afDiag(nUnknowns), afSuper(nUnknowns), afRhs(nUnknowns);
    for (long i = 1; i <= N - 1; ++i) {
        const std::size_t r = static_cast<std::size_t>(i - 1);
        const double h0 = afX[i] - afX[i - 1], h1 = afX[i + 1] - afX[i];
        afDiag[r] = 2.0 * (afX[i + 1] - afX[i - 1]);
        afSuper[r] = i < N - 1 ? h1 : 0.0;
        afRhs[r] = 3.0 * ((afY[i + 1] - afY[i]) / h1 - (afY[i] - afY[i - 1]) / h0);
    }
    try {
        SolveTridiagonal(afX, afDiag, afSuper, afRhs);
    } catch (const math::matrix_error& e) {
        std::cerr << "Error: " << e.what() << std::endl;
        return;
    }

    m_pafC[0] = 0.0;
    m_pafC[N] = 0.0;
    for (long i = 1; i <= N - 1; ++i) m_pafC[i] = afRhs[i - 1];
    for (long i = 0; i < N; ++i) {
        const double h = afX[i + 1] - afX[i];
        m_pafB[i] = (afY[i + 1] - afY[i]) / h - h * (m_pafC[i + 1] - m_pafC[i]) / 3.0 - h * m_pafC[i];
        m_pafD[i] = ((m_pafC[i + 1] - m_pafC[i]) / h) / 3.0;
    }
}

double CCubicSpline::Evaluate(double fX) const
{
    SYS_ASSERT(m_n>0);
    return EvaluateOnInterval(FindInterval(fX), fX);
}

double CCubicSpline::EvaluateNear(double fX, long& lInterval) const
{
    SYS_ASSERT(m_n>0);
    long i;
    if (!m_bAscending || std::isnan(fX)) {
        // Out of order points have no walk to the bisection's interval, and no point lies
        // at or below a NaN.
        i = FindInterval(fX);
    } else {
        // On ascending points the number of inner points at or below fX is where both
        // walks stop, from wherever they start.
        const double* afX = m_oPoints.GetXValues();
        i = lInterval < 0 ? 0 : (lInterval > m_n - 1 ? m_n - 1 : lInterval);
        while (i < m_n - 1 && afX[i + 1] <= fX) ++i;
        while (i > 0 && afX[i] > fX) --i;
    }
    lInterval = i;
    return EvaluateOnInterval(i, fX);
}

long CCubicSpline::FindInterval(double fX) const
{
    // The first interval with x_i <= fX < x_(i+1), the first one below x_0 and the last
    // one from x_(N-1) on (x_N included).
    const double* afX = m_oPoints.GetXValues();
    long lLow = 1;
    long lHigh = m_n;
    while (lLow < lHigh) {
        const long lMid = lLow + (lHigh - lLow) / 2;
        if (afX[lMid] <= fX) lLow = lMid + 1;
        else lHigh = lMid;
    }
    return lLow - 1;
}

double CCubicSpline::EvaluateOnInterval(long i, double fX) const
{
    const double t = fX - m_oPoints.GetXValues()[i];
    return m_pafD[i] * t * t * t + m_pafC[i] * t * t + m_pafB[i] * t + m_oPoints.GetYValues()[i];
}
