/*
 * Tests CJulianDateT in both builds. Tables of worked cases check Julian date to calendar date and
 * back, and further tests cover a round trip over Gregorian dates, minute rounding, the shift from
 * local to universal time, and Julian centuries from J2000. The calendar record holds year and
 * month as integers and day, hours and minutes as reals. Conversion to a calendar date yields an
 * all-zero record for inputs beyond ±1e20, infinity or NaN, and the conversion back applies the
 * Gregorian rule to every date.
 */
#include "foundation/astronomy/JulianDateClass.h"

#include "BothBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

template <class Build>
class JulianDate : public ::testing::Test {};
TYPED_TEST_SUITE(JulianDate, BothBuilds, BuildName);

// One row type serves both tables: a Julian date and the calendar fields that belong to it. pcWhat
// labels the row in SCOPED_TRACE.
struct CalendarCase {
    const char* pcWhat;
    long double fJulianDate;
    int lYear;
    int lMonth;
    double fDay;
    double fHours;
    double fMinutes;
};

// Julian date -> calendar, from the worked examples of the conversion and the
// Gregorian leap-day rules.
const CalendarCase TO_CALENDAR[] = {
    {"epoch J2000", 2451545.0L, 2000, 1, 1, 12, 0},
    {"fixed element epoch", 2453600.5L, 2005, 8, 18, 0, 0},
    {"day zero", 0.0L, -4712, 1, 1, 12, 0},
    {"last Julian-calendar day", 2299159.5L, 1582, 10, 4, 0, 0},
    {"first Gregorian day", 2299160.5L, 1582, 10, 15, 0, 0},
    {"1900 has no leap day", 2415079.5L, 1900, 3, 1, 0, 0},
    {"2000 has its leap day", 2451603.5L, 2000, 2, 29, 0, 0},
    {"end of a year", 2451909.5L, 2000, 12, 31, 0, 0},
    // JD + 0.5 rounds to a double before the floor: the next day at 0 h, not 24 h.
    {"a hair below midnight", 2451545.5L - 1e-11L, 2000, 1, 2, 0, 0},
    {"beyond 1e20", 1e21L, 0, 0, 0, 0, 0},
    {"beyond -1e20", -1e21L, 0, 0, 0, 0, 0},
    {"infinite", std::numeric_limits<long double>::infinity(), 0, 0, 0, 0, 0},
    {"not a number", std::numeric_limits<long double>::quiet_NaN(), 0, 0, 0, 0, 0},
};

TYPED_TEST(JulianDate, JulianDateGivesCalendarDateOfWorkedExamples)
{
    astro::CJulianDateT<TypeParam> oJulianDate;
    for (const CalendarCase& c : TO_CALENDAR) {
        SCOPED_TRACE(c.pcWhat);
        const auto oDate = oJulianDate.JulianDateToCalendar(c.fJulianDate);
        EXPECT_EQ(oDate.m_lYear, c.lYear);
        EXPECT_EQ(oDate.m_lMonth, c.lMonth);
        // Day and hours are compared exactly, so the conversion must produce whole values for
        // these rows. Minutes are compared only within 1e-6.
        EXPECT_EQ(oDate.m_fDay, c.fDay);
        EXPECT_EQ(oDate.m_fHours, c.fHours);
        EXPECT_NEAR(oDate.m_fMinutes, c.fMinutes, 1e-6);
    }
}

// Calendar -> Julian date; exact, as every sum here is representable.
const CalendarCase TO_JULIAN_DATE[] = {
    {"epoch J2000", 2451545.0L, 2000, 1, 1, 12, 0},
    {"fixed element epoch", 2453600.5L, 2005, 8, 18, 0, 0},
    {"Gregorian correction also before the reform", 2299149.5L, 1582, 10, 4, 0, 0},
    {"24 hours are not validated", 2451544.5L, 1999, 12, 31, 24, 0},
    {"midnight of the same instant", 2451544.5L, 2000, 1, 1, 0, 0},
    {"minutes fold into the day", 2451545.25L, 2000, 1, 1, 12, 360},
    {"fraction of a day", 2451545.0L, 2000, 1, 1.5, 0, 0},
};

TYPED_TEST(JulianDate, CalendarDateGivesJulianDateOfWorkedExamples)
{
    astro::CJulianDateT<TypeParam> oJulianDate;
    for (const CalendarCase& c : TO_JULIAN_DATE) {
        SCOPED_TRACE(c.pcWhat);
        // Exact equality works because every expected Julian date here is a multiple of 0.25,
        // which long double represents exactly.
        EXPECT_EQ(oJulianDate.CalendarToJulianDate(c.lYear, c.lMonth, c.fDay, c.fHours, c.fMinutes), c.fJulianDate);
    }
}

TYPED_TEST(JulianDate, DatesBeforeTheReformDoNotComeBackUnchanged)
{
    astro::CJulianDateT<TypeParam> oJulianDate;
    // JD 2299159.5 comes out as 1582-10-04 in the Julian calendar. The way back applies the
    // Gregorian rule and lands ten days earlier, at 2299149.5.
    const auto oDate = oJulianDate.JulianDateToCalendar(2299159.5L);
    EXPECT_EQ(oJulianDate.CalendarToJulianDate(oDate.m_lYear, oDate.m_lMonth, oDate.m_fDay, oDate.m_fHours,
                                               oDate.m_fMinutes),
              2299149.5L);
}

TYPED_TEST(JulianDate, GregorianDatesRoundTrip)
{
    astro::CJulianDateT<TypeParam> oJulianDate;
    // Every 13th day from the reform to beyond AD 3000, at a time of day that is no
    // whole number of minutes.
    for (long double fJulianDate = 2299160.5L + 0.3L; fJulianDate < 2817000.0L; fJulianDate += 13) {
        // About 39800 dates are checked, one every 13 days across some 517000 days.
        const auto oDate = oJulianDate.JulianDateToCalendar(fJulianDate);
        ASSERT_GE(oDate.m_lMonth, 1);
        ASSERT_LE(oDate.m_lMonth, 12);
        ASSERT_GE(oDate.m_fDay, 1);
        ASSERT_LE(oDate.m_fDay, 31);
        const long double fBack = oJulianDate.CalendarToJulianDate(oDate.m_lYear, oDate.m_lMonth, oDate.m_fDay,
                                                                   oDate.m_fHours, oDate.m_fMinutes);
        // The tolerance of 1e-8 day is under a millisecond, room for double-precision day fields
        // at Julian dates near 2.8e6.
        ASSERT_NEAR(static_cast<double>(fBack), static_cast<double>(fJulianDate), 1e-8)
            << oDate.m_lYear << "-" << oDate.m_lMonth << "-" << oDate.m_fDay;
    }
}

TYPED_TEST(JulianDate, WholeMinutesNeverComeOutAsTheMinuteBefore)
{
    astro::CJulianDateT<TypeParam> oJulianDate;
    {
        // 2451545 + 1/3 is 20 h, never 19 h 59.99 min.
        const auto oDate = oJulianDate.JulianDateToCalendar(2451545.0L + 1.0L / 3);
        // One third of a day after noon is 8 h, giving 20 h. An hours field of 19 with minutes
        // near 60 would mean the minute was cut off rather than rounded.
        EXPECT_EQ(oDate.m_fHours, 20);
        EXPECT_LT(oDate.m_fMinutes, 1e-6);
    }
    for (int lMinute = 0; lMinute < 24 * 60; ++lMinute) {
        // Steps through every minute of 2000-01-01 from 0 h. Hours must equal lMinute / 60 and
        // minutes lMinute % 60, never slightly negative.
        const auto oDate = oJulianDate.JulianDateToCalendar(2451544.5L + lMinute / 1440.0L);
        ASSERT_EQ(oDate.m_lYear, 2000);
        ASSERT_EQ(oDate.m_fDay, 1);
        ASSERT_EQ(oDate.m_fHours, lMinute / 60) << "minute " << lMinute;
        ASSERT_NEAR(oDate.m_fMinutes, lMinute % 60, 1e-6) << "minute " << lMinute;
        ASSERT_GE(oDate.m_fMinutes, 0);
    }
}

TYPED_TEST(JulianDate, LocalTimeShiftsToUniversalTimeAcrossALeapDay)
{
    astro::CJulianDateT<TypeParam> oJulianDate;
    typename astro::CJulianDateT<TypeParam>::SCalendarDate oDate = {2004, 3, 1, 1, 30};
    // Zone 2 lies ahead of universal time, so 01:30 local on 1 March 2004 becomes 23:30 UT on 29
    // February, since 2004 is a leap year. The record is changed in place and also returned.
    const auto oReturned = oJulianDate.LocalToUniversalTime(oDate, 2);
    EXPECT_EQ(oDate.m_lYear, 2004);
    EXPECT_EQ(oDate.m_lMonth, 2);
    EXPECT_EQ(oDate.m_fDay, 29);
    EXPECT_EQ(oDate.m_fHours, 23);
    EXPECT_NEAR(oDate.m_fMinutes, 30, 1e-6);
    EXPECT_EQ(oReturned.m_fDay, oDate.m_fDay);
    EXPECT_EQ(oReturned.m_fMinutes, oDate.m_fMinutes);

    // Zone 0 still brings the record into the converted form.
    typename astro::CJulianDateT<TypeParam>::SCalendarDate oFraction = {2004, 3, 1.5, 0, 90};
    // Day 1.5 plus 90 minutes is day 1 at 12 h + 1 h 30 min = 13 h 30 min. Zone 0 still splits the
    // fractional day into hours and minutes.
    oJulianDate.LocalToUniversalTime(oFraction, 0);
    EXPECT_EQ(oFraction.m_fDay, 1);
    EXPECT_EQ(oFraction.m_fHours, 13);
    EXPECT_NEAR(oFraction.m_fMinutes, 30, 1e-6);
}

TYPED_TEST(JulianDate, JulianCenturiesCountFromJ2000)
{
    astro::CJulianDateT<TypeParam> oJulianDate;
    // Exactly zero at J2000.
    EXPECT_EQ(oJulianDate.GetJulianCenturiesJ2000({2000, 1, 1, 12, 0}), 0);
    EXPECT_NEAR(static_cast<double>(oJulianDate.GetJulianCenturiesJ2000({2100, 1, 1, 12, 0})), 1.0, 1e-15);
    // From 1900-01-01 to 2000-01-01 is 36524 days because 1900 has no leap day, giving
    // -36524/36525 centuries.
    EXPECT_NEAR(static_cast<double>(oJulianDate.GetJulianCenturiesJ2000({1900, 1, 1, 12, 0})), -36524.0 / 36525,
                1e-15);  // 1900 is no leap year
}

}  // namespace
