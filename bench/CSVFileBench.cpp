// Reading a large spectrum file as the import does (three passes, and one), and the names
// of a line list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/CSVFileClass.h"

namespace {

// A file of lNumberLines lines "wavelength;intensity" with CR LF ends, written once.
std::string SpectrumFile(long lNumberLines)
{
    const std::string sPath = "/tmp/tombasil_bench_spectrum_" + std::to_string(lNumberLines) + ".txt";
    std::FILE* out = std::fopen(sPath.c_str(), "wb");
    for (long i = 0; i < lNumberLines; ++i) {
        std::fprintf(out, "%.4f;%.6f\r\n", 3800.0 + 0.01 * i, 1.0 - 0.3 * ((i % 977) / 977.0));
    }
    std::fclose(out);
    return sPath;
}

// A line list of lNumberLines lines "name;wavelength".
std::string LineListFile(long lNumberLines)
{
    const std::string sPath = "/tmp/tombasil_bench_lines_" + std::to_string(lNumberLines) + ".txt";
    std::FILE* out = std::fopen(sPath.c_str(), "wb");
    for (long i = 0; i < lNumberLines; ++i) std::fprintf(out, "Fe I %ld;%.3f\r\n", i, 4000.0 + 0.5 * i);
    std::fclose(out);
    return sPath;
}

// Row count, then the wavelength and the intensity column.
void BM_ImportSpectrum(benchmark::State& oState)
{
    const long lLines = oState.range(0);
    const std::string sPath = SpectrumFile(lLines);
    CCSVFile oFile;
    oFile.SetSeparators(";");
    for (auto _ : oState) {
        long lRows = 0;
        oFile.GetNumberRows(0, sPath.c_str(), lRows);
        std::vector<double> vWavelength(static_cast<size_t>(lRows)), vIntensity(static_cast<size_t>(lRows));
        oFile.ReadColumn(lRows, 0, 0, vWavelength.data(), sPath.c_str(), false);
        oFile.ReadColumn(lRows, 1, 0, vIntensity.data(), sPath.c_str(), false);
        benchmark::DoNotOptimize(vIntensity.data());
    }
    std::remove(sPath.c_str());
}
BENCHMARK(BM_ImportSpectrum)->Arg(500000)->Unit(benchmark::kMillisecond);

// The same row count and two columns in one pass, into columns kept from one reading
// to the next, as a preview that reads the file again keeps its arrays. Fresh arrays
// add the first touch of their memory, which costs more than the reading here.
void BM_ImportSpectrumOnePass(benchmark::State& oState)
{
    const std::string sPath = SpectrumFile(oState.range(0));
    CCSVFile oFile;
    oFile.SetSeparators(";");
    std::vector<std::vector<double>> vvfColumns;
    for (auto _ : oState) {
        long lRows = 0;
        oFile.ReadColumns(0, sPath.c_str(), {0, 1}, false, lRows, vvfColumns);
        benchmark::DoNotOptimize(vvfColumns.data());
    }
    std::remove(sPath.c_str());
}
BENCHMARK(BM_ImportSpectrumOnePass)->Arg(500000)->Unit(benchmark::kMillisecond);

// The same with new columns for every reading.
void BM_ImportSpectrumOnePassFreshColumns(benchmark::State& oState)
{
    const std::string sPath = SpectrumFile(oState.range(0));
    CCSVFile oFile;
    oFile.SetSeparators(";");
    for (auto _ : oState) {
        long lRows = 0;
        std::vector<std::vector<double>> vvfColumns;
        oFile.ReadColumns(0, sPath.c_str(), {0, 1}, false, lRows, vvfColumns);
        benchmark::DoNotOptimize(vvfColumns.data());
    }
    std::remove(sPath.c_str());
}
BENCHMARK(BM_ImportSpectrumOnePassFreshColumns)->Arg(500000)->Unit(benchmark::kMillisecond);

// The names of a line list in one pass.
void BM_LineListNamesOnePass(benchmark::State& oState)
{
    const std::string sPath = LineListFile(oState.range(0));
    CCSVFile oFile;
    oFile.SetSeparators(";\t");
    for (auto _ : oState) {
        std::vector<AnsiString> vsNames;
        oFile.ReadStringColumn(vsNames, 32, 0, 0, false, sPath.c_str());
        benchmark::DoNotOptimize(vsNames.data());
    }
    std::remove(sPath.c_str());
}
BENCHMARK(BM_LineListNamesOnePass)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same names one row per call, for comparison: n opens and about n^2/2 reads.
void BM_LineListNamesRowByRow(benchmark::State& oState)
{
    const long lLines = oState.range(0);
    const std::string sPath = LineListFile(lLines);
    CCSVFile oFile;
    oFile.SetSeparators(";\t");
    for (auto _ : oState) {
        char acName[32];
        for (long i = 0; i < lLines; ++i) oFile.ReadString(acName, 32, 0, i, false, sPath.c_str());
        benchmark::DoNotOptimize(acName);
    }
    std::remove(sPath.c_str());
}
BENCHMARK(BM_LineListNamesRowByRow)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
