// The worker counts that the parallel code is checked with, and a scope that sets one.
#pragma once

#include "foundation/WorkerPoolClass.h"

namespace {

const long WORKER_COUNTS[] = {1, 2, 7};

// Sets the number of workers for one scope and restores every core after it.
class CWorkers {
public:
    explicit CWorkers(long lWorkers) { CWorkerPool::SetNumberWorkers(lWorkers); }
    ~CWorkers() { CWorkerPool::SetNumberWorkers(0); }
};

}  // namespace
