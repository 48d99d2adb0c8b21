// One cross-correlation run from the main window's menu on a spectrum of 20 000 samples,
// through the table row to the drawn pages (goal: under 0.2 s), with one worker and on every
// core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "analysis/CrossCorrelationClass.h"
#include "bench/MainWindowBenchSupport.h"
#include "bench/Workers.h"
#include "platform/forms/UserInput.h"

// The window's state that no menu reaches without a dialog: the observation time and the
// coordinates, set as the observer would have typed them.
struct TfrmMainProbe {
    static void PrepareRun(TfrmMain* f)
    {
        if (f->m_pActiveSpectrum != nullptr) f->m_pActiveSpectrum->SetObservationTime(2460166.38542);
        f->m_oMatrix.SetObjectCoordinates(19, 30, 40, 15);
        f->m_oMatrix.SetGeographicCoordinates(-14, -47, 49, 55);
        f->UpdateControlStates();
    }
};

namespace {

constexpr long SAMPLES = 20000;

std::string WriteSpectrum(const char* pcName, double fVelocity)
{
    const std::string sPath = std::string("/tmp/") + pcName + std::to_string(::getpid()) + ".txt";
    FILE* pFile = std::fopen(sPath.c_str(), "w");
    const double fShift = 1.0 + fVelocity / 299792.458;
    for (long i = 0; i < SAMPLES; ++i) {
        const double x = 6000.0 + 0.05 * static_cast<double>(i);
        double y = 1.0;
        for (double c : {6300.0, 6562.8, 6678.15, 6900.0}) {
            const double d = x - c * fShift;
            y -= 0.5 * std::exp(-0.5 * d * d / 0.25);
        }
        std::fprintf(pFile, "%.4f;%.6f\n", x, y);
    }
    std::fclose(pFile);
    return sPath;
}

void BM_CCRunFromTheMenu(benchmark::State& state)
{
    UseWorkers(state, 0);
    std::string sNext;
    const CBenchMainWindow oWindow([&](const TOpenDialog&, AnsiString& sName) {
        if (sNext.empty()) return false;  // the line lists of the first start
        sName = sNext;
        sNext.clear();
        return true;
    });
    if (!oWindow.IsOpen()) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string sTemplate = WriteSpectrum("tombasil-bench-template-", 0.0);
    const std::string sStar = WriteSpectrum("tombasil-bench-star-", 25.0);
    sNext = sTemplate;
    user::Choose(frmMain->mniOpenCCTemplate);
    sNext = sStar;
    user::Choose(frmMain->mniLoadSpectrum);
    // The whole spectrum, k = 4, shifts up to 200 km/s, 0.1 km/s.
    g_oCrossCorrelation.SetParameters(6001.0, 6998.0, 4, 1200, 0.1);
    TfrmMainProbe::PrepareRun(frmMain);
    if (!frmMain->mniRunCC->Enabled()) {
        state.SkipWithError("the run is not enabled");
        return;
    }
    TfrmMainProbe::PrepareRun(frmMain);
    for (auto _ : state) {
        user::Choose(frmMain->mniRunCC);
        frmMain->Repaint();
        Application->ProcessMessages();
    }
    state.counters["samples"] = static_cast<double>(SAMPLES);
    std::remove(sTemplate.c_str());
    std::remove(sStar.c_str());
}
BENCHMARK(BM_CCRunFromTheMenu)->Apply(OneAndAllWorkers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
