/*
 * Computes the Earth's heliocentric position and velocity for a calendar date in the equatorial
 * frame, and can add the motion of an observer on the surface. GetEarthState takes its elements
 * from the source the build fixes at compile time: secular J2000 rates, or one osculating set
 * advanced by the mean motion. It then solves Kepler's equation, builds in-plane unit vectors and
 * rotates them to the ecliptic and then to the equator. AddObserverMotion uses the radians stored
 * by SetGeographicCoordinates and the local sidereal time.
 */
#include "foundation/astronomy/EarthOrbitClass.h"

#include <cmath>

namespace astro {

namespace {

// These reciprocals let the sidereal-time conversion multiply instead of divide.
constexpr Extended ONE_OVER_3600 = 1.0L / 3600;
constexpr Extended ONE_OVER_24 = 1.0L / 24;

// The Earth's osculating elements of epoch JD 2453600.5 (2005-08-18, 0 h), each the
// double nearest to its decimal value.
constexpr Extended FIXED_EPOCH = 2453600.5;
constexpr Extended FIXED_SEMI_MAJOR_AXIS = 1.000001;        // AU
constexpr Extended FIXED_ECCENTRICITY = 0.0167118;
constexpr Extended FIXED_INCLINATION = 0.00073;             // degrees
constexpr Extended FIXED_ASCENDING_NODE = 177.78417;        // degrees
constexpr Extended FIXED_PERIHELION_ARGUMENT = 285.05101;   // degrees
constexpr Extended FIXED_MEAN_ANOMALY = 223.54871;          // degrees, at the epoch
// (Sun + Earth-Moon) / Sun mass ratio in the mean motion.
constexpr double MASS_RATIO = 1.0000029446;

}  // namespace

// With zero longitude and latitude, an observer that is never set stands on the equator at
// longitude 0.
template <class Build>
CEarthOrbitT<Build>::CEarthOrbitT() : m_fLongitude(0), m_fLatitude(0)
{
}

template <class Build>
void CEarthOrbitT<Build>::SetGeographicCoordinates(Extended fLongitude, Extended fLatitude)
{
    // The values are stored in radians because GetLocalSiderealTime subtracts the longitude
    // straight from a radian angle.
    m_fLongitude = m_oAuxAstroMath.DegToRad(fLongitude);
    m_fLatitude = m_oAuxAstroMath.DegToRad(fLatitude);
}

// IAU 1976 mean obliquity; the coefficients are arcseconds.
template <class Build>
Extended CEarthOrbitT<Build>::GetObliquity(SCalendarDate oDate) const
{
    // At T = 1 the result is 23.439291 - 46.813777 / 3600, about 23.426287 degrees.
    const Extended fT = this->GetJulianCenturiesJ2000(oDate);
    return 23.439291 - (46.815 * fT + 0.00059 * fT * fT - 0.001813 * fT * fT * fT) / 3600;
}

// The enable_if lets this overload exist only for a build whose source is the secular elements; it
// is instantiated explicitly at the end of the file.
template <class Build>
template <class B, std::enable_if_t<B::ELEMENT_SOURCE == SECULAR_ELEMENTS_J2000, int>>
typename CEarthOrbitT<Build>::SKeplerElements CEarthOrbitT<Build>::GetOrbitalElements(SCalendarDate oDate) const
{
    typedef typename Build::Real Real;
    const Extended fJulianDate =
        this->CalendarToJulianDate(oDate.m_lYear, oDate.m_lMonth, oDate.m_fDay, oDate.m_fHours, oDate.m_fMinutes);
    // JD 2451545.0 gives T = 0.
    const Extended fT = (fJulianDate - JULIAN_DATE_J2000) / DAYS_PER_JULIAN_CENTURY;

    // At T = 0: a = 1.00000261 AU, e = 0.01671123, i = -0.00001531 degrees.
    const Extended fA = 1.00000261 + 0.00000562 * fT;
    const Extended fE = 0.01671123 - 0.00004392 * fT;
    const Extended fI = -0.00001531 - 0.01294668 * fT;
    const Extended fMeanLongitude = 100.46457166 + 35999.37244981 * fT;
    const Extended fPerihelionLongitude = 102.93768193 + 0.32327364 * fT;
    // Because the node is 0, the perihelion argument equals the perihelion longitude.
    const Extended fNode = 0;
    const Extended fArgument = fPerihelionLongitude - fNode;
    // The difference is stored as a double before it is normalised.
    const double fMeanAnomaly = static_cast<double>(fMeanLongitude - fPerihelionLongitude);

    SKeplerElements oElements;
    oElements.m_fSemiMajorAxis = static_cast<Real>(fA);
    oElements.m_fEccentricity = static_cast<Real>(fE);
    oElements.m_fInclination = static_cast<Real>(fI);
    oElements.m_fAscendingNode = static_cast<Real>(fNode);
    oElements.m_fPerihelionArgument = static_cast<Real>(fArgument);
    // At T = 0 the difference is -2.47311027, which normalises to 357.52688973 degrees.
    oElements.m_fMeanAnomaly = static_cast<Real>(m_oAuxAstroMath.NormalizeDegrees(fMeanAnomaly));
    return oElements;
}

template <class Build>
template <class B, std::enable_if_t<B::ELEMENT_SOURCE == FIXED_EPOCH_ELEMENTS, int>>
typename CEarthOrbitT<Build>::SKeplerElements CEarthOrbitT<Build>::GetOsculatingElements(SCalendarDate oDate) const
{
    typedef typename Build::Real Real;
    const Extended fJulianDate =
        this->CalendarToJulianDate(oDate.m_lYear, oDate.m_lMonth, oDate.m_fDay, oDate.m_fHours, oDate.m_fMinutes);
    // Mean motion (degrees per day): the quotient is stored as a double and its root
    // taken in double precision.
    const double fQuotient = static_cast<double>(GM_SUN * MASS_RATIO / std::pow(FIXED_SEMI_MAJOR_AXIS, 3.0L));
    // The root is in radians per day; converted, it is about 0.9856 degrees per day.
    const Extended fMeanMotion = m_oAuxAstroMath.RadToDeg(std::sqrt(fQuotient));
    // At the epoch this is 223.54871 degrees; one day later it is about 224.5343.
    const Extended fMeanAnomaly =
        m_oAuxAstroMath.NormalizeDegrees((fJulianDate - FIXED_EPOCH) * fMeanMotion + FIXED_MEAN_ANOMALY);

    SKeplerElements oElements;
    oElements.m_fSemiMajorAxis = static_cast<Real>(FIXED_SEMI_MAJOR_AXIS);
    oElements.m_fEccentricity = static_cast<Real>(FIXED_ECCENTRICITY);
    oElements.m_fInclination = static_cast<Real>(FIXED_INCLINATION);
    oElements.m_fAscendingNode = static_cast<Real>(FIXED_ASCENDING_NODE);
    oElements.m_fPerihelionArgument = static_cast<Real>(FIXED_PERIHELION_ARGUMENT);
    oElements.m_fMeanAnomaly = static_cast<Real>(fMeanAnomaly);
    return oElements;
}

// Newton's iteration on E - e sin E = M in radians, starting from E = M, stops at a relative step
// of 1e-8 or after 50 steps. The true anomaly then comes from the half-angle tangent.
template <class Build>
Extended CEarthOrbitT<Build>::SolveKepler(Extended fMeanAnomaly, Extended fEccentricity) const
{
    // Keeps the true anomaly off the exact apsides.
    if (fMeanAnomaly == 0 || fMeanAnomaly == 180) fMeanAnomaly += 1e-8;
    const Extended fM = m_oAuxAstroMath.DegToRad(fMeanAnomaly);
    Extended fE = fM;
    Extended fNext;
    int32_t lSteps = 0;
    for (;;) {
        fNext = fE - (fE - fEccentricity * std::sin(fE) - fM) / (1 - fEccentricity * std::cos(fE));
        ++lSteps;
        if (std::fabs((fE - fNext) / fNext) <= 1e-8 || lSteps >= 50) break;
        fE = fNext;
    }
    // 2 atan lies in (-pi, pi), so an anomaly just short of a full turn comes out negative; for
    // example, -10 degrees normalises to 350.
    const Extended fTrueAnomaly =
        2 * std::atan(std::sqrt((1 + fEccentricity) / (1 - fEccentricity)) * std::tan(fNext / 2));
    return m_oAuxAstroMath.NormalizeDegrees(m_oAuxAstroMath.RadToDeg(fTrueAnomaly));
}

template <class Build>
void CEarthOrbitT<Build>::GetEarthState(SCalendarDate oDate, SVector3& oPosition, SVector3& oVelocity) const
{
    typedef typename Build::Real Real;
    // if constexpr compiles only the overload that this build declares.
    SKeplerElements oElements;
    if constexpr (Build::ELEMENT_SOURCE == FIXED_EPOCH_ELEMENTS)
        oElements = GetOsculatingElements(oDate);
    else
        oElements = GetOrbitalElements(oDate);

    const Extended fA = oElements.m_fSemiMajorAxis;
    const Extended fE = oElements.m_fEccentricity;
    // Perihelion distance, semi-latus rectum and specific angular momentum.
    const Extended fQ = fA * (1 - fE);
    const Extended fP = fQ * (1 + fE);
    const Extended fH = std::sqrt(GM_SUN * fP);

    // SolveKepler returns degrees, so they are turned back into radians here.
    const Extended fNu = m_oAuxAstroMath.DegToRad(SolveKepler(oElements.m_fMeanAnomaly, fE));
    const Extended fCosNu = std::cos(fNu);
    const Extended fSinNu = std::sin(fNu);
    // The radius of the conic: at the perihelion (nu = 0) it gives p / (1 + e) = q.
    const Extended fR = fP / (1 + fE * fCosNu);

    // Orbital plane to ecliptic: perihelion argument, inclination, node.
    const auto toEcliptic = [&](SVector3 oInPlane) {
        return m_oAuxAstroMath.RotateVector(
            3, oElements.m_fAscendingNode,
            m_oAuxAstroMath.RotateVector(1, oElements.m_fInclination,
                                         m_oAuxAstroMath.RotateVector(3, oElements.m_fPerihelionArgument, oInPlane)));
    };
    // P points along the radius; Q is perpendicular to it in the orbital plane, in the direction
    // of motion.
    const SVector3 oP = toEcliptic(SVector3{static_cast<Real>(fCosNu), static_cast<Real>(fSinNu), 0});
    const SVector3 oQ = toEcliptic(SVector3{static_cast<Real>(-fSinNu), static_cast<Real>(fCosNu), 0});

    oPosition.m_fX = static_cast<Real>(fR * oP.m_fX);
    oPosition.m_fY = static_cast<Real>(fR * oP.m_fY);
    oPosition.m_fZ = static_cast<Real>(fR * oP.m_fZ);

    // The radial speed is (h/p) e sin nu and the transverse speed is (h/p)(1 + e cos nu), taken
    // along P and Q.
    const Extended fScale = fH / fP;
    const Extended fAlongP = fE * fSinNu;
    const Extended fAlongQ = 1 + fE * fCosNu;
    oVelocity.m_fX = static_cast<Real>(fScale * (fAlongP * oP.m_fX + fAlongQ * oQ.m_fX));
    oVelocity.m_fY = static_cast<Real>(fScale * (fAlongP * oP.m_fY + fAlongQ * oQ.m_fY));
    oVelocity.m_fZ = static_cast<Real>(fScale * (fAlongP * oP.m_fZ + fAlongQ * oQ.m_fZ));

    // Ecliptic to equator.
    const Extended fObliquity = GetObliquity(oDate);
    oPosition = m_oAuxAstroMath.RotateVector(1, fObliquity, oPosition);
    oVelocity = m_oAuxAstroMath.RotateVector(1, fObliquity, oVelocity);
}

// Greenwich mean sidereal time by the IAU 1982 expression, then the longitude.
template <class Build>
Extended CEarthOrbitT<Build>::GetLocalSiderealTime(SCalendarDate oDate, Extended fLongitude) const
{
    // 6 h 30 min gives 6.5 hours.
    const Extended fUniversalTime = oDate.m_fHours + static_cast<Extended>(oDate.m_fMinutes) / 60;
    // The Julian date at 0 h of the same day; the sidereal expression is evaluated there.
    const Extended fJulianDate0 = this->CalendarToJulianDate(oDate.m_lYear, oDate.m_lMonth, oDate.m_fDay, 0, 0);
    const Extended fT0 = (fJulianDate0 - JULIAN_DATE_J2000) / DAYS_PER_JULIAN_CENTURY;
    // Seconds of sidereal time at 0 h UT.
    const Extended fSeconds =
        24110.54841 + 8640184.812866 * fT0 + 0.093104 * fT0 * fT0 - 6.2e-6 * fT0 * fT0 * fT0;
    // Seconds become days; keeping only the fraction gives the sidereal hour at 0 h, and the
    // sidereal rate then advances it by the universal time.
    const Extended fDays = fSeconds * ONE_OVER_3600 * ONE_OVER_24;
    Extended fHours = (fDays - std::floor(fDays)) * 24 + 1.0027379093 * fUniversalTime;
    if (fHours > 24) fHours -= 24;
    // A longitude east of Greenwich is negative, so it is subtracted.
    const Extended fTheta = m_oAuxAstroMath.DegToRad(15 * fHours) - fLongitude;
    // Turns of 2 pi are not exact steps, so the loop runs for any plausible angle.
    return detail::WrapIntoRange(fTheta, TWO_PI, 65536);
}

// A spherical Earth turning once in 86400 s; the geographic latitude serves as the
// geocentric one and the height above the sea is ignored.
template <class Build>
void CEarthOrbitT<Build>::AddObserverMotion(SVector3& oPosition, SVector3& oVelocity, SCalendarDate oDate) const
{
    typedef typename Build::Real Real;
    // The local sidereal angle in radians, already in [0, 2 pi].
    const Extended fTheta = GetLocalSiderealTime(oDate, m_fLongitude);
    const Extended fPhi = m_fLatitude;
    // 6371 / 149590000 is about 4.259e-5 AU.
    const Extended fRho = EARTH_RADIUS_KM / ASTRONOMICAL_UNIT_KM;  // Earth radius in AU
    const Extended fCosTheta = std::cos(fTheta);
    const Extended fSinTheta = std::sin(fTheta);
    const Extended fCosPhi = std::cos(fPhi);

    // The latitude projects the radius onto the equator (cos phi) and onto the pole (sin phi).
    oPosition.m_fX = static_cast<Real>(oPosition.m_fX + fRho * (fCosTheta * fCosPhi));
    oPosition.m_fY = static_cast<Real>(oPosition.m_fY + fRho * (fSinTheta * fCosPhi));
    oPosition.m_fZ = static_cast<Real>(oPosition.m_fZ + fRho * std::sin(fPhi));

    // One turn per day covers 2 pi rho, about 2.676e-4 AU per day; z is left unchanged because the
    // rotation is about the pole.
    const Extended fW = fRho * TWO_PI;  // AU per day
    oVelocity.m_fX = static_cast<Real>(oVelocity.m_fX - fW * fSinTheta * fCosPhi);
    oVelocity.m_fY = static_cast<Real>(oVelocity.m_fY + fW * fCosTheta * fCosPhi);
}

// Instantiating the class does not instantiate its member templates, so each build's element
// function is instantiated explicitly.
template class CEarthOrbitT<STombasilBuild>;
template class CEarthOrbitT<SOrlimbexBuild>;
template SKeplerElementsT<STombasilBuild>
CEarthOrbitT<STombasilBuild>::GetOrbitalElements<STombasilBuild, 0>(SCalendarDateT<STombasilBuild>) const;
template SKeplerElementsT<SOrlimbexBuild>
CEarthOrbitT<SOrlimbexBuild>::GetOsculatingElements<SOrlimbexBuild, 0>(SCalendarDateT<SOrlimbexBuild>) const;

}  // namespace astro
