#include "foundation/OptimizationClass.h"

#include "foundation/UtilsClass.h"
#include "foundation/WorkerPoolClass.h"
#include "platform/system/SysAssert.h"
#include "platform/system/SysUtils.h"

#include <cmath>
#include <cstring>
#include <limits>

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
    if (!GridSearchOnWorkers()) GridSearch(0);
    m_bIsOptimized = true;
}

std::unique_ptr<COptimization::CGridWorker> COptimization::NewCostWorker() const { return nullptr; }

std::unique_ptr<COptimization::CGridWorker> COptimization::NewGridWorker() const
{
    std::unique_ptr<CGridWorker> pWorker = NewCostWorker();
    if (pWorker && pWorker->CostClass() != typeid(*this)) return nullptr;
    return pWorker;
}

bool COptimization::GridSearchOnWorkers()
{
    const long lLevels = m_lNumberParameters;
    if (lLevels < 1 || static_cast<std::size_t>(lLevels) > m_paoParameters.size()) return false;

    // The grid values of each level as GridSearch sets them: its kept values (taken here,
    // before the workers only read them), GetValueAtIndex for a grid too fine to keep, or
    // the current value of a parameter that is not varied.
    std::vector<std::uint64_t> aulSize(static_cast<std::size_t>(lLevels));
    std::vector<const double*> apafKept(static_cast<std::size_t>(lLevels));
    std::uint64_t ulPoints = 1;
    for (long d = 0; d < lLevels; ++d) {
        const SOptimizationParameter& oParameter = m_paoParameters[d];
        // A negative number of steps leaves part of the grid unvisited: GridSearch's own case.
        if (oParameter.lNumberSteps < 0) return false;
        aulSize[d] = static_cast<std::uint64_t>(oParameter.lNumberSteps) + 1;
        apafKept[d] = GridValues(d);
        // A grid with more points than can be counted would not end anyway.
        if (ulPoints > (std::uint64_t(1) << 62) / aulSize[d]) return false;
        ulPoints *= aulSize[d];
    }
    auto ValueAt = [&](long d, std::uint64_t i) {
        const SOptimizationParameter& oParameter = m_paoParameters[d];
        if (oParameter.lNumberSteps == 0) return oParameter.fValue;
        if (apafKept[d] != nullptr) return apafKept[d][i];
        return GetValueAtIndex(oParameter.fLowerLimit, oParameter.fUpperLimit, static_cast<long>(i),
                               oParameter.lNumberSteps);
    };
    // The grid point of a position in the order of the scan: the index of each level.
    auto Decode = [&](std::uint64_t ulPoint, std::vector<std::uint64_t>& aulIndex) {
        for (long d = lLevels - 1; d >= 0; --d) {
            aulIndex[d] = ulPoint % aulSize[d];
            ulPoint /= aulSize[d];
        }
    };

    // The pieces are runs of whole rows of the last parameter, in the order of the scan.
    const std::uint64_t ulRow = lLevels > 1 ? aulSize[lLevels - 1] : 1;
    const CWorkerPool::SPieces oPieces = CWorkerPool::Split(static_cast<std::size_t>(ulPoints / ulRow));

    struct SPieceBest {
        bool bFound = false;
        double fCost = std::numeric_limits<double>::infinity();
        std::uint64_t ulPoint = 0;  // position in the order of the scan
    };
    std::vector<SPieceBest> aoBest(oPieces.nPieces);
    try {
        // Each worker is made on its own thread, so that its scratch lies in that thread's
        // memory and not in the same cache lines as another's.
        if (!NewGridWorker()) return false;
        std::vector<std::unique_ptr<CGridWorker>> apWorkers(static_cast<std::size_t>(oPieces.lWorkers));
        CWorkerPool::Run(oPieces.nPieces, oPieces.lWorkers, [&](std::size_t nPiece, long lWorker) {
            std::unique_ptr<CGridWorker>& pWorker = apWorkers[static_cast<std::size_t>(lWorker)];
            if (!pWorker) pWorker = NewGridWorker();
            const std::uint64_t ulFirst = oPieces.First(nPiece);
            std::vector<std::uint64_t> aulIndex(static_cast<std::size_t>(lLevels));
            std::vector<double> afValues(static_cast<std::size_t>(lLevels));
            Decode(ulFirst * ulRow, aulIndex);
            for (long d = 0; d < lLevels; ++d) afValues[d] = ValueAt(d, aulIndex[d]);
            CGridWorker& oWorker = *pWorker;
            SPieceBest& oBest = aoBest[nPiece];
            const std::uint64_t ulEnd = oPieces.End(nPiece) * ulRow;
            for (std::uint64_t ulPoint = ulFirst * ulRow; ulPoint < ulEnd; ++ulPoint) {
                const double fCost = oWorker.Cost(afValues.data());
                // The first of the cheapest of the piece; +infinity never beats anything.
                if (fCost < oBest.fCost) {
                    oBest.bFound = true;
                    oBest.fCost = fCost;
                    oBest.ulPoint = ulPoint;
                }
                // The next grid point: the last parameter fastest.
                for (long d = lLevels - 1; d >= 0; --d) {
                    if (++aulIndex[d] < aulSize[d]) {
                        afValues[d] = ValueAt(d, aulIndex[d]);
                        break;
                    }
                    aulIndex[d] = 0;
                    afValues[d] = ValueAt(d, 0);
                }
            }
        });
    } catch (...) {
        // The search on one thread then stops where this one has stopped, with the state
        // it leaves there.
        return false;
    }

    // The pieces' best in the order of the scan, each against the best before it, strictly.
    const SPieceBest* pWinner = nullptr;
    double fMinimum = m_fMinimumCost;
    for (const SPieceBest& oBest : aoBest) {
        if (oBest.bFound && oBest.fCost < fMinimum) {
            fMinimum = oBest.fCost;
            pWinner = &oBest;
        }
    }
    if (pWinner) {
        std::vector<std::uint64_t> aulIndex(static_cast<std::size_t>(lLevels));
        Decode(pWinner->ulPoint, aulIndex);
        for (std::size_t k = 0; k < m_paoParameters.size(); ++k)
            m_paoParameters[k].fBestValue =
                static_cast<long>(k) < lLevels ? ValueAt(static_cast<long>(k), aulIndex[k]) : m_paoParameters[k].fValue;
        m_fMinimumCost = fMinimum;
    }
    // Where GridSearch leaves the parameters: each varied one at its last grid value; and
    // the cost of that last point, taken as the scan took it, after every other point.
    for (long d = 0; d < lLevels; ++d) m_paoParameters[d].fValue = ValueAt(d, aulSize[d] - 1);
    m_fCurrentCost = CostFunction();
    return true;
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

const double* COptimization::GridValues(long lDepth)
{
    // Finer grids take long enough to compute their values on the way.
    const long MOST_KEPT_STEPS = 4096;
    const SOptimizationParameter& oParameter = m_paoParameters[lDepth];
    if (oParameter.lNumberSteps <= 0 || oParameter.lNumberSteps > MOST_KEPT_STEPS) return nullptr;
    // Sized for every level before any is used: a deeper level never moves this one.
    if (m_aoGridLevels.size() < static_cast<std::size_t>(m_lNumberParameters))
        m_aoGridLevels.resize(static_cast<std::size_t>(m_lNumberParameters));
    SGridLevel& oLevel = m_aoGridLevels[lDepth];
    std::uint64_t aulKey[3] = {0, 0, static_cast<std::uint64_t>(oParameter.lNumberSteps)};
    std::memcpy(&aulKey[0], &oParameter.fLowerLimit, sizeof aulKey[0]);
    std::memcpy(&aulKey[1], &oParameter.fUpperLimit, sizeof aulKey[1]);
    if (oLevel.afValues.empty() || std::memcmp(aulKey, oLevel.aulKey, sizeof aulKey) != 0) {
        oLevel.afValues.resize(static_cast<std::size_t>(oParameter.lNumberSteps) + 1);
        for (long i = 0; i <= oParameter.lNumberSteps; ++i)
            oLevel.afValues[i] =
                GetValueAtIndex(oParameter.fLowerLimit, oParameter.fUpperLimit, i, oParameter.lNumberSteps);
        std::memcpy(oLevel.aulKey, aulKey, sizeof aulKey);
    }
    return oLevel.afValues.data();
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
    const double* pafValues = GridValues(lDepth);
    for (long i = 0; i <= lNumberSteps; ++i) {
        oParameter.fValue =
            pafValues ? pafValues[i] : GetValueAtIndex(oParameter.fLowerLimit, oParameter.fUpperLimit, i, lNumberSteps);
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

const double PI = 3.141592653589793;
// Newton's iteration has failed when it needs this many steps.
const int KEPLER_STEP_LIMIT = 50;
// Measurements solved side by side, so that the processor overlaps their iterations.
const std::size_t KEPLER_LANES = 8;

// The mean anomaly in degrees, not reduced to one revolution, nudged off the exact
// solutions E = 0 and E = pi; false for a time or eccentricity without a solution. A zero
// period is the caller's fault and ends its command.
bool MeanAnomalyDegrees(double t, double T0, double P, double e, double& M)
{
    if (P == 0.0) throw EZeroDivide("Floating point division by zero");
    M = (t - T0) * 360.0 / P;
    if (!std::isfinite(M) || !std::isfinite(e) || e >= 1.0) return false;
    // Keeps the iteration away from the exact solutions E = 0 and E = pi.
    if (M == 180.0 || M == 0.0) M += 1e-8;
    return true;
}

// One Newton step on E - e sin E = M (M in radians) from E, whose sine and cosine are
// given: false when the step is not finite; bDone when the iteration stops there
// (converged or out of steps).
inline bool KeplerStep(double E, double fSinE, double fCosE, double M, double e, double& fNext, int& iSteps,
                       bool& bDone)
{
    const double fDerivative = 1.0 - e * fCosE;
    if (fDerivative == 0.0) return false;
    fNext = E - (E - e * fSinE - M) / fDerivative;
    ++iSteps;
    if (!std::isfinite(fNext) || fNext == 0.0) return false;
    bDone = std::fabs((E - fNext) / fNext) <= 1e-8 || iSteps >= KEPLER_STEP_LIMIT;
    return true;
}

// The true anomaly in [0, 2 pi) of the eccentric anomaly E; fRootRatio is
// sqrt((1 + e) / (1 - e)). False when it is not finite.
inline bool TrueAnomaly(double E, double fRootRatio, double& fNu)
{
    double fAnomaly = 2.0 * std::atan(fRootRatio * std::tan(E / 2.0));
    if (!std::isfinite(fAnomaly)) return false;
    if (fAnomaly > 2.0 * PI) fAnomaly -= 2.0 * PI;
    if (fAnomaly < 0.0) fAnomaly += 2.0 * PI;
    fNu = fAnomaly;
    return true;
}

// sqrt((1 + e) / (1 - e)) of the half-angle formula; false where it has no root.
inline bool RootRatio(double e, double& fRootRatio)
{
    const double fRatio = (1.0 + e) / (1.0 - e);
    if (fRatio < 0.0) return false;
    fRootRatio = std::sqrt(fRatio);
    return true;
}

// Newton's iteration on E - e sin E = M (M in radians) from the start fStart, then the
// true anomaly in [0, 2 pi). Every division and result is checked, as floating point
// does not trap here. False when a step or the anomaly is not finite, or when the
// iteration needs 50 steps; fNu is then not to be used.
bool IterateKepler(double M, double fStart, double e, double& fNu)
{
    double E = fStart;
    double fNext = E;
    int iSteps = 0;
    bool bDone = false;
    do {
        if (!KeplerStep(E, std::sin(E), std::cos(E), M, e, fNext, iSteps, bDone)) return false;
        E = fNext;
    } while (!bDone);

    double fRootRatio;
    if (!RootRatio(e, fRootRatio) || !TrueAnomaly(E, fRootRatio, fNu)) return false;
    // A run whose stop test first succeeds on the 50th step counts as failed.
    return iSteps < KEPLER_STEP_LIMIT;
}

// Many revolutions from periastron, or a high eccentricity, can send the iteration from
// the first starts astray. On the mean anomaly of one revolution, [0, 360) degrees, the
// start at pi converges for every e < 1; the anomaly is the same. M in degrees.
bool RetryOnOneRevolution(double M, double e, double& fNu)
{
    double fReduced = std::fmod(M, 360.0);
    if (fReduced < 0.0) fReduced += 360.0;
    if (fReduced >= 360.0) fReduced = 0.0;  // a tiny negative rest rounds up to 360
    if (fReduced == 180.0 || fReduced == 0.0) fReduced += 1e-8;
    return IterateKepler(fReduced * PI / 180.0, PI, e, fNu);
}

}  // namespace

bool SolveKeplerEquation(double t, double T0, double P, double e, double& fNu)
{
    double M;
    if (!MeanAnomalyDegrees(t, T0, P, e, M)) return false;
    const double fMean = M * PI / 180.0;
    if (IterateKepler(fMean, e >= 0.8 ? PI : fMean, e, fNu)) return true;
    return RetryOnOneRevolution(M, e, fNu);
}

bool SolveKeplerEquations(const double* pafT, std::size_t n, double T0, double P, double e, double* pafNu)
{
    // Each measurement goes through the very steps of SolveKeplerEquation. Only the first
    // iterations of KEPLER_LANES measurements run in rounds: the sines and cosines of all
    // of them, then their steps, so that the processor overlaps the independent work.
    double fRootRatio = 0.0;
    const bool bHasRoot = RootRatio(e, fRootRatio);
    for (std::size_t i0 = 0; i0 < n; i0 += KEPLER_LANES) {
        const std::size_t nLanes = n - i0 < KEPLER_LANES ? n - i0 : KEPLER_LANES;
        double afDegrees[KEPLER_LANES], afMean[KEPLER_LANES], afE[KEPLER_LANES];
        double afSin[KEPLER_LANES], afCos[KEPLER_LANES];
        int aiSteps[KEPLER_LANES];
        bool abFailed[KEPLER_LANES];
        std::size_t anRunning[KEPLER_LANES];  // lanes still iterating
        std::size_t nRunning = 0;
        for (std::size_t l = 0; l < nLanes; ++l) {
            if (!MeanAnomalyDegrees(pafT[i0 + l], T0, P, e, afDegrees[l])) return false;
            afMean[l] = afDegrees[l] * PI / 180.0;
            afE[l] = e >= 0.8 ? PI : afMean[l];
            aiSteps[l] = 0;
            abFailed[l] = false;
            anRunning[nRunning++] = l;
        }
        while (nRunning > 0) {
            for (std::size_t r = 0; r < nRunning; ++r) {
                const std::size_t l = anRunning[r];
                afSin[l] = std::sin(afE[l]);
                afCos[l] = std::cos(afE[l]);
            }
            std::size_t nStillRunning = 0;
            for (std::size_t r = 0; r < nRunning; ++r) {
                const std::size_t l = anRunning[r];
                bool bDone = false;
                if (!KeplerStep(afE[l], afSin[l], afCos[l], afMean[l], e, afE[l], aiSteps[l], bDone))
                    abFailed[l] = true;
                else if (!bDone)
                    anRunning[nStillRunning++] = l;
            }
            nRunning = nStillRunning;
        }
        for (std::size_t l = 0; l < nLanes; ++l) {
            double& fNu = pafNu[i0 + l];
            const bool bSolved = !abFailed[l] && bHasRoot && TrueAnomaly(afE[l], fRootRatio, fNu) &&
                                 aiSteps[l] < KEPLER_STEP_LIMIT;
            if (!bSolved && !RetryOnOneRevolution(afDegrees[l], e, fNu)) return false;
        }
    }
    return true;
}
