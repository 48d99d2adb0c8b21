// "Find spectral lines" of Tombasil's main window on a spectrum of 200 000 samples, from the
// button press to the redrawn plot, with the sliders on their default scales (width 0 .. 20,
// sensitivity 0 .. 20); goal: under 0.3 s. Two settings: the sliders as at a first start
// (both at the top: width 44, sensitivity 1.41, which finds no line of this spectrum) and
// both half way (width 24, sensitivity 0.045, which finds and fits every line), and both at
// the bottom (width 4, sensitivity 0.0014, below the noise: every noise dip becomes a line);
// each with one worker and on every core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "OffscreenMain.h"
#include "bench/MainWindowBenchSupport.h"
#include "bench/Workers.h"
#include "platform/forms/UserInput.h"

// The window's friend, here only to count the lines found.
struct TfrmMainProbe {
    static CSpectrum* ActiveSpectrum(TfrmMain* f) { return f->m_pActiveSpectrum; }
    static bool GetSearchParameters(TfrmMain* f, long& lWidth, double& fSensitivity)
    {
        return f->GetSearchParameters(lWidth, fSensitivity);
    }
};

namespace {

constexpr long SAMPLES = 200000;
constexpr long LINE_SPACING = 1000;  // samples between two absorption lines

// The spectrum file, written once: a continuum of 1 with a noise of 1/250 and an absorption
// line of depth 0.2 .. 0.5 and sigma 5 samples every LINE_SPACING samples.
std::string SpectrumFile()
{
    static const SBenchFile s_oFile{[] {
        char acName[] = "/tmp/tombasil-bench-XXXXXX";
        const int iFile = ::mkstemp(acName);
        FILE* pFile = ::fdopen(iFile, "w");
        unsigned long long uState = 12345;
        auto fnUniform = [&uState] {
            uState = uState * 6364136223846793005ULL + 1442695040888963407ULL;
            return (static_cast<double>(uState >> 11) + 0.5) / 9007199254740992.0;
        };
        for (long i = 0; i < SAMPLES; ++i) {
            const double x = 4000.0 + 0.015 * static_cast<double>(i);
            const long lNearest = (i + LINE_SPACING / 2) / LINE_SPACING * LINE_SPACING + LINE_SPACING / 2;
            const double d = static_cast<double>(i - lNearest);
            const double fDepth = 0.2 + 0.3 * static_cast<double>((lNearest / LINE_SPACING) % 4) / 3.0;
            const double fNoise = std::sqrt(-2.0 * std::log(fnUniform())) * std::cos(6.283185307179586 * fnUniform());
            const double y = 1.0 - fDepth * std::exp(-0.5 * d * d / 25.0) + fNoise / 250.0;
            std::fprintf(pFile, "%.4f;%.6f\n", x, y);
        }
        std::fclose(pFile);
        return std::string(acName);
    }()};
    return s_oFile.sPath;
}

// state.range(0): the position of both sliders; bModelOnly: the search of the spectrum alone,
// with the values the sliders give, without the redraw and the list of the window.
void RunLineSearch(benchmark::State& state, bool bModelOnly)
{
    UseWorkers(state, 1);
    const CBenchSpectrumWindow oWindow(SpectrumFile());
    if (oWindow.Failure() != nullptr) {
        state.SkipWithError(oWindow.Failure());
        return;
    }
    user::Move(frmMain->trbWidth, static_cast<int>(state.range(0)));
    user::Move(frmMain->trbSensitivity, static_cast<int>(state.range(0)));
    Application->ProcessMessages();

    CSpectrum* pSpectrum = TfrmMainProbe::ActiveSpectrum(frmMain);
    long lWidth = 0;
    double fSensitivity = 0;
    TfrmMainProbe::GetSearchParameters(frmMain, lWidth, fSensitivity);
    for (auto _ : state) {
        if (bModelOnly) {
            pSpectrum->FindSpectralLines(lWidth, fSensitivity);
            continue;
        }
        user::Click(frmMain->btnGo);
        frmMain->Repaint();
        Application->ProcessMessages();
    }
    state.counters["samples"] = static_cast<double>(SAMPLES);
    state.counters["lines"] = static_cast<double>(TfrmMainProbe::ActiveSpectrum(frmMain)->GetSpectralLineCount());
}
void BM_FindSpectralLinesButtonToRedrawnPlot(benchmark::State& state) { RunLineSearch(state, false); }
void BM_FindSpectralLinesSearchAlone(benchmark::State& state) { RunLineSearch(state, true); }
BENCHMARK(BM_FindSpectralLinesButtonToRedrawnPlot)
    ->ArgNames({"sliders", "workers"})
    ->ArgsProduct({{0, 10, 20}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindSpectralLinesSearchAlone)
    ->ArgNames({"sliders", "workers"})
    ->ArgsProduct({{0, 10, 20}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOffscreen(argc, argv); }
