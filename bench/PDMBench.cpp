// "Estimate period (PDM)" as the main window runs it: 5000 radial velocities over 300 days,
// the suggested n / 3 bins, trial periods from 1 to 30 days (2900 trials), with one worker
// and on every core.
#include <benchmark/benchmark.h>

#include "analysis/PDMClass.h"
#include "bench/Workers.h"
#include "tests/analysis/SyntheticOrbit.h"

namespace {

const synthetic_orbit::SBinary BINARY = {12.5, 2450003.2, 0.3, 120.0, 45.0, -12.0};

void BM_PeriodScan(benchmark::State& oState)
{
    UseWorkers(oState, 0);
    const long lPoints = 5000;
    const CMeasuredDataArray oData = synthetic_orbit::Measure(BINARY, lPoints, 2450000.0, 300.0, 1.0, 60);
    const double fFrom = 1.0, fTo = 30.0;
    double fPeriod = 0.0;
    for (auto _ : oState) {
        CPDM oPDM;
        oPDM.SetDataArray(oData);
        oPDM.SetPeriodRange(lPoints / 3, (fFrom + fTo) * 0.5, fFrom, fTo);
        oPDM.SetNumberBins(lPoints / 3);
        oPDM.SetNumberParameters(1);
        oPDM.ScanPeriods();
        oPDM.GetPeriod(fPeriod);
        benchmark::DoNotOptimize(fPeriod);
    }
    oState.counters["period"] = fPeriod;
}
BENCHMARK(BM_PeriodScan)->Apply(OneAndAllWorkers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
