// A resize of Tombasil's main window while a spectrum of 500 000 samples is shown: the
// layout, the redraw of the plot at the new size and the repaint (goal: under 50 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "bench/MainWindowBenchSupport.h"
#include "platform/forms/UserInput.h"

namespace {

constexpr long SAMPLES = 500000;

// The spectrum file, written once: a continuum with two absorption lines.
std::string SpectrumFile()
{
    static const SBenchFile s_oFile{[] {
        char acName[] = "/tmp/tombasil-bench-XXXXXX";
        const int iFile = ::mkstemp(acName);
        FILE* pFile = ::fdopen(iFile, "w");
        for (long i = 0; i < SAMPLES; ++i) {
            const double x = 6000.0 + 0.002 * static_cast<double>(i);
            const double y = 1.0 - 0.5 * std::exp(-0.5 * (x - 6562.8) * (x - 6562.8)) -
                             0.3 * std::exp(-0.5 * (x - 6678.15) * (x - 6678.15));
            std::fprintf(pFile, "%.4f;%.6f\n", x, y);
        }
        std::fclose(pFile);
        return std::string(acName);
    }()};
    return s_oFile.sPath;
}

void BM_ResizeWithALargeSpectrum(benchmark::State& state)
{
    const CBenchSpectrumWindow oWindow(SpectrumFile());
    if (oWindow.Failure() != nullptr) {
        state.SkipWithError(oWindow.Failure());
        return;
    }
    Application->ProcessMessages();

    bool bWide = false;
    for (auto _ : state) {
        bWide = !bWide;
        user::ResizeWindow(frmMain, bWide ? 900 : 882, bWide ? 600 : 582);
        frmMain->Repaint();
        Application->ProcessMessages();
    }
    state.counters["samples"] = static_cast<double>(SAMPLES);
}
BENCHMARK(BM_ResizeWithALargeSpectrum)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
