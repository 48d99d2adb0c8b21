// Drawing costs of the bitmap canvas for a spectrum-sized plot: one segment per sample
// (as the plots draw), the same in one polyline call, the axis labels, and the BMP save.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/OffscreenMain.h"
#include "platform/graphics/Graphics.h"

namespace {

const int WIDTH = 1000;
const int HEIGHT = 600;

// The points spread evenly across the plot's width, 30 pixels in from each side. For example,
// point 5000 of 10 000 gets x = 30 + 5000·940/10000 = 500. The sine keeps y between 100 and 500.
// The product is formed in long long, so larger counts cannot overflow int.
std::vector<TPoint> SpectrumPoints(int iCount) {
    std::vector<TPoint> v(iCount);
    for (int i = 0; i < iCount; ++i)
        v[i] = Point(30 + static_cast<int>(static_cast<long long>(i) * (WIDTH - 60) / iCount),
                     300 + static_cast<int>(200.0 * std::sin(i * 0.01)));
    return v;
}

void BM_LineToPerSample(benchmark::State& state) {
    TBitmap oBitmap(WIDTH, HEIGHT);
    TCanvas* pCanvas = oBitmap.Canvas();
    const std::vector<TPoint> v = SpectrumPoints(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The pen goes to the first point before the loop, so the first LineTo starts there and
        // each sample adds exactly one segment.
        pCanvas->MoveTo(v[0].x, v[0].y);
        for (size_t i = 1; i < v.size(); ++i) pCanvas->LineTo(v[i].x, v[i].y);
    }
    // Items are samples, so the per-sample rate of this test and BM_Polyline can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LineToPerSample)->Arg(10000)->Arg(100000);

void BM_Polyline(benchmark::State& state) {
    TBitmap oBitmap(WIDTH, HEIGHT);
    TCanvas* pCanvas = oBitmap.Canvas();
    const std::vector<TPoint> v = SpectrumPoints(static_cast<int>(state.range(0)));
    for (auto _ : state) pCanvas->Polyline(v);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Polyline)->Arg(10000)->Arg(100000);

void BM_TickLabels(benchmark::State& state) {
    TBitmap oBitmap(WIDTH, HEIGHT);
    TCanvas* pCanvas = oBitmap.Canvas();
    char acText[32];
    for (auto _ : state) {
        // Forty labels, 24 pixels apart, each centred on its tick by half its measured width;
        // label 39 is centred at x = 966.
        for (int i = 0; i < 40; ++i) {
            std::snprintf(acText, sizeof acText, "%.1f", 6540.0 + 2.5 * i);
            const int w = pCanvas->TextWidth(acText);
            pCanvas->TextOut(30 + 24 * i - w / 2, 560, acText);
        }
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TickLabels);

void BM_SaveBmp(benchmark::State& state) {
    TBitmap oBitmap(WIDTH, HEIGHT);
    const std::string sFile = "/tmp/bench_canvas_chart.bmp";
    // Each round saves the same blank bitmap to the same path, overwriting the last file; the file
    // is removed after the loop.
    for (auto _ : state) oBitmap.SaveToFile(sFile);
    std::remove(sFile.c_str());
}
BENCHMARK(BM_SaveBmp);

}  // namespace

// Text needs Qt's application object.
int main(int argc, char** argv) { return RunBenchmarksOffscreen(argc, argv); }
