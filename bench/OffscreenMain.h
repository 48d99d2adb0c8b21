// The main of a benchmark that draws or builds windows: they run headless, as the tests do,
// so that no display is needed to measure.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

inline int RunBenchmarksOffscreen(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
