/*
 * Tests that CRadialVelocity stores and reports object and site coordinates and matches a directly
 * built CRVCorrection. Degrees and minutes are simply added, so a negative value needs its minutes
 * negative too. ComputeRadialVelocity returns the Doppler velocity of the shift plus the
 * correction, so subtracting the correction isolates the Doppler part. A laboratory wavelength of
 * zero ends in the platform's floating-point exceptions rather than a value.
 */
#include "analysis/RadialVelocityClass.h"

#include "foundation/astronomy/RVCorrectionClass.h"
#include "platform/system/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// The correction of the astronomy class itself, for comparison.
double DirectCorrection(long double fLongitude, long double fLatitude, long double fHours, long double fMinutes,
                        long double fDegrees, long double fArcMinutes, long double fJulianDate)
{
    // Coordinates, site and date are set before the correction is applied to a velocity of 0, so
    // the value returned is the correction alone.
    CRVCorrection oCorrection;
    oCorrection.SetObjectCoordinates(fHours, fMinutes, fDegrees, fArcMinutes);
    oCorrection.SetGeographicCoordinates(fLongitude, fLatitude);
    oCorrection.SetJulianDate(fJulianDate);
    long double fVelocity = 0;
    oCorrection.CorrectRadialVelocity(fVelocity);
    return static_cast<double>(fVelocity);
}

const long double JULIAN_DATE = 2453066.2916667L;  // 2004-03-01, 19 h UT

TEST(RadialVelocity, FreshObjectHasNoCoordinates)
{
    CRadialVelocity oRadialVelocity;
    EXPECT_FALSE(oRadialVelocity.AreObjectCoordinatesSet());
    EXPECT_FALSE(oRadialVelocity.AreGeographicCoordinatesSet());
    // The outputs start at -1 so the checks below show that GetObjectCoordinates writes zeros even
    // when it returns false.
    double fHours = -1, fMinutes = -1, fDegrees = -1, fArcMinutes = -1;
    EXPECT_FALSE(oRadialVelocity.GetObjectCoordinates(fHours, fMinutes, fDegrees, fArcMinutes));
    EXPECT_EQ(fHours, 0);
    EXPECT_EQ(fMinutes, 0);
    EXPECT_EQ(fDegrees, 0);
    EXPECT_EQ(fArcMinutes, 0);
    // Coordinates never set count as zeros.
    EXPECT_NEAR(static_cast<double>(oRadialVelocity.CorrectRadialVelocity(0, JULIAN_DATE)),
                DirectCorrection(0, 0, 0, 0, 0, 0, JULIAN_DATE), 1e-12);
}

TEST(RadialVelocity, SettersStoreTheValuesAndMarkThemSet)
{
    CRadialVelocity oRadialVelocity;
    // The declination is given as -16 and -43, both negative; a +43 would give -15.28 instead,
    // since minutes are not signed by the degrees.
    oRadialVelocity.SetObjectCoordinates(6, 45, -16, -43);
    EXPECT_TRUE(oRadialVelocity.AreObjectCoordinatesSet());
    EXPECT_FALSE(oRadialVelocity.AreGeographicCoordinatesSet());
    double fHours, fMinutes, fDegrees, fArcMinutes;
    EXPECT_TRUE(oRadialVelocity.GetObjectCoordinates(fHours, fMinutes, fDegrees, fArcMinutes));
    EXPECT_EQ(fHours, 6);
    EXPECT_EQ(fMinutes, 45);
    EXPECT_EQ(fDegrees, -16);
    EXPECT_EQ(fArcMinutes, -43);
    oRadialVelocity.SetGeographicCoordinates(10, 0, 54, 0);
    EXPECT_TRUE(oRadialVelocity.AreGeographicCoordinatesSet());
}

TEST(RadialVelocity, MinutesAreAddedAsTheyAre)
{
    // 52 deg 30' is 52.5; -9 deg with +30' is -8.5 (not -9.5).
    CRadialVelocity oRadialVelocity;
    oRadialVelocity.SetObjectCoordinates(6, 45, -16, -43);
    oRadialVelocity.SetGeographicCoordinates(-9, 30, 52, 30);
    EXPECT_NEAR(static_cast<double>(oRadialVelocity.CorrectRadialVelocity(0, JULIAN_DATE)),
                DirectCorrection(-8.5, 52.5, 6, 45, -16, -43, JULIAN_DATE), 1e-12);
    // The worked example of the correction through this class.
    oRadialVelocity.SetGeographicCoordinates(10, 0, 54, 0);
    EXPECT_NEAR(static_cast<double>(oRadialVelocity.CorrectRadialVelocity(0, JULIAN_DATE)), -19.22, 0.005);
}

TEST(RadialVelocity, WavelengthsGiveTheDopplerVelocityPlusTheCorrection)
{
    CRadialVelocity oRadialVelocity;
    oRadialVelocity.SetObjectCoordinates(6, 45, -16, -43);
    oRadialVelocity.SetGeographicCoordinates(10, 0, 54, 0);
    const double fCorrection = static_cast<double>(oRadialVelocity.CorrectRadialVelocity(0, JULIAN_DATE));

    // H alpha shifted by 0.2 A is 9.136 km/s before the correction.
    const double fShifted = oRadialVelocity.ComputeRadialVelocity(6562.8, 6563.0, JULIAN_DATE);
    // c is 299792.458 km/s: 0.2 / 6562.8 * 299792.458 = 9.1362, so the velocity is in km/s.
    EXPECT_NEAR(fShifted - fCorrection, 0.2 / 6562.8 * 299792.458, 1e-8);
    EXPECT_NEAR(fShifted - fCorrection, 9.136, 0.0005);
    // A blue shift is negative.
    EXPECT_NEAR(oRadialVelocity.ComputeRadialVelocity(5000, 4999, JULIAN_DATE) - fCorrection,
                -299792.458 / 5000, 1e-8);
    // No shift: the correction alone.
    EXPECT_NEAR(oRadialVelocity.ComputeRadialVelocity(6562.8, 6562.8, JULIAN_DATE), fCorrection, 1e-12);
}

TEST(RadialVelocity, ZeroLaboratoryWavelengthRaisesTheArithmeticError)
{
    CRadialVelocity oRadialVelocity;
    // A nonzero shift over a zero wavelength is a division by zero, while 0/0 is an invalid
    // operation, so the two calls raise different exceptions.
    EXPECT_THROW(oRadialVelocity.ComputeRadialVelocity(0, 6563.0, JULIAN_DATE), EZeroDivide);
    EXPECT_THROW(oRadialVelocity.ComputeRadialVelocity(0, 0, JULIAN_DATE), EInvalidOp);
}

}  // namespace
