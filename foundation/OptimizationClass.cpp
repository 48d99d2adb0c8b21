#include "foundation/OptimizationClass.h"

#include "foundation/UtilsClass.h"
#include "platform/system/SysAssert.h"
#include "platform/system/SysUtils.h"

#include <cmath>

COptimization::COptimization()
    : m_lNumberParameters(0),
      m_bIsOptimizationConfigured(false),
      m_bIsOptimized(false),
      m_fMinimumCost(0.0),
      m_bHasMinimumCost(false),
      m_fCurrentCost(0.0),
      m_ulDataArrayVersion(0)
{
}

void COptimization::SetNumberParameters(long lNumberParameters) { m_lNumberParameters = lNumberParameters; }

long COptimization::GetNumberParameters() const { return m_lNumberParameters; }

void COptimization::ResetOptimization()
{
    m_bIsOptimized = false;
    m_bHasMinimumCost = false;
}

bool COptimization::IsOptimized() const { return m_bIsOptimized; }

void COptimization::SetDataArray(const CMeasuredDataArray& oData)
{
    m_oDataArray = oData;
    ++m_ulDataArrayVersion;
    m_bHasMinimumCost = false;
    m_bIsOptimizationConfigured = true;
}

CMeasuredDataArray COptimization::GetDataArray() const { return m_oDataArray; }

CMeasuredDataArray& COptimization::CopyDataArray(CMeasuredDataArray& oDestination) const
{
    oDestination = m_oDataArray;
    return oDestination;
}

void COptimization::Optimize()
{
    SYS_ASSERT(m_bIsOptimizationConfigured);
    // The start point is the one to beat; while it is evaluated no cost of this search
    // exists yet.
    m_bHasMinimumCost = false;
    m_fMinimumCost = CostFunction();
    m_bHasMinimumCost = true;
    m_fCurrentCost = m_fMinimumCost;
    GridSearch(0);
    m_bIsOptimized = true;
}

inline void COptimization::EvaluateGridPoint()
{
    m_fCurrentCost = CostFunction();
    // Strictly cheaper only: of equal costs the point met first stays best.
    if (m_fCurrentCost < m_fMinimumCost) {
        for (SOptimizationParameter& oParameter : m_paoParameters) oParameter.fBestValue = oParameter.fValue;
        m_fMinimumCost = m_fCurrentCost;
    }
}

void COptimization::GridSearch(long lDepth)
{
    SYS_ASSERT(m_bIsOptimizationConfigured);
    // No parameter at this depth (none in use at all): nothing to vary.
    if (lDepth < 0 || lDepth >= m_lNumberParameters) return;

    SOptimizationParameter& oParameter = m_paoParameters[lDepth];
    const bool bInnermost = lDepth + 1 == m_lNumberParameters;
    const long lNumberSteps = oParameter.lNumberSteps;
    if (lNumberSteps == 0) {
        // Not varied: its current value is the only grid value.
        if (bInnermost) EvaluateGridPoint();
        else GridSearch(lDepth + 1);
        return;
    }
    // Both limits included; a negative number of steps gives no grid value.
    for (long i = 0; i <= lNumberSteps; ++i) {
        oParameter.fValue = GetValueAtIndex(oParameter.fLowerLimit, oParameter.fUpperLimit, i, lNumberSteps);
        if (bInnermost) EvaluateGridPoint();
        else GridSearch(lDepth + 1);
    }
}

void COptimization::Refine()
{
    SYS_ASSERT(m_bIsOptimizationConfigured);
    for (SOptimizationParameter& oParameter : m_paoParameters) oParameter.fValue = oParameter.fBestValue;

    bool bEvaluated = false;
    double fCurrent = 0.0;
    bool bMoved;
    do {
        bMoved = false;
        for (long p = 0; p < m_lNumberParameters; ++p) {
            SOptimizationParameter& oParameter = m_paoParameters[p];
            if (oParameter.lNumberSteps == 0) continue;

            // Start at half a grid step.
            double fStep = (oParameter.fUpperLimit - oParameter.fLowerLimit) / oParameter.lNumberSteps * 0.5;
            fCurrent = CostFunction();
            bEvaluated = true;
            do {
                const double fCentre = oParameter.fValue;
                // A probe beyond a limit is charged twice the running cost instead of evaluated.
                oParameter.fValue = fCentre - fStep;
                const double fLowerCost =
                    oParameter.fValue < oParameter.fLowerLimit ? 2.0 * fCurrent : CostFunction();
                oParameter.fValue = fCentre + fStep;
                const double fUpperCost =
                    oParameter.fValue > oParameter.fUpperLimit ? 2.0 * fCurrent : CostFunction();
                oParameter.fValue = fCentre;
                // Both probes are evaluated before either move; on a tie the lower one stands.
                if (fLowerCost < fCurrent) {
                    fCurrent = fLowerCost;
                    oParameter.fValue = fCentre - fStep;
                    bMoved = true;
                }
                if (fUpperCost < fCurrent) {
                    fCurrent = fUpperCost;
                    oParameter.fValue = fCentre + fStep;
                    bMoved = true;
                }
                fStep *= 0.5;
            } while (fStep > 0.001);
        }
    } while (bMoved);

    for (SOptimizationParameter& oParameter : m_paoParameters) oParameter.fBestValue = oParameter.fValue;
    // The running cost of the last parameter refined; unchanged when none was varied.
    if (bEvaluated) {
        m_fMinimumCost = fCurrent;
        m_bHasMinimumCost = true;
    }
}

namespace {

// Newton's iteration on E - e sin E = M (M in radians) from the start fStart, then the
// true anomaly in [0, 2 pi). Every division and result is checked, as floating point
// does not trap here. False when a step or the anomaly is not finite, or when the
// iteration needs 50 steps; fNu is then not to be used.
bool IterateKepler(double M, double fStart, double e, double& fNu)
{
    const double fPi = 3.141592653589793;
    double E = fStart;
    double fNext = E;
    int iSteps = 0;
    for (;;) {
        const double fDerivative = 1.0 - e * std::cos(E);
        if (fDerivative == 0.0) return false;
        fNext = E - (E - e * std::sin(E) - M) / fDerivative;
        ++iSteps;
        if (!std::isfinite(fNext) || fNext == 0.0) return false;
        if (std::fabs((E - fNext) / fNext) <= 1e-8 || iSteps >= 50) break;
        E = fNext;
    }
    E = fNext;

    const double fRatio = (1.0 + e) / (1.0 - e);
    if (fRatio < 0.0) return false;
    double fAnomaly = 2.0 * std::atan(std::sqrt(fRatio) * std::tan(E / 2.0));
    if (!std::isfinite(fAnomaly)) return false;
    if (fAnomaly > 2.0 * fPi) fAnomaly -= 2.0 * fPi;
    if (fAnomaly < 0.0) fAnomaly += 2.0 * fPi;
    fNu = fAnomaly;
    // A run whose stop test first succeeds on the 50th step counts as failed.
    return iSteps < 50;
}

}  // namespace

bool SolveKeplerEquation(double t, double T0, double P, double e, double& fNu)
{
    const double fPi = 3.141592653589793;

    // Mean anomaly in degrees, not reduced to one revolution. A zero period is the
    // caller's fault and ends its command.
    if (P == 0.0) throw EZeroDivide("Floating point division by zero");
    double M = (t - T0) * 360.0 / P;
    if (!std::isfinite(M) || !std::isfinite(e) || e >= 1.0) return false;
    // Keeps the iteration away from the exact solutions E = 0 and E = pi.
    if (M == 180.0 || M == 0.0) M += 1e-8;

    const double fMean = M * fPi / 180.0;
    if (IterateKepler(fMean, e >= 0.8 ? fPi : fMean, e, fNu)) return true;

    // Many revolutions from periastron, or a high eccentricity, can send the iteration
    // from those starts astray. On the mean anomaly of one revolution, [0, 360) degrees,
    // the start at pi converges for every e < 1; the anomaly is the same.
    double fReduced = std::fmod(M, 360.0);
    if (fReduced < 0.0) fReduced += 360.0;
    if (fReduced >= 360.0) fReduced = 0.0;  // a tiny negative rest rounds up to 360
    if (fReduced == 180.0 || fReduced == 0.0) fReduced += 1e-8;
    return IterateKepler(fReduced * fPi / 180.0, fPi, e, fNu);
}
