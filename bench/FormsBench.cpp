// The string grid filled with 200 000 rows and drawn (goal: under 0.5 s for both), a grid
// scrolled to a far row and drawn again, a list box filled with 100 000 lines, and the
// settings that the main window reads at start-up from a 60 MB settings file (goal: under 1 s),
// and a settings value written again and again where the file times come in ticks.
#include <benchmark/benchmark.h>

#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "bench/OffscreenMain.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Grids.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/StdCtrls.h"

namespace {

constexpr int ROWS = 200000;
constexpr int COLS = 4;

// The texts of the table, made once so that the figures are those of the grid.
const std::vector<AnsiString>& CellTexts() {
    static const std::vector<AnsiString> s_v = [] {
        std::vector<AnsiString> v;
        v.reserve(static_cast<size_t>(ROWS) * COLS);
        for (int r = 0; r < ROWS; ++r) {
            v.push_back(Format("%2d.%2d.%4d %2d:%02d", 1 + r % 28, 1 + r % 12, 2000 + r % 20, r % 24, r % 60));
            for (int c = 1; c < COLS; ++c) v.push_back(Format("%6.2f", -50.0 + 0.001 * r + c));
        }
        return v;
    }();
    return s_v;
}

struct TGridForm {
    TForm* pForm;
    TStringGrid* pGrid;
    TGridForm() {
        Application->Initialize();
        pForm = new TForm(nullptr);
        pForm->SetBounds(0, 0, 800, 600);
        pGrid = new TStringGrid(pForm);
        pGrid->SetParent(pForm);
        pGrid->SetAlign(alClient);
        pGrid->SetDefaultRowHeight(18);
        pGrid->SetDefaultColWidth(80);
        pGrid->SetColWidths(0, 120);
        // Owner drawing as the main window does it: fill, then centre the text.
        pGrid->OnDrawCell = [this](TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState) {
            TCanvas* c = pGrid->Canvas();
            c->Brush->Color = (ACol < pGrid->FixedCols() || ARow < pGrid->FixedRows()) ? clBtnFace : clWindow;
            c->FillRect(Rect);
            const AnsiString& s = pGrid->Cells(ACol, ARow);
            c->Font->Color = clBlack;
            c->TextOut(Rect.Left + (Rect.Width() - c->TextWidth(s)) / 2,
                       Rect.Top + (Rect.Height() - c->TextHeight(s)) / 2, s);
        };
        pForm->Show();
    }
    ~TGridForm() { delete pForm; }
    void Fill() {
        const std::vector<AnsiString>& v = CellTexts();
        pGrid->SetColCount(COLS);
        pGrid->SetRowCount(ROWS + 2);
        pGrid->SetFixedRows(2);
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLS; ++c) pGrid->SetCells(c, r + 2, v[static_cast<size_t>(r) * COLS + c]);
    }
};

void BM_GridFill200000RowsAndDraw(benchmark::State& oState) {
    CellTexts();
    for (auto _ : oState) {
        TGridForm oForm;
        oForm.Fill();
        const QPixmap oShot = oForm.pGrid->Handle()->grab();
        benchmark::DoNotOptimize(oShot.cacheKey());
    }
}
BENCHMARK(BM_GridFill200000RowsAndDraw)->Unit(benchmark::kMillisecond);

void BM_GridScrollFarAndDraw(benchmark::State& oState) {
    TGridForm oForm;
    oForm.Fill();
    int iRow = 2;
    for (auto _ : oState) {
        iRow = 2 + (iRow + 104729) % ROWS;
        oForm.pGrid->SetRow(iRow);
        const QPixmap oShot = oForm.pGrid->Handle()->grab();
        benchmark::DoNotOptimize(oShot.cacheKey());
    }
}
BENCHMARK(BM_GridScrollFarAndDraw)->Unit(benchmark::kMillisecond);

void BM_ListBoxFill100000Lines(benchmark::State& oState) {
    Application->Initialize();
    std::vector<AnsiString> vLines;
    for (int i = 0; i < 100000; ++i) vLines.push_back(Format("%.4f;%.6f", 3800.0 + 0.01 * i, 1.0 - 0.0001 * (i % 977)));
    TForm oForm(nullptr);
    oForm.SetBounds(0, 0, 400, 300);
    TListBox* pList = new TListBox(&oForm);
    pList->SetParent(&oForm);
    pList->SetAlign(alClient);
    oForm.Show();
    const bool bBatched = oState.range(0) != 0;
    for (auto _ : oState) {
        pList->Items()->Clear();
        if (bBatched) pList->Items()->BeginUpdate();
        for (const AnsiString& s : vLines) pList->Items()->Add(s);
        if (bBatched) pList->Items()->EndUpdate();
        const QPixmap oShot = pList->Handle()->grab();
        benchmark::DoNotOptimize(oShot.cacheKey());
    }
}
BENCHMARK(BM_ListBoxFill100000Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A settings file grown to 60 MB by keys of no use, with the keys of start-up around them:
// each round is a new file (as after another program's save), read once for all its keys.
void BM_SettingsOfStartUpFromA60MBFile(benchmark::State& oState) {
    char acName[] = "/tmp/TombasilBenchIni-XXXXXX";
    const int iFile = ::mkstemp(acName);
    if (iFile < 0) {
        oState.SkipWithError("no scratch file");
        return;
    }
    ::close(iFile);
    std::string sContent = "[FormSettings]\r\nTop=99\r\nLeft=125\r\n[Unused]\r\n";
    for (long i = 0; sContent.size() < 60000000; ++i)
        sContent += "Key" + std::to_string(i) + "=a value of no use " + std::to_string(i) + "\r\n";
    sContent += "[ExtremaDeterminationSettings]\r\nMaxIntervallWidth=20\r\n[Paths]\r\nCalibrationFilePath=Neon.asc\r\n";
    const std::string sPath = acName;
    for (auto _ : oState) {
        oState.PauseTiming();
        std::remove(sPath.c_str());
        std::FILE* pFile = std::fopen(sPath.c_str(), "wb");
        std::fwrite(sContent.data(), 1, sContent.size(), pFile);
        std::fclose(pFile);
        oState.ResumeTiming();
        const TIniFile oIni(sPath);
        int iSum = 0;
        for (const char* pcKey : {"Top", "Left", "Height", "Width"}) iSum += oIni.ReadInteger("FormSettings", pcKey, 0);
        iSum += oIni.ReadInteger("ExtremaDeterminationSettings", "MaxIntervallWidth", 20);
        iSum += oIni.ReadInteger("ExtremaDeterminationSettings", "Sensitivity", 0);
        iSum += oIni.ReadInteger("ExtremaDeterminationSettings", "IntervallWidth", 0);
        iSum += oIni.ReadBool("GraphicsSettings", "KeepYAxisFixed", true);
        for (const char* pcKey : {"InertialLinesFilePath", "CalibrationFilePath", "InertialLinesFilePath"})
            iSum += static_cast<int>(oIni.ReadString("Paths", pcKey, ".").size());
        benchmark::DoNotOptimize(iSum);
    }
    std::remove(sPath.c_str());
}
BENCHMARK(BM_SettingsOfStartUpFromA60MBFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// One settings value written again and again (as a window's closing writes several) where the
// file times come in ticks of a few milliseconds (a ramfs), in place: by the file's owner
// (arg 0), whose write gets a time a nanosecond past the one it found, and by a user who may
// write the file but does not own it (arg 1), whose write waits for the next tick. Each write
// comes within the tick of the one before, which is the most a write waits. It needs the
// superuser, who mounts the ramfs and writes as the other user.
void BM_SettingsWriteWhereTimesComeInTicks(benchmark::State& oState) {
    if (::geteuid() != 0) {
        oState.SkipWithError("a ramfs and another user need the superuser");
        return;
    }
    char acFolder[] = "/tmp/TombasilBenchTicks-XXXXXX";
    if (::mkdtemp(acFolder) == nullptr) {
        oState.SkipWithError("no scratch folder");
        return;
    }
    const std::string sFolder = acFolder;
    ::chmod(acFolder, 0755);
    if (::mount("ramfs", acFolder, "ramfs", 0, "mode=0755") != 0) {
        ::rmdir(acFolder);
        oState.SkipWithError("no ramfs here");
        return;
    }
    const std::string sFile = sFolder + "/Tombasil.ini";
    if (std::FILE* pFile = std::fopen(sFile.c_str(), "wb")) {
        std::fputs("[FormSettings]\r\nTop=100\r\n", pFile);
        std::fclose(pFile);
    }
    ::chmod(sFile.c_str(), 0666);
    // A second link: the file is written in place, by either writer.
    ::link(sFile.c_str(), (sFile + ".link").c_str());
    const bool bMayOnlyWrite = oState.range(0) == 1;
    if (bMayOnlyWrite && ::seteuid(65534) != 0) {
        oState.SkipWithError("no other user here");
    } else {
        bool bRefused = false;
        const auto fnOldReporter = TIniFile::RefusalReporter();
        TIniFile::RefusalReporter() = [&](const AnsiString&) { bRefused = true; };
        TIniFile oIni(sFile);
        int i = 0;
        for (auto _ : oState) oIni.WriteInteger("FormSettings", "Top", 100 + i++ % 900);
        TIniFile::RefusalReporter() = fnOldReporter;
        if (bMayOnlyWrite && ::seteuid(0) != 0) std::abort();
        // A refused write would be timed as a quick one.
        if (bRefused) oState.SkipWithError("a write was refused");
    }
    ::umount2(acFolder, MNT_DETACH);
    ::rmdir(acFolder);
}
BENCHMARK(BM_SettingsWriteWhereTimesComeInTicks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOffscreen(argc, argv); }
