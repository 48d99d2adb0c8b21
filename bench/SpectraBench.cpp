// The line search on a long spectrum with many lines, and the drawing of a large
// visible window on a painted canvas (zoom and scroll must feel immediate).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "SyntheticSpectrum.h"
#include "analysis/SpectrumClass.h"
#include "platform/graphics/GuiApplication.h"

namespace {

// lCount samples of 0.05 angstrom from 4000 angstrom with lLines absorption lines of
// sigma 0.3 angstrom evenly spread, on a continuum of 1 with a little noise.
synthetic::SSpectrum LongSpectrum(long lCount, long lLines)
{
    std::vector<synthetic::SLine> aoLines;
    const double fStep = 0.05, fSpacing = lCount * fStep / lLines;
    for (long k = 0; k < lLines; k++) aoLines.push_back({4000.0 + (k + 0.5) * fSpacing + 0.013, 0.3, -0.4});
    // Only lines close to a sample matter; building by brute force over all lines
    // would take long, so make the spectrum piece by piece.
    synthetic::SSpectrum oSpectrum;
    synthetic::CNoise oNoise(31);
    for (long i = 0; i < lCount; i++) {
        const double x = 4000.0 + fStep * i;
        const long k = static_cast<long>((x - 4000.0) / fSpacing);
        double y = 1.0 + oNoise.Next(0.005);
        for (long j = k - 1; j <= k + 1; j++) {
            if (j < 0 || j >= lLines) continue;
            const synthetic::SLine& l = aoLines[j];
            y += l.fAmplitude * std::exp(-(x - l.fCenter) * (x - l.fCenter) / (2.0 * l.fSigma * l.fSigma));
        }
        oSpectrum.afWavelength.push_back(x);
        oSpectrum.afIntensity.push_back(y);
    }
    return oSpectrum;
}

void BM_FindSpectralLines(benchmark::State& state)
{
    const long lCount = 200000, lLines = 300;
    const synthetic::SSpectrum oData = LongSpectrum(lCount, lLines);
    CSpectrum oSpectrum(nullptr);
    oSpectrum.SetValues(lCount, oData.afWavelength.data(), oData.afIntensity.data());
    for (auto _ : state) {
        oSpectrum.FindSpectralLines(30, 0.1);
        benchmark::DoNotOptimize(oSpectrum.GetSpectralLineCount());
    }
    state.counters["lines"] = static_cast<double>(oSpectrum.GetSpectralLineCount());
}
BENCHMARK(BM_FindSpectralLines)->Unit(benchmark::kMillisecond);

// Axes, data of 500 000 visible samples, fitted lines: the whole redraw of the plot.
void BM_PlotVisibleSamples(benchmark::State& state)
{
    // Text needs Qt's application object; without a display it runs offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gfx::EnsureGuiApplication();
    const long lCount = 500000;
    const synthetic::SSpectrum oData = LongSpectrum(lCount, 100);
    TImage oImage(1200, 600);
    CSpectrum oSpectrum(&oImage);
    oSpectrum.SetValues(lCount, oData.afWavelength.data(), oData.afIntensity.data());
    oSpectrum.SetGraphValues(lCount, oData.afWavelength.data(), oData.afIntensity.data());
    oSpectrum.FindSpectralLines(30, 0.1);
    for (auto _ : state) {
        oImage.Canvas()->FillRect(Rect(0, 0, 1200, 600));
        oSpectrum.Plot(600, 1200);
    }
}
BENCHMARK(BM_PlotVisibleSamples)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
