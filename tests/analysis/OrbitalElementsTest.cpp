// The orbit fit: parameter records, the Keplerian model and its cost, the element
// record, ranges, residuals; the cached cost against a plain evaluation of the formulas;
// and the recovery of a synthetic binary's elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "SyntheticOrbit.h"
#include "analysis/OrbitalElementsClass.h"
#include "platform/system/SysUtils.h"

namespace {

using synthetic_orbit::PI;

// Opens the protected state of the optimiser to the tests.
template <class TBase>
class CExposed : public TBase {
public:
    SOptimizationParameter& Record(int i) { return this->m_paoParameters[i]; }
    double& MinimumCost() { return this->m_fMinimumCost; }
    double CurrentCost() const { return this->m_fCurrentCost; }
};
using COrbit = CExposed<COrbitalElements>;

// The cost written out plainly from the formulas, with no cache: the reference the fast
// cost must equal bit for bit. Solve and Failed are the Kepler solver and the cost of a
// trial without a solution.
class CPlainOrbit : public COrbit {
public:
    double CostFunction() override
    {
        SOrbitalElements E;
        GetCurrentOrbitalElements(E);
        const double w = E.fOmega / 180.0 * 3.141592653589793;
        const double K1 = 6.283185307179586 / E.fP / std::sqrt(1.0 - E.fE * E.fE) * E.fA1SinI / 86400.0;
        double fSum = 0.0;
        for (long i = 0; i < m_oDataArray.GetArraySize(); ++i) {
            double fNu;
            if (!Solve(m_oDataArray.GetX(i), E.fT0, E.fP, E.fE, fNu)) return Failed();
            const double v = E.fGamma + K1 * (std::cos(w + fNu) + E.fE * std::cos(w));
            fSum += (m_oDataArray.GetY(i) - v) * (m_oDataArray.GetY(i) - v);
        }
        return fSum;
    }

protected:
    virtual bool Solve(double t, double T0, double P, double e, double& fNu)
    {
        return SolveKeplerEquation(t, T0, P, e, fNu);
    }
    virtual double Failed() { return FailedTrialCost(); }
};

// The fit as it was computed before the solver retried on one revolution: the Kepler
// iteration exactly as first written and the failed trial at twice the minimum. Where
// no iteration fails it is the reference of every bit; it counts the failures.
class CAsWrittenOrbit : public CPlainOrbit {
public:
    long m_lFailures = 0;

protected:
    bool Solve(double t, double T0, double P, double e, double& fNu) override
    {
        return synthetic_orbit::SolveKeplerAsWritten(t, T0, P, e, fNu);
    }
    double Failed() override
    {
        ++m_lFailures;
        return 2.0 * m_fMinimumCost;
    }
};

// The bit pattern of a double: cached values are keyed on it, and the fast paths must
// give the same bits.
std::uint64_t Bits(double f)
{
    std::uint64_t ulBits;
    std::memcpy(&ulBits, &f, sizeof ulBits);
    return ulBits;
}

// The cost computed one grid point at a time, as the fit did before it summed the costs
// of gamma's grid side by side, written out on its own: the Kepler solutions of the
// latest P, T0 and e (by the solver written out in SyntheticOrbit.h) and the model terms
// of the latest omega kept, then one sum of the squared residuals per call; for one data
// array. Counts the retries of the Kepler solver.
class CPointByPointOrbit : public COrbit {
public:
    long m_lRetries = 0;
    double CostFunction() override
    {
        const double P = Record(0).fValue, T0 = Record(1).fValue, e = Record(2).fValue;
        const double w = Record(3).fValue * 180.0 / PI / 180.0 * PI;
        const double fA1SinI = Record(4).fValue, fGamma = Record(5).fValue;
        const double fEccentricityFactor = 1.0 - e * e;
        const double K1 = fEccentricityFactor > 0.0
                              ? 6.283185307179586 / P / std::sqrt(fEccentricityFactor) * fA1SinI / 86400.0
                              : 0.0;
        const long n = m_oDataArray.GetArraySize();
        if (n == 0) return 0.0;
        if (!m_bHasAnomalies || Bits(P) != m_aulAnomalyKey[0] || Bits(T0) != m_aulAnomalyKey[1] ||
            Bits(e) != m_aulAnomalyKey[2]) {
            m_afNu.assign(n, 0.0);
            m_bFailed = false;
            for (long i = 0; i < n && !m_bFailed; ++i)
                m_bFailed = !synthetic_orbit::SolveKeplerWithRetry(m_oDataArray.GetX(i), T0, P, e, m_afNu[i],
                                                                   &m_lRetries);
            m_aulAnomalyKey[0] = Bits(P), m_aulAnomalyKey[1] = Bits(T0), m_aulAnomalyKey[2] = Bits(e);
            m_bHasAnomalies = true;
            m_bHasTerms = false;
        }
        if (m_bFailed) return FailedTrialCost();
        if (!m_bHasTerms || Bits(w) != m_ulTermOmega) {
            m_afTerm.assign(n, 0.0);
            const double fECosOmega = e * std::cos(w);
            for (long i = 0; i < n; ++i) m_afTerm[i] = std::cos(w + m_afNu[i]) + fECosOmega;
            m_ulTermOmega = Bits(w);
            m_bHasTerms = true;
        }
        double fSum = 0.0;
        for (long i = 0; i < n; ++i) {
            const double fResidual = m_oDataArray.GetY(i) - (fGamma + K1 * m_afTerm[i]);
            fSum += fResidual * fResidual;
        }
        return fSum;
    }

private:
    bool m_bHasAnomalies = false, m_bFailed = false, m_bHasTerms = false;
    std::uint64_t m_aulAnomalyKey[3] = {0, 0, 0};
    std::uint64_t m_ulTermOmega = 0;
    std::vector<double> m_afNu, m_afTerm;
};

// Keeps every cost the search and the refinement ask for, in their order.
template <class TOrbit>
class CCostLog : public TOrbit {
public:
    std::vector<double> m_afCosts;
    double CostFunction() override
    {
        const double fCost = TOrbit::CostFunction();
        m_afCosts.push_back(fCost);
        return fCost;
    }
};

// The first evaluation whose cost differs in a bit, or -1 when both logs are the same.
long FirstDifference(const std::vector<double>& afOne, const std::vector<double>& afOther)
{
    const std::size_t n = std::min(afOne.size(), afOther.size());
    for (std::size_t i = 0; i < n; ++i)
        if (Bits(afOne[i]) != Bits(afOther[i])) return static_cast<long>(i);
    return afOne.size() == afOther.size() ? -1 : static_cast<long>(n);
}

// Both fits hold the same state to the bit: every record, the lowest and latest cost.
void ExpectSameState(COrbit& oOne, COrbit& oOther)
{
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Bits(oOne.Record(i).fValue), Bits(oOther.Record(i).fValue)) << "record " << i;
        EXPECT_EQ(Bits(oOne.Record(i).fBestValue), Bits(oOther.Record(i).fBestValue)) << "record " << i;
    }
    EXPECT_EQ(Bits(oOne.MinimumCost()), Bits(oOther.MinimumCost()));
    EXPECT_EQ(Bits(oOne.CurrentCost()), Bits(oOther.CurrentCost()));
}

// Limits and steps of the six searched elements (omega in degrees).
struct SRange {
    double afLower[6];
    double afUpper[6];
    long lSteps;
};

void Configure(COrbitalElements& oOrbit, const SRange& oRange)
{
    for (int i = 0; i < 6; ++i)
        oOrbit.SetParameter(static_cast<char>(i), false, oRange.lSteps, oRange.afLower[i], oRange.afLower[i],
                            oRange.afUpper[i]);
    oOrbit.SetNumberParameters(NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
}

// Configured with all six elements fixed at the given values (omega in degrees).
void SetPoint(COrbitalElements& oOrbit, double P, double T0, double e, double fOmega, double fA1SinI, double fGamma)
{
    const double afValue[6] = {P, T0, e, fOmega, fA1SinI, fGamma};
    for (int i = 0; i < 6; ++i)
        oOrbit.SetParameter(static_cast<char>(i), true, 0, afValue[i], afValue[i], afValue[i]);
    oOrbit.SetNumberParameters(NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
}

CMeasuredDataArray Data(std::initializer_list<double> afT, std::initializer_list<double> afV)
{
    CMeasuredDataArray oData;
    oData.SetData(std::vector<double>(afT).data(), std::vector<double>(afV).data(), static_cast<long>(afT.size()));
    return oData;
}

const synthetic_orbit::SBinary BINARY = {12.5, 2450003.2, 0.3, 120.0, 45.0, -12.0};

}  // namespace

TEST(OrbitalElements, SetParameterStoresRecordsAndConvertsOmega)
{
    COrbit oOrbit;
    oOrbit.SetParameter(3, false, 10, 90.0, 0.0, 360.0);
    EXPECT_EQ(oOrbit.Record(3).fValue, 1.5707963267948966);
    EXPECT_EQ(oOrbit.Record(3).fBestValue, 1.5707963267948966);
    EXPECT_EQ(oOrbit.Record(3).fUpperLimit, 360.0 * 0.017453292519943295);
    EXPECT_EQ(oOrbit.Record(3).lNumberSteps, 10);

    // A fixed parameter gets no grid steps whatever was asked.
    oOrbit.SetParameter(0, true, 10, 12.5, 10.0, 15.0);
    EXPECT_EQ(oOrbit.Record(0).lNumberSteps, 0);
    EXPECT_TRUE(oOrbit.Record(0).bFixed);
    EXPECT_EQ(oOrbit.Record(0).fLowerLimit, 10.0);

    // Index 6 is the last record; anything outside 0 .. 6 is ignored.
    oOrbit.SetParameter(6, false, 3, 5000.0, 1000.0, 9000.0);
    EXPECT_EQ(oOrbit.Record(6).fValue, 5000.0);
    oOrbit.SetParameter(7, false, 3, 1.0, 1.0, 1.0);
    oOrbit.SetParameter(-1, false, 3, 1.0, 1.0, 1.0);
    oOrbit.SetParameter(100, false, 3, 1.0, 1.0, 1.0);
    EXPECT_EQ(oOrbit.Record(6).fValue, 5000.0);
    EXPECT_EQ(oOrbit.Record(0).fValue, 12.5);

    oOrbit.SetDataArray(Data({1.0, 2.0}, {0.0, 0.0}));
    oOrbit.SetNumberParameters(6);
    SOrbitalElements E;
    oOrbit.GetCurrentOrbitalElements(E);
    EXPECT_NEAR(E.fOmega, 90.0, 1e-12);
    EXPECT_EQ(E.fA2SinI, 5000.0);
}

TEST(OrbitalElements, CircularOrbitModelAndSemiAmplitude)
{
    COrbitalElements oOrbit;
    SOrbitalElements E{};
    E.fP = 10.0;
    E.fT0 = 2450000.0;
    E.fE = 0.0;
    E.fOmega = 30.0;
    E.fA1SinI = 5e6;
    E.fA2SinI = 8e6;
    E.fGamma = 7.0;
    oOrbit.ComputeSemiAmplitudes(E);
    const double K1 = 2.0 * PI * 5e6 / (10.0 * 86400.0);
    EXPECT_NEAR(E.fK1, K1, 1e-12);
    EXPECT_EQ(E.fK2, 0.0);  // one component only: K2 untouched
    E.bTwoComponents = true;
    oOrbit.ComputeSemiAmplitudes(E);
    EXPECT_NEAR(E.fK2, 2.0 * PI * 8e6 / (10.0 * 86400.0), 1e-12);

    // A quarter period after periastron the true anomaly is pi/2.
    const double w = 30.0 / 180.0 * PI;
    EXPECT_NEAR(oOrbit.GetRadialVelocity(2450002.5, E), 7.0 + K1 * std::cos(w + PI / 2.0), 1e-9);
    // Eccentric orbit: gamma + K1 (cos(omega + nu) + e cos omega).
    E.fE = 0.5;
    double fNu;
    ASSERT_TRUE(SolveKeplerEquation(2450001.0, E.fT0, E.fP, E.fE, fNu));
    const double K1e = 2.0 * PI * 5e6 / (10.0 * 86400.0) / std::sqrt(0.75);
    EXPECT_NEAR(oOrbit.GetRadialVelocity(2450001.0, E), 7.0 + K1e * (std::cos(w + fNu) + 0.5 * std::cos(w)), 1e-9);
    // No solution of Kepler's equation: the model gives 0; no bound orbit: K = 0.
    E.fE = 1.0;
    EXPECT_EQ(oOrbit.GetRadialVelocity(2450001.0, E), 0.0);
    oOrbit.ComputeSemiAmplitudes(E);
    EXPECT_EQ(E.fK1, 0.0);
    // A zero period is the caller's fault and ends the command.
    E.fE = 0.0;
    E.fP = 0.0;
    EXPECT_THROW(oOrbit.ComputeSemiAmplitudes(E), EZeroDivide);
}

TEST(OrbitalElements, CheckRangeAcceptsOnlyTheAdmissibleRanges)
{
    COrbitalElements oOrbit;
    const SOrbitalElements oGood = {1.0, 0.0, 0.0, 360.0, 0.0, 0.0, 100.0, 0.0, -10000.0, 0.0, false};
    EXPECT_TRUE(oOrbit.CheckRange(oGood));
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct SCase {
        const char* pcWhat;
        double SOrbitalElements::*pField;
        double fValue;
    } aoCases[] = {
        {"P < 0", &SOrbitalElements::fP, -0.1},        {"T0 < 0", &SOrbitalElements::fT0, -1.0},
        {"e = 1", &SOrbitalElements::fE, 1.0},         {"e < 0", &SOrbitalElements::fE, -0.01},
        {"a1 < 100", &SOrbitalElements::fA1SinI, 99.0}, {"a1 > 1e15", &SOrbitalElements::fA1SinI, 1.1e15},
        {"gamma = 10000", &SOrbitalElements::fGamma, 10000.0},
        {"gamma < -10000", &SOrbitalElements::fGamma, -10000.5},
        {"omega > 360", &SOrbitalElements::fOmega, 400.0}, {"omega < 0", &SOrbitalElements::fOmega, -1.0},
        {"P NaN", &SOrbitalElements::fP, NaN},          {"e NaN", &SOrbitalElements::fE, NaN},
        {"omega NaN", &SOrbitalElements::fOmega, NaN},
    };
    for (const SCase& oCase : aoCases) {
        SCOPED_TRACE(oCase.pcWhat);
        SOrbitalElements E = oGood;
        E.*oCase.pField = oCase.fValue;
        EXPECT_FALSE(oOrbit.CheckRange(E));
    }
}

TEST(OrbitalElements, DataAndDefaultRanges)
{
    COrbitalElements oOrbit;
    SOrbitalElements oLower{}, oUpper{};
    oLower.fE = oUpper.fE = -5.0;  // marks fields that must stay untouched
    // Without measurements nothing is touched.
    oOrbit.GetDataRanges(oLower, oUpper, true);
    EXPECT_EQ(oLower.fT0, 0.0);
    EXPECT_EQ(oUpper.fP, 0.0);

    oOrbit.SetDataArray(Data({2450100.0}, {-3.0}));
    oOrbit.GetDataRanges(oLower, oUpper, true);
    EXPECT_EQ(oLower.fT0, 2450100.0);
    EXPECT_EQ(oUpper.fT0, 2450100.0);
    EXPECT_EQ(oLower.fGamma, -3.0);
    EXPECT_EQ(oUpper.fGamma, -3.0);
    EXPECT_EQ(oLower.fP, 0.5);
    EXPECT_EQ(oUpper.fP, 0.0);

    oOrbit.SetDataArray(Data({2450100.0, 2450105.0, 2450130.0}, {4.0, -20.0, 15.0}));
    oOrbit.GetDataRanges(oLower, oUpper, false);
    EXPECT_EQ(oLower.fT0, 2450100.0);
    EXPECT_EQ(oUpper.fT0, 2450130.0);
    EXPECT_EQ(oLower.fGamma, -20.0);
    EXPECT_EQ(oUpper.fGamma, 15.0);
    EXPECT_EQ(oUpper.fP, 0.0);  // without the period it stays
    oOrbit.GetDataRanges(oLower, oUpper, true);
    EXPECT_EQ(oUpper.fP, 30.0);
    EXPECT_EQ(oLower.fE, -5.0);

    oOrbit.GetDefaultRanges(oLower, oUpper);
    EXPECT_EQ(oLower.fE, 0.0);
    EXPECT_EQ(oUpper.fE, 0.9);
    EXPECT_EQ(oLower.fOmega, 0.0);
    EXPECT_EQ(oUpper.fOmega, 360.0);
    EXPECT_EQ(oLower.fA1SinI, 1000.0);
    EXPECT_EQ(oUpper.fA1SinI, 1e10);
    EXPECT_EQ(oLower.fA2SinI, 1000.0);
    EXPECT_EQ(oUpper.fA2SinI, 1e10);
    EXPECT_EQ(oLower.fT0, 2450100.0);
}

TEST(OrbitalElementsDeathTest, PreconditionsEndTheProgram)
{
    COrbitalElements oOrbit;
    SOrbitalElements E, F;
    EXPECT_EXIT(oOrbit.GetOrbitalElements(E), ::testing::ExitedWithCode(3),
                "Assertion failed: m_bIsOptimizationConfigured && m_lNumberParameters == "
                "NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT");
    oOrbit.SetDataArray(Data({1.0}, {2.0}));
    EXPECT_EXIT(oOrbit.GetCurrentOrbitalElements(E), ::testing::ExitedWithCode(3), "OrbitalElementsClass");
    EXPECT_EXIT(oOrbit.GetDefaultRanges(E, F), ::testing::ExitedWithCode(3),
                "Assertion failed: m_bIsOptimizationConfigured && m_oDataArray.GetArraySize\\(\\)>1");
}

TEST(OrbitalElements, CostIsTheSumOfSquaredResidualsAndRmsUsesTheLowestCost)
{
    COrbit oOrbit;
    const CMeasuredDataArray oData = synthetic_orbit::Measure(BINARY, 5, 2450000.0, 30.0, 0.0, 7);
    oOrbit.SetDataArray(oData);
    SetPoint(oOrbit, BINARY.fP, BINARY.fT0, BINARY.fE, BINARY.fOmega, BINARY.A1SinI(), BINARY.fGamma);
    EXPECT_NEAR(oOrbit.CostFunction(), 0.0, 1e-18);
    // Shifting gamma by 2 km/s adds 4 per measurement.
    oOrbit.SetParameter(5, true, 0, BINARY.fGamma + 2.0, 0.0, 0.0);
    EXPECT_NEAR(oOrbit.CostFunction(), 20.0, 1e-9);

    // fRMS = sqrt(lowest cost / n), for the current values as well.
    oOrbit.SetDataArray(Data({1.0, 2.0}, {0.0, 0.0}));
    oOrbit.MinimumCost() = 8.0;
    SOrbitalElements E;
    oOrbit.GetCurrentOrbitalElements(E);
    EXPECT_EQ(E.fRMS, 2.0);
    oOrbit.GetOrbitalElements(E);
    EXPECT_EQ(E.fRMS, 2.0);
    EXPECT_FALSE(E.bTwoComponents);
    EXPECT_EQ(E.fK2, 0.0);

    // No measurement: cost 0 and no scatter.
    oOrbit.SetDataArray(CMeasuredDataArray());
    EXPECT_EQ(oOrbit.CostFunction(), 0.0);
    oOrbit.GetOrbitalElements(E);
    EXPECT_EQ(E.fRMS, 0.0);
}

TEST(OrbitalElements, FailedKeplerSolutionCostsTwiceTheLowestCostOfTheSearchOrInfinityBeforeIt)
{
    const double INF = std::numeric_limits<double>::infinity();
    COrbit oOrbit;
    oOrbit.SetDataArray(synthetic_orbit::Measure(BINARY, 5, 2450000.0, 30.0, 0.0, 7));
    // Before any search a stale minimum is never used: the trial costs +infinity.
    SetPoint(oOrbit, BINARY.fP, BINARY.fT0, 1.0, BINARY.fOmega, BINARY.A1SinI(), BINARY.fGamma);
    oOrbit.MinimumCost() = 3.5;
    EXPECT_EQ(oOrbit.CostFunction(), INF);

    // Inside a search: twice its lowest cost, read anew at every call, also when the
    // solutions are cached.
    SetPoint(oOrbit, BINARY.fP, BINARY.fT0, BINARY.fE, BINARY.fOmega, BINARY.A1SinI(), BINARY.fGamma + 1.0);
    oOrbit.Optimize();
    EXPECT_NEAR(oOrbit.MinimumCost(), 5.0, 1e-9);
    oOrbit.SetParameter(2, true, 0, 1.0, 1.0, 1.0);
    oOrbit.MinimumCost() = 3.5;
    EXPECT_EQ(oOrbit.CostFunction(), 7.0);
    oOrbit.MinimumCost() = 1.25;
    EXPECT_EQ(oOrbit.CostFunction(), 2.5);
    // New measurements begin anew: the minimum belongs to the old ones.
    oOrbit.SetDataArray(synthetic_orbit::Measure(BINARY, 5, 2450000.0, 30.0, 0.0, 8));
    EXPECT_EQ(oOrbit.CostFunction(), INF);

    // A zero period raises instead.
    SetPoint(oOrbit, 0.0, BINARY.fT0, 0.1, BINARY.fOmega, BINARY.A1SinI(), BINARY.fGamma);
    EXPECT_THROW(oOrbit.CostFunction(), EZeroDivide);
}

TEST(OrbitalElements, SearchWhoseStartPointHasNoKeplerSolutionFindsTheOrbitAndNoPerfectFit)
{
    // The start point has e = 1, where no orbit exists, so it has no solution; an
    // earlier fit left a minimum of 0. The failed start must not count as a
    // perfect fit: the grid point of the truth wins.
    const synthetic_orbit::SBinary oBinary = {10.0, 2450001.0, 0.4, 30.0, 20.0, 5.0};
    const CMeasuredDataArray oData = synthetic_orbit::Measure(oBinary, 30, 2450000.0, 50.0, 0.5, 31);
    COrbit oOrbit;
    oOrbit.SetDataArray(oData);
    const double fA1 = oBinary.A1SinI();
    const double afTruth[6] = {10.0, 2450001.0, 0.4, 30.0, fA1, 5.0};
    for (int i = 0; i < 6; ++i) oOrbit.SetParameter(static_cast<char>(i), false, 0, afTruth[i], afTruth[i], afTruth[i]);
    oOrbit.SetParameter(2, false, 5, 1.0, 0.0, 1.0);  // start at e = 1, grid 0, 0.2, .. 1
    oOrbit.SetNumberParameters(NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
    oOrbit.MinimumCost() = 0.0;
    oOrbit.Optimize();
    SOrbitalElements E;
    oOrbit.GetOrbitalElements(E);
    EXPECT_NEAR(E.fE, 0.4, 1e-12);
    EXPECT_GT(E.fRMS, 0.3);
    EXPECT_LT(E.fRMS, 0.7);
}

TEST(OrbitalElements, CostFollowsNewDataAtUnchangedParameters)
{
    // The cached solutions belong to one data array: new measurements at the very same
    // parameter values must give the new cost.
    COrbit oFast;
    CPlainOrbit oPlain;
    const CMeasuredDataArray oFirst = synthetic_orbit::Measure(BINARY, 12, 2450000.0, 40.0, 1.0, 1);
    const CMeasuredDataArray oSecond = synthetic_orbit::Measure(BINARY, 12, 2450000.0, 40.0, 1.0, 2);
    for (COrbit* pOrbit : {static_cast<COrbit*>(&oFast), static_cast<COrbit*>(&oPlain)})
        SetPoint(*pOrbit, 12.0, 2450002.0, 0.25, 100.0, 7e6, -10.0);
    oFast.SetDataArray(oFirst);
    oPlain.SetDataArray(oFirst);
    EXPECT_EQ(oFast.CostFunction(), oPlain.CostFunction());
    oFast.SetDataArray(oSecond);
    oPlain.SetDataArray(oSecond);
    EXPECT_EQ(oFast.CostFunction(), oPlain.CostFunction());
    oFast.SetDataArray(synthetic_orbit::Measure(BINARY, 3, 2450000.0, 40.0, 1.0, 3));
    oPlain.SetDataArray(synthetic_orbit::Measure(BINARY, 3, 2450000.0, 40.0, 1.0, 3));
    EXPECT_EQ(oFast.CostFunction(), oPlain.CostFunction());
}

namespace {

// Grid search and refinement of two orbits on the same data and ranges, every bit alike:
// the best records and the lowest cost after each step, and the elements at the end.
void ExpectTheSameFitBitForBit(COrbit& oA, COrbit& oB, const CMeasuredDataArray& oData, const SRange& oRange)
{
    for (COrbit* pOrbit : {&oA, &oB}) {
        pOrbit->SetDataArray(oData);
        Configure(*pOrbit, oRange);
        pOrbit->Optimize();
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(oA.Record(i).fBestValue, oB.Record(i).fBestValue) << "record " << i;
    EXPECT_EQ(oA.MinimumCost(), oB.MinimumCost());

    oA.Refine();
    oB.Refine();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(oA.Record(i).fBestValue, oB.Record(i).fBestValue) << "record " << i;
    EXPECT_EQ(oA.MinimumCost(), oB.MinimumCost());
    SOrbitalElements oElementsA, oElementsB;
    oA.GetOrbitalElements(oElementsA);
    oB.GetOrbitalElements(oElementsB);
    EXPECT_EQ(oElementsA.fK1, oElementsB.fK1);
    EXPECT_EQ(oElementsA.fRMS, oElementsB.fRMS);
}

}  // namespace

TEST(OrbitalElements, CachedCostGivesTheSameFitBitForBitAsThePlainFormulas)
{
    // 5^6 grid over 40 measurements; e runs up to 1, where Kepler's equation has no
    // solution, so the failure rule is part of the comparison. Exact equality is the
    // point: the cache must not change a single bit of any result.
    const synthetic_orbit::SBinary oBinary = {8.3, 2451002.0, 0.45, 250.0, 30.0, 5.0};
    const CMeasuredDataArray oData = synthetic_orbit::Measure(oBinary, 40, 2451000.0, 90.0, 1.5, 2024);
    const SRange oRange = {{7.0, 2451000.0, 0.0, 0.0, 2e6, -10.0}, {9.0, 2451008.0, 1.0, 360.0, 6e6, 20.0}, 4};

    COrbit oFast;
    CPlainOrbit oPlain;
    ExpectTheSameFitBitForBit(oFast, oPlain, oData, oRange);
}

// The range dialog's defaults: P from 0.5 to the span of the data, T0 and gamma over the
// data, e 0 .. 0.9, omega 0 .. 360, a1 sin i 1000 .. 1e10; 10 steps each.
void ConfigureDefaultFit(COrbitalElements& oOrbit)
{
    SOrbitalElements oLower{}, oUpper{};
    oOrbit.GetDataRanges(oLower, oUpper, true);
    oOrbit.GetDefaultRanges(oLower, oUpper);
    ASSERT_TRUE(oOrbit.CheckRange(oLower) && oOrbit.CheckRange(oUpper));
    const SRange oRange = {{oLower.fP, oLower.fT0, oLower.fE, oLower.fOmega, oLower.fA1SinI, oLower.fGamma},
                           {oUpper.fP, oUpper.fT0, oUpper.fE, oUpper.fOmega, oUpper.fA1SinI, oUpper.fGamma},
                           10};
    Configure(oOrbit, oRange);
}

TEST(OrbitalElements, DefaultFitsOfRandomOrbitsGiveTheBitsOfTheCostComputedPointByPoint)
{
    // The whole default fit, grid search and refinement, of random binaries: circular to
    // highly eccentric, observed from periastron on or hundreds of revolutions later.
    // Every one of the 11^6 + 1 costs and of the refinement's, in their order, every
    // record, the elements and the residuals must be those of the cost computed point by
    // point, to the bit: summing by rows of gamma and solving Kepler's equation for
    // several measurements at once may change nothing the observer sees, ties included.
    synthetic_orbit::CRandom oRandom(2114);
    long lRetries = 0;
    for (int iOrbit = 0; iOrbit < 4; ++iOrbit) {
        const double P = 1.5 + 40.0 * oRandom.Uniform();
        const double e = iOrbit == 3 ? 0.85 + 0.1 * oRandom.Uniform() : 0.9 * oRandom.Uniform();
        const synthetic_orbit::SBinary oBinary = {P,
                                                  2450000.0 + P * oRandom.Uniform(),
                                                  e,
                                                  360.0 * oRandom.Uniform(),
                                                  5.0 + 60.0 * oRandom.Uniform(),
                                                  -40.0 + 80.0 * oRandom.Uniform()};
        const double fStart = oBinary.fT0 + (iOrbit % 2 == 0 ? 0.0 : 300.0 * P);
        const long n = 12 + static_cast<long>(30.0 * oRandom.Uniform());
        const CMeasuredDataArray oData =
            synthetic_orbit::Measure(oBinary, n, fStart, (30.0 + 300.0 * oRandom.Uniform()), 1.0, 100 + iOrbit);
        SCOPED_TRACE("orbit " + std::to_string(iOrbit) + ": P " + std::to_string(P) + " e " + std::to_string(e) +
                     ", " + std::to_string(n) + " measurements");

        CCostLog<COrbit> oFast;
        CCostLog<CPointByPointOrbit> oReference;
        for (COrbit* pOrbit : {static_cast<COrbit*>(&oFast), static_cast<COrbit*>(&oReference)}) {
            pOrbit->SetDataArray(oData);
            ConfigureDefaultFit(*pOrbit);
            pOrbit->Optimize();
        }
        ASSERT_EQ(oReference.m_afCosts.size(), 1771562u);
        EXPECT_EQ(FirstDifference(oFast.m_afCosts, oReference.m_afCosts), -1);
        ExpectSameState(oFast, oReference);

        oFast.m_afCosts.clear();
        oReference.m_afCosts.clear();
        oFast.Refine();
        oReference.Refine();
        EXPECT_EQ(FirstDifference(oFast.m_afCosts, oReference.m_afCosts), -1);
        ExpectSameState(oFast, oReference);

        SOrbitalElements oFastElements, oReferenceElements;
        oFast.GetOrbitalElements(oFastElements);
        oReference.GetOrbitalElements(oReferenceElements);
        EXPECT_EQ(std::memcmp(&oFastElements, &oReferenceElements, offsetof(SOrbitalElements, bTwoComponents)), 0);
        std::unique_ptr<double[]> pafTimes, pafFast, pafReference;
        ASSERT_EQ(oFast.GetResiduals(pafTimes, pafFast), n);
        ASSERT_EQ(oReference.GetResiduals(pafTimes, pafReference), n);
        EXPECT_EQ(std::memcmp(pafFast.get(), pafReference.get(), n * sizeof(double)), 0);
        lRetries += oReference.m_lRetries;
    }
    EXPECT_GT(lRetries, 0);  // the retry of the Kepler solver is part of the comparison
}

TEST(OrbitalElements, CostsAlongAnyGammaGridHaveTheBitsOfThePlainFormulas)
{
    // Grids the range dialog allows besides the default: gamma fixed (a1 sin i varies
    // fastest), a gamma grid longer than the costs cached at once, and a second fit on the
    // same object whose gamma grid shares its first value with the first fit's.
    const synthetic_orbit::SBinary oBinary = {8.3, 2451002.0, 0.45, 250.0, 30.0, 5.0};
    const CMeasuredDataArray oData = synthetic_orbit::Measure(oBinary, 13, 2451000.0, 90.0, 1.5, 7);
    const double fA1 = oBinary.A1SinI();
    const struct {
        const char* pcWhat;
        SRange oRange;
        long alSteps[6];
    } aCases[] = {
        {"gamma fixed", {{7.0, 2451000.0, 0.0, 0.0, 0.5 * fA1, 5.0}, {9.0, 2451008.0, 0.9, 360.0, 1.5 * fA1, 5.0}, 0},
         {3, 3, 3, 3, 5, 0}},
        {"2000 steps of gamma",
         {{8.3, 2451002.0, 0.45, 250.0, fA1, -30.0}, {8.3, 2451002.0, 0.45, 250.0, fA1, 40.0}, 0},
         {0, 0, 0, 0, 0, 2000}},
        {"first fit", {{7.0, 2451000.0, 0.0, 0.0, 0.5 * fA1, -10.0}, {9.0, 2451008.0, 0.9, 360.0, 1.5 * fA1, 10.0}, 0},
         {2, 2, 2, 2, 2, 4}},
        {"second fit, gamma from the same first value",
         {{7.0, 2451000.0, 0.0, 0.0, 0.5 * fA1, -10.0}, {9.0, 2451008.0, 0.9, 360.0, 1.5 * fA1, 30.0}, 0},
         {2, 2, 2, 2, 2, 7}},
    };
    CCostLog<COrbit> oFast;
    CCostLog<CPlainOrbit> oPlain;
    oFast.SetDataArray(oData);
    oPlain.SetDataArray(oData);
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcWhat);
        for (COrbit* pOrbit : {static_cast<COrbit*>(&oFast), static_cast<COrbit*>(&oPlain)}) {
            for (int i = 0; i < 6; ++i)
                pOrbit->SetParameter(static_cast<char>(i), false, c.alSteps[i], c.oRange.afLower[i],
                                     c.oRange.afLower[i], c.oRange.afUpper[i]);
            pOrbit->SetNumberParameters(NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
        }
        oFast.m_afCosts.clear();
        oPlain.m_afCosts.clear();
        oFast.Optimize();
        oPlain.Optimize();
        oFast.Refine();
        oPlain.Refine();
        EXPECT_GT(oPlain.m_afCosts.size(), 100u);
        EXPECT_EQ(FirstDifference(oFast.m_afCosts, oPlain.m_afCosts), -1);
        ExpectSameState(oFast, oPlain);
    }

    // Single costs at one point while gamma's grid changes under it: a grid's first
    // value, a value off the grid, the first value of another grid.
    const struct {
        long lSteps;
        double fValue, fLower, fUpper;
    } aGammas[] = {{4, -10.0, -10.0, 10.0}, {7, 3.3, -20.0, 30.0}, {7, -20.0, -20.0, 30.0},
                   {7, -10.0, -20.0, 30.0}, {4, -5.0, -10.0, 10.0}, {0, -10.0, -10.0, 10.0}};
    for (COrbit* pOrbit : {static_cast<COrbit*>(&oFast), static_cast<COrbit*>(&oPlain)})
        SetPoint(*pOrbit, 8.1, 2451001.0, 0.4, 200.0, fA1, 0.0);
    for (const auto& g : aGammas) {
        SCOPED_TRACE("gamma " + std::to_string(g.fValue) + " of " + std::to_string(g.lSteps) + " steps");
        oFast.SetParameter(5, false, g.lSteps, g.fValue, g.fLower, g.fUpper);
        oPlain.SetParameter(5, false, g.lSteps, g.fValue, g.fLower, g.fUpper);
        EXPECT_EQ(Bits(oFast.CostFunction()), Bits(oPlain.CostFunction()));
    }
}

TEST(OrbitalElements, FitsWithoutAFailedIterationGiveTheBitsOfTheSolverAsFirstWritten)
{
    // A 5^6 grid of moderate eccentricities near T0, where the iteration as first
    // written always converges: the retry on one revolution and the new failure cost
    // must change no bit of the search, the refinement or the elements.
    const synthetic_orbit::SBinary oBinary = {8.3, 2451002.0, 0.45, 250.0, 30.0, 5.0};
    const CMeasuredDataArray oData = synthetic_orbit::Measure(oBinary, 40, 2451000.0, 90.0, 1.5, 2024);
    const SRange oRange = {{7.0, 2451000.0, 0.0, 0.0, 2e6, -10.0}, {9.0, 2451008.0, 0.7, 360.0, 6e6, 20.0}, 4};

    COrbit oNew;
    CAsWrittenOrbit oOld;
    ExpectTheSameFitBitForBit(oNew, oOld, oData, oRange);
    ASSERT_EQ(oOld.m_lFailures, 0);  // the premise: no iteration failed
    std::unique_ptr<double[]> pafTimes, pafNew, pafOld;
    ASSERT_EQ(oNew.GetResiduals(pafTimes, pafNew), 40);
    ASSERT_EQ(oOld.GetResiduals(pafTimes, pafOld), 40);
    for (long i = 0; i < 40; ++i) EXPECT_EQ(pafNew[i], pafOld[i]) << "residual " << i;
}

TEST(OrbitalElements, FitFindsAHighlyEccentricOrbitHundredsOfPeriodsAfterPeriastron)
{
    // e = 0.9, observed 450 to 470 revolutions after T0 with 0.5 km/s noise. The Newton
    // iteration as first written fails there for several measurements at the true
    // elements, which then could never win.
    const synthetic_orbit::SBinary oBinary = {1.9, 2450000.3, 0.9, 110.0, 40.0, -8.0};
    const double fStart = oBinary.fT0 + 450.0 * oBinary.fP;
    const CMeasuredDataArray oData = synthetic_orbit::Measure(oBinary, 60, fStart, 20.0 * oBinary.fP, 0.5, 450);
    long lFailedAsWritten = 0;
    for (long i = 0; i < oData.GetArraySize(); ++i) {
        double fNu;
        if (!synthetic_orbit::SolveKeplerAsWritten(oData.GetX(i), oBinary.fT0, oBinary.fP, oBinary.fE, fNu))
            ++lFailedAsWritten;
    }
    ASSERT_GT(lFailedAsWritten, 0);  // the fixture shows the fault

    // A grid that holds the truth at its middle point: 6 steps per element.
    const double fA1 = oBinary.A1SinI();
    const double afTruth[6] = {oBinary.fP, oBinary.fT0, oBinary.fE, oBinary.fOmega, fA1, oBinary.fGamma};
    const double afStep[6] = {0.0005, 0.05, 0.03, 20.0, 0.1 * fA1, 2.0};  // e: 0.81 .. 0.99
    SRange oRange;
    oRange.lSteps = 6;
    for (int i = 0; i < 6; ++i) {
        oRange.afLower[i] = afTruth[i] - 3.0 * afStep[i];
        oRange.afUpper[i] = afTruth[i] + 3.0 * afStep[i];
    }
    COrbit oOrbit;
    oOrbit.SetDataArray(oData);
    Configure(oOrbit, oRange);
    oOrbit.MinimumCost() = 0.0;  // as an earlier fit may leave it
    oOrbit.Optimize();
    oOrbit.Refine();

    SOrbitalElements E;
    oOrbit.GetOrbitalElements(E);
    EXPECT_NEAR(E.fP, oBinary.fP, afStep[0]);
    EXPECT_NEAR(E.fE, oBinary.fE, afStep[2]);
    EXPECT_NEAR(E.fK1, oBinary.fK, 0.1 * oBinary.fK);
    EXPECT_NEAR(E.fGamma, oBinary.fGamma, afStep[5]);
    EXPECT_GT(E.fRMS, 0.4);
    EXPECT_LT(E.fRMS, 0.6);
    // Every measurement has its Kepler solution at the fitted elements.
    for (long i = 0; i < oData.GetArraySize(); ++i) {
        double fNu;
        EXPECT_TRUE(SolveKeplerEquation(oData.GetX(i), E.fT0, E.fP, E.fE, fNu)) << "measurement " << i;
    }
}

TEST(OrbitalElements, FitRecoversSyntheticBinaryWithinGridResolution)
{
    // 40 dates over 200 days, 1 km/s noise; the default 10 steps per element.
    const CMeasuredDataArray oData = synthetic_orbit::Measure(BINARY, 40, 2450000.0, 200.0, 1.0, 4711);
    const double fA1 = BINARY.A1SinI();
    const SRange oRange = {{10.0, 2449998.0, 0.0, 0.0, 0.5 * fA1, -30.0},
                           {15.0, 2450008.0, 0.9, 360.0, 1.5 * fA1, 10.0},
                           10};
    COrbit oOrbit;
    oOrbit.SetDataArray(oData);
    Configure(oOrbit, oRange);
    oOrbit.Optimize();
    EXPECT_TRUE(oOrbit.IsOptimized());
    oOrbit.Refine();

    SOrbitalElements E;
    oOrbit.GetOrbitalElements(E);
    // One grid step of each element.
    EXPECT_NEAR(E.fP, BINARY.fP, 0.5);
    EXPECT_NEAR(E.fT0, BINARY.fT0, 1.0);
    EXPECT_NEAR(E.fE, BINARY.fE, 0.09);
    EXPECT_NEAR(E.fOmega, BINARY.fOmega, 36.0);
    EXPECT_NEAR(E.fA1SinI, fA1, 0.1 * fA1);
    EXPECT_NEAR(E.fGamma, BINARY.fGamma, 4.0);
    EXPECT_NEAR(E.fK1, BINARY.fK, 4.5);
    // The scatter of the fit is that of the noise.
    EXPECT_GT(E.fRMS, 0.6);
    EXPECT_LT(E.fRMS, 1.4);

    // Residuals: measured minus the model of the best values, in data order.
    std::unique_ptr<double[]> pafTimes, pafResiduals;
    ASSERT_EQ(oOrbit.GetResiduals(pafTimes, pafResiduals), 40);
    double fSquares = 0.0;
    for (long i = 0; i < 40; ++i) {
        EXPECT_EQ(pafTimes[i], oData.GetX(i));
        EXPECT_NEAR(pafResiduals[i], oData.GetY(i) - oOrbit.GetRadialVelocity(oData.GetX(i), E), 1e-12);
        fSquares += pafResiduals[i] * pafResiduals[i];
    }
    EXPECT_NEAR(std::sqrt(fSquares / 40.0), E.fRMS, 1e-9);
}

TEST(OrbitalElements, ResidualsNeedAFitAndFallBackOnTheMeasuredVelocity)
{
    COrbit oOrbit;
    std::unique_ptr<double[]> pafTimes, pafResiduals;
    EXPECT_EQ(oOrbit.GetResiduals(pafTimes, pafResiduals), 0);
    oOrbit.SetDataArray(Data({1.0, 2.0, 3.0}, {5.0, -6.0, 7.0}));
    SetPoint(oOrbit, 10.0, 0.0, 0.2, 0.0, 1e6, 0.0);
    EXPECT_EQ(oOrbit.GetResiduals(pafTimes, pafResiduals), 0);  // not fitted yet
    EXPECT_EQ(pafTimes, nullptr);

    oOrbit.Optimize();
    // A best point without a Kepler solution: each residual is the measured velocity.
    oOrbit.Record(2).fBestValue = 1.0;
    ASSERT_EQ(oOrbit.GetResiduals(pafTimes, pafResiduals), 3);
    EXPECT_EQ(pafResiduals[0], 5.0);
    EXPECT_EQ(pafResiduals[1], -6.0);
    EXPECT_EQ(pafResiduals[2], 7.0);
    EXPECT_EQ(pafTimes[2], 3.0);

    oOrbit.ResetOptimization();
    EXPECT_EQ(oOrbit.GetResiduals(pafTimes, pafResiduals), 0);
}
