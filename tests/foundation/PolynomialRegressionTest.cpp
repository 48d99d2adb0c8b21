#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/MatrixKit.h"
#include "foundation/PolynomialRegressionClass.h"

namespace {

TEST(PolynomialRegression, FitsAndEvaluatesWithTheSmallestMagnitudeRule)
{
    CPolynomialRegression oFit;
    EXPECT_EQ(oFit.Evaluate(3.0), 0.0);  // six zero coefficients before the first fit

    const double afX[] = {0, 1, 2}, afY[] = {1, 3, 5};
    oFit.Fit(1, afX, afY, 3);
    const struct {
        double fX, fExpected;
    } aLine[] = {
        {10, 21},
        {0, 1 + 2e-12},       // x replaced by 1e-12
        {-1e-13, 1 + 2e-12},  // a tiny negative x becomes positive too
        {-2, -3},
    };
    for (const auto& c : aLine) EXPECT_NEAR(oFit.Evaluate(c.fX), c.fExpected, 1e-14) << "at " << c.fX;

    const double afXq[] = {1, 2, 3}, afYq[] = {1, 4, 9};
    oFit.Fit(2, afXq, afYq, 3);
    for (double fX : {0.0, 4.0, -2.0, 0.5}) EXPECT_NEAR(oFit.Evaluate(fX), fX * fX, 1e-10) << "at " << fX;
}

TEST(PolynomialRegression, LeastSquaresOfAnOverdeterminedSet)
{
    // y = 2 - x + 0.5 x^2 plus alternating +-0.1: the parabola through the noise.
    double afX[8], afY[8];
    for (int i = 0; i < 8; ++i) {
        afX[i] = i;
        afY[i] = 2 - i + 0.5 * i * i + (i % 2 ? 0.1 : -0.1);
    }
    CPolynomialRegression oFit;
    oFit.Fit(2, afX, afY, 8);
    // The residuals of a least-squares fit are orthogonal to 1, x and x^2.
    for (int k = 0; k <= 2; ++k) {
        double fSum = 0;
        for (int i = 0; i < 8; ++i) fSum += (afY[i] - oFit.Evaluate(afX[i])) * std::pow(afX[i], k);
        EXPECT_NEAR(fSum, 0.0, 1e-9) << "moment " << k;
    }
}

TEST(PolynomialRegression, SingularNormalMatrixRaisesAndKeepsTheOldFit)
{
    CPolynomialRegression oFit;
    const double afX[] = {0, 1, 2}, afY[] = {1, 3, 5};
    oFit.Fit(1, afX, afY, 3);

    // Two distinct x for three coefficients; with x 0 and 1 every power sum is the same,
    // so the elimination reaches an exact zero pivot.
    const double afX2[] = {0, 1, 1}, afY2[] = {1, 2, 3};
    try {
        oFit.Fit(2, afX2, afY2, 3);
        FAIL() << "no error raised";
    } catch (const math::matrix_error& e) {
        EXPECT_STREQ(e.what(), "matrixT::operator!: Inversion of a singular matrix");
    }
    EXPECT_NEAR(oFit.Evaluate(10), 21, 1e-12);
}

TEST(MatrixKit, InverseAndProduct)
{
    // A zero on the diagonal needs the row exchange of the pivoting.
    math::matrix<double> oSwap(2, 2);
    oSwap(0, 1) = 2;
    oSwap(1, 0) = 4;
    const math::matrix<double> oSwapInv = !oSwap;
    EXPECT_EQ(oSwapInv(0, 0), 0.0);
    EXPECT_EQ(oSwapInv(0, 1), 0.25);
    EXPECT_EQ(oSwapInv(1, 0), 0.5);
    EXPECT_EQ(oSwapInv(1, 1), 0.0);

    math::matrix<double> oA(3, 3);
    const double afA[3][3] = {{4, -2, 1}, {3, 6, -4}, {2, 1, 8}};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) oA(r, c) = afA[r][c];
    const math::matrix<double> oI = oA * !oA;
    ASSERT_EQ(oI.RowNo(), 3u);
    ASSERT_EQ(oI.ColNo(), 3u);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(oI(r, c), r == c ? 1.0 : 0.0, 1e-15);

    // Singular only on an exact zero pivot: a dependent row is one.
    math::matrix<double> oB(2, 2);
    oB(0, 0) = 1;
    oB(0, 1) = 2;
    oB(1, 0) = 2;
    oB(1, 1) = 4;
    EXPECT_THROW(!oB, math::matrix_error);
    EXPECT_THROW(oA * oB, math::matrix_error);
    EXPECT_THROW(oA(3, 0), math::matrix_error);
}

using PolynomialRegressionDeathTest = testing::Test;

TEST_F(PolynomialRegressionDeathTest, OrderZeroEndsTheProgram)
{
    const double afX[] = {0, 1}, afY[] = {1, 3};
    EXPECT_EXIT(CPolynomialRegression().Fit(0, afX, afY, 2), testing::ExitedWithCode(3),
                "Assertion failed: fXValues!=NULL && fYValues!=NULL && lOrder>0 && lArraySize>0, file "
                "PolynomialRegressionClass");
}

}  // namespace
