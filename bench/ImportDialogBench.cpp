// The import dialog on a spectrum file of 500 000 lines: opened until its preview is shown,
// and one change of a delimiter until the preview is shown again (goal for each: 60 ms). On
// 5 million lines: opened until shown and closed (goal: 1 s), with the growth of the peak
// resident memory while it is open (goal: 3 times the file's size) and the memory it still
// holds after it closed. For comparison, the settings loaded into an open dialog, which reads
// the file once per control they change.
#include <benchmark/benchmark.h>

#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <vector>

#include "platform/forms/UserInput.h"
#include "ui/FormImportConfig.h"
#include "ui/TombasilIni.h"

namespace {

constexpr long LINES = 500000;
constexpr long LARGE_LINES = 5000000;

// The machine is shared: the least of several runs tells what the dialog itself costs.
double Least(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// The files written, removed when the benchmarks end.
std::vector<std::string>& WrittenFiles()
{
    static std::vector<std::string> s_vsFiles;
    return s_vsFiles;
}

// A file of lLines "wavelength;intensity" lines with CR LF ends.
std::string WriteSpectrumFile(long lLines)
{
    const std::string sPath = "/tmp/tombasil_bench_import_" + std::to_string(lLines) + ".txt";
    std::FILE* out = std::fopen(sPath.c_str(), "wb");
    for (long i = 0; i < lLines; ++i) std::fprintf(out, "%.4f;%.6f\r\n", 3800.0 + 0.01 * i, 1.0 - 0.3 * ((i % 977) / 977.0));
    std::fclose(out);
    WrittenFiles().push_back(sPath);
    return sPath;
}

// Written once, when a benchmark first needs it.
const std::string& SpectrumFile()
{
    static const std::string s_sPath = WriteSpectrumFile(LINES);
    return s_sPath;
}

const std::string& LargeSpectrumFile()
{
    static const std::string s_sPath = WriteSpectrumFile(LARGE_LINES);
    return s_sPath;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const char* pcField)
{
    std::ifstream in("/proc/self/status");
    const std::string sKey = std::string(pcField) + ":";
    for (std::string sLine; std::getline(in, sLine);) {
        if (sLine.compare(0, sKey.size(), sKey) != 0) continue;
        std::istringstream oValue(sLine.substr(sKey.size()));
        double fKiB = 0.0;
        oValue >> fKiB;
        return fKiB * 1024.0;
    }
    return 0.0;
}

// Bytes the program has taken from the heap and not given back to it.
double HeapInUse()
{
    const struct mallinfo2 oInfo = mallinfo2();
    return static_cast<double>(oInfo.uordblks + oInfo.hblkhd);
}

// A file of a few lines, to show a first window with.
std::string WriteSmallFile()
{
    const std::string sPath = "/tmp/tombasil_bench_import_small.txt";
    std::ofstream(sPath, std::ios::binary) << "6562.1;0.95\r\n6563.2;0.9\r\n";
    WrittenFiles().push_back(sPath);
    return sPath;
}

// Starts the peak resident memory again from the present one.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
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

// Shows a new dialog on the file until its preview is painted; leaving it open closes it.
void ShowNewDialog(const std::string& sFile)
{
    TfrmImportConfig oDialog(nullptr);
    CCSVFile oReader;
    CSpectrum oSpectrum(nullptr);
    oDialog.SetImportParameters(&oReader, sFile, &oSpectrum);
    Application->SetModalPlayer([](TForm* pForm) { Paint(pForm); });
    oDialog.ShowModal();
    Application->SetModalPlayer(nullptr);
}

// The memory of a dialog on 5 million lines, in MB and as a multiple of the file's size: the
// growth of the peak resident memory from its showing to its closing, and what it still holds
// once closed (resident, and in use on the heap). Measured first, before other dialogs have
// left freed memory in the process that this one could take without growing.
void BM_ImportDialogLargeFileMemory(benchmark::State& oState)
{
    Application->Initialize();
    UseOwnSettings();
    const std::string& sFile = LargeSpectrumFile();
    std::ifstream oSize(sFile, std::ios::binary | std::ios::ate);
    const double fFileBytes = static_cast<double>(oSize.tellg());
    // What any first window costs, fonts and styles, is not the dialog's.
    ShowNewDialog(WriteSmallFile());
    double fPeak = 0.0, fLeft = 0.0, fLeftInUse = 0.0;
    for (auto _ : oState) {
        TfrmImportConfig* pDialog = new TfrmImportConfig(nullptr);
        CCSVFile oReader;
        CSpectrum oSpectrum(nullptr);
        pDialog->SetImportParameters(&oReader, sFile, &oSpectrum);
        const double fBefore = StatusBytes("VmRSS");
        const double fInUseBefore = HeapInUse();
        ResetPeakMemory();
        Application->SetModalPlayer([](TForm* pForm) { Paint(pForm); });
        pDialog->ShowModal();
        Application->SetModalPlayer(nullptr);
        fPeak = StatusBytes("VmHWM") - fBefore;
        fLeft = StatusBytes("VmRSS") - fBefore;
        fLeftInUse = HeapInUse() - fInUseBefore;
        delete pDialog;
    }
    oState.counters["file_MB"] = fFileBytes / 1e6;
    oState.counters["peak_MB"] = fPeak / 1e6;
    oState.counters["peak_per_file_size"] = fPeak / fFileBytes;
    oState.counters["left_MB"] = fLeft / 1e6;
    oState.counters["left_in_use_MB"] = fLeftInUse / 1e6;
}
BENCHMARK(BM_ImportDialogLargeFileMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A new dialog on 5 million lines, shown until its preview is painted, and closed.
void BM_ImportDialogLargeFileShownAndClosed(benchmark::State& oState)
{
    Application->Initialize();
    UseOwnSettings();
    const std::string& sFile = LargeSpectrumFile();
    for (auto _ : oState) ShowNewDialog(sFile);
}
BENCHMARK(BM_ImportDialogLargeFileShownAndClosed)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ComputeStatistics("min", Least)->Iterations(1);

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
    for (const std::string& sFile : WrittenFiles()) std::remove(sFile.c_str());
    std::remove("/tmp/tombasil_bench_import.ini");
    return 0;
}
