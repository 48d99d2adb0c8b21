/*
 * Tests the natural cubic spline class: its coefficients against a worked three-point example,
 * against a dense Eigen LU solve and bit for bit against a reference band elimination. It also
 * checks bisection and near-interval evaluation against simpler searches, and the handling of
 * singular systems, equal x and failed preconditions. A probe subclass exposes the B, C and D
 * coefficient arrays and the interval count N so the tests can read them, with C(0) and C(N) zero.
 * Helpers build point containers, seeded random data and the reference coefficients the tests
 * compare with.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/CubicSplineClass.h"
#include "platform/system/SysUtils.h"

namespace {

// Reads the coefficients and evaluates with the plain linear interval search, as the
// reference for the bisection.
class CSplineProbe : public CCubicSpline {
public:
    // No bounds checks: i must stay within the arrays the last SetData allocated.
    double C(long i) const { return m_pafC[i]; }
    double B(long i) const { return m_pafB[i]; }
    double D(long i) const { return m_pafD[i]; }
    // m_n is the interval count N, one less than the number of points.
    long Intervals() const { return m_n; }

    // Scans the intervals from the left for x_k <= fX < x_{k+1}, then moves points at or beyond
    // the ends to the first or last interval so that the end cubics extrapolate.
    double EvaluateByLinearSearch(double fX) const
    {
        const long N = m_n;
        long i = -1;
        for (long k = 0; k < N; ++k) {
            // Half-open test: a support point x_k belongs to interval k, not k-1.
            if (m_oPoints.GetX(k) <= fX && fX < m_oPoints.GetX(k + 1)) {
                i = k;
                break;
            }
        }
        // Below x_0 the scan finds nothing, so interval 0 is used; at or above x_N interval N-1 is
        // used, which also places x_N itself, where the half-open test fails.
        if (fX <= m_oPoints.GetX(0)) i = 0;
        if (fX >= m_oPoints.GetX(N)) i = N - 1;
        const double t = fX - m_oPoints.GetX(i);
        // The bisection test compares this with Evaluate by exact equality, so the terms and their
        // order must stay as they are.
        return m_pafD[i] * t * t * t + m_pafC[i] * t * t + m_pafB[i] * t + m_oPoints.GetY(i);
    }
};

// The count comes from afX, so afY must have at least as many entries.
CMeasuredDataArray PointsOf(const std::vector<double>& afX, const std::vector<double>& afY)
{
    CMeasuredDataArray oPoints;
    oPoints.SetData(afX.data(), afY.data(), static_cast<long>(afX.size()));
    return oPoints;
}

// Points with random spacing (strictly ascending unless bShuffled) and random values.
void RandomPoints(unsigned uSeed, int n, bool bShuffled, std::vector<double>& afX, std::vector<double>& afY)
{
    std::mt19937 oGen(uSeed);
    // Steps of at least 0.05 keep unshuffled x strictly ascending; the fixed seed makes each data
    // set reproducible.
    std::uniform_real_distribution<double> oStep(0.05, 3.0), oValue(-5.0, 5.0);
    afX.assign(n, 0.0);
    afY.assign(n, 0.0);
    double fX = -7.3;
    for (int i = 0; i < n; ++i) {
        fX += oStep(oGen);
        afX[i] = fX;
        afY[i] = oValue(oGen);
    }
    // Only x is shuffled; y keeps its order.
    if (bShuffled) std::shuffle(afX.begin(), afX.end(), oGen);
}

// The inner quadratic coefficients by a dense solve with partial pivoting.
std::vector<double> DenseInnerCoefficients(const std::vector<double>& afX, const std::vector<double>& afY)
{
    // N intervals give N-1 unknowns c_1..c_{N-1}; c_0 and c_N are zero and not part of the system.
    const int N = static_cast<int>(afX.size()) - 1;
    Eigen::MatrixXd oA = Eigen::MatrixXd::Zero(N - 1, N - 1);
    Eigen::VectorXd oR(N - 1);
    // Row i-1 is h_{i-1} c_{i-1} + 2(x_{i+1}-x_{i-1}) c_i + h_i c_{i+1} = 3(right slope - left
    // slope), without the outer entries on the first and last rows. For x={0,1,2}, y={0,1,0} this
    // is the single equation 4 c_1 = -6.
    for (int i = 1; i <= N - 1; ++i) {
        const double h0 = afX[i] - afX[i - 1], h1 = afX[i + 1] - afX[i];
        if (i > 1) oA(i - 1, i - 2) = h0;
        oA(i - 1, i - 1) = 2.0 * (afX[i + 1] - afX[i - 1]);
        if (i < N - 1) oA(i - 1, i) = h1;
        oR(i - 1) = 3.0 * ((afY[i + 1] - afY[i]) / h1 - (afY[i] - afY[i - 1]) / h0);
    }
    // Full-matrix LU with partial pivoting as an independent reference; it needs at least one
    // unknown, so at least three points.
    const Eigen::VectorXd oC = oA.partialPivLu().solve(oR);
    return std::vector<double>(oC.data(), oC.data() + oC.size());
}

TEST(CubicSpline, ThreePointsGiveTheWorkedCoefficientsAndValues)
{
    CSplineProbe oSpline;
    oSpline.SetData(PointsOf({0, 1, 2}, {0, 1, 0}));
    // The one equation 4 c_1 = -6 gives c_1 = -1.5; then b_0 = 1 + 1.5/3 = 1.5, b_1 = -1 - 1.5/3 +
    // 1.5 = 0, d_0 = -1.5/3 = -0.5, d_1 = 1.5/3 = 0.5.
    const double afC[] = {0, -1.5, 0}, afB[] = {1.5, 0}, afD[] = {-0.5, 0.5};
    for (long i = 0; i < 3; ++i) EXPECT_NEAR(oSpline.C(i), afC[i], 1e-15) << "C" << i;
    for (long i = 0; i < 2; ++i) {
        EXPECT_NEAR(oSpline.B(i), afB[i], 1e-15) << "B" << i;
        EXPECT_NEAR(oSpline.D(i), afD[i], 1e-15) << "D" << i;
    }
    const struct {
        double fX, fY;
    } aCases[] = {{0.5, 0.6875}, {1, 1}, {2, 0}, {3, -1}, {-1, -1}};
    for (const auto& c : aCases) EXPECT_NEAR(oSpline.Evaluate(c.fX), c.fY, 1e-14) << "at " << c.fX;
}

TEST(CubicSpline, TwoPointsGiveTheStraightLineAndSetDataReplacesEverything)
{
    CSplineProbe oSpline;
    oSpline.SetData(PointsOf({0, 1, 2}, {0, 1, 0}));
    // The second call must drop the three-point state: N goes from 2 to 1 and the earlier c_1 =
    // -1.5 must become zero.
    oSpline.SetData(PointsOf({0, 2}, {1, 5}));
    EXPECT_EQ(oSpline.Intervals(), 1);
    EXPECT_EQ(oSpline.C(0), 0.0);
    EXPECT_EQ(oSpline.C(1), 0.0);
    const struct {
        double fX, fY;
    } aCases[] = {{-1, -1}, {1, 3}, {3, 7}, {0, 1}, {2, 5}};
    for (const auto& c : aCases) EXPECT_DOUBLE_EQ(oSpline.Evaluate(c.fX), c.fY) << "at " << c.fX;
}

TEST(CubicSpline, BandSolveMatchesTheDenseSolveOnRandomData)
{
    // Ascending points (the spline's domain) and, for the row exchanges of the
    // pivoting, shuffled ones with no two neighbours equal.
    for (unsigned uSeed = 1; uSeed <= 6; ++uSeed) {
        // Seeds 1 to 4 ascending, 5 and 6 shuffled; seed 1 has 3 points (one unknown), the others
        // 40 + 17*seed, from 74 to 142.
        const bool bShuffled = uSeed > 4;
        SCOPED_TRACE("seed " + std::to_string(uSeed) + (bShuffled ? " shuffled" : " ascending"));
        std::vector<double> afX, afY;
        RandomPoints(uSeed, uSeed == 1 ? 3 : 40 + 17 * static_cast<int>(uSeed), bShuffled, afX, afY);
        CSplineProbe oSpline;
        oSpline.SetData(PointsOf(afX, afY));
        const std::vector<double> afDense = DenseInnerCoefficients(afX, afY);
        // Relative tolerance 1e-12; the added 1e-300 keeps the bound above zero where a reference
        // coefficient is exactly zero.
        for (std::size_t i = 0; i < afDense.size(); ++i)
            ASSERT_NEAR(oSpline.C(static_cast<long>(i) + 1), afDense[i], 1e-12 * std::fabs(afDense[i]) + 1e-300)
                << "c" << i + 1;
        EXPECT_EQ(oSpline.C(0), 0.0);
        EXPECT_EQ(oSpline.C(oSpline.Intervals()), 0.0);
    }
}

TEST(CubicSpline, BisectionFindsTheIntervalOfTheLinearSearch)
{
    std::vector<double> afX, afY;
    // Probes are each support point, each midpoint and four points outside, two of them within
    // 1e-9 of the ends.
    RandomPoints(11, 200, false, afX, afY);
    CSplineProbe oSpline;
    oSpline.SetData(PointsOf(afX, afY));

    // Every support point (x_i on interval i, x_N on the last), points between them,
    // and points outside on both sides: the same interval gives the identical value.
    std::vector<double> afProbe = afX;
    for (std::size_t i = 0; i + 1 < afX.size(); ++i) afProbe.push_back(0.5 * (afX[i] + afX[i + 1]));
    for (double f : {afX.front() - 10.0, afX.front() - 1e-9, afX.back() + 1e-9, afX.back() + 10.0})
        afProbe.push_back(f);
    for (double fX : afProbe) EXPECT_EQ(oSpline.Evaluate(fX), oSpline.EvaluateByLinearSearch(fX)) << "at " << fX;
    // At an inner support point t is 0, so the value is y_i exactly.
    for (std::size_t i = 0; i + 1 < afX.size(); ++i) EXPECT_EQ(oSpline.Evaluate(afX[i]), afY[i]);
    // x_N lies on the last interval with t = h_{N-1}, so the cubic reaches y_N only up to
    // rounding.
    EXPECT_NEAR(oSpline.Evaluate(afX.back()), afY.back(), 1e-12);
}

TEST(CubicSpline, SingularSystemIsReportedAndLeavesZeroCoefficients)
{
    // x going back makes the only diagonal entry 2 (x_2 - x_0) zero.
    CSplineProbe oSpline;
    testing::internal::CaptureStderr();
    // The steps h are 1 and -1, so no division fails before the solve; SetData reports on stderr
    // and returns rather than throwing.
    oSpline.SetData(PointsOf({0, 1, 0}, {0, 1, 2}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: matrixT::Solve(): Singular matrix!\n");
    // After the failed solve every coefficient, B and D included, is zero rather than derived from
    // a partial solution.
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(oSpline.B(i), 0.0);
        EXPECT_EQ(oSpline.C(i), 0.0);
        EXPECT_EQ(oSpline.D(i), 0.0);
    }
}

TEST(CubicSpline, EqualNeighbouringXRaiseTheDivisionError)
{
    CCubicSpline oSpline;
    // A zero step between neighbours raises EZeroDivide, with three inner points or with just two
    // and no system at all.
    EXPECT_THROW(oSpline.SetData(PointsOf({0, 1, 1, 2}, {0, 1, 2, 3})), EZeroDivide);
    EXPECT_THROW(oSpline.SetData(PointsOf({3, 3}, {0, 1})), EZeroDivide);
}

// The coefficients as the elimination on full band arrays gives them (h, the band left of
// the diagonal and copies of the points held in arrays of their own): the reference for
// the elimination that takes h from the points where it needs it.
void BandArrayCoefficients(const std::vector<double>& afX, const std::vector<double>& afY, std::vector<double>& afB,
                           std::vector<double>& afC, std::vector<double>& afD)
{
    // C stays zero at both ends; B and D get a trailing zero entry.
    const long N = static_cast<long>(afX.size()) - 1;
    afB.assign(N + 1, 0.0);
    afC.assign(N + 1, 0.0);
    afD.assign(N + 1, 0.0);
    std::vector<double> afH(N);
    for (long i = 0; i < N; ++i) afH[i] = afX[i + 1] - afX[i];
    const std::size_t n = static_cast<std::size_t>(N - 1);
    // Band storage for row r = i-1, plus afSuper2 for the second superdiagonal that row exchanges
    // fill in.
    std::vector<double> afSub(n), afDiag(n), afSuper(n), afRhs(n), afSuper2(n, 0.0);
    for (long i = 1; i <= N - 1; ++i) {
        const std::size_t r = static_cast<std::size_t>(i - 1);
        afSub[r] = i > 1 ? afH[i - 1] : 0.0;
        afDiag[r] = 2.0 * (afX[i + 1] - afX[i - 1]);
        afSuper[r] = i < N - 1 ? afH[i] : 0.0;
        afRhs[r] = 3.0 * ((afY[i + 1] - afY[i]) / afH[i] - (afY[i] - afY[i - 1]) / afH[i - 1]);
    }
    if (n > 0) {
        // At step k rows k and k+1 are compared on column k and the one larger in absolute value
        // becomes the pivot row; ties keep row k.
        for (std::size_t k = 0; k + 1 < n; ++k) {
            const double fBelow = afSub[k + 1];
            // No exchange: afSuper2[k] is still zero here, so only the diagonal and right side of
            // row k+1 change.
            if (std::fabs(afDiag[k]) >= std::fabs(fBelow)) {
                const double fFactor = fBelow / afDiag[k];
                afDiag[k + 1] -= fFactor * afSuper[k];
                afRhs[k + 1] -= fFactor * afRhs[k];
            } else {
                // Exchange: row k+1 becomes the pivot row and old row k minus factor times it the
                // new row k+1. E.g. diag 1, below 4, super 2, next diag 5: factor 0.25, pivot row
                // diag 4 and super 5, new diag 2 - 0.25*5 = 0.75.
                const double fFactor = afDiag[k] / fBelow;
                afDiag[k] = fBelow;
                const double fOldDiag = afDiag[k + 1];
                afDiag[k + 1] = afSuper[k] - fFactor * fOldDiag;
                // The last row has no column k+2, so no fill-in there.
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
        // The last row has only its diagonal, the one above also its super entry, and higher rows
        // the fill-in too; with n = 1 only this division runs.
        afRhs[n - 1] /= afDiag[n - 1];
        if (n >= 2) {
            afRhs[n - 2] = (afRhs[n - 2] - afSuper[n - 2] * afRhs[n - 1]) / afDiag[n - 2];
            // k runs from n-3 down to 0; the post-decrement stops it before k would wrap below
            // zero.
            for (std::size_t k = n - 2; k-- > 0;)
                afRhs[k] = (afRhs[k] - afSuper[k] * afRhs[k + 1] - afSuper2[k] * afRhs[k + 2]) / afDiag[k];
        }
    }
    // Unknown r holds c_{r+1}; c_0 and c_N keep their zero.
    for (long i = 1; i <= N - 1; ++i) afC[i] = afRhs[i - 1];
    // The grouping b_i = slope - h_i(c_{i+1}-c_i)/3 - h_i c_i and d_i = ((c_{i+1}-c_i)/h_i)/3
    // matters: the bit comparison fails on any regrouping that rounds differently.
    for (long i = 0; i < N; ++i)
        afB[i] = (afY[i + 1] - afY[i]) / afH[i] - afH[i] * (afC[i + 1] - afC[i]) / 3.0 - afH[i] * afC[i];
    for (long i = 0; i < N; ++i) afD[i] = ((afC[i + 1] - afC[i]) / afH[i]) / 3.0;
}

// Compares bit patterns, so +0 and -0 differ and identical NaNs match, unlike ==.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(CubicSpline, CoefficientsAreTheBitsOfTheEliminationOnFullBandArrays)
{
    // Ascending points and shuffled ones (row exchanges), from 2 to 300 points.
    for (unsigned uSeed = 1; uSeed <= 12; ++uSeed) {
        const bool bShuffled = uSeed > 8;
        // Seed 1 has 2 points (no system), seed 2 has 3, the rest 25*seed, up to 300; seeds 9 to
        // 12 shuffle x.
        const int n = uSeed == 1 ? 2 : (uSeed == 2 ? 3 : 25 * static_cast<int>(uSeed));
        SCOPED_TRACE("seed " + std::to_string(uSeed) + (bShuffled ? " shuffled" : " ascending"));
        std::vector<double> afX, afY;
        RandomPoints(100 + uSeed, n, bShuffled, afX, afY);
        // Shuffled points may put two equal ones side by side.
        bool bEqualNeighbours = false;
        for (std::size_t i = 0; i + 1 < afX.size(); ++i) bEqualNeighbours |= afX[i] == afX[i + 1];
        // Equal neighbours would raise EZeroDivide, so such data sets are skipped.
        if (bEqualNeighbours) continue;
        CSplineProbe oSpline;
        oSpline.SetData(PointsOf(afX, afY));
        std::vector<double> afB, afC, afD;
        BandArrayCoefficients(afX, afY, afB, afC, afD);
        for (long i = 0; i < oSpline.Intervals(); ++i) {
            ASSERT_TRUE(SameBits(oSpline.B(i), afB[i])) << "B" << i;
            ASSERT_TRUE(SameBits(oSpline.C(i), afC[i])) << "C" << i;
            ASSERT_TRUE(SameBits(oSpline.D(i), afD[i])) << "D" << i;
        }
    }
}

TEST(CubicSpline, EvaluateNearGivesTheBitsOfEvaluateFromAnyStart)
{
    const double fInf = std::numeric_limits<double>::infinity();
    for (bool bShuffled : {false, true}) {
        SCOPED_TRACE(bShuffled ? "shuffled points" : "ascending points");
        std::vector<double> afX, afY;
        RandomPoints(bShuffled ? 31 : 30, 150, bShuffled, afX, afY);
        CCubicSpline oSpline;
        oSpline.SetData(PointsOf(afX, afY));

        // The points themselves, points between them, far outside, the infinities and NaN,
        // swept up, swept down and in random order.
        std::vector<double> afProbe = afX;
        std::sort(afProbe.begin(), afProbe.end());
        const std::size_t nSorted = afProbe.size();
        // nSorted bounds the loop so it does not run over the midpoints it appends.
        for (std::size_t i = 0; i + 1 < nSorted; ++i) afProbe.push_back(0.5 * (afProbe[i] + afProbe[i + 1]));
        for (double f : {afProbe.front() - 50.0, afProbe.back() + 50.0, -fInf, fInf}) afProbe.push_back(f);
        std::sort(afProbe.begin(), afProbe.end());
        std::vector<double> afOrder = afProbe;
        // Order: ascending sweep, the same descending, then shuffled, then NaN followed by a
        // support point, checking the hint left after NaN.
        afOrder.insert(afOrder.end(), afProbe.rbegin(), afProbe.rend());
        std::mt19937 oGen(5);
        std::shuffle(afProbe.begin(), afProbe.end(), oGen);
        afOrder.insert(afOrder.end(), afProbe.begin(), afProbe.end());
        afOrder.push_back(std::numeric_limits<double>::quiet_NaN());
        afOrder.push_back(afX[75]);

        // 150 points give 149 intervals; starts lie inside, on the last interval and outside both
        // ends.
        for (long lStart : {0L, 70L, 148L, -5L, 1000L}) {
            long lInterval = lStart;
            for (double fX : afOrder) {
                // lInterval carries over between calls; every value must match Evaluate bit for
                // bit and the hint must stay within 0..148.
                const double fNear = oSpline.EvaluateNear(fX, lInterval);
                const double fPlain = oSpline.Evaluate(fX);
                ASSERT_TRUE(SameBits(fNear, fPlain)) << "at " << fX << " from " << lStart;
                ASSERT_GE(lInterval, 0);
                ASSERT_LT(lInterval, 149);
            }
        }
    }
}

using CubicSplineDeathTest = testing::Test;

// The DeathTest suffix makes googletest run this suite first. Each call runs in a child process
// that must exit with code 3 and print a message matching the text: one point fails SetData's N>1
// check, and Evaluate without data fails m_n>0.
TEST_F(CubicSplineDeathTest, PreconditionsEndTheProgram)
{
    EXPECT_EXIT(CCubicSpline().SetData(PointsOf({1}, {1})), testing::ExitedWithCode(3),
                "Assertion failed: N>1, file CubicSplineClass");
    EXPECT_EXIT(CCubicSpline().Evaluate(0.5), testing::ExitedWithCode(3), "Assertion failed: m_n>0");
}

}  // namespace
