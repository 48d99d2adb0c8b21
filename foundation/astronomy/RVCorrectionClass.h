// Topocentric correction of a radial velocity: adds the projection of the observer's
// velocity (the Earth's orbit plus the rotating Earth) onto the direction of the star.
// Set the star, the observer and the time, then correct one velocity.
#pragma once

#include "foundation/astronomy/AstronomyBuild.h"
#include "foundation/astronomy/EarthOrbitClass.h"

#include <cstdint>
#include <type_traits>

namespace astro {

template <class Build>
class CRVCorrectionT : public CEarthOrbitT<Build> {
public:
    typedef SCalendarDateT<Build> SCalendarDate;
    typedef SVector3T<Build> SVector3;

    CRVCorrectionT();

    // Right ascension in hours and minutes of time, declination in degrees and arc
    // minutes; the minutes carry their own sign (-16 deg -43' is -16 and -43).
    void SetObjectCoordinates(Extended fRightAscensionHours, Extended fRightAscensionMinutes,
                              Extended fDeclinationDegrees, Extended fDeclinationMinutes);

    // The time as a Julian date, which is universal time (zone 0). Tombasil's build only.
    template <class B = Build, std::enable_if_t<B::TIME_SETTER == JULIAN_DATE_SETTER, int> = 0>
    void SetJulianDate(Extended fJulianDate);
    // The time as a local civil date and time; local = universal + fZone hours, used
    // truncated to whole hours. Stored as given, without any check. Orlimbex's build only.
    template <class B = Build, std::enable_if_t<B::TIME_SETTER == CIVIL_DATE_TIME_SETTER, int> = 0>
    void SetCivilDateTime(Extended fDay, int32_t lMonth, int32_t lYear, Extended fHours, Extended fMinutes,
                          Extended fZone);

    // Adds the correction (km/s) to fRadialVelocity. Turns the stored date into
    // universal time in place, so set the time again before the next correction.
    void CorrectRadialVelocity(Extended& fRadialVelocity);
    // Adds the projection of oVelocity (AU/day) onto the direction (radians) in km/s.
    void AddProjectedVelocity(Extended fRightAscension, Extended fDeclination, SVector3 oVelocity,
                              Extended& fRadialVelocity) const;

private:
    Extended m_fRightAscension;  // radians
    Extended m_fDeclination;     // radians
    SCalendarDate m_oDateTime;   // local time of the zone until a correction makes it universal time
    Extended m_fTimeZone;        // hours, local = universal + zone
};

extern template class CRVCorrectionT<STombasilBuild>;
extern template class CRVCorrectionT<SOrlimbexBuild>;
extern template void CRVCorrectionT<STombasilBuild>::SetJulianDate<STombasilBuild, 0>(Extended);
extern template void CRVCorrectionT<SOrlimbexBuild>::SetCivilDateTime<SOrlimbexBuild, 0>(Extended, int32_t, int32_t,
                                                                                         Extended, Extended, Extended);

}  // namespace astro

typedef astro::CRVCorrectionT<astro::STombasilBuild> CRVCorrection;

namespace orlimbex {
typedef astro::CRVCorrectionT<astro::SOrlimbexBuild> CRVCorrection;
}  // namespace orlimbex
