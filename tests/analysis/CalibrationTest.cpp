// The wavelength calibration: merging and ordering of points, the fit of each mode with
// its reduced order, sampling-point interpolation, deviations and applying it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/CalibrationClass.h"

namespace {

// One wavelength at one position, so that Add can take a braced list of measurements.
struct SPoint {
    double fX, fLambda;
};

// Copies the points back through GetCalibrationPoint, in the index order the calibration holds
// them, so that the tests can compare merging and sorting.
std::vector<SCalibrationPoint> Points(const CCalibration& oCalibration)
{
    std::vector<SCalibrationPoint> aoPoints;
    for (long i = 0; i < oCalibration.GetCalibrationPointCount(); ++i) {
        // GetCalibrationPoint fills only the position and the wavelength, so the third member is
        // set to 0 here and never read.
        SCalibrationPoint oPoint{0.0, 0.0, 0};
        oCalibration.GetCalibrationPoint(i, oPoint.fX, oPoint.fLambda);
        aoPoints.push_back(oPoint);
    }
    return aoPoints;
}

// Each pair goes through AddCalibrationPoint in list order, so merging with a nearby point happens
// exactly as with single calls.
void Add(CCalibration& oCalibration, std::initializer_list<SPoint> aoPoints)
{
    for (const SPoint& oPoint : aoPoints) oCalibration.AddCalibrationPoint(oPoint.fX, oPoint.fLambda);
}

}  // namespace

TEST(Calibration, NearbyMeasurementsMergeAndPointsStaySorted)
{
    CCalibration oCalibration;
    // The two positions are 3.0 apart and merge into one point at their mean: (1000 + 1003) / 2 =
    // 1001.5.
    Add(oCalibration, {{1000.0, 6000.0}, {1003.0, 6100.0}});
    std::vector<SCalibrationPoint> aoPoints = Points(oCalibration);
    ASSERT_EQ(aoPoints.size(), 1u);
    EXPECT_EQ(aoPoints[0].fX, 1001.5);
    EXPECT_EQ(aoPoints[0].fLambda, 6000.0);  // the first wavelength stays
    // A third measurement is averaged with the weight of the two before.
    oCalibration.AddCalibrationPoint(1004.5, 1.0);
    // The merged point counts twice: (2 × 1001.5 + 1004.5) / 3 = 1002.5. The new wavelength of 1.0
    // is dropped.
    EXPECT_EQ(Points(oCalibration)[0].fX, 1002.5);

    CCalibration oApart;
    Add(oApart, {{1000.0, 6000.0}, {1006.0, 6100.0}, {995.0, 5900.0}});  // 5.0 away: a new point
    EXPECT_EQ(oApart.GetCalibrationPointCount(), 3);

    CCalibration oOrder;
    // The points arrive out of order and are read back sorted by position.
    Add(oOrder, {{300.0, 3.0}, {100.0, 1.0}, {200.0, 2.0}});
    aoPoints = Points(oOrder);
    ASSERT_EQ(aoPoints.size(), 3u);
    EXPECT_EQ(aoPoints[0].fX, 100.0);
    EXPECT_EQ(aoPoints[1].fX, 200.0);
    EXPECT_EQ(aoPoints[2].fX, 300.0);

    // With three points, indices 3 and -1 are out of range and leave the count unchanged.
    oOrder.DeleteCalibrationPoint(3);
    oOrder.DeleteCalibrationPoint(-1);
    EXPECT_EQ(oOrder.GetCalibrationPointCount(), 3);
    // Removing index 1 takes out 200, so 300 moves down to index 1.
    oOrder.DeleteCalibrationPoint(1);
    aoPoints = Points(oOrder);
    ASSERT_EQ(aoPoints.size(), 2u);
    EXPECT_EQ(aoPoints[1].fX, 300.0);
    oOrder.InsertCalibrationPoint(5, SCalibrationPoint{1.0, 1.0, 1});  // beyond the end: ignored
    EXPECT_EQ(oOrder.GetCalibrationPointCount(), 2);
    oOrder.ClearCalibrationPoints();
    EXPECT_EQ(oOrder.GetCalibrationPointCount(), 0);
}

TEST(Calibration, SamplingPointsInterpolateAndExtrapolateLinearly)
{
    CCalibration oCalibration;
    oCalibration.SetCalibrationMode(4);
    // With fewer than two points, mode 4 returns the position itself.
    EXPECT_EQ(oCalibration.InterpolateSamplingPoints(7.0), 7.0);  // fewer than 2 points
    Add(oCalibration, {{0.0, 0.0}, {10.0, 100.0}, {20.0, 300.0}});
    const struct {
        double fX, fExpected;
    } aoCases[] = {{5.0, 50.0}, {15.0, 200.0}, {25.0, 400.0}, {-5.0, -50.0},
                   {0.0, 0.0},  {10.0, 100.0}, {20.0, 300.0}};
    // Between points the value is linear. Outside them the end segment's slope continues: 25 gives
    // 300 + 5 × 20 = 400, and -5 gives 0 - 5 × 10 = -50.
    for (const auto& oCase : aoCases) EXPECT_EQ(oCalibration.GetCalibratedValue(oCase.fX), oCase.fExpected) << oCase.fX;

    bool bReduced = true;
    // Mode 4 needs no fit, so Fit succeeds and clears bReduced. No polynomial has been fitted, so
    // GetDeviations reports false and zeroes both outputs.
    EXPECT_TRUE(oCalibration.Fit(bReduced));
    EXPECT_FALSE(bReduced);
    double fMeanSquare = -1.0, fMaximum = -1.0;
    EXPECT_FALSE(oCalibration.GetDeviations(fMeanSquare, fMaximum));
    EXPECT_EQ(fMeanSquare, 0.0);
    EXPECT_EQ(fMaximum, 0.0);
}

TEST(Calibration, PolynomialModesFitWithTheOrderThePointsAllow)
{
    // lambda = 4000 + 2 x + 0.001 x^2 at five positions.
    CCalibration oCalibration;
    // The five points lie exactly on a quadratic, so order 2 reproduces them: 400 gives 4000 + 800
    // + 160 = 4960.
    for (double x : {100.0, 300.0, 500.0, 700.0, 900.0}) oCalibration.AddCalibrationPoint(x, 4000.0 + 2.0 * x + 0.001 * x * x);
    bool bReduced = true;
    oCalibration.SetCalibrationMode(1);  // order 2
    ASSERT_TRUE(oCalibration.Fit(bReduced));
    EXPECT_FALSE(bReduced);
    EXPECT_NEAR(oCalibration.GetCalibratedValue(400.0), 4000.0 + 800.0 + 160.0, 1e-6);
    double fMeanSquare, fMaximum;
    ASSERT_TRUE(oCalibration.GetDeviations(fMeanSquare, fMaximum));
    EXPECT_LT(fMaximum, 1e-6);

    // Order 1 leaves residuals: mean square is the mean of r^2, maximum the largest |r|.
    oCalibration.SetCalibrationMode(0);
    ASSERT_TRUE(oCalibration.Fit(bReduced));
    ASSERT_TRUE(oCalibration.GetDeviations(fMeanSquare, fMaximum));
    double fSum = 0.0, fLargest = 0.0;
    for (const SCalibrationPoint& oPoint : Points(oCalibration)) {
        const double r = oCalibration.GetCalibratedValue(oPoint.fX) - oPoint.fLambda;
        fSum += r * r;
        fLargest = std::max(fLargest, std::fabs(r));
    }
    // The mean divides by the five points.
    EXPECT_DOUBLE_EQ(fMeanSquare, fSum / 5.0);
    EXPECT_DOUBLE_EQ(fMaximum, fLargest);
    EXPECT_GT(fMaximum, 10.0);

    // Mode 5 (and any unknown mode) leaves positions alone, but still reports the
    // deviations of the polynomial in force.
    for (unsigned char cMode : {5, 9}) {
        oCalibration.SetCalibrationMode(cMode);
        // These modes return positions unchanged, yet GetDeviations reports the same maximum as
        // the order-1 fit above.
        EXPECT_TRUE(oCalibration.Fit(bReduced));
        EXPECT_EQ(oCalibration.GetCalibratedValue(432.1), 432.1);
        double fMeanSquare5, fMaximum5;
        ASSERT_TRUE(oCalibration.GetDeviations(fMeanSquare5, fMaximum5));
        EXPECT_EQ(fMaximum5, fMaximum);
    }

    // Two points in mode 1 (order 2): a straight line, reported as reduced.
    CCalibration oTwo;
    // Two points allow only order 1, so Fit sets bReduced. The line has slope 3: 150 gives 5150,
    // and 300 extrapolates to 5600.
    Add(oTwo, {{100.0, 5000.0}, {200.0, 5300.0}});
    oTwo.SetCalibrationMode(1);
    ASSERT_TRUE(oTwo.Fit(bReduced));
    EXPECT_TRUE(bReduced);
    EXPECT_NEAR(oTwo.GetCalibratedValue(150.0), 5150.0, 1e-6);
    EXPECT_NEAR(oTwo.GetCalibratedValue(300.0), 5600.0, 1e-6);
}

TEST(Calibration, FitRefusesMissingPointsAndASinglePointWithoutEndingTheProgram)
{
    CCalibration oCalibration;
    bool bReduced = true;
    oCalibration.SetCalibrationMode(0);
    // With no points, Fit fails and leaves bReduced as the caller set it.
    EXPECT_FALSE(oCalibration.Fit(bReduced));
    EXPECT_TRUE(bReduced);  // untouched without points
    double fMeanSquare = -1.0, fMaximum = -1.0;
    EXPECT_FALSE(oCalibration.GetDeviations(fMeanSquare, fMaximum));
    EXPECT_EQ(fMeanSquare, 0.0);

    // Fit a line first, then keep only one point: the line stays in force.
    Add(oCalibration, {{100.0, 5000.0}, {200.0, 5300.0}});
    ASSERT_TRUE(oCalibration.Fit(bReduced));
    // The remaining point (100, 5000) lies on the earlier line. Each failed fit sets bReduced but
    // keeps that line, so 300 still gives 5600 and the deviation is 0.
    oCalibration.DeleteCalibrationPoint(1);
    for (unsigned char cMode : {0, 1, 2, 3}) {
        oCalibration.SetCalibrationMode(cMode);
        bReduced = false;
        EXPECT_FALSE(oCalibration.Fit(bReduced));
        EXPECT_TRUE(bReduced);
    }
    EXPECT_NEAR(oCalibration.GetCalibratedValue(300.0), 5600.0, 1e-6);
    ASSERT_TRUE(oCalibration.GetDeviations(fMeanSquare, fMaximum));
    EXPECT_NEAR(fMaximum, 0.0, 1e-6);
}

TEST(Calibration, CalibrateValuesNeedsTwoPoints)
{
    CCalibration oCalibration;
    oCalibration.SetCalibrationMode(4);
    double afValues[] = {5.0, 15.0, 25.0};
    oCalibration.AddCalibrationPoint(0.0, 0.0);
    // A single point is not enough, so the values stay untouched.
    EXPECT_FALSE(oCalibration.CalibrateValues(3, afValues));
    EXPECT_EQ(afValues[0], 5.0);
    Add(oCalibration, {{10.0, 100.0}, {20.0, 300.0}});
    // Mode 4 gives the same values as GetCalibratedValue on these points: 50, 200 and 400.
    EXPECT_TRUE(oCalibration.CalibrateValues(3, afValues));
    EXPECT_EQ(afValues[0], 50.0);
    EXPECT_EQ(afValues[1], 200.0);
    EXPECT_EQ(afValues[2], 400.0);
    // A new calibration starts in mode 5: values unchanged.
    CCalibration oNone;
    Add(oNone, {{10.0, 100.0}, {20.0, 300.0}});
    double afOther[] = {1.5, 2.5};
    EXPECT_TRUE(oNone.CalibrateValues(2, afOther));
    EXPECT_EQ(afOther[0], 1.5);
    EXPECT_EQ(afOther[1], 2.5);
}

TEST(CalibrationDeathTest, PreconditionsEndTheProgram)
{
    CCalibration oCalibration;
    oCalibration.AddCalibrationPoint(1.0, 2.0);
    double x, y;
    // Each failed precondition prints its assertion and ends the process with code 3. The expected
    // message is a regular expression, so the parentheses are escaped.
    EXPECT_EXIT(oCalibration.GetCalibrationPoint(1, x, y), ::testing::ExitedWithCode(3),
                "Assertion failed: lIndex<m_vCalibrationPoint.size\\(\\)");
    // -1 cast to unsigned long gives an index far past the end. Only the class name is matched in
    // the output.
    EXPECT_EXIT(oCalibration.GetCalibrationPoint(static_cast<unsigned long>(-1L), x, y),
                ::testing::ExitedWithCode(3), "CalibrationClass");
    EXPECT_EXIT(oCalibration.CalibrateValues(1, nullptr), ::testing::ExitedWithCode(3),
                "Assertion failed: fXValues != NULL");
}
