#include "analysis/PDMClass.h"

#include "foundation/WorkerPoolClass.h"
#include "platform/system/SysAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {
// Trials whose costs are taken before the best of them is chosen: a long range is scanned
// in rounds, so that the costs of a round fit in memory.
const std::size_t TRIALS_PER_ROUND = 1 << 16;
// Trials that a piece of work takes at least: enough to outweigh handing out the piece.
const std::size_t TRIALS_PER_UNIT = 8;
}  // namespace

CPDM::CPDM() : m_lNumberBins(0)
{
    m_paoParameters.assign(1, SOptimizationParameter{0.0, 0.0, 0.0, 0.0, 0, false});
}

CPDM::~CPDM() = default;

void CPDM::SetPeriodRange(long lSteps, double fStart, double fLowerLimit, double fUpperLimit)
{
    SOptimizationParameter& oPeriod = m_paoParameters[0];
    oPeriod.fValue = fStart;
    oPeriod.fBestValue = fStart;
    oPeriod.fLowerLimit = fLowerLimit;
    oPeriod.fUpperLimit = fUpperLimit;
    oPeriod.lNumberSteps = lSteps;
    oPeriod.bFixed = false;
}

void CPDM::SetNumberBins(long lNumberBins) { m_lNumberBins = lNumberBins; }

void CPDM::GetCurrentPeriod(double& fPeriod)
{
    SYS_ASSERT(m_bIsOptimizationConfigured && m_lNumberParameters == 1);
    fPeriod = m_paoParameters[0].fValue;
}

void CPDM::GetPeriod(double& fPeriod)
{
    SYS_ASSERT(m_bIsOptimizationConfigured && m_lNumberParameters == 1);
    fPeriod = m_paoParameters[0].fBestValue;
}

double CPDM::CostFunction()
{
    double P = 0.0;
    GetCurrentPeriod(P);
    TBinned aoBinned;
    return CostOfPeriod(P, aoBinned);
}

double CPDM::CostOfPeriod(double P, TBinned& aoBinned) const
{
    const long B = m_lNumberBins;
    if (!(P > 0.0) || B < 1) return std::numeric_limits<double>::infinity();

    const long n = m_oDataArray.GetArraySize();
    if (n == 0) return 0.0;
    const double t0 = m_oDataArray.GetX(0);

    // (bin, velocity) of every measurement; sorted by bin, each bin's spread is summed
    // in ascending bin order without an array of B bins.
    aoBinned.resize(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        const double d = m_oDataArray.GetX(i) - t0;
        const double r = P * (d / P - std::floor(d / P));
        double fBin = std::floor(r / P * static_cast<double>(B));
        // Rounding can put r at P; a NaN (absurd times) goes to the first bin.
        if (!(fBin >= 0.0)) fBin = 0.0;
        if (fBin > static_cast<double>(B - 1)) fBin = static_cast<double>(B - 1);
        aoBinned[i] = {static_cast<long>(fBin), m_oDataArray.GetY(i)};
    }
    std::sort(aoBinned.begin(), aoBinned.end(),
              [](const std::pair<long, double>& a, const std::pair<long, double>& b) { return a.first < b.first; });

    double fCost = 0.0;
    std::size_t i = 0;
    while (i < aoBinned.size()) {
        const long lBin = aoBinned[i].first;
        double fLargest = aoBinned[i].second;
        double fSmallest = fLargest;
        for (++i; i < aoBinned.size() && aoBinned[i].first == lBin; ++i) {
            if (aoBinned[i].second > fLargest) fLargest = aoBinned[i].second;
            if (aoBinned[i].second < fSmallest) fSmallest = aoBinned[i].second;
        }
        fCost += fLargest - fSmallest;
    }
    return fCost;
}

bool CPDM::ScanPeriods()
{
    SYS_ASSERT(m_bIsOptimizationConfigured && m_lNumberParameters == 1);
    if (m_lNumberBins < 1) return false;

    if (!NewGridWorker()) return ScanPeriodsOneByOne();

    SOptimizationParameter& oPeriod = m_paoParameters[0];
    oPeriod.fValue = oPeriod.fLowerLimit;
    oPeriod.fBestValue = oPeriod.fLowerLimit;
    std::vector<double> afTrials, afCosts;
    std::vector<std::unique_ptr<CGridWorker>> apWorkers;
    bool bFirstRound = true;
    bool bAtEnd = false;
    while (!bAtEnd) {
        // The trial periods of this round, each the one before plus the step, as the scan
        // adds it; fValue ends at the first trial not below the upper limit.
        afTrials.clear();
        do {
            afTrials.push_back(oPeriod.fValue);
            const double fNext = oPeriod.fValue + CPDM::PERIOD_STEP;
            // A period so large that the step no longer moves it would never reach the end.
            if (fNext == oPeriod.fValue) {
                bAtEnd = true;
                break;
            }
            oPeriod.fValue = fNext;
            if (!(oPeriod.fValue < oPeriod.fUpperLimit)) bAtEnd = true;
        } while (!bAtEnd && afTrials.size() < TRIALS_PER_ROUND);

        // Their costs, independent of each other.
        afCosts.resize(afTrials.size());
        const CWorkerPool::SPieces oPieces = CWorkerPool::Split(afTrials.size(), TRIALS_PER_UNIT);
        if (apWorkers.size() < static_cast<std::size_t>(oPieces.lWorkers))
            apWorkers.resize(static_cast<std::size_t>(oPieces.lWorkers));
        CWorkerPool::Run(oPieces.nPieces, oPieces.lWorkers, [&](std::size_t nPiece, long lWorker) {
            // Made on the thread that uses it, so that its scratch lies in that thread's memory.
            std::unique_ptr<CGridWorker>& pWorker = apWorkers[static_cast<std::size_t>(lWorker)];
            if (!pWorker) pWorker = NewGridWorker();
            for (std::size_t k = oPieces.First(nPiece); k < oPieces.End(nPiece); ++k)
                afCosts[k] = pWorker->Cost(&afTrials[k]);
        });

        // The best in the order of the trials: of equal costs the first (shortest) stays.
        if (bFirstRound) m_fMinimumCost = afCosts[0];
        bFirstRound = false;
        for (std::size_t k = 0; k < afTrials.size(); ++k) {
            m_fCurrentCost = afCosts[k];
            if (m_fCurrentCost < m_fMinimumCost) {
                oPeriod.fBestValue = afTrials[k];
                m_fMinimumCost = m_fCurrentCost;
            }
        }
    }
    return oPeriod.fBestValue > 0.0;
}

// The cost of a trial period on one thread, with that thread's scratch.
class CPDM::CCostWorker : public COptimization::CGridWorker {
public:
    explicit CCostWorker(const CPDM& oPDM) : CGridWorker(typeid(CPDM)), m_oPDM(oPDM) {}
    double Cost(const double* pafValues) override { return m_oPDM.CostOfPeriod(pafValues[0], m_aoBinned); }

private:
    const CPDM& m_oPDM;
    TBinned m_aoBinned;
};

std::unique_ptr<COptimization::CGridWorker> CPDM::NewCostWorker() const
{
    return std::unique_ptr<CGridWorker>(new CCostWorker(*this));
}

bool CPDM::ScanPeriodsOneByOne()
{
    SOptimizationParameter& oPeriod = m_paoParameters[0];
    oPeriod.fValue = oPeriod.fLowerLimit;
    oPeriod.fBestValue = oPeriod.fLowerLimit;
    m_fMinimumCost = CostFunction();
    do {
        m_fCurrentCost = CostFunction();
        if (m_fCurrentCost < m_fMinimumCost) {
            oPeriod.fBestValue = oPeriod.fValue;
            m_fMinimumCost = m_fCurrentCost;
        }
        const double fNext = oPeriod.fValue + CPDM::PERIOD_STEP;
        // A period so large that the step no longer moves it would never reach the end.
        if (fNext == oPeriod.fValue) break;
        oPeriod.fValue = fNext;
    } while (oPeriod.fValue < oPeriod.fUpperLimit);
    return oPeriod.fBestValue > 0.0;
}
