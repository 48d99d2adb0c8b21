// The number of workers of a benchmark, its last argument: 1 (one core) or 0 (every core),
// so that each command is measured both ways side by side and the speed-up reads as a ratio.
#pragma once

#include <benchmark/benchmark.h>

#include "foundation/WorkerPoolClass.h"

// Sets the workers of the run from argument iArg and names them in the counters.
inline void UseWorkers(benchmark::State& oState, int iArg)
{
    CWorkerPool::SetNumberWorkers(static_cast<long>(oState.range(iArg)));
    oState.counters["workers"] = static_cast<double>(CWorkerPool::GetNumberWorkers());
}

// One run with one worker and one with every core.
inline void OneAndAllWorkers(benchmark::internal::Benchmark* pBenchmark)
{
    pBenchmark->ArgName("workers")->Arg(1)->Arg(0);
}
