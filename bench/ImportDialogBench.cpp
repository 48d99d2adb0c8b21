// The import dialog on a spectrum file of 500 000 lines: opened until its preview is shown
// (goal: under 1 s), and one change of a delimiter until the preview is shown again (goal:
// under 0.5 s). For comparison, the settings loaded into an open dialog, which reads the file
// once per control they change.
#include <benchmark/benchmark.h>

#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/forms/UserInput.h"
#include "ui/FormImportConfig.h"
#include "ui/TombasilIni.h"

namespace {

constexpr long LINES = 500000;

// The machine is shared: the least of several runs tells what the dialog itself costs.
double Least(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// A file of "wavelength;intensity" lines with CR LF ends, written once.
const std::string& SpectrumFile()
{
    static const std::string s_sPath = [] {
        const std::string sPath = "/tmp/tombasil_bench_import_" + std::to_string(LINES) + ".txt";
        std::FILE* out = std::fopen(sPath.c_str(), "wb");
        for (long i = 0; i < LINES; ++i) std::fprintf(out, "%.4f;%.6f\r\n", 3800.0 + 0.01 * i, 1.0 - 0.3 * ((i % 977) / 977.0));
        std::fclose(out);
        return sPath;
    }();
    return s_sPath;
}

// Settings of their own, so that the program's settings file stays untouched; the first
// showing of a new dialog changes six controls from their initial states.
void UseOwnSettings()
{
    SetTombasilIniFileName("/tmp/tombasil_bench_import.ini");
    std::remove("/tmp/tombasil_bench_import.ini");
}

void Paint(TForm* pForm)
{
    const QPixmap oShot = pForm->Handle()->grab();
    benchmark::DoNotOptimize(oShot.cacheKey());
}

// A new dialog each time: its first showing, whose settings change six controls.
void BM_ImportDialogFirstShowingUntilPreviewShown(benchmark::State& oState)
{
    Application->Initialize();
    UseOwnSettings();
    const std::string& sFile = SpectrumFile();
    Application->SetModalPlayer([](TForm* pForm) { Paint(pForm); });
    for (auto _ : oState) {
        oState.PauseTiming();
        TfrmImportConfig* pDialog = new TfrmImportConfig(nullptr);
        CCSVFile oReader;
        CSpectrum oSpectrum(nullptr);
        pDialog->SetImportParameters(&oReader, sFile, &oSpectrum);
        oState.ResumeTiming();
        pDialog->ShowModal();
        oState.PauseTiming();
        delete pDialog;
        oState.ResumeTiming();
    }
    Application->SetModalPlayer(nullptr);
}
BENCHMARK(BM_ImportDialogFirstShowingUntilPreviewShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least)->Iterations(3);

// The dialog of the program, made once and shown for every spectrum opened.
void BM_ImportDialogShownAgainUntilPreviewShown(benchmark::State& oState)
{
    Application->Initialize();
    UseOwnSettings();
    TfrmImportConfig oDialog(nullptr);
    CCSVFile oReader;
    CSpectrum oSpectrum(nullptr);
    oDialog.SetImportParameters(&oReader, SpectrumFile(), &oSpectrum);
    Application->SetModalPlayer([](TForm* pForm) { Paint(pForm); });
    oDialog.ShowModal();
    for (auto _ : oState) oDialog.ShowModal();
    Application->SetModalPlayer(nullptr);
}
BENCHMARK(BM_ImportDialogShownAgainUntilPreviewShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

void BM_ImportDialogDelimiterChangeUntilPreviewShown(benchmark::State& oState)
{
    Application->Initialize();
    UseOwnSettings();
    TfrmImportConfig oDialog(nullptr);
    CCSVFile oReader;
    CSpectrum oSpectrum(nullptr);
    oDialog.SetImportParameters(&oReader, SpectrumFile(), &oSpectrum);
    oDialog.Show();
    Paint(&oDialog);
    for (auto _ : oState) {
        user::Click(oDialog.chbComma);
        Paint(&oDialog);
    }
    oDialog.Close();
}
BENCHMARK(BM_ImportDialogDelimiterChangeUntilPreviewShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

// Six controls change at each loading (the two settings alternate), each reading the file.
void BM_ImportDialogSettingsLoadedIntoTheOpenDialog(benchmark::State& oState)
{
    Application->Initialize();
    UseOwnSettings();
    TfrmImportConfig oDialog(nullptr);
    CCSVFile oReader;
    CSpectrum oSpectrum(nullptr);
    oDialog.SetImportParameters(&oReader, SpectrumFile(), &oSpectrum);
    oDialog.Show();
    bool bFirst = true;
    for (auto _ : oState) {
        oState.PauseTiming();
        std::ofstream("/tmp/tombasil_bench_import.ini", std::ios::binary | std::ios::trunc)
            << "[FilterSettings]\r\nAutomNmAngstromConversion=" << bFirst << "\r\nUseTab=" << bFirst
            << "\r\nUseComma=" << bFirst << "\r\nUseSpace=" << bFirst << "\r\nTreatConsecutiveAsOne=" << bFirst
            << "\r\nNumberCharValue1=" << (bFirst ? 4 : 5) << "\r\n";
        bFirst = !bFirst;
        oState.ResumeTiming();
        oDialog.LoadSettings();
        Paint(&oDialog);
    }
    oDialog.Close();
}
BENCHMARK(BM_ImportDialogSettingsLoadedIntoTheOpenDialog)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

}  // namespace

int main(int argc, char** argv)
{
    // No display is needed to measure.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(SpectrumFile().c_str());
    std::remove("/tmp/tombasil_bench_import.ini");
    return 0;
}
