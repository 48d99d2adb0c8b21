// Conversions between a civil calendar date with a time of day and a Julian date,
// Julian centuries since J2000, and the shift of a local date to universal time.
// Stateless; base of the Earth-orbit class.
#pragma once

#include "foundation/astronomy/AstronomyBuild.h"

#include <cstdint>

namespace astro {

// A calendar date with its time of day.
template <class Build>
struct SCalendarDateT {
    int32_t m_lYear;                 // astronomical numbering: year 0 is 1 BC, -4712 is 4713 BC
    int32_t m_lMonth;                // 1 to 12
    typename Build::Real m_fDay;     // day of the month; may carry a fraction of a day as an input
    typename Build::Real m_fHours;   // hours of the day
    typename Build::Real m_fMinutes; // minutes past the hour, seconds folded into the fraction
};

template <class Build>
class CJulianDateT {
public:
    typedef typename Build::Real Real;
    typedef SCalendarDateT<Build> SCalendarDate;

    CJulianDateT() {}
    ~CJulianDateT() {}

    // Julian date (days) of a date; the Gregorian correction applies to every date.
    Extended CalendarToJulianDate(int32_t lYear, int32_t lMonth, Real fDay, Real fHours, Real fMinutes) const;
    // Calendar date of a Julian date: whole day and hours, minutes with fraction.
    // Beyond +-1e20 (or NaN) every field is 0.
    SCalendarDate JulianDateToCalendar(Extended fJulianDate) const;
    // Julian centuries since JD 2451545.0.
    Extended GetJulianCenturiesJ2000(SCalendarDate oDate) const;
    // Local time = universal time + lZoneHours. Replaces oDate by the universal-time
    // date and returns it.
    SCalendarDate LocalToUniversalTime(SCalendarDate& oDate, int32_t lZoneHours) const;
};

extern template class CJulianDateT<STombasilBuild>;
extern template class CJulianDateT<SOrlimbexBuild>;

}  // namespace astro

typedef astro::SCalendarDateT<astro::STombasilBuild> SCalendarDate;
typedef astro::CJulianDateT<astro::STombasilBuild> CJulianDate;

namespace orlimbex {
typedef astro::SCalendarDateT<astro::SOrlimbexBuild> SCalendarDate;
typedef astro::CJulianDateT<astro::SOrlimbexBuild> CJulianDate;
}  // namespace orlimbex
