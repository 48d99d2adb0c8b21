#include "analysis/OrbitalElementsClass.h"

#include "platform/system/SysAssert.h"
#include "platform/system/SysUtils.h"

#include <cmath>
#include <cstring>
#include <limits>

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

// v(t) = gamma + K1 (cos(omega + nu) + e cos omega), omega in radians.
double ModelVelocity(double fGamma, double fK1, double fE, double fOmega, double fNu)
{
    return fGamma + fK1 * (std::cos(fOmega + fNu) + fE * std::cos(fOmega));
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
    SOrbitalElements oElements;
    GetCurrentOrbitalElements(oElements);
    const double fOmega = oElements.fOmega / 180.0 * PI;

    // The grid varies gamma fastest, then a1 sin i, omega, e, T0 and P: the Kepler
    // solutions depend on P, T0 and e only and the model terms on those and omega, so
    // both are kept per measurement and redone only when their inputs change. The
    // arithmetic is that of the model, term by term, so the sum is the same to the bit.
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
    }
    const std::size_t n = oCache.afTimes.size();
    if (n == 0) return 0.0;

    const std::uint64_t aulAnomalyKey[3] = {Bits(oElements.fP), Bits(oElements.fT0), Bits(oElements.fE)};
    if (!oCache.bHasAnomalies || std::memcmp(aulAnomalyKey, oCache.aulAnomalyKey, sizeof aulAnomalyKey) != 0) {
        // Marked valid only once complete: a zero period raises on the way.
        oCache.bHasAnomalies = false;
        oCache.bHasTerms = false;
        oCache.afNu.resize(n);
        bool bFailed = false;
        for (std::size_t i = 0; i < n; ++i) {
            double fNu = 0.0;
            if (!SolveKeplerEquation(oCache.afTimes[i], oElements.fT0, oElements.fP, oElements.fE, fNu)) {
                bFailed = true;
                break;
            }
            oCache.afNu[i] = fNu;
        }
        oCache.bKeplerFailed = bFailed;
        std::memcpy(oCache.aulAnomalyKey, aulAnomalyKey, sizeof aulAnomalyKey);
        oCache.bHasAnomalies = true;
    }
    if (oCache.bKeplerFailed) return FailedTrialCost();

    const std::uint64_t aulTermKey[4] = {aulAnomalyKey[0], aulAnomalyKey[1], aulAnomalyKey[2], Bits(fOmega)};
    if (!oCache.bHasTerms || std::memcmp(aulTermKey, oCache.aulTermKey, sizeof aulTermKey) != 0) {
        oCache.afTerm.resize(n);
        const double fECosOmega = oElements.fE * std::cos(fOmega);
        for (std::size_t i = 0; i < n; ++i) oCache.afTerm[i] = std::cos(fOmega + oCache.afNu[i]) + fECosOmega;
        std::memcpy(oCache.aulTermKey, aulTermKey, sizeof aulTermKey);
        oCache.bHasTerms = true;
    }

    const double fGamma = oElements.fGamma;
    const double fK1 = oElements.fK1;
    const double* pafTerm = oCache.afTerm.data();
    const double* pafVelocities = oCache.afVelocities.data();
    double fSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double fResidual = pafVelocities[i] - (fGamma + fK1 * pafTerm[i]);
        fSum += fResidual * fResidual;
    }
    return fSum;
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
    // Floating point does not trap here: a zero period ends the command as the Kepler
    // solution would.
    if (oElements.fP == 0.0) throw EZeroDivide("Floating point division by zero");
    const double fEccentricityFactor = 1.0 - oElements.fE * oElements.fE;
    if (!(fEccentricityFactor > 0.0)) {
        // No bound orbit: the model gives 0 there as well.
        oElements.fK1 = 0.0;
        if (oElements.bTwoComponents) oElements.fK2 = 0.0;
        return;
    }
    const double f = TWO_PI / oElements.fP / std::sqrt(fEccentricityFactor);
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
