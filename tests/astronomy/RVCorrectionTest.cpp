/*
 * Checks the radial-velocity correction of two builds: the global CRVCorrection, timed by a Julian
 * date, and orlimbex::CRVCorrection, timed by a civil date, time and zone. Each case sets the
 * target's coordinates, then the observer's longitude and latitude, then the time, and
 * CorrectRadialVelocity adds the correction to the velocity passed by reference. Worked examples
 * pin values to the digits they give. Typed tests run the same checks on both builds through the
 * Correction overloads, which reach either time setter from one Julian date. Further tests pin the
 * error on dates without an orbit, how the civil setter applies its zone, and the AU/day
 * projection.
 */
#include "foundation/astronomy/RVCorrectionClass.h"

#include "BothBuilds.h"
#include "platform/system/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// One worked example. A tolerance of half a unit of the last digit makes 16.76 with 0.005 accept
// anything from 16.755 to 16.765, so the three-decimal row is a stricter check of the same date.
struct CorrectionCase {
    const char* pcWhat;
    long double fJulianDate;
    long double fLongitude;  // degrees, positive toward the west
    long double fLatitude;   // degrees
    long double fRightAscensionHours, fRightAscensionMinutes;
    long double fDeclinationDegrees, fDeclinationMinutes;
    long double fMeasured;   // km/s
    double fCorrected;       // km/s
    double fTolerance;       // half a unit of the last digit given
};

// Worked examples of the correction with the secular elements.
const CorrectionCase TOMBASIL_CASES[] = {
    {"2005-08-18 0 h, star at 0 h 0 deg", 2453600.5L, 9, 52, 0, 0, 0, 0, 0, 16.76, 0.005},
    {"the same to three digits", 2453600.5L, 9, 52, 0, 0, 0, 0, 0, 16.756, 0.0005},
    {"a measured velocity is added", 2453600.5L, 9, 52, 0, 0, 0, 0, -5, 11.76, 0.005},
    {"2004-03-01 19 h, southern star", 2453066.2916667L, 10, 54, 6, 45, -16, -43, 0, -19.22, 0.005},
    {"minutes with the opposite sign", 2453066.2916667L, 10, 54, 6, 45, -16, 43, 0, -19.65, 0.005},
};

// Each row builds a new object, so nothing leaks between rows. The last two rows differ only in
// the sign of the declination minutes (-43' gives -19.22 km/s, +43' gives -19.65), so the minutes
// keep their own sign instead of taking that of the degrees.
TEST(RVCorrectionTombasil, CorrectionsOfWorkedExamples)
{
    for (const CorrectionCase& c : TOMBASIL_CASES) {
        SCOPED_TRACE(c.pcWhat);
        CRVCorrection oCorrection;
        oCorrection.SetObjectCoordinates(c.fRightAscensionHours, c.fRightAscensionMinutes, c.fDeclinationDegrees,
                                         c.fDeclinationMinutes);
        oCorrection.SetGeographicCoordinates(c.fLongitude, c.fLatitude);
        oCorrection.SetJulianDate(c.fJulianDate);
        // The same variable carries the measured value in and the corrected one out; -5 km/s
        // measured gives 16.76 - 5 = 11.76.
        long double fVelocity = c.fMeasured;
        oCorrection.CorrectRadialVelocity(fVelocity);
        EXPECT_NEAR(static_cast<double>(fVelocity), c.fCorrected, c.fTolerance);
    }
}

// The civil-time build reproduces the Julian rows: 20 h in zone 1 is 19 h UT, the time of the 2004
// row, and gives the same -19.22 km/s.
TEST(RVCorrectionOrlimbex, CorrectionsOfWorkedExamples)
{
    {
        SCOPED_TRACE("2005-08-18 0 h UT, star at 0 h 0 deg, fixed-epoch elements");
        orlimbex::CRVCorrection oCorrection;
        oCorrection.SetObjectCoordinates(0, 0, 0, 0);
        oCorrection.SetGeographicCoordinates(9, 52);
        // Arguments run day, month, year, hours, minutes, zone.
        oCorrection.SetCivilDateTime(18, 8, 2005, 0, 0, 0);
        long double fVelocity = 0;
        oCorrection.CorrectRadialVelocity(fVelocity);
        EXPECT_NEAR(static_cast<double>(fVelocity), 16.757, 0.0005);
    }
    {
        SCOPED_TRACE("2004-03-01 20 h in zone 1, southern star");
        orlimbex::CRVCorrection oCorrection;
        oCorrection.SetObjectCoordinates(6, 45, -16, -43);
        oCorrection.SetGeographicCoordinates(10, 54);
        oCorrection.SetCivilDateTime(1, 3, 2004, 20, 0, 1);
        long double fVelocity = 0;
        oCorrection.CorrectRadialVelocity(fVelocity);
        EXPECT_NEAR(static_cast<double>(fVelocity), -19.22, 0.005);
    }
}

// One correction with the given time setter of each build.
long double Correction(CRVCorrection& oCorrection, long double fJulianDate)
{
    oCorrection.SetJulianDate(fJulianDate);
    long double fVelocity = 0;
    oCorrection.CorrectRadialVelocity(fVelocity);
    return fVelocity;
}

// The build's own converter turns the Julian date into calendar fields, and zone 0 makes the civil
// time UT, so both overloads correct for the same instant.
long double Correction(orlimbex::CRVCorrection& oCorrection, long double fJulianDate)
{
    const orlimbex::SCalendarDate oDate = oCorrection.JulianDateToCalendar(fJulianDate);
    oCorrection.SetCivilDateTime(oDate.m_fDay, oDate.m_lMonth, oDate.m_lYear, oDate.m_fHours, oDate.m_fMinutes, 0);
    long double fVelocity = 0;
    oCorrection.CorrectRadialVelocity(fVelocity);
    return fVelocity;
}

template <class Build>
class RVCorrection : public ::testing::Test {};
// Each TYPED_TEST below runs once for every build type listed in BothBuilds.
TYPED_TEST_SUITE(RVCorrection, BothBuilds, BuildName);

// 24 h and 0 h of right ascension point the same way, so both objects must agree to 1e-9 km/s at a
// southern, an equatorial and a northern declination.
TYPED_TEST(RVCorrection, RightAscension24HoursEqualsZeroHours)
{
    for (long double fDeclination : {-60.0L, 0.0L, 35.0L}) {
        astro::CRVCorrectionT<TypeParam> oAtZero;
        astro::CRVCorrectionT<TypeParam> oAt24;
        oAtZero.SetObjectCoordinates(0, 0, fDeclination, 0);
        oAt24.SetObjectCoordinates(24, 0, fDeclination, 0);
        oAtZero.SetGeographicCoordinates(-15, 48);
        oAt24.SetGeographicCoordinates(-15, 48);
        EXPECT_NEAR(static_cast<double>(Correction(oAt24, 2455000.25L)),
                    static_cast<double>(Correction(oAtZero, 2455000.25L)), 1e-9);
    }
}

TYPED_TEST(RVCorrection, CorrectionStaysWithinTheEarthsSpeedEverywhere)
{
    // Dates 1900-2100 (steps of two years and two months, so the season moves on),
    // targets over the whole sky, observers at every latitude, east and west.
    double fLargest = 0;
    for (long double fJulianDate = 2415020.5L; fJulianDate <= 2488069.5L; fJulianDate += 797.3L) {
        for (int lHours = 0; lHours < 24; lHours += 4) {
            for (int lDeclination = -90; lDeclination <= 90; lDeclination += 30) {
                for (int lLatitude = -90; lLatitude <= 90; lLatitude += 45) {
                    for (int lLongitude : {-100, 80}) {
                        astro::CRVCorrectionT<TypeParam> oCorrection;
                        oCorrection.SetObjectCoordinates(lHours, 20, lDeclination, 0);
                        oCorrection.SetGeographicCoordinates(lLongitude, lLatitude);
                        const double fCorrection = static_cast<double>(Correction(oCorrection, fJulianDate));
                        // ASSERT leaves the test at the first value out of range, so a broken
                        // build reports one case with its coordinates instead of thousands.
                        ASSERT_LE(std::fabs(fCorrection), 30.8)
                            << "JD " << static_cast<double>(fJulianDate) << " RA " << lHours << " h Dec "
                            << lDeclination << " lat " << lLatitude << " long " << lLongitude;
                        fLargest = std::max(fLargest, std::fabs(fCorrection));
                    }
                }
            }
        }
    }
    // Guards against a correction that is wrongly small everywhere.
    EXPECT_GT(fLargest, 29.5);
}

// Only the civil-time build takes a zone. if constexpr drops the other branch at compile time, so
// the Julian-date build needs no SetCivilDateTime; it is corrected at 2000-01-01 0 h instead.
TYPED_TEST(RVCorrection, AnAbsurdZoneStillGivesAFiniteCorrection)
{
    for (long double fZone : {1e30L, -1e30L}) {
        astro::CRVCorrectionT<TypeParam> oCorrection;
        oCorrection.SetObjectCoordinates(6, 0, 20, 0);
        oCorrection.SetGeographicCoordinates(0, 45);
        long double fVelocity = 0;
        if constexpr (TypeParam::TIME_SETTER == astro::CIVIL_DATE_TIME_SETTER) {
            oCorrection.SetCivilDateTime(1, 1, 2000, 0, 0, fZone);
        } else {
            oCorrection.SetJulianDate(2451544.5L);
        }
        oCorrection.CorrectRadialVelocity(fVelocity);
        EXPECT_TRUE(std::isfinite(fVelocity));
        EXPECT_LE(std::fabs(fVelocity), 31);
    }
}

// The correction must throw EMathError before it writes to the velocity, so the 12.5 put in must
// come back exactly.
TEST(RVCorrectionTombasil, DateWithoutAnOrbitRaisesAndKeepsTheVelocity)
{
    // Far from J2000 the secular eccentricity leaves the ellipse.
    for (long double fJulianDate : {1e10L, -1e10L, 1e18L}) {
        SCOPED_TRACE(static_cast<double>(fJulianDate));
        CRVCorrection oCorrection;
        oCorrection.SetObjectCoordinates(6, 45, -16, -43);
        oCorrection.SetGeographicCoordinates(10, 54);
        oCorrection.SetJulianDate(fJulianDate);
        long double fVelocity = 12.5;
        EXPECT_THROW(oCorrection.CorrectRadialVelocity(fVelocity), EMathError);
        EXPECT_EQ(fVelocity, 12.5L);
    }
}

// With the Julian-date setter, a second correction without a new time must equal the first
// exactly. The civil-time build below behaves differently.
TEST(RVCorrectionTombasil, RepeatedCorrectionAfterAJulianDateGivesTheSameResult)
{
    CRVCorrection oCorrection;
    oCorrection.SetObjectCoordinates(6, 45, -16, -43);
    oCorrection.SetGeographicCoordinates(10, 54);
    oCorrection.SetJulianDate(2453066.2916667L);
    long double fFirst = 0;
    long double fSecond = 0;
    oCorrection.CorrectRadialVelocity(fFirst);
    oCorrection.CorrectRadialVelocity(fSecond);
    EXPECT_EQ(fFirst, fSecond);
}

// Correction at a civil date in a zone, with the star and observer of the 2004 example.
long double ToolCorrection(long double fDay, int lMonth, int lYear, long double fHours, long double fMinutes,
                           long double fZone)
{
    // Each call uses a fresh object, so the zone is applied only once. This gives the reference
    // values that the zone tests compare against.
    orlimbex::CRVCorrection oCorrection;
    oCorrection.SetObjectCoordinates(6, 45, -16, -43);
    oCorrection.SetGeographicCoordinates(10, 54);
    oCorrection.SetCivilDateTime(fDay, lMonth, lYear, fHours, fMinutes, fZone);
    long double fVelocity = 0;
    oCorrection.CorrectRadialVelocity(fVelocity);
    return fVelocity;
}

// The civil-time build shifts its time by the zone at every CorrectRadialVelocity. 20 h in zone 1
// becomes 19 h UT for the first call and 18 h for the second, and the test pins each result to a
// fresh object at that UT hour.
TEST(RVCorrectionOrlimbex, SecondCorrectionWithoutNewTimeShiftsByTheZoneAgain)
{
    orlimbex::CRVCorrection oCorrection;
    oCorrection.SetObjectCoordinates(6, 45, -16, -43);
    oCorrection.SetGeographicCoordinates(10, 54);
    oCorrection.SetCivilDateTime(1, 3, 2004, 20, 0, 1);
    long double fFirst = 0;
    long double fSecond = 0;
    oCorrection.CorrectRadialVelocity(fFirst);
    oCorrection.CorrectRadialVelocity(fSecond);
    EXPECT_NEAR(static_cast<double>(fFirst), static_cast<double>(ToolCorrection(1, 3, 2004, 19, 0, 0)), 1e-9);
    EXPECT_NEAR(static_cast<double>(fSecond), static_cast<double>(ToolCorrection(1, 3, 2004, 18, 0, 0)), 1e-9);
    // The Earth turns noticeably in an hour.
    EXPECT_GT(std::fabs(fFirst - fSecond), 0.01);
}

// The zone counts only in whole hours, truncated toward zero: 1.9 acts as 1 and -1.9 as -1. The
// inputs are then identical, so EXPECT_EQ is used instead of a tolerance.
TEST(RVCorrectionOrlimbex, ZoneIsTruncatedToWholeHours)
{
    const long double fAtZoneOne = ToolCorrection(1, 3, 2004, 20, 0, 1);
    EXPECT_EQ(ToolCorrection(1, 3, 2004, 20, 0, 1.9L), fAtZoneOne);
    EXPECT_EQ(ToolCorrection(1, 3, 2004, 18, 0, -1.9L), ToolCorrection(1, 3, 2004, 18, 0, -1));
}

TEST(RVCorrectionOrlimbex, OutOfRangeCivilFieldsCarryOver)
{
    // Hours 25 run into the next day, month 13 into the next year.
    EXPECT_NEAR(static_cast<double>(ToolCorrection(1, 3, 2004, 25, 0, 0)),
                static_cast<double>(ToolCorrection(2, 3, 2004, 1, 0, 0)), 1e-9);
    // Month 13 of 2004 is January 2005, and below, day 1.75 is day 1 at 0.75 × 24 = 18 h.
    EXPECT_NEAR(static_cast<double>(ToolCorrection(15, 13, 2004, 6, 0, 0)),
                static_cast<double>(ToolCorrection(15, 1, 2005, 6, 0, 0)), 1e-9);
    // A day with a fraction.
    EXPECT_NEAR(static_cast<double>(ToolCorrection(1.75L, 3, 2004, 0, 0, 0)),
                static_cast<double>(ToolCorrection(1, 3, 2004, 18, 0, 0)), 1e-9);
}

// AddProjectedVelocity takes right ascension and declination in radians and a velocity in AU/day.
// It adds the component along the line of sight, in km/s, to the last argument. At 0, 0 only x
// counts: 1 AU/day is 149590000 / 86400 ≈ 1731.366 km/s, added to the 1 already there.
TEST(RVCorrectionBuilds, ProjectionConvertsAuPerDayWithTheProgramsAstronomicalUnit)
{
    // 1 AU/day straight toward a star at the equinox is 149590000/86400 km/s.
    CRVCorrection oMain;
    orlimbex::CRVCorrection oTool;
    long double fMain = 1;
    long double fTool = 1;
    oMain.AddProjectedVelocity(0, 0, {1, 0, 0}, fMain);
    oTool.AddProjectedVelocity(0, 0, {1, 0, 0}, fTool);
    EXPECT_NEAR(static_cast<double>(fMain), 1 + 149590000.0 / 86400, 1e-9);
    EXPECT_NEAR(static_cast<double>(fTool), 1 + 149590000.0 / 86400, 1e-9);
    // Toward the north celestial pole only z counts.
    long double fPole = 0;
    // At a declination of PI/2 the right ascension of 1 rad drops out and only z = 0.5 counts,
    // about 865.68 km/s. The looser 1e-6 allows for cos(PI/2) not being exactly zero.
    oMain.AddProjectedVelocity(1.0L, astro::PI / 2, {5, -7, 0.5}, fPole);
    EXPECT_NEAR(static_cast<double>(fPole), 0.5 * 149590000.0 / 86400, 1e-6);
}

}  // namespace
