// The Earth's heliocentric equatorial position and velocity for a date (universal
// time), the local sidereal angle, and the observer's own position and velocity on
// the rotating Earth. Holds the observer's geographic coordinates.
#pragma once

#include "foundation/astronomy/AstronomyBuild.h"
#include "foundation/astronomy/AuxAstroMathClass.h"
#include "foundation/astronomy/JulianDateClass.h"

#include <cstdint>
#include <type_traits>

namespace astro {

// Keplerian elements of the Earth at a date.
template <class Build>
struct SKeplerElementsT {
    typename Build::Real m_fSemiMajorAxis;       // a (AU)
    typename Build::Real m_fEccentricity;        // e
    typename Build::Real m_fInclination;         // i to the reference plane (degrees)
    typename Build::Real m_fAscendingNode;       // longitude of the ascending node (degrees)
    typename Build::Real m_fPerihelionArgument;  // argument of perihelion (degrees)
    typename Build::Real m_fMeanAnomaly;         // mean anomaly at the date (degrees)
};

template <class Build>
class CEarthOrbitT : public CJulianDateT<Build> {
public:
    typedef SCalendarDateT<Build> SCalendarDate;
    typedef SVector3T<Build> SVector3;
    typedef SKeplerElementsT<Build> SKeplerElements;

    CEarthOrbitT();

    // Longitude (positive toward the west) and latitude (positive to the north) in
    // degrees with their fractions.
    void SetGeographicCoordinates(Extended fLongitude, Extended fLatitude);
    // Mean obliquity of the ecliptic (degrees) at the date.
    Extended GetObliquity(SCalendarDate oDate) const;

    // Mean elements of the Earth-Moon barycentre, ecliptic and equinox of J2000, with
    // their secular rates (valid 1800-2050). Tombasil's build only.
    template <class B = Build, std::enable_if_t<B::ELEMENT_SOURCE == SECULAR_ELEMENTS_J2000, int> = 0>
    SKeplerElements GetOrbitalElements(SCalendarDate oDate) const;
    // The fixed set of epoch JD 2453600.5, its mean anomaly advanced to the date by the
    // mean motion. Orlimbex's build only.
    template <class B = Build, std::enable_if_t<B::ELEMENT_SOURCE == FIXED_EPOCH_ELEMENTS, int> = 0>
    SKeplerElements GetOsculatingElements(SCalendarDate oDate) const;

    // True anomaly (degrees, in [0, 360]) for a mean anomaly (degrees) by Newton's
    // method from E = M; after 50 steps the last value is used.
    Extended SolveKepler(Extended fMeanAnomaly, Extended fEccentricity) const;
    // Heliocentric equatorial position (AU) and velocity (AU/day) of the Earth.
    void GetEarthState(SCalendarDate oDate, SVector3& oPosition, SVector3& oVelocity) const;
    // Local sidereal angle (radians, in [0, 2 pi]) for a longitude in radians,
    // positive toward the west.
    Extended GetLocalSiderealTime(SCalendarDate oDate, Extended fLongitude) const;
    // Adds the observer's geocentric position and rotational velocity.
    void AddObserverMotion(SVector3& oPosition, SVector3& oVelocity, SCalendarDate oDate) const;

protected:
    CAuxAstroMathT<Build> m_oAuxAstroMath;
    Extended m_fLongitude;  // radians, positive toward the west
    Extended m_fLatitude;   // radians, positive to the north
};

extern template class CEarthOrbitT<STombasilBuild>;
extern template class CEarthOrbitT<SOrlimbexBuild>;
extern template SKeplerElementsT<STombasilBuild>
CEarthOrbitT<STombasilBuild>::GetOrbitalElements<STombasilBuild, 0>(SCalendarDateT<STombasilBuild>) const;
extern template SKeplerElementsT<SOrlimbexBuild>
CEarthOrbitT<SOrlimbexBuild>::GetOsculatingElements<SOrlimbexBuild, 0>(SCalendarDateT<SOrlimbexBuild>) const;

}  // namespace astro

typedef astro::SKeplerElementsT<astro::STombasilBuild> SKeplerElements;
typedef astro::CEarthOrbitT<astro::STombasilBuild> CEarthOrbit;

namespace orlimbex {
typedef astro::SKeplerElementsT<astro::SOrlimbexBuild> SKeplerElements;
typedef astro::CEarthOrbitT<astro::SOrlimbexBuild> CEarthOrbit;
}  // namespace orlimbex
