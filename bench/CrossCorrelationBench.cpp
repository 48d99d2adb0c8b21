// One cross-correlation run on a long spectrum: 20 000 samples against a template of
// its own length, 4 supporting points per pixel, shifts of up to 400 oversampled samples;
// with one worker and on every core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/CrossCorrelationClass.h"
#include "analysis/SpectrumClass.h"
#include "bench/Workers.h"

namespace {

// 20 000 samples from 4000 angstrom in steps of 0.1 with an absorption line every
// 7 angstrom, shifted by fVelocity km/s.
void Fill(CSpectrum& oSpectrum, double fVelocity)
{
    const long n = 20000;
    std::vector<double> afX(n), afY(n);
    const double f = 1.0 + fVelocity / 299792.5;
    for (long i = 0; i < n; ++i) {
        afX[i] = 4000.0 + 0.1 * i;
        const double fPhase = std::fmod(afX[i] / f - 4000.0, 7.0) - 3.5;
        afY[i] = 1.0 - 0.4 * std::exp(-fPhase * fPhase / (2.0 * 0.3 * 0.3));
    }
    oSpectrum.SetValues(n, afX.data(), afY.data());
}

void BM_CrossCorrelation(benchmark::State& oState)
{
    UseWorkers(oState, 0);
    CSpectrum oSpectrum(nullptr), oTemplate(nullptr);
    Fill(oSpectrum, 25.0);
    Fill(oTemplate, 0.0);
    CCrossCorrelation oCC;
    oCC.SetTemplate(&oTemplate);
    oCC.SetSpectrum(&oSpectrum);
    oCC.SetParameters(4000.0, 6000.0, 4, 400, 0.1);
    for (auto _ : oState) {
        oCC.Compute();
        benchmark::DoNotOptimize(oCC.GetRadialVelocity());
    }
}
BENCHMARK(BM_CrossCorrelation)->Apply(OneAndAllWorkers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
