// The orbit fit as the range dialog runs it by default, from its OK to the shown elements:
// 10 steps for each of the six elements (11^6 cost evaluations) and the refinement, on 60
// and on 500 measurements, with one worker and on every core; and one cost evaluation,
// cached and written out plainly, for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "analysis/OrbitalElementsClass.h"
#include "bench/Workers.h"
#include "tests/analysis/SyntheticOrbit.h"

namespace {

const synthetic_orbit::SBinary BINARY = {12.5, 2450003.2, 0.3, 120.0, 45.0, -12.0};

// The cost from the formulas, without any cache.
class CPlainOrbit : public COrbitalElements {
public:
    double CostFunction() override
    {
        SOrbitalElements E;
        GetCurrentOrbitalElements(E);
        const double w = E.fOmega / 180.0 * 3.141592653589793;
        double fSum = 0.0;
        for (long i = 0; i < m_oDataArray.GetArraySize(); ++i) {
            double fNu;
            if (!SolveKeplerEquation(m_oDataArray.GetX(i), E.fT0, E.fP, E.fE, fNu)) return FailedTrialCost();
            const double v = E.fGamma + E.fK1 * (std::cos(w + fNu) + E.fE * std::cos(w));
            fSum += (m_oDataArray.GetY(i) - v) * (m_oDataArray.GetY(i) - v);
        }
        return fSum;
    }
};

// The dialog's default ranges: P from 0.5 to the span of the data, T0 and gamma from
// the data, e 0 .. 0.9, omega 0 .. 360, a1 sin i 1000 .. 1e10; 10 steps each.
void ConfigureDefault(COrbitalElements& oOrbit, long lMeasurements = 60)
{
    oOrbit.SetDataArray(synthetic_orbit::Measure(BINARY, lMeasurements, 2450000.0, 300.0, 1.0, 60));
    SOrbitalElements oLower{}, oUpper{};
    oOrbit.GetDataRanges(oLower, oUpper, true);
    oOrbit.GetDefaultRanges(oLower, oUpper);
    const double afLower[6] = {oLower.fP, oLower.fT0, oLower.fE, oLower.fOmega, oLower.fA1SinI, oLower.fGamma};
    const double afUpper[6] = {oUpper.fP, oUpper.fT0, oUpper.fE, oUpper.fOmega, oUpper.fA1SinI, oUpper.fGamma};
    for (int i = 0; i < 6; ++i)
        oOrbit.SetParameter(static_cast<char>(i), false, 10, afLower[i], afLower[i], afUpper[i]);
    if (!oOrbit.CheckRange(oLower) || !oOrbit.CheckRange(oUpper)) std::abort();
    oOrbit.SetNumberParameters(NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
}

void BM_DefaultOrbitFit(benchmark::State& oState)
{
    UseWorkers(oState, 1);
    for (auto _ : oState) {
        COrbitalElements oOrbit;
        ConfigureDefault(oOrbit, oState.range(0));
        oOrbit.Optimize();
        oOrbit.Refine();
        SOrbitalElements E;
        oOrbit.GetOrbitalElements(E);
        benchmark::DoNotOptimize(E.fRMS);
    }
}
BENCHMARK(BM_DefaultOrbitFit)
    ->ArgNames({"points", "workers"})
    ->ArgsProduct({{60, 500}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// One evaluation with only gamma changed since the last, as along the grid's fastest axis.
template <class TOrbit>
void BM_CostEvaluation(benchmark::State& oState)
{
    TOrbit oOrbit;
    ConfigureDefault(oOrbit);
    oOrbit.SetParameter(5, false, 10, -12.0, -30.0, 10.0);
    double fGamma = -12.0;
    for (auto _ : oState) {
        fGamma += 1e-6;
        oOrbit.SetParameter(5, false, 10, fGamma, -30.0, 10.0);
        benchmark::DoNotOptimize(oOrbit.CostFunction());
    }
}
BENCHMARK_TEMPLATE(BM_CostEvaluation, COrbitalElements)->Unit(benchmark::kNanosecond);
BENCHMARK_TEMPLATE(BM_CostEvaluation, CPlainOrbit)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
