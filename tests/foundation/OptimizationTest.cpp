#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/OptimizationClass.h"
#include "platform/system/SysUtils.h"
#include "tests/analysis/SyntheticOrbit.h"

namespace {

const double PI = 3.141592653589793;

// An optimiser over a cost given as a function of the parameter values; it records
// every point at which the cost is evaluated.
class CTestOptimization : public COptimization {
public:
    explicit CTestOptimization(std::size_t nRecords, std::function<double(const std::vector<double>&)> fnCost)
        : m_fnCost(std::move(fnCost))
    {
        m_paoParameters.assign(nRecords, SOptimizationParameter{0, 0, 0, 0, 0, false});
    }

    void SetParameter(long lIndex, double fStart, double fLower, double fUpper, long lSteps)
    {
        m_paoParameters[lIndex] = SOptimizationParameter{fStart, fStart, fLower, fUpper, lSteps, false};
    }
    SOptimizationParameter& Parameter(long lIndex) { return m_paoParameters[lIndex]; }
    double MinimumCost() const { return m_fMinimumCost; }
    void SetMinimumCost(double f) { m_fMinimumCost = f; }
    void Configure() { SetDataArray(CMeasuredDataArray()); }

    double CostFunction() override
    {
        std::vector<double> afValues;
        for (long p = 0; p < m_lNumberParameters; ++p) afValues.push_back(m_paoParameters[p].fValue);
        m_aafEvaluated.push_back(afValues);
        return m_fnCost(afValues);
    }

    std::vector<std::vector<double>> m_aafEvaluated;

private:
    std::function<double(const std::vector<double>&)> m_fnCost;
};

double Square(double f) { return f * f; }

// The bit pattern of a double, so that equal bits are what a test demands.
std::uint64_t Bits(double f)
{
    std::uint64_t ulBits;
    std::memcpy(&ulBits, &f, sizeof ulBits);
    return ulBits;
}

TEST(Optimization, GridSearchThenRefinementFindTheMinimum)
{
    CTestOptimization oOpt(1, [](const std::vector<double>& v) { return Square(v[0] - 3.3); });
    oOpt.SetParameter(0, 7.0, 0.0, 10.0, 10);
    oOpt.SetNumberParameters(1);
    oOpt.Configure();
    oOpt.Optimize();

    // The start value, then 0, 1, ..., 10.
    ASSERT_EQ(oOpt.m_aafEvaluated.size(), 12u);
    EXPECT_EQ(oOpt.m_aafEvaluated[0][0], 7.0);
    for (int i = 0; i <= 10; ++i) EXPECT_DOUBLE_EQ(oOpt.m_aafEvaluated[i + 1][0], i);
    EXPECT_EQ(oOpt.Parameter(0).fBestValue, 3.0);
    EXPECT_NEAR(oOpt.MinimumCost(), 0.09, 1e-12);
    EXPECT_EQ(oOpt.Parameter(0).fValue, 10.0);  // the grid leaves the value at its upper limit
    EXPECT_TRUE(oOpt.IsOptimized());

    oOpt.m_aafEvaluated.clear();
    oOpt.Refine();
    // From the best point: its cost, then both probes half a grid step away.
    ASSERT_GE(oOpt.m_aafEvaluated.size(), 3u);
    EXPECT_EQ(oOpt.m_aafEvaluated[0][0], 3.0);
    EXPECT_EQ(oOpt.m_aafEvaluated[1][0], 2.5);
    EXPECT_EQ(oOpt.m_aafEvaluated[2][0], 3.5);
    EXPECT_NEAR(oOpt.Parameter(0).fValue, 3.3, 0.001);
    EXPECT_EQ(oOpt.Parameter(0).fBestValue, oOpt.Parameter(0).fValue);
    EXPECT_NEAR(oOpt.MinimumCost(), Square(oOpt.Parameter(0).fValue - 3.3), 1e-15);
    EXPECT_TRUE(oOpt.IsOptimized());
    oOpt.ResetOptimization();
    EXPECT_FALSE(oOpt.IsOptimized());
}

TEST(Optimization, LastParameterVariesFastest)
{
    CTestOptimization oOpt(3, [](const std::vector<double>&) { return 1.0; });
    oOpt.SetParameter(0, 9, 0, 1, 1);
    oOpt.SetParameter(1, 5, 5, 5, 0);  // not varied: stays at its value
    oOpt.SetParameter(2, 9, 0, 2, 2);
    oOpt.SetNumberParameters(3);
    oOpt.Configure();
    oOpt.Optimize();
    const std::vector<std::vector<double>> aafExpected = {
        {9, 5, 9}, {0, 5, 0}, {0, 5, 1}, {0, 5, 2}, {1, 5, 0}, {1, 5, 1}, {1, 5, 2}};
    EXPECT_EQ(oOpt.m_aafEvaluated, aafExpected);
}

TEST(Optimization, TiesAndUnbeatenStartKeepTheFirstPoint)
{
    const struct {
        const char* pcWhat;
        std::function<double(const std::vector<double>&)> fnCost;
        double fExpectedBest;
    } aCases[] = {
        // equal at 1 and 3, both below the start (value 10)
        {"tie between grid points", [](const std::vector<double>& v) { return std::fabs(Square(v[0] - 2) - 1); }, 1},
        {"start never beaten", [](const std::vector<double>& v) { return v[0] == 10 ? 0.0 : 1.0; }, 10},
        {"flat cost", [](const std::vector<double>&) { return 4.0; }, 10},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcWhat);
        CTestOptimization oOpt(1, c.fnCost);
        oOpt.SetParameter(0, 10, 0, 4, 4);
        oOpt.SetNumberParameters(1);
        oOpt.Configure();
        oOpt.Optimize();
        EXPECT_EQ(oOpt.Parameter(0).fBestValue, c.fExpectedBest);
    }
}

TEST(Optimization, ParametersWithoutOrWithNegativeSteps)
{
    // Nothing varied: the grid evaluates the start twice, and the refinement nothing.
    {
        CTestOptimization oOpt(2, [](const std::vector<double>& v) { return v[0] + v[1]; });
        oOpt.SetParameter(0, 1, 0, 5, 0);
        oOpt.SetParameter(1, 2, 0, 5, 0);
        oOpt.SetNumberParameters(2);
        oOpt.Configure();
        oOpt.Optimize();
        EXPECT_EQ(oOpt.m_aafEvaluated.size(), 2u);
        oOpt.SetMinimumCost(-7);
        oOpt.m_aafEvaluated.clear();
        oOpt.Refine();
        EXPECT_TRUE(oOpt.m_aafEvaluated.empty());
        EXPECT_EQ(oOpt.MinimumCost(), -7);
        EXPECT_EQ(oOpt.Parameter(0).fValue, 1);
        EXPECT_EQ(oOpt.Parameter(1).fValue, 2);
    }
    // A negative number of steps gives no grid value, so nothing below it is evaluated.
    {
        CTestOptimization oOpt(2, [](const std::vector<double>&) { return 0.0; });
        oOpt.SetParameter(0, 1, 0, 5, 3);
        oOpt.SetParameter(1, 2, 0, 5, -1);
        oOpt.SetNumberParameters(2);
        oOpt.Configure();
        oOpt.Optimize();
        EXPECT_EQ(oOpt.m_aafEvaluated.size(), 1u);
    }
    // No parameter in use: the start cost alone.
    {
        CTestOptimization oOpt(1, [](const std::vector<double>&) { return 3.0; });
        oOpt.Configure();
        oOpt.Optimize();
        EXPECT_EQ(oOpt.m_aafEvaluated.size(), 1u);
        EXPECT_EQ(oOpt.MinimumCost(), 3.0);
    }
}

TEST(Optimization, RefinementProbesBeyondALimitAreNeverEvaluatedNorChosen)
{
    // The minimum lies below the lower limit.
    CTestOptimization oOpt(1, [](const std::vector<double>& v) { return Square(v[0] + 1); });
    oOpt.SetParameter(0, 4, 0, 10, 10);
    oOpt.SetNumberParameters(1);
    oOpt.Configure();
    oOpt.Optimize();
    oOpt.Refine();
    for (const auto& afPoint : oOpt.m_aafEvaluated) EXPECT_GE(afPoint[0], 0.0);
    EXPECT_EQ(oOpt.Parameter(0).fValue, 0.0);
    EXPECT_EQ(oOpt.MinimumCost(), 1.0);
}

TEST(Optimization, RefinementWeighsBothProbesBeforeMoving)
{
    // A ridge at 5: both probes improve on the centre. On a tie the lower one stands and
    // the refinement walks down to the lower limit; when the upper one is cheaper it
    // wins even though the lower one improved as well.
    const struct {
        const char* pcWhat;
        std::function<double(const std::vector<double>&)> fnCost;
        double fExpectedValue, fExpectedCost;
    } aCases[] = {
        {"tie", [](const std::vector<double>& v) { return 10 - std::fabs(v[0] - 5); }, 0.0, 5.0},
        {"upper cheaper",
         [](const std::vector<double>& v) { return 10 - std::fabs(v[0] - 5) - 0.5 * std::max(0.0, v[0] - 5); },
         10.0, 2.5},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcWhat);
        CTestOptimization oOpt(1, c.fnCost);
        oOpt.SetParameter(0, 5, 0, 10, 10);
        oOpt.SetNumberParameters(1);
        oOpt.Configure();
        oOpt.Refine();
        EXPECT_NEAR(oOpt.Parameter(0).fValue, c.fExpectedValue, 0.001);
        EXPECT_NEAR(oOpt.MinimumCost(), c.fExpectedCost, 0.001);
    }
}

TEST(Optimization, RefinementMovesEachParameterAndKeepsTheLastRunningCost)
{
    CTestOptimization oOpt(2, [](const std::vector<double>& v) { return Square(v[0] - 1.7) + 2 * Square(v[1] + 0.4); });
    oOpt.SetParameter(0, 0, -5, 5, 10);
    oOpt.SetParameter(1, 0, -2, 2, 4);
    oOpt.SetNumberParameters(2);
    oOpt.Configure();
    oOpt.Optimize();
    oOpt.Refine();
    EXPECT_NEAR(oOpt.Parameter(0).fBestValue, 1.7, 0.002);
    EXPECT_NEAR(oOpt.Parameter(1).fBestValue, -0.4, 0.002);
    EXPECT_EQ(oOpt.MinimumCost(), oOpt.CostFunction());

    CMeasuredDataArray oCopy;
    EXPECT_EQ(oOpt.CopyDataArray(oCopy).GetArraySize(), 0);
    EXPECT_EQ(oOpt.GetDataArray().GetArraySize(), 0);
}

TEST(KeplerEquation, TrueAnomalyForCircularOrbits)
{
    const double P = 4.0;
    const struct {
        double fPhase;  // (t - T0) / P
        double fExpected;
    } aCases[] = {
        {0.25, PI / 2},       {1.25, PI / 2},  // not reduced before, reduced after
        {-0.25, 1.5 * PI},    {0.5, PI},       // 180 degrees, nudged
        {0.0, 0.0},           {0.75, 1.5 * PI},
    };
    for (const auto& c : aCases) {
        double fNu = -1;
        EXPECT_TRUE(SolveKeplerEquation(100 + c.fPhase * P, 100, P, 0.0, fNu)) << "phase " << c.fPhase;
        EXPECT_NEAR(fNu, c.fExpected, 1e-9) << "phase " << c.fPhase;
    }
}

TEST(KeplerEquation, SolutionSatisfiesKeplersEquation)
{
    // Any number of revolutions either way, at every eccentricity below 1: where the
    // iteration from its first start wanders off, the solver retries on one revolution.
    for (double e : {0.1, 0.5, 0.79, 0.8, 0.9, 0.97, 0.999}) {
        const std::vector<double> afPhases = {0.0,  0.03, 0.25,  0.5,    0.61,   0.99,   2.37,
                                              -0.4, -3.1, 450.3, 451.93, -617.2, 3000.04};
        for (double fPhase : afPhases) {
            SCOPED_TRACE("e " + std::to_string(e) + " phase " + std::to_string(fPhase));
            double fNu = -1;
            ASSERT_TRUE(SolveKeplerEquation(fPhase * 10, 0, 10, e, fNu));
            EXPECT_GE(fNu, 0.0);
            EXPECT_LT(fNu, 2 * PI);
            const double E = 2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan(fNu / 2));
            const double M = std::remainder(2 * PI * fPhase, 2 * PI);
            EXPECT_NEAR(std::remainder(E - e * std::sin(E) - M, 2 * PI), 0.0, 1e-7);
        }
    }
}

TEST(KeplerEquation, RetriesOnOneRevolutionAndKeepsTheBitsWhereTheFirstIterationConverges)
{
    // A grid of eccentricities and times up to a thousand revolutions from periastron.
    // Where the iteration as first written converges the result is that, bit for bit;
    // where it fails the retry must succeed, with the anomaly of the reduced mean anomaly.
    long lRetried = 0, lSame = 0;
    for (double e : {0.0, 0.3, 0.6, 0.79, 0.8, 0.85, 0.9, 0.95, 0.99}) {
        for (int i = 0; i < 400; ++i) {
            const double t = 2450000.0 + (i - 80) * 9.3771;  // -80 .. 320 spans of 9.4 days
            const double T0 = 2450000.25, P = 3.7;
            SCOPED_TRACE("e " + std::to_string(e) + " t " + std::to_string(t));
            double fNu = -1.0, fOld = -1.0;
            ASSERT_TRUE(SolveKeplerEquation(t, T0, P, e, fNu));
            if (synthetic_orbit::SolveKeplerAsWritten(t, T0, P, e, fOld)) {
                EXPECT_EQ(fNu, fOld);
                ++lSame;
            } else {
                const synthetic_orbit::SBinary oBinary = {P, T0, e, 0.0, 1.0, 0.0};
                EXPECT_NEAR(std::remainder(fNu - synthetic_orbit::TrueAnomaly(oBinary, t), 2 * PI), 0.0, 1e-7);
                ++lRetried;
            }
        }
    }
    EXPECT_GT(lRetried, 20);  // the grid reaches where the first iteration fails
    EXPECT_GT(lSame, 3000);
}

TEST(KeplerEquation, FailsOnUnboundOrbitsAndNonFiniteValues)
{
    const double fNaN = std::nan("");
    const double fInf = HUGE_VAL;
    const struct {
        const char* pcWhat;
        double t, T0, P, e;
    } aCases[] = {
        {"e = 1", 1, 0, 10, 1.0},        {"e > 1", 1, 0, 10, 1.5},     {"e NaN", 1, 0, 10, fNaN},
        {"t NaN", fNaN, 0, 10, 0.3},     {"T0 infinite", 1, fInf, 10, 0.3},
        {"e < -1", 1, 0, 10, -1.5},  // the square root of a negative ratio
    };
    for (const auto& c : aCases) {
        double fNu = 0;
        EXPECT_FALSE(SolveKeplerEquation(c.t, c.T0, c.P, c.e, fNu)) << c.pcWhat;
    }
    double fNu = 0;
    EXPECT_THROW(SolveKeplerEquation(1, 0, 0, 0.3, fNu), EZeroDivide);
}

TEST(KeplerEquation, SolutionsOfManyTimesHaveTheBitsOfOneSolutionAtATime)
{
    // Times from periastron to a thousand revolutions after it, at eccentricities where
    // the first iteration converges, fails and is retried, or where nothing converges;
    // counts that fill the interleaved solutions partly. Every anomaly must be the one the
    // solver written out on its own gives, to the bit, and the result false exactly when
    // one of the times has no solution.
    synthetic_orbit::CRandom oRandom(1107);
    const double fNaN = std::nan("");
    long lRetries = 0, lSolved = 0, lFailed = 0;
    for (double e : {0.0, 0.2, 0.6, 0.79, 0.8, 0.9, 0.97, 1.0, -1.5, fNaN}) {
        for (std::size_t n : {1, 3, 7, 8, 9, 16, 37}) {
            const double P = 0.3 + 20.0 * oRandom.Uniform();
            const double T0 = 2450000.0 + P * oRandom.Uniform();
            std::vector<double> afT(n);
            for (double& t : afT) t = T0 + (oRandom.Uniform() < 0.3 ? 0.0 : 1000.0 * P * oRandom.Uniform());
            if (n == 9) afT[4] = fNaN;  // one time without a solution
            SCOPED_TRACE("e " + std::to_string(e) + " n " + std::to_string(n));
            std::vector<double> afNu(n, -1.0);
            const bool bAll = SolveKeplerEquations(afT.data(), n, T0, P, e, afNu.data());
            bool bAllAlone = true;
            for (std::size_t i = 0; i < n; ++i) {
                double fAlone = -1.0, fWritten = -1.0;
                const bool bAlone = SolveKeplerEquation(afT[i], T0, P, e, fAlone);
                ASSERT_EQ(bAlone, synthetic_orbit::SolveKeplerWithRetry(afT[i], T0, P, e, fWritten, &lRetries));
                bAllAlone = bAllAlone && bAlone;
                if (!bAlone) continue;
                EXPECT_EQ(Bits(fAlone), Bits(fWritten)) << "time " << i;
                if (bAll) {
                    EXPECT_EQ(Bits(afNu[i]), Bits(fAlone)) << "time " << i;
                }
            }
            EXPECT_EQ(bAll, bAllAlone);
            ++(bAll ? lSolved : lFailed);
        }
    }
    EXPECT_GT(lRetries, 10);  // the retry is part of the comparison
    EXPECT_GT(lSolved, 30);
    EXPECT_GT(lFailed, 20);

    // Nothing to solve is no failure; a zero period is the caller's fault.
    double fNu = 0.0;
    EXPECT_TRUE(SolveKeplerEquations(nullptr, 0, 0.0, 10.0, 0.3, &fNu));
    const double afT[2] = {1.0, 2.0};
    double afNu[2];
    EXPECT_THROW(SolveKeplerEquations(afT, 2, 0.0, 0.0, 0.3, afNu), EZeroDivide);
}

using OptimizationDeathTest = testing::Test;

TEST_F(OptimizationDeathTest, SearchBeforeAnyDataEndsTheProgram)
{
    CTestOptimization oOpt(1, [](const std::vector<double>&) { return 0.0; });
    oOpt.SetNumberParameters(1);
    EXPECT_EXIT(oOpt.Optimize(), testing::ExitedWithCode(3),
                "Assertion failed: m_bIsOptimizationConfigured, file OptimizationClass");
    EXPECT_EXIT(oOpt.Refine(), testing::ExitedWithCode(3), "Assertion failed: m_bIsOptimizationConfigured");
}

}  // namespace
