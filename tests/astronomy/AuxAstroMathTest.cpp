/*
 * Checks the angle helpers of CAuxAstroMathT once for each build listed in BothBuilds.
 * NormalizeDegrees is compared with a reference made of plain while loops, at both ends of its
 * range, at huge magnitudes, and for infinities and NaN. RotateVector is tried on the three axes
 * and on an invalid one, and the degree/radian conversions and DotProduct are checked by value.
 * Each test makes its own helper object, so no state passes between cases.
 */
#include "foundation/astronomy/AuxAstroMathClass.h"

#include "BothBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Empty fixture: TYPED_TEST_SUITE runs every test below once per type in BothBuilds, and BuildName
// supplies the suffix of each test name.
template <class Build>
class AuxAstroMath : public ::testing::Test {};
TYPED_TEST_SUITE(AuxAstroMath, BothBuilds, BuildName);

// The plain loops that NormalizeDegrees stands for.
long double NormalizeByLoop(long double fDegrees)
{
    while (fDegrees < 0) fDegrees += 360;
    while (fDegrees > 360) fDegrees -= 360;
    // The result lies in [0, 360], and 360 itself is kept rather than folded to 0, because the
    // second loop only subtracts while the value is above 360. The loops take one step per turn,
    // so this reference is only fed moderate angles.
    return fDegrees;
}

TYPED_TEST(AuxAstroMath, NormalizeDegreesKeepsBothEndsOfTheRange)
{
    const struct {
        long double fIn;
        long double fOut;
    } aCases[] = {
        {-30, 330}, {0, 0}, {360, 360}, {720, 360}, {725, 5}, {-360, 0}, {-720, 0}, {359.5L, 359.5L},
        {-1e-30L, 360},  // 360 - 1e-30 rounds to 360, as the loop gives
    };
    astro::CAuxAstroMathT<TypeParam> oMath;
    for (const auto& c : aCases) {
        SCOPED_TRACE(static_cast<double>(c.fIn));
        const long double fOut = oMath.NormalizeDegrees(c.fIn);
        EXPECT_EQ(fOut, c.fOut);
        // EXPECT_EQ treats -0 and +0 as equal, so the sign bit is checked on its own: -360 and
        // -720 must come out as +0.
        EXPECT_FALSE(std::signbit(fOut));
    }
}

TYPED_TEST(AuxAstroMath, NormalizeDegreesEqualsTheLoopForOrdinaryAngles)
{
    astro::CAuxAstroMathT<TypeParam> oMath;
    std::mt19937_64 oRandom(1234);
    std::uniform_real_distribution<long double> oAngle(-3.0e6L, 3.0e6L);
    for (int i = 0; i < 2000; ++i) {
        // Dividing by 1 to 7 spreads the magnitudes from about 3e6 down to about 4e5 degrees. This
        // keeps the loop reference to at most some 8300 steps.
        const long double fIn = oAngle(oRandom) / (1 + i % 7);
        ASSERT_EQ(oMath.NormalizeDegrees(fIn), NormalizeByLoop(fIn)) << static_cast<double>(fIn);
    }
    // These are exact multiples of 70000 turns and values just beside them. The loop gives 360 for
    // +70000 turns and 0 for -70000 turns, and NormalizeDegrees must match both.
    for (long double fIn : {360.0L * 70000, -360.0L * 70000, 360.0L * 70000 + 0.1L, -360.0L * 70000 - 1e-12L}) {
        EXPECT_EQ(oMath.NormalizeDegrees(fIn), NormalizeByLoop(fIn)) << static_cast<double>(fIn);
    }
}

TYPED_TEST(AuxAstroMath, NormalizeDegreesEndsForEveryInput)
{
    astro::CAuxAstroMathT<TypeParam> oMath;
    const long double fInf = std::numeric_limits<long double>::infinity();
    EXPECT_TRUE(std::isnan(oMath.NormalizeDegrees(std::numeric_limits<long double>::quiet_NaN())));
    EXPECT_EQ(oMath.NormalizeDegrees(fInf), fInf);
    EXPECT_EQ(oMath.NormalizeDegrees(-fInf), -fInf);
    // A loop could never finish on these inputs, because 1e300 minus 360 rounds back to 1e300.
    // They only need a result inside [0, 360], not the loop's value.
    for (long double fIn : {1e300L, -1e300L, 1e30L, -1e4000L, std::numeric_limits<long double>::max(),
                            std::numeric_limits<long double>::lowest()}) {
        SCOPED_TRACE(static_cast<double>(fIn));
        const long double fOut = oMath.NormalizeDegrees(fIn);
        EXPECT_GE(fOut, 0);
        EXPECT_LE(fOut, 360);
    }
}

TYPED_TEST(AuxAstroMath, RotationsAreRightHanded)
{
    typedef typename astro::CAuxAstroMathT<TypeParam>::SVector3 SVector3;
    const struct {
        int lAxis;
        SVector3 oIn;
        SVector3 oOut;
    } aCases[] = {
        {3, {1, 0, 0}, {0, 1, 0}},
        {1, {0, 1, 0}, {0, 0, 1}},
        {2, {0, 0, 1}, {1, 0, 0}},
        {4, {0.5, -2, 3}, {0.5, -2, 3}},  // no such axis: unchanged
    };
    astro::CAuxAstroMathT<TypeParam> oMath;
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.lAxis);
        // A right-handed turn of 90 degrees maps x to y about axis 3, y to z about axis 1, and z
        // to x about axis 2. The 1e-15 tolerance absorbs cos(90°) not being exactly zero.
        const SVector3 oOut = oMath.RotateVector(c.lAxis, 90, c.oIn);
        EXPECT_NEAR(oOut.m_fX, c.oOut.m_fX, 1e-15);
        EXPECT_NEAR(oOut.m_fY, c.oOut.m_fY, 1e-15);
        EXPECT_NEAR(oOut.m_fZ, c.oOut.m_fZ, 1e-15);
    }
}

TYPED_TEST(AuxAstroMath, AnglesConvertBothWaysAndVectorsMultiply)
{
    astro::CAuxAstroMathT<TypeParam> oMath;
    EXPECT_NEAR(static_cast<double>(oMath.DegToRad(90)), 1.5707963267948966, 1e-16);
    EXPECT_NEAR(static_cast<double>(oMath.RadToDeg(oMath.DegToRad(-123.456L))), -123.456, 1e-13);
    // 1*4 + 2*(-5) + 3*6 = 12, exact in either real type.
    EXPECT_EQ(oMath.DotProduct({1, 2, 3}, {4, -5, 6}), 12);
}

}  // namespace
