// The table of radial velocities in Tombasil's main window for projects of 1 000, 3 000 and
// 10 000 rows of five cells (one of them with two components): "Open project" from the menu
// until the shown table page is painted, and the refresh of the grid alone (goal: 10 000 rows
// in at most 0.2 s, growing in proportion to the rows).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

#include "analysis/MatrixClass.h"
#include "bench/MainWindowBenchSupport.h"
#include "platform/forms/UserInput.h"

// The window's friend: the refresh that every table command ends with.
struct TfrmMainProbe {
    static void UpdateMatrixGrid(TfrmMain* f) { f->UpdateMatrixGrid(); }
};

namespace {

constexpr long LAB_LINES = 30;
const int32_t KEYS[] = {3, 7, 12, 20, 25};

// The laboratory list of the projects, written once.
const std::string& LinesFile()
{
    static const SBenchFile s_oFile{[] {
        const std::string sPath = "/tmp/tombasil-bench-lines-" + std::to_string(::getpid()) + ".txt";
        FILE* pFile = std::fopen(sPath.c_str(), "w");
        for (long i = 0; i < LAB_LINES; ++i) std::fprintf(pFile, "Line %ld;%.2f\n", i, 4000.0 + 25.0 * i);
        std::fclose(pFile);
        return sPath;
    }()};
    return s_oFile.sPath;
}

// A project of lRows rows, one spectrum every 0.37 days, written once per size.
const std::string& ProjectFile(long lRows)
{
    static std::map<long, SBenchFile> s_mFiles;
    SBenchFile& oFile = s_mFiles[lRows];
    if (!oFile.sPath.empty()) return oFile.sPath;
    CMatrix oMatrix;
    oMatrix.LoadInertialLines(LinesFile().c_str());
    oMatrix.SetFileName("lines.txt");
    oMatrix.SetObjectCoordinates(19, 30, 40, 15);
    oMatrix.SetGeographicCoordinates(-14, -47, 49, 55);
    for (long i = 0; i < lRows; ++i) {
        SMeasurementRow sRow;
        sRow.fJulianDate = 2450000.0 + 0.37 * static_cast<double>(i);
        sRow.fIntensitySum = 1000.0 + static_cast<double>(i);
        for (int32_t lKey : KEYS) {
            SLineMeasurement sCell;
            sCell.lInertialLineIndex = lKey;
            sCell.fInertialWavelength = 4000.0 + 25.0 * lKey;
            sCell.fRadialVelocity1 = -40.0 + static_cast<double>((i * 7 + lKey) % 97);
            sCell.bIsDoubleLine = lKey == 12;
            sCell.fRadialVelocity2 = sCell.bIsDoubleLine ? 35.0 - static_cast<double>(i % 53) : 0.0;
            sRow.pasLineMeasurement.push_back(sCell);
        }
        oMatrix.InsertMeasurementRow(std::move(sRow));
    }
    oFile.sPath = "/tmp/tombasil-bench-project-" + std::to_string(lRows) + "-" + std::to_string(::getpid()) + ".mtx";
    if (!oMatrix.SaveMatrix(oFile.sPath.c_str())) oFile.sPath.clear();
    return oFile.sPath;
}

// The main window with the table page in front; its open dialogs answer sProject.
class CTableWindow {
public:
    explicit CTableWindow(const std::string& sProject)
        : m_sProject(sProject), m_oWindow([this](const TOpenDialog&, AnsiString& sName) {
              if (m_sProject.empty() || !m_bOpen) return false;  // the line lists of the first start
              sName = m_sProject;
              return true;
          })
    {
        m_bOpen = m_oWindow.IsOpen();
        if (m_bOpen) frmMain->pgcMisc->SetActivePage(frmMain->tbsMatrix);
    }
    bool IsOpen() const { return m_bOpen; }

private:
    std::string m_sProject;
    bool m_bOpen = false;
    CBenchMainWindow m_oWindow;  // last: its first start asks the answerer above
};

// Whether the grid shows the lRows rows of the project.
bool ShowsRows(long lRows)
{
    return frmMain->stgMatrix->RowCount() == static_cast<int>(lRows) + 2;
}

// Runs fnMeasure(lRows) with the window ready to open the project of the benchmark's rows.
template <class TMeasure>
void WithTableWindow(benchmark::State& state, TMeasure fnMeasure)
{
    const long lRows = state.range(0);
    const std::string& sProject = ProjectFile(lRows);
    if (sProject.empty()) {
        state.SkipWithError("the project was not written");
        return;
    }
    const CTableWindow oWindow(sProject);
    if (!oWindow.IsOpen()) {
        state.SkipWithError("no folder");
        return;
    }
    if (!fnMeasure(lRows)) return;
    state.SetComplexityN(lRows);
    state.counters["rows"] = static_cast<double>(lRows);
}

void BM_OpenProject(benchmark::State& state)
{
    WithTableWindow(state, [&](long lRows) {
        Application->ProcessMessages();
        for (auto _ : state) {
            user::Choose(frmMain->mniLoadMatrix);
            frmMain->Repaint();
            Application->ProcessMessages();
        }
        if (!ShowsRows(lRows)) state.SkipWithError("the project did not open");
        return true;
    });
}
BENCHMARK(BM_OpenProject)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_RefreshGrid(benchmark::State& state)
{
    WithTableWindow(state, [&](long lRows) {
        user::Choose(frmMain->mniLoadMatrix);
        Application->ProcessMessages();
        if (!ShowsRows(lRows)) {
            state.SkipWithError("the project did not open");
            return false;
        }
        for (auto _ : state) {
            TfrmMainProbe::UpdateMatrixGrid(frmMain);
            frmMain->Repaint();
            Application->ProcessMessages();
        }
        return true;
    });
}
BENCHMARK(BM_RefreshGrid)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
