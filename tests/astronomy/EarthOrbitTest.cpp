/*
 * Tests CEarthOrbitT in both builds against fixed reference numbers: the obliquity, the Kepler
 * solver, the sidereal angle, and the rotation an observer adds to the Earth's position and
 * velocity. Separate plain tests then cover what only one build has: the secular elements and
 * Earth state of the main build, and the fixed-epoch elements of the orlimbex build. A final test
 * compares the two builds' Earth states near that epoch. Positions are in AU and velocities in AU
 * per day, as the factor 149590000 / 86400 used to reach km/s shows.
 */
#include "foundation/astronomy/EarthOrbitClass.h"

#include "BothBuilds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

template <class Build>
class EarthOrbit : public ::testing::Test {};
TYPED_TEST_SUITE(EarthOrbit, BothBuilds, BuildName);

TYPED_TEST(EarthOrbit, ObliquityAtJ2000)
{
    astro::CEarthOrbitT<TypeParam> oOrbit;
    // J2000 is 2000-01-01 at 12 h. There T = 0, so only the constant term of the obliquity is
    // left.
    EXPECT_NEAR(static_cast<double>(oOrbit.GetObliquity({2000, 1, 1, 12, 0})), 23.439291, 1e-12);
    // Exactly one Julian century later.
    EXPECT_NEAR(static_cast<double>(oOrbit.GetObliquity({2100, 1, 1, 12, 0})),
                23.439291 - (46.815 + 0.00059 - 0.001813) / 3600, 1e-12);
}

TYPED_TEST(EarthOrbit, KeplerSolutionOfWorkedExamples)
{
    astro::CEarthOrbitT<TypeParam> oOrbit;
    // The arguments are the mean anomaly in degrees and the eccentricity. With e = 0 the true
    // anomaly equals the mean anomaly.
    EXPECT_NEAR(static_cast<double>(oOrbit.SolveKepler(90, 0)), 90, 1e-12);
    // For small e the true anomaly leads the mean anomaly by about 2e sin M. Here that is 2 *
    // 0.0167 * 57.2958 ≈ 1.91 degrees, giving 91.913.
    EXPECT_NEAR(static_cast<double>(oOrbit.SolveKepler(90, 0.0167)), 91.91332, 5e-6);
    // The apsides are nudged by 1e-8 degrees.
    const long double fNearPerihelion = oOrbit.SolveKepler(0, 0.0167);
    // Near perihelion dnu/dM is about 1 + 2e ≈ 1.033. The 1e-8 degree nudge therefore comes out as
    // about 1.033e-8, inside these bounds.
    EXPECT_GT(fNearPerihelion, 1.02e-8);
    EXPECT_LT(fNearPerihelion, 1.04e-8);
    const long double fNearAphelion = oOrbit.SolveKepler(180, 0.0167);
    // Near aphelion the factor is about 1 - 2e ≈ 0.967, so the result sits just above 180.
    EXPECT_GT(fNearAphelion, 180);
    EXPECT_LT(fNearAphelion, 180 + 1e-6);
    // Any mean anomaly gives a true anomaly in [0, 360] that satisfies Kepler's equation.
    for (int lDegrees = 0; lDegrees < 360; lDegrees += 15) {
        const long double fNu = oOrbit.SolveKepler(lDegrees, 0.0167) * astro::PI / 180;
        // The true anomaly is turned back into the eccentric anomaly by the half-angle formula,
        // then into the mean anomaly. Because 2 atan lies in (-180, 180) degrees, angles past 180
        // come back negative.
        const long double fE = 2 * std::atan(std::sqrt((1 - 0.0167L) / (1 + 0.0167L)) * std::tan(fNu / 2));
        long double fM = (fE - 0.0167L * std::sin(fE)) * 180 / astro::PI;
        // The -1e-6 threshold adds a turn only to those negative results. M = 0, which was nudged
        // to about 1e-8, stays at 0 rather than going to 360.
        if (fM < -1e-6) fM += 360;
        EXPECT_NEAR(static_cast<double>(fM), lDegrees, 1e-6) << lDegrees;
    }
}

TYPED_TEST(EarthOrbit, SiderealAngleAtJ2000)
{
    astro::CEarthOrbitT<TypeParam> oOrbit;
    const typename astro::CEarthOrbitT<TypeParam>::SCalendarDate oDate = {2000, 1, 1, 12, 0};
    astro::CAuxAstroMathT<TypeParam> oMath;
    const long double fGreenwich = oOrbit.GetLocalSiderealTime(oDate, 0);
    // 4.8949612 rad is 280.460618 degrees, the sidereal angle at Greenwich at J2000.
    EXPECT_NEAR(static_cast<double>(fGreenwich), 4.8949612, 5e-8);
    EXPECT_NEAR(static_cast<double>(oMath.RadToDeg(fGreenwich)), 280.460618, 5e-6);
    // 290 degrees west: one turn of 2 pi is added.
    EXPECT_NEAR(static_cast<double>(oOrbit.GetLocalSiderealTime(oDate, oMath.DegToRad(290))), 6.1166917, 5e-8);
    // East of Greenwich is negative and comes later in sidereal time.
    EXPECT_NEAR(static_cast<double>(oOrbit.GetLocalSiderealTime(oDate, oMath.DegToRad(-30))),
                static_cast<double>(fGreenwich + oMath.DegToRad(30)), 1e-15);
    // Absurd longitudes still end inside one turn.
    for (long double fLongitude : {1e30L, -1e30L, 1e7L}) {
        // A longitude of 1e30 rad cannot be reduced by stepping whole turns, so only the range [0,
        // 2 pi] is required.
        const long double fTheta = oOrbit.GetLocalSiderealTime(oDate, fLongitude);
        EXPECT_GE(fTheta, 0);
        EXPECT_LE(fTheta, astro::TWO_PI);
    }
}

TYPED_TEST(EarthOrbit, ObserverMotionOfASphericalEarth)
{
    typedef typename astro::CEarthOrbitT<TypeParam>::SVector3 SVector3;
    // The Earth radius of 6371 km in AU is the offset the observer motion is expected to add.
    const long double fRho = 6371.0L / 149590000;
    const typename astro::CEarthOrbitT<TypeParam>::SCalendarDate oDate = {2000, 1, 1, 12, 0};
    astro::CEarthOrbitT<TypeParam> oOrbit;

    // On the equator at Greenwich: position along the sidereal direction, velocity
    // perpendicular to it, one turn per 86400 s.
    oOrbit.SetGeographicCoordinates(0, 0);
    // The starting vectors are non-zero, which shows the observer motion is added to them rather
    // than written over them.
    SVector3 oPosition = {1, 0, 0};
    SVector3 oVelocity = {0, 0.01, 0};
    oOrbit.AddObserverMotion(oPosition, oVelocity, oDate);
    const long double fTheta = oOrbit.GetLocalSiderealTime(oDate, 0);
    // At longitude 0 the local angle equals Greenwich's. On the equator the offset is rho (cos
    // theta, sin theta, 0).
    EXPECT_NEAR(oPosition.m_fX, 1 + fRho * std::cos(fTheta), 1e-15);
    EXPECT_NEAR(oPosition.m_fY, fRho * std::sin(fTheta), 1e-15);
    EXPECT_NEAR(oPosition.m_fZ, 0, 1e-15);
    // The velocity is the derivative of that offset over one turn per day: 2 pi rho (-sin theta,
    // cos theta, 0) AU per day.
    EXPECT_NEAR(oVelocity.m_fX, -2 * astro::PI * fRho * std::sin(fTheta), 1e-15);
    EXPECT_NEAR(oVelocity.m_fY, 0.01 + 2 * astro::PI * fRho * std::cos(fTheta), 1e-15);
    EXPECT_EQ(oVelocity.m_fZ, 0);
    // Converts AU per day to km/s. 2 pi * 6371 / 86400 gives about 0.4633 km/s.
    const double fSpeed = std::hypot(oVelocity.m_fX, oVelocity.m_fY - 0.01) * 149590000 / 86400;
    EXPECT_NEAR(fSpeed, 2 * 3.141592653589793 * 6371 / 86400, 1e-9);  // 0.4633 km/s

    // At the north pole the observer sits on the axis and does not move.
    oOrbit.SetGeographicCoordinates(123, 90);
    // At latitude 90 the longitude of 123 plays no part: the whole offset goes to z, and there is
    // no horizontal velocity.
    SVector3 oPolePosition = {0, 0, 0};
    SVector3 oPoleVelocity = {0, 0, 0};
    oOrbit.AddObserverMotion(oPolePosition, oPoleVelocity, oDate);
    EXPECT_NEAR(oPolePosition.m_fZ, fRho, 1e-18);
    EXPECT_NEAR(std::hypot(oPolePosition.m_fX, oPolePosition.m_fY), 0, 1e-18);
    EXPECT_NEAR(std::hypot(oPoleVelocity.m_fX, oPoleVelocity.m_fY), 0, 1e-18);
}

TEST(EarthOrbitTombasil, SecularElementsAtJ2000)
{
    CEarthOrbit oOrbit;
    // At T = 0 the secular elements are just their constant terms. The inclination is negative,
    // and the node is exactly 0.
    const SKeplerElements oElements = oOrbit.GetOrbitalElements({2000, 1, 1, 12, 0});
    EXPECT_NEAR(oElements.m_fSemiMajorAxis, 1.00000261, 1e-14);
    EXPECT_NEAR(oElements.m_fEccentricity, 0.01671123, 1e-14);
    EXPECT_NEAR(oElements.m_fInclination, -0.00001531, 1e-14);
    EXPECT_EQ(oElements.m_fAscendingNode, 0);
    EXPECT_NEAR(oElements.m_fPerihelionArgument, 102.93768193, 1e-12);
    EXPECT_NEAR(oElements.m_fMeanAnomaly, 357.52688973, 1e-10);
    // Only the mean anomaly is normalised: a century later L - perihelion is far beyond 360.
    const SKeplerElements oLater = oOrbit.GetOrbitalElements({2100, 1, 1, 12, 0});
    // One century adds 35999.37244981 to the mean longitude and 0.32327364 to the perihelion
    // longitude. The mean anomaly is their difference, reduced by fmod.
    EXPECT_NEAR(oLater.m_fMeanAnomaly, std::fmod(357.52688973 + 35999.37244981 - 0.32327364, 360.0), 1e-9);
    EXPECT_NEAR(oLater.m_fPerihelionArgument, 102.93768193 + 0.32327364, 1e-11);
}

TEST(EarthOrbitTombasil, EarthStateOnTheFixedEpochDate)
{
    CEarthOrbit oOrbit;
    SVector3 oPosition;
    SVector3 oVelocity;
    // 2005-08-18 at 0 h is JD 2453600.5, the epoch of the tool's fixed elements, which the
    // comparison test below also uses.
    oOrbit.GetEarthState({2005, 8, 18, 0, 0}, oPosition, oVelocity);
    EXPECT_NEAR(oPosition.m_fX, 0.830088, 5e-7);
    EXPECT_NEAR(oPosition.m_fY, -0.531543, 5e-7);
    EXPECT_NEAR(oPosition.m_fZ, -0.230436, 5e-7);
    EXPECT_NEAR(oVelocity.m_fX, 0.00956637, 5e-9);
    EXPECT_NEAR(oVelocity.m_fY, 0.01288499, 5e-9);
    EXPECT_NEAR(oVelocity.m_fZ, 0.00558593, 5e-9);
    const double fSpeed =
        std::sqrt(oVelocity.m_fX * oVelocity.m_fX + oVelocity.m_fY * oVelocity.m_fY + oVelocity.m_fZ * oVelocity.m_fZ) *
        149590000 / 86400;
    // The norm of the velocity, converted from AU per day, gives the orbital speed of about 29.4
    // km/s.
    EXPECT_NEAR(fSpeed, 29.420, 5e-4);  // km/s
}

TEST(EarthOrbitOrlimbex, FixedEpochElementsAdvanceByTheMeanMotion)
{
    orlimbex::CEarthOrbit oOrbit;
    const struct {
        const char* pcWhat;
        long double fJulianDate;
        double fMeanAnomaly;
    } aCases[] = {
        {"at the epoch", 2453600.5L, 223.54871},
        {"one year later", 2453965.5L, 223.29537},
        {"at J2000", 2451545.0L, 357.63292},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcWhat);
        // GetOsculatingElements takes a calendar record, so each Julian date is converted to a
        // calendar date first.
        const orlimbex::SKeplerElements oElements = oOrbit.GetOsculatingElements(oOrbit.JulianDateToCalendar(c.fJulianDate));
        // One year later: 223.54871 + 365 * 0.98560729 = 583.29537, reduced by one turn to
        // 223.29537.
        EXPECT_NEAR(static_cast<double>(oElements.m_fMeanAnomaly), c.fMeanAnomaly, 5e-6);
        // The rest of the set is not rotated or precessed.
        EXPECT_EQ(oElements.m_fSemiMajorAxis, static_cast<long double>(1.000001));
        EXPECT_EQ(oElements.m_fEccentricity, static_cast<long double>(0.0167118));
        EXPECT_EQ(oElements.m_fInclination, static_cast<long double>(0.00073));
        EXPECT_EQ(oElements.m_fAscendingNode, static_cast<long double>(177.78417));
        EXPECT_EQ(oElements.m_fPerihelionArgument, static_cast<long double>(285.05101));
    }
    // The mean motion is 0.98560729 degrees per day.
    const long double fOneDay = oOrbit.GetOsculatingElements({2005, 8, 19, 0, 0}).m_fMeanAnomaly -
                                oOrbit.GetOsculatingElements({2005, 8, 18, 0, 0}).m_fMeanAnomaly;
    // Two midnights one day apart isolate the mean motion. Both mean anomalies are near 223
    // degrees, so no wrap at 360 falls between them.
    EXPECT_NEAR(static_cast<double>(fOneDay), 0.98560729, 5e-9);
}

TEST(EarthOrbitOrlimbex, EarthStateStaysCloseToTheSecularOneNearTheEpoch)
{
    // Both element sets describe the same orbit in 2005: positions agree to a few
    // 1e-5 AU and velocities to 1e-6 AU/day.
    CEarthOrbit oMain;
    orlimbex::CEarthOrbit oTool;
    SVector3 oMainPosition, oMainVelocity;
    orlimbex::SVector3 oToolPosition, oToolVelocity;
    oMain.GetEarthState({2005, 8, 18, 0, 0}, oMainPosition, oMainVelocity);
    oTool.GetEarthState({2005, 8, 18, 0, 0}, oToolPosition, oToolVelocity);
    // The tolerance of 1e-4 AU is about 15000 km.
    EXPECT_NEAR(static_cast<double>(oToolPosition.m_fX), oMainPosition.m_fX, 1e-4);
    EXPECT_NEAR(static_cast<double>(oToolPosition.m_fY), oMainPosition.m_fY, 1e-4);
    EXPECT_NEAR(static_cast<double>(oToolPosition.m_fZ), oMainPosition.m_fZ, 1e-4);
    EXPECT_NEAR(static_cast<double>(oToolVelocity.m_fX), oMainVelocity.m_fX, 1e-6);
    EXPECT_NEAR(static_cast<double>(oToolVelocity.m_fY), oMainVelocity.m_fY, 1e-6);
    EXPECT_NEAR(static_cast<double>(oToolVelocity.m_fZ), oMainVelocity.m_fZ, 1e-6);
}

}  // namespace
