/*
 * Corrects a radial velocity for the observer's motion. The setters store the star's direction in
 * radians and a date with its zone. CorrectRadialVelocity converts that date to universal time,
 * takes the Earth's heliocentric velocity, adds the velocity of the observer on the rotating
 * Earth, and hands the sum to AddProjectedVelocity. AddProjectedVelocity dots it with the star's
 * unit vector and scales AU/day to km/s. The conversion overwrites the stored date, so the time
 * must be set again before each correction.
 */
#include "foundation/astronomy/RVCorrectionClass.h"

#include "platform/system/SysUtils.h"

#include <cmath>

namespace astro {

template <class Build>
CRVCorrectionT<Build>::CRVCorrectionT()
    : m_fRightAscension(0), m_fDeclination(0), m_oDateTime{0, 0, 0, 0, 0}, m_fTimeZone(0)
{
}

template <class Build>
void CRVCorrectionT<Build>::SetObjectCoordinates(Extended fRightAscensionHours, Extended fRightAscensionMinutes,
                                                 Extended fDeclinationDegrees, Extended fDeclinationMinutes)
{
    // Hours of time become degrees at 15 per hour: for example, 5 h 30 min gives 5.5 × 15 = 82.5
    // degrees before the conversion to radians.
    m_fRightAscension = this->m_oAuxAstroMath.DegToRad((fRightAscensionHours + fRightAscensionMinutes / 60) * 15);
    m_fDeclination = this->m_oAuxAstroMath.DegToRad(fDeclinationDegrees + fDeclinationMinutes / 60);
}

template <class Build>
template <class B, std::enable_if_t<B::TIME_SETTER == JULIAN_DATE_SETTER, int>>
void CRVCorrectionT<Build>::SetJulianDate(Extended fJulianDate)
{
    m_oDateTime = this->JulianDateToCalendar(fJulianDate);
    // A Julian date is already universal time, so a zone of 0 makes the later conversion shift it
    // by no hours.
    m_fTimeZone = 0;
}

template <class Build>
template <class B, std::enable_if_t<B::TIME_SETTER == CIVIL_DATE_TIME_SETTER, int>>
void CRVCorrectionT<Build>::SetCivilDateTime(Extended fDay, int32_t lMonth, int32_t lYear, Extended fHours,
                                             Extended fMinutes, Extended fZone)
{
    typedef typename Build::Real Real;
    m_oDateTime = SCalendarDate{lYear, lMonth, static_cast<Real>(fDay), static_cast<Real>(fHours),
                                static_cast<Real>(fMinutes)};
    m_fTimeZone = fZone;
}

template <class Build>
void CRVCorrectionT<Build>::CorrectRadialVelocity(Extended& fRadialVelocity)
{
    // The zone is truncated toward zero, so 5.5 hours shifts the date by 5 and -3.7 hours by -3.
    const int32_t lZone = detail::TruncateToInt32(m_fTimeZone);
    // Overwrites m_oDateTime in place; calling again without setting the time would subtract the
    // zone a second time.
    this->LocalToUniversalTime(m_oDateTime, lZone);
    SVector3 oPosition;
    SVector3 oVelocity;
    this->GetEarthState(m_oDateTime, oPosition, oVelocity);
    // The position follows the observer but does not enter the result.
    this->AddObserverMotion(oPosition, oVelocity, m_oDateTime);
    AddProjectedVelocity(m_fRightAscension, m_fDeclination, oVelocity, fRadialVelocity);
}

template <class Build>
void CRVCorrectionT<Build>::AddProjectedVelocity(Extended fRightAscension, Extended fDeclination, SVector3 oVelocity,
                                                 Extended& fRadialVelocity) const
{
    typedef typename Build::Real Real;
    // Unit vector toward the star.
    const Extended fCosDec = std::cos(fDeclination);
    const SVector3 oDirection{static_cast<Real>(std::cos(fRightAscension) * fCosDec),
                              static_cast<Real>(std::sin(fRightAscension) * fCosDec),
                              static_cast<Real>(std::sin(fDeclination))};
    // The dot product is the velocity component along the line of sight in AU/day, and the
    // constant converts it to km/s.
    const Extended fCorrection = this->m_oAuxAstroMath.DotProduct(oVelocity, oDirection) * AU_PER_DAY_TO_KM_PER_S;
    // Dates far outside the range of the orbital elements give no orbit at all; the
    // command ends instead of carrying a NaN into the result.
    sys::CheckFinite(static_cast<double>(fCorrection), "the correction of the radial velocity");
    fRadialVelocity = fRadialVelocity + fCorrection;
}

template class CRVCorrectionT<STombasilBuild>;
template class CRVCorrectionT<SOrlimbexBuild>;
template void CRVCorrectionT<STombasilBuild>::SetJulianDate<STombasilBuild, 0>(Extended);
template void CRVCorrectionT<SOrlimbexBuild>::SetCivilDateTime<SOrlimbexBuild, 0>(Extended, int32_t, int32_t, Extended,
                                                                                  Extended, Extended);

}  // namespace astro
