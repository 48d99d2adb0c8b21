#include "foundation/astronomy/JulianDateClass.h"

#include <cmath>

namespace astro {

namespace {

// Factors and reciprocals of the conversions, as extended reals.
constexpr Extended ONE_OVER_24 = 1.0L / 24;
constexpr Extended ONE_OVER_1440 = 1.0L / 1440;
constexpr Extended ONE_OVER_36524_25 = 1.0L / 36524.25L;
constexpr Extended ONE_OVER_365_25 = 1.0L / 365.25L;
constexpr Extended ONE_OVER_30_6001 = 1.0L / 30.6001L;
constexpr Extended ONE_OVER_14 = 1.0L / 14;
constexpr Extended ONE_OVER_36525 = 1.0L / 36525;

// First day of the Gregorian calendar as the integer part of its Julian date + 0.5.
constexpr Extended GREGORIAN_REFORM_DAY = 2299161;

}  // namespace

// Meeus' method, with the Gregorian correction B for every date.
template <class Build>
Extended CJulianDateT<Build>::CalendarToJulianDate(int32_t lYear, int32_t lMonth, Real fDay, Real fHours,
                                                   Real fMinutes) const
{
    // Fold the time into the day, each sum stored in the record's precision.
    fDay = static_cast<Real>(fDay + fHours * ONE_OVER_24);
    fDay = static_cast<Real>(fDay + fMinutes * ONE_OVER_1440);

    // January and February count as months 13 and 14 of the year before. 64 bits so
    // that no typed year or month can overflow.
    int64_t lY = lYear;
    int64_t lM = lMonth;
    if (lM < 3) {
        lY -= 1;
        lM += 12;
    }
    const int64_t lA = lY / 100;
    const Extended fB = static_cast<Extended>(2 - lA) + std::floor(0.25 * static_cast<double>(lA));

    Extended fJulianDate = std::floor(365.25 * static_cast<double>(lY + 4716));
    fJulianDate += std::floor(30.6001 * static_cast<double>(lM + 1));
    fJulianDate += fDay;
    fJulianDate += fB;
    fJulianDate -= 1524.5;
    return fJulianDate;
}

template <class Build>
typename CJulianDateT<Build>::SCalendarDate CJulianDateT<Build>::JulianDateToCalendar(Extended fJulianDate) const
{
    SCalendarDate oDate = {0, 0, 0, 0, 0};
    if (std::isnan(fJulianDate) || std::fabs(fJulianDate) > 1e20) return oDate;

    // The sum is rounded to a double before the floor.
    const Extended fZ = std::floor(static_cast<double>(fJulianDate + 0.5));
    Extended fB;
    if (fZ < GREGORIAN_REFORM_DAY) {
        fB = fZ + 1524;
    } else {
        const Extended fAlpha = std::floor((fZ - 1867216.25) * ONE_OVER_36524_25);
        fB = fZ + 1 + fAlpha - std::floor(fAlpha / 4) + 1524;
    }
    const Extended fC = std::floor((fB - 122.1) * ONE_OVER_365_25);
    const Extended fD = 365 * fC + std::floor(fC / 4);
    const Extended fE = std::floor((fB - fD) * ONE_OVER_30_6001);

    oDate.m_fDay = static_cast<Real>(std::floor(fB - fD + 0.5) - std::floor(30.6001 * fE));
    oDate.m_lMonth = detail::TruncateToInt32(std::nearbyint(fE - 1 - 12 * std::floor(fE * ONE_OVER_14)));
    oDate.m_lYear = detail::TruncateToInt32(fC - 4715 - (oDate.m_lMonth + 7) / 10);

    // The nudge turns a time a hair below a whole hour into that hour with 0 minutes.
    const Real fH = static_cast<Real>((fJulianDate + 0.5 - fZ) * 24);
    const Extended fWholeHours = std::floor(static_cast<Extended>(fH) + Build::HOUR_NUDGE);
    Extended fMinutes = (fH - fWholeHours) * 60;
    if (!(fMinutes >= 0)) fMinutes = 0;
    oDate.m_fHours = static_cast<Real>(fWholeHours);
    oDate.m_fMinutes = static_cast<Real>(fMinutes);
    return oDate;
}

template <class Build>
Extended CJulianDateT<Build>::GetJulianCenturiesJ2000(SCalendarDate oDate) const
{
    const Extended fJulianDate =
        CalendarToJulianDate(oDate.m_lYear, oDate.m_lMonth, oDate.m_fDay, oDate.m_fHours, oDate.m_fMinutes);
    return (fJulianDate - JULIAN_DATE_J2000) * ONE_OVER_36525;
}

template <class Build>
typename CJulianDateT<Build>::SCalendarDate CJulianDateT<Build>::LocalToUniversalTime(SCalendarDate& oDate,
                                                                                      int32_t lZoneHours) const
{
    const Extended fJulianDate =
        CalendarToJulianDate(oDate.m_lYear, oDate.m_lMonth, oDate.m_fDay, oDate.m_fHours, oDate.m_fMinutes) -
        lZoneHours * ONE_OVER_24;
    oDate = JulianDateToCalendar(fJulianDate);
    return oDate;
}

template class CJulianDateT<STombasilBuild>;
template class CJulianDateT<SOrlimbexBuild>;

}  // namespace astro
