// The two builds of the astronomy classes (Tombasil and the Orlimbex tool), the
// constants they share and two small numeric helpers of theirs.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace astro {

// Every intermediate value of the astronomy classes is an 80-bit extended real.
typedef long double Extended;

// Where the Earth's Keplerian elements come from.
enum EElementSource {
    SECULAR_ELEMENTS_J2000,     // mean elements of J2000 with their secular rates
    FIXED_EPOCH_ELEMENTS        // one osculating set of epoch JD 2453600.5, advanced by the mean motion
};

// How a correction object is given the time of the observation.
enum ETimeSetter {
    JULIAN_DATE_SETTER,         // a Julian date, universal time
    CIVIL_DATE_TIME_SETTER      // a civil date and time with a time zone
};

// Tombasil: date records, element records and vectors are stored as doubles.
struct STombasilBuild {
    typedef double Real;
    static constexpr EElementSource ELEMENT_SOURCE = SECULAR_ELEMENTS_J2000;
    static constexpr ETimeSetter TIME_SETTER = JULIAN_DATE_SETTER;
    // Keeps a time a hair below a whole hour from showing as 59.99 minutes (a double).
    static constexpr Real HOUR_NUDGE = 1e-9;
};

// Orlimbex: every stored real is an extended real.
struct SOrlimbexBuild {
    typedef long double Real;
    static constexpr EElementSource ELEMENT_SOURCE = FIXED_EPOCH_ELEMENTS;
    static constexpr ETimeSetter TIME_SETTER = CIVIL_DATE_TIME_SETTER;
    static constexpr Real HOUR_NUDGE = 1e-9L;
};

// pi as the double nearest to it, widened; 2 pi and 1/pi follow from it.
inline constexpr Extended PI = 3.141592653589793;
inline constexpr Extended TWO_PI = 2 * PI;
inline constexpr Extended ONE_OVER_PI = 1 / PI;
// Astronomical unit (km); the programs use 149590000, not 149597870.7.
inline constexpr Extended ASTRONOMICAL_UNIT_KM = 149590000;
// Radius of the spherical Earth (km).
inline constexpr Extended EARTH_RADIUS_KM = 6371;
// Gravitational parameter of the Sun (AU^3 / day^2).
inline constexpr Extended GM_SUN = 0.000295912L;
// Seconds per day; also the length of one turn of the Earth in the observer's motion.
inline constexpr Extended SECONDS_PER_DAY = 86400;
// AU per day to km/s.
inline constexpr Extended AU_PER_DAY_TO_KM_PER_S = ASTRONOMICAL_UNIT_KM / SECONDS_PER_DAY;
// Julian date of the epoch J2000 and days per Julian century.
inline constexpr Extended JULIAN_DATE_J2000 = 2451545.0;
inline constexpr Extended DAYS_PER_JULIAN_CENTURY = 36525;

namespace detail {

// Brings fValue into [0, fPeriod] as "while below 0 add a period, then while above
// the period subtract one" does: the period itself stays, a positive multiple of it
// gives the period and a negative one gives 0. Beyond lLoopTurns periods the value
// is first reduced by an exact remainder, so that the operation ends for every
// input; where the loop's own steps are exact (360 degrees below 2^67) both ways give
// the same bits. A value that is not finite comes back unchanged.
inline Extended WrapIntoRange(Extended fValue, Extended fPeriod, long lLoopTurns)
{
    if (!std::isfinite(fValue)) return fValue;
    if (std::fabs(fValue) > fPeriod * lLoopTurns) {
        Extended fRest = std::fmod(fValue, fPeriod);
        if (fRest == 0) fRest = fValue > 0 ? fPeriod : 0;
        fValue = fRest;
    }
    while (fValue < 0) fValue += fPeriod;
    while (fValue > fPeriod) fValue -= fPeriod;
    return fValue;
}

// Truncates toward zero to an int32; the C++ conversion is undefined outside the
// range, so values beyond it are held at its ends and a NaN gives 0.
inline int32_t TruncateToInt32(Extended fValue)
{
    if (std::isnan(fValue)) return 0;
    if (fValue >= static_cast<Extended>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (fValue <= static_cast<Extended>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(fValue);
}

}  // namespace detail
}  // namespace astro
