#include "analysis/OrbitalElementsClass.h"

#include "foundation/UtilsClass.h"
#include "foundation/WorkerPoolClass.h"
#include "platform/system/SysAssert.h"
#include "platform/system/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace {

const double PI = 3.141592653589793;
// Degrees to radians, as the range dialog's omega is stored.
const double DEGREES_TO_RADIANS = 0.017453292519943295;
// 2 pi, the full circle of the semi-amplitude.
const double TWO_PI = 6.283185307179586;
// Seconds per day: P in days and a sin i in km give K in km/s.
const double SECONDS_PER_DAY = 86400.0;
const long NUMBER_PARAMETER_RECORDS = 7;

// Cache keys compare bit patterns, so that a key stands for exactly one value.
std::uint64_t Bits(double fValue)
{
    std::uint64_t ulBits;
    std::memcpy(&ulBits, &fValue, sizeof ulBits);
    return ulBits;
}

// The factor f = 2 pi / P / sqrt(1 - e^2) of K = f a sin i / 86400; false where there is
// no bound orbit (|e| >= 1), whose semi-amplitudes are 0. Floating point does not trap
// here: a zero period ends the command as the Kepler solution would.
bool AmplitudeFactor(double fP, double fE, double& f)
{
    if (fP == 0.0) throw EZeroDivide("Floating point division by zero");
    const double fEccentricityFactor = 1.0 - fE * fE;
    if (!(fEccentricityFactor > 0.0)) return false;
    f = TWO_PI / fP / std::sqrt(fEccentricityFactor);
    return true;
}

// Omega (radians) as the model takes it: through the element record's degrees and back.
double ModelOmega(double fRecordOmega) { return fRecordOmega * 180.0 / PI / 180.0 * PI; }

// v(t) = gamma + K1 (cos(omega + nu) + e cos omega), omega in radians.
double ModelVelocity(double fGamma, double fK1, double fE, double fOmega, double fNu)
{
    return fGamma + fK1 * (std::cos(fOmega + fNu) + fE * std::cos(fOmega));
}

// Costs cached along gamma's grid at most; a finer grid is evaluated point by point beyond.
const std::size_t ROW_CAPACITY = 1024;
// Costs are summed side by side, several independent sums to a vector, which the compiler
// keeps in registers and adds with packed instructions, lane by lane, exactly as it adds
// one double: pairs on any x86-64, quadruples where the processor has AVX.
typedef double TPair __attribute__((vector_size(2 * sizeof(double))));
// Sums built at once: enough independent additions to keep the processor busy.
const std::size_t BLOCK_SUMS = 12;

// The sums of SumSquaredResiduals for the iVectors * 2 values of gamma at pafGamma.
template <std::size_t iVectors>
void SumPairsOfBlock(const double* pafV, double fK1, const double* pafTerm, std::size_t n, const double* pafGamma,
                     double* pafSum)
{
    TPair avGamma[iVectors], avSum[iVectors];
    for (std::size_t j = 0; j < iVectors; ++j) {
        avGamma[j] = TPair{pafGamma[2 * j], pafGamma[2 * j + 1]};
        avSum[j] = TPair{0.0, 0.0};
    }
    for (std::size_t i = 0; i < n; ++i) {
        const TPair vV = {pafV[i], pafV[i]};
        const double fKTerm = fK1 * pafTerm[i];
        const TPair vKTerm = {fKTerm, fKTerm};
        for (std::size_t j = 0; j < iVectors; ++j) {
            const TPair vResidual = vV - (avGamma[j] + vKTerm);
            avSum[j] += vResidual * vResidual;
        }
    }
    for (std::size_t j = 0; j < iVectors; ++j)
        for (std::size_t l = 0; l < 2; ++l) pafSum[2 * j + l] = avSum[j][l];
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ORBIT_SUMS_WITH_AVX 1
typedef double TQuad __attribute__((vector_size(4 * sizeof(double))));

// SumPairsOfBlock with quadruples, for the iVectors * 4 values of gamma at pafGamma.
template <std::size_t iVectors>
__attribute__((target("avx"))) void SumQuadsOfBlock(const double* pafV, double fK1, const double* pafTerm,
                                                    std::size_t n, const double* pafGamma, double* pafSum)
{
    TQuad avGamma[iVectors], avSum[iVectors];
    for (std::size_t j = 0; j < iVectors; ++j) {
        avGamma[j] = TQuad{pafGamma[4 * j], pafGamma[4 * j + 1], pafGamma[4 * j + 2], pafGamma[4 * j + 3]};
        avSum[j] = TQuad{0.0, 0.0, 0.0, 0.0};
    }
    for (std::size_t i = 0; i < n; ++i) {
        const TQuad vV = {pafV[i], pafV[i], pafV[i], pafV[i]};
        const double fKTerm = fK1 * pafTerm[i];
        const TQuad vKTerm = {fKTerm, fKTerm, fKTerm, fKTerm};
        for (std::size_t j = 0; j < iVectors; ++j) {
            const TQuad vResidual = vV - (avGamma[j] + vKTerm);
            avSum[j] += vResidual * vResidual;
        }
    }
    for (std::size_t j = 0; j < iVectors; ++j)
        for (std::size_t l = 0; l < 4; ++l) pafSum[4 * j + l] = avSum[j][l];
}

// Whether the processor and the system run AVX instructions.
bool HasAvx()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
const bool HAS_AVX = HasAvx();
#else
#define ORBIT_SUMS_WITH_AVX 0
#endif

// Sums of squared residuals over the measurements in their order, one for each of the m
// values of gamma: pafCost[k] = sum over i of (pafV[i] - (pafGamma[k] + fK1 pafTerm[i]))^2,
// where pafTerm holds cos(omega + nu) + e cos(omega). pafGamma and pafCost hold m values
// rounded up to whole blocks of BLOCK_SUMS; the values past m are any numbers, and so are
// their sums.
void SumSquaredResiduals(const double* pafV, double fK1, const double* pafTerm, std::size_t n,
                         const double* pafGamma, std::size_t m, double* pafCost)
{
    for (std::size_t k0 = 0; k0 < m; k0 += BLOCK_SUMS) {
        const std::size_t nValues = m - k0 < BLOCK_SUMS ? m - k0 : BLOCK_SUMS;
        const double* pafBlockGamma = pafGamma + k0;
        double* pafBlockCost = pafCost + k0;
#if ORBIT_SUMS_WITH_AVX
        if (HAS_AVX) {
            switch ((nValues + 3) / 4) {
            case 1: SumQuadsOfBlock<1>(pafV, fK1, pafTerm, n, pafBlockGamma, pafBlockCost); break;
            case 2: SumQuadsOfBlock<2>(pafV, fK1, pafTerm, n, pafBlockGamma, pafBlockCost); break;
            default: SumQuadsOfBlock<3>(pafV, fK1, pafTerm, n, pafBlockGamma, pafBlockCost); break;
            }
            continue;
        }
#endif
        switch ((nValues + 1) / 2) {
        case 1: SumPairsOfBlock<1>(pafV, fK1, pafTerm, n, pafBlockGamma, pafBlockCost); break;
        case 2: SumPairsOfBlock<2>(pafV, fK1, pafTerm, n, pafBlockGamma, pafBlockCost); break;
        case 3: SumPairsOfBlock<3>(pafV, fK1, pafTerm, n, pafBlockGamma, pafBlockCost); break;
        case 4: SumPairsOfBlock<4>(pafV, fK1, pafTerm, n, pafBlockGamma, pafBlockCost); break;
        case 5: SumPairsOfBlock<5>(pafV, fK1, pafTerm, n, pafBlockGamma, pafBlockCost); break;
        default: SumPairsOfBlock<6>(pafV, fK1, pafTerm, n, pafBlockGamma, pafBlockCost); break;
        }
    }
}

// Measurements whose Kepler solutions are worth sharing out to the workers, and the
// solutions that the pieces of that work take whole: a round of the solver's lanes.
const std::size_t SHARED_SOLUTIONS = 32;
const std::size_t SOLUTIONS_PER_UNIT = 8;
// Pieces this short make a command wait for its slowest thread: a few threads share them.
const long MOST_SOLVING_WORKERS = 4;

// SolveKeplerEquations for the n times, on every core for many of them: each solution is
// the solver's alone, so the pieces give the same anomalies; false when any has none.
bool SolveAnomalies(const double* pafT, std::size_t n, double T0, double P, double e, double* pafNu)
{
    if (n < SHARED_SOLUTIONS || CWorkerPool::GetNumberWorkers() < 2)
        return SolveKeplerEquations(pafT, n, T0, P, e, pafNu);
    const CWorkerPool::SPieces oPieces = CWorkerPool::Split(n, SOLUTIONS_PER_UNIT, MOST_SOLVING_WORKERS);
    std::vector<char> abSolved(oPieces.nPieces, 0);
    CWorkerPool::Run(oPieces.nPieces, oPieces.lWorkers, [&](std::size_t nPiece, long) {
        const std::size_t nFirst = oPieces.First(nPiece);
        abSolved[nPiece] =
            SolveKeplerEquations(pafT + nFirst, oPieces.End(nPiece) - nFirst, T0, P, e, pafNu + nFirst);
    });
    for (char bSolved : abSolved)
        if (!bSolved) return false;
    return true;
}

}  // namespace

COrbitalElements::COrbitalElements()
{
    m_paoParameters.assign(NUMBER_PARAMETER_RECORDS, SOptimizationParameter{0.0, 0.0, 0.0, 0.0, 0, false});
}

COrbitalElements::~COrbitalElements() = default;

void COrbitalElements::SetParameter(char cIndex, bool bFixed, long lSteps, double fValue, double fLowerLimit,
                                    double fUpperLimit)
{
    const int iIndex = static_cast<int>(cIndex);
    if (iIndex < 0 || iIndex >= NUMBER_PARAMETER_RECORDS) return;
    if (iIndex == 3) {
        fValue *= DEGREES_TO_RADIANS;
        fLowerLimit *= DEGREES_TO_RADIANS;
        fUpperLimit *= DEGREES_TO_RADIANS;
    }
    SOptimizationParameter& oParameter = m_paoParameters[iIndex];
    oParameter.fValue = fValue;
    oParameter.fBestValue = fValue;
    oParameter.fLowerLimit = fLowerLimit;
    oParameter.fUpperLimit = fUpperLimit;
    oParameter.lNumberSteps = bFixed ? 0 : lSteps;
    oParameter.bFixed = bFixed;
}

double COrbitalElements::CostFunction()
{
    SYS_ASSERT(m_bIsOptimizationConfigured && m_lNumberParameters == NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
    // Along gamma's grid the costs are ready: only the keys are compared.
    SCostCache& oCache = m_oCache;
    const SOptimizationParameter* paoRecord = m_paoParameters.data();
    if (oCache.bHasRow && oCache.ulDataVersion == m_ulDataArrayVersion &&
        Bits(paoRecord[4].fValue) == oCache.aulRowKey[4] && Bits(paoRecord[3].fValue) == oCache.aulRowKey[3] &&
        Bits(paoRecord[2].fValue) == oCache.aulRowKey[2] && Bits(paoRecord[1].fValue) == oCache.aulRowKey[1] &&
        Bits(paoRecord[0].fValue) == oCache.aulRowKey[0]) {
        const std::uint64_t ulGamma = Bits(paoRecord[5].fValue);
        std::size_t k = oCache.nNextInRow;
        if (k >= oCache.nRowSize || Bits(oCache.afRowGamma[k]) != ulGamma) k = 0;
        if (Bits(oCache.afRowGamma[k]) == ulGamma) {
            oCache.nNextInRow = k + 1;
            return oCache.afRowCost[k];
        }
    }
    return EvaluateCost();
}

double COrbitalElements::EvaluateCost()
{
    // The values of the current element record, without building it: P, T0, e, omega
    // through degrees, K1 and gamma as GetCurrentOrbitalElements gives them.
    const SOptimizationParameter* paoRecord = m_paoParameters.data();
    const double fP = paoRecord[0].fValue;
    const double fT0 = paoRecord[1].fValue;
    const double fE = paoRecord[2].fValue;
    const double fA1SinI = paoRecord[4].fValue;
    const double fGamma = paoRecord[5].fValue;
    // Floating point does not trap here: a zero period ends the command as the element
    // record would.
    if (fP == 0.0) throw EZeroDivide("Floating point division by zero");

    // The grid varies gamma fastest, then a1 sin i, omega, e, T0 and P: the Kepler
    // solutions depend on P, T0 and e only and the model terms on those and omega, so
    // both are kept per measurement and redone only when their inputs change; the costs
    // of a whole row of gamma are summed side by side. The arithmetic is that of the
    // model, term by term and in the order of the measurements, so every cost is the
    // same to the bit.
    SCostCache& oCache = m_oCache;
    if (!oCache.bHasData || oCache.ulDataVersion != m_ulDataArrayVersion) {
        const long n = m_oDataArray.GetArraySize();
        oCache.afTimes.resize(static_cast<std::size_t>(n));
        oCache.afVelocities.resize(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            oCache.afTimes[i] = m_oDataArray.GetX(i);
            oCache.afVelocities[i] = m_oDataArray.GetY(i);
        }
        oCache.ulDataVersion = m_ulDataArrayVersion;
        oCache.bHasData = true;
        oCache.bHasAnomalies = false;
        oCache.bHasTerms = false;
        oCache.bHasRow = false;
    }
    const std::size_t n = oCache.afTimes.size();
    if (n == 0) return 0.0;

    const std::uint64_t aulRowKey[5] = {Bits(fP), Bits(fT0), Bits(fE), Bits(paoRecord[3].fValue), Bits(fA1SinI)};
    if (!oCache.bHasAnomalies || std::memcmp(aulRowKey, oCache.aulAnomalyKey, sizeof oCache.aulAnomalyKey) != 0) {
        oCache.bHasAnomalies = false;
        oCache.bHasTerms = false;
        oCache.bHasRow = false;
        oCache.bBound = AmplitudeFactor(fP, fE, oCache.fAmplitudeFactor);
        oCache.afNu.resize(n);
        oCache.bKeplerFailed = !SolveAnomalies(oCache.afTimes.data(), n, fT0, fP, fE, oCache.afNu.data());
        std::memcpy(oCache.aulAnomalyKey, aulRowKey, sizeof oCache.aulAnomalyKey);
        oCache.bHasAnomalies = true;
    }
    if (oCache.bKeplerFailed) return FailedTrialCost();

    if (!oCache.bHasTerms || std::memcmp(aulRowKey, oCache.aulTermKey, sizeof oCache.aulTermKey) != 0) {
        oCache.bHasRow = false;
        oCache.afTerm.resize(n);
        const double fOmega = ModelOmega(paoRecord[3].fValue);
        const double fECosOmega = fE * std::cos(fOmega);
        for (std::size_t i = 0; i < n; ++i) oCache.afTerm[i] = std::cos(fOmega + oCache.afNu[i]) + fECosOmega;
        std::memcpy(oCache.aulTermKey, aulRowKey, sizeof oCache.aulTermKey);
        oCache.bHasTerms = true;
    }

    const double fK1 = oCache.bBound ? oCache.fAmplitudeFactor * fA1SinI / SECONDS_PER_DAY : 0.0;
    const double* pafTerm = oCache.afTerm.data();
    const double* pafVelocities = oCache.afVelocities.data();

    // At the first grid value of gamma the grid search will ask for the rest of the row.
    const SOptimizationParameter& oGamma = paoRecord[5];
    if (oGamma.lNumberSteps > 0) {
        const std::uint64_t aulGridKey[3] = {Bits(oGamma.fLowerLimit), Bits(oGamma.fUpperLimit),
                                             static_cast<std::uint64_t>(oGamma.lNumberSteps)};
        if (oCache.afRowGamma.empty() || std::memcmp(aulGridKey, oCache.aulGammaGridKey, sizeof aulGridKey) != 0) {
            const std::size_t m = oGamma.lNumberSteps < static_cast<long>(ROW_CAPACITY)
                                      ? static_cast<std::size_t>(oGamma.lNumberSteps) + 1
                                      : ROW_CAPACITY;
            // Whole blocks of sums, the last filled up with the last value.
            const std::size_t nPadded = (m + BLOCK_SUMS - 1) / BLOCK_SUMS * BLOCK_SUMS;
            oCache.bHasRow = false;
            oCache.afRowGamma.resize(nPadded);
            oCache.afRowCost.resize(nPadded);
            for (std::size_t k = 0; k < m; ++k)
                oCache.afRowGamma[k] = GetValueAtIndex(oGamma.fLowerLimit, oGamma.fUpperLimit, static_cast<double>(k),
                                                       oGamma.lNumberSteps);
            for (std::size_t k = m; k < nPadded; ++k) oCache.afRowGamma[k] = oCache.afRowGamma[m - 1];
            oCache.nRowSize = m;
            std::memcpy(oCache.aulGammaGridKey, aulGridKey, sizeof aulGridKey);
        }
        if (Bits(fGamma) == Bits(oCache.afRowGamma[0])) {
            SumSquaredResiduals(pafVelocities, fK1, pafTerm, n, oCache.afRowGamma.data(), oCache.nRowSize,
                                oCache.afRowCost.data());
            std::memcpy(oCache.aulRowKey, aulRowKey, sizeof oCache.aulRowKey);
            oCache.bHasRow = true;
            oCache.nNextInRow = 1;
            return oCache.afRowCost[0];
        }
    }

    double fSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double fResidual = pafVelocities[i] - (fGamma + fK1 * pafTerm[i]);
        fSum += fResidual * fResidual;
    }
    return fSum;
}

// The cost on a copy of the fit, taken with the lowest cost of the search as it stood when
// the copy was made: a trial without a Kepler solution then costs twice that, which never
// wins, as twice the lowest cost so far does not.
class COrbitalElements::CCostWorker : public COptimization::CGridWorker {
public:
    explicit CCostWorker(const COrbitalElements& oFit) : CGridWorker(typeid(COrbitalElements)), m_oFit(oFit) {}

    double Cost(const double* pafValues) override
    {
        for (long k = 0; k < m_oFit.m_lNumberParameters; ++k) m_oFit.m_paoParameters[k].fValue = pafValues[k];
        return m_oFit.CostFunction();
    }

private:
    COrbitalElements m_oFit;
};

std::unique_ptr<COptimization::CGridWorker> COrbitalElements::NewCostWorker() const
{
    return std::unique_ptr<CGridWorker>(new CCostWorker(*this));
}

double COrbitalElements::FailedTrialCost() const
{
    // A minimum left by an earlier fit (or the 0 of a new object) would let the failed
    // trial cost nothing.
    return m_bHasMinimumCost ? 2.0 * m_fMinimumCost : std::numeric_limits<double>::infinity();
}

double COrbitalElements::GetRadialVelocity(double t, SOrbitalElements oElements)
{
    double fNu = 0.0;
    if (!SolveKeplerEquation(t, oElements.fT0, oElements.fP, oElements.fE, fNu)) return 0.0;
    const double fOmega = oElements.fOmega / 180.0 * PI;
    ComputeSemiAmplitudes(oElements);
    return ModelVelocity(oElements.fGamma, oElements.fK1, oElements.fE, fOmega, fNu);
}

void COrbitalElements::BuildElements(bool bBest, SOrbitalElements& oElements)
{
    SYS_ASSERT(m_bIsOptimizationConfigured && m_lNumberParameters == NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
    auto Value = [&](int iIndex) {
        return bBest ? m_paoParameters[iIndex].fBestValue : m_paoParameters[iIndex].fValue;
    };
    oElements.fP = Value(0);
    oElements.fT0 = Value(1);
    oElements.fE = Value(2);
    oElements.fOmega = Value(3) * 180.0 / PI;
    oElements.fA1SinI = Value(4);
    oElements.fA2SinI = Value(6);
    oElements.fGamma = Value(5);
    oElements.bTwoComponents = false;
    ComputeSemiAmplitudes(oElements);
    oElements.fK2 = 0.0;
    // The scatter of the lowest cost found; none without measurements.
    const long n = m_oDataArray.GetArraySize();
    oElements.fRMS = n > 0 ? std::sqrt(m_fMinimumCost / n) : 0.0;
}

void COrbitalElements::GetCurrentOrbitalElements(SOrbitalElements& oElements) { BuildElements(false, oElements); }

void COrbitalElements::GetOrbitalElements(SOrbitalElements& oElements) { BuildElements(true, oElements); }

void COrbitalElements::ComputeSemiAmplitudes(SOrbitalElements& oElements)
{
    double f;
    if (!AmplitudeFactor(oElements.fP, oElements.fE, f)) {
        // No bound orbit: the model gives 0 there as well.
        oElements.fK1 = 0.0;
        if (oElements.bTwoComponents) oElements.fK2 = 0.0;
        return;
    }
    oElements.fK1 = f * oElements.fA1SinI / SECONDS_PER_DAY;
    if (oElements.bTwoComponents) oElements.fK2 = f * oElements.fA2SinI / SECONDS_PER_DAY;
}

void COrbitalElements::GetDefaultRanges(SOrbitalElements& oLower, SOrbitalElements& oUpper)
{
    SYS_ASSERT(m_bIsOptimizationConfigured && m_oDataArray.GetArraySize()>1);
    oLower.fE = 0.0;
    oUpper.fE = 0.9;
    oLower.fOmega = 0.0;
    oUpper.fOmega = 360.0;
    oLower.fA1SinI = 1000.0;
    oUpper.fA1SinI = 1e10;
    oLower.fA2SinI = 1000.0;
    oUpper.fA2SinI = 1e10;
}

void COrbitalElements::GetDataRanges(SOrbitalElements& oLower, SOrbitalElements& oUpper, bool bWithPeriod)
{
    const long n = m_oDataArray.GetArraySize();
    if (n < 1) return;
    // The table delivers its rows in date order: first and last are the extreme times.
    const double fFirst = m_oDataArray.GetX(0);
    const double fLast = m_oDataArray.GetX(n - 1);
    oLower.fT0 = fFirst;
    oUpper.fT0 = fLast;
    double fMinimum = m_oDataArray.GetY(0);
    double fMaximum = fMinimum;
    for (long i = 1; i < n; ++i) {
        const double v = m_oDataArray.GetY(i);
        if (v < fMinimum) fMinimum = v;
        if (v > fMaximum) fMaximum = v;
    }
    oLower.fGamma = fMinimum;
    oUpper.fGamma = fMaximum;
    if (bWithPeriod) {
        oLower.fP = 0.5;
        oUpper.fP = fLast - fFirst;
    }
}

long COrbitalElements::GetResiduals(std::unique_ptr<double[]>& pafTimes, std::unique_ptr<double[]>& pafResiduals)
{
    const long n = m_oDataArray.GetArraySize();
    if (n == 0 || !m_bIsOptimized) return 0;

    SOrbitalElements oElements;
    GetOrbitalElements(oElements);
    const double fOmega = oElements.fOmega / 180.0 * PI;
    std::unique_ptr<double[]> pafNewTimes(new double[n]);
    std::unique_ptr<double[]> pafNewResiduals(new double[n]);
    for (long i = 0; i < n; ++i) {
        const double t = m_oDataArray.GetX(i);
        const double v = m_oDataArray.GetY(i);
        double fNu = 0.0;
        pafNewTimes[i] = t;
        if (SolveKeplerEquation(t, oElements.fT0, oElements.fP, oElements.fE, fNu))
            pafNewResiduals[i] = v - ModelVelocity(oElements.fGamma, oElements.fK1, oElements.fE, fOmega, fNu);
        else
            pafNewResiduals[i] = v;
    }
    pafTimes = std::move(pafNewTimes);
    pafResiduals = std::move(pafNewResiduals);
    return n;
}

bool COrbitalElements::CheckRange(const SOrbitalElements& oElements)
{
    // Written as the admissible ranges, so that a NaN fails every test.
    return oElements.fP >= 0.0 && oElements.fT0 >= 0.0 && oElements.fE >= 0.0 && oElements.fE < 1.0 &&
           oElements.fA1SinI >= 100.0 && oElements.fA1SinI <= 1e15 && oElements.fGamma >= -10000.0 &&
           oElements.fGamma < 10000.0 && oElements.fOmega >= 0.0 && oElements.fOmega <= 360.0;
}
