// Cost of one topocentric correction in each build, of the calendar conversion and of
// normalising angles of any size.
#include "foundation/astronomy/RVCorrectionClass.h"

#include <benchmark/benchmark.h>

namespace {

// Each round builds a fresh correction and sets all its inputs again, so the figure covers the
// set-up as well as the correction. The velocity starts at 0 in every round, so no result carries
// over into the next.
void BM_CorrectionTombasil(benchmark::State& state)
{
    long double fJulianDate = 2453600.5L;
    for (auto _ : state) {
        CRVCorrection oCorrection;
        oCorrection.SetObjectCoordinates(6, 45, -16, -43);
        oCorrection.SetGeographicCoordinates(10, 54);
        oCorrection.SetJulianDate(fJulianDate);
        long double fVelocity = 0;
        oCorrection.CorrectRadialVelocity(fVelocity);
        benchmark::DoNotOptimize(fVelocity);
        // The date moves 0.37 days a round, so both the day and the time of day change and no two
        // rounds repeat an input.
        fJulianDate += 0.37L;
    }
}
BENCHMARK(BM_CorrectionTombasil);

// The same object and site as above, but this build takes a civil date and time instead of a
// Julian date.
void BM_CorrectionOrlimbex(benchmark::State& state)
{
    long double fDay = 1;
    for (auto _ : state) {
        orlimbex::CRVCorrection oCorrection;
        oCorrection.SetObjectCoordinates(6, 45, -16, -43);
        oCorrection.SetGeographicCoordinates(10, 54);
        oCorrection.SetCivilDateTime(fDay, 3, 2004, 20, 0, 1);
        long double fVelocity = 0;
        oCorrection.CorrectRadialVelocity(fVelocity);
        benchmark::DoNotOptimize(fVelocity);
        // The day runs 1, 2, …, 28 and then wraps from 28 back to 1.
        fDay = fDay < 28 ? fDay + 1 : 1;
    }
}
BENCHMARK(BM_CorrectionOrlimbex);

void BM_JulianDateToCalendar(benchmark::State& state)
{
    // One converter is reused, so only the conversion itself is timed.
    CJulianDate oJulianDate;
    long double fJulianDate = 2451545.0L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(oJulianDate.JulianDateToCalendar(fJulianDate));
        fJulianDate += 0.123L;
    }
}
BENCHMARK(BM_JulianDateToCalendar);

// Angle of the given magnitude: ordinary ones take the loop, huge ones the remainder.
void BM_NormalizeDegrees(benchmark::State& state)
{
    CAuxAstroMath oMath;
    // Adding 0.25 keeps each angle off a whole number; for example, an argument of -30 gives
    // -29.75.
    const long double fAngle = static_cast<long double>(state.range(0)) + 0.25L;
    for (auto _ : state) benchmark::DoNotOptimize(oMath.NormalizeDegrees(fAngle));
}
BENCHMARK(BM_NormalizeDegrees)->Arg(-30)->Arg(36000)->Arg(23000000)->Arg(1000000000000000000);

}  // namespace

BENCHMARK_MAIN();
