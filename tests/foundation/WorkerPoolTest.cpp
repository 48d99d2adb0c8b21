// The pool of threads of the heavy commands: every piece runs once, each worker on one
// thread at a time, exceptions come back to the caller, and pieces that share out work
// again run it on their own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/WorkerPoolClass.h"

#include <sched.h>

namespace {

const long WORKER_COUNTS[] = {1, 2, 7};

class CWorkers {
public:
    explicit CWorkers(long lWorkers) { CWorkerPool::SetNumberWorkers(lWorkers); }
    ~CWorkers() { CWorkerPool::SetNumberWorkers(0); }
};

}  // namespace

TEST(WorkerPool, NumberOfWorkersDefaultsToTheCores)
{
    // The cores the process may run on, which a container or taskset can make fewer than
    // the machine's: counted in a new process that allows itself one core only.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cpu_set_t oSet;
            CPU_ZERO(&oSet);
            if (sched_getaffinity(0, sizeof oSet, &oSet) != 0) std::_Exit(100);
            int iCore = 0;
            while (!CPU_ISSET(iCore, &oSet)) ++iCore;
            CPU_ZERO(&oSet);
            CPU_SET(iCore, &oSet);
            if (sched_setaffinity(0, sizeof oSet, &oSet) != 0) std::_Exit(101);
            std::_Exit(static_cast<int>(CWorkerPool::GetNumberWorkers()));
        },
        ::testing::ExitedWithCode(1), "");

    CWorkerPool::SetNumberWorkers(0);
    cpu_set_t oSet;
    CPU_ZERO(&oSet);
    ASSERT_EQ(sched_getaffinity(0, sizeof oSet, &oSet), 0);
    EXPECT_EQ(CWorkerPool::GetNumberWorkers(), CPU_COUNT(&oSet));
    const CWorkers oSeven(7);
    EXPECT_EQ(CWorkerPool::GetNumberWorkers(), 7);
    EXPECT_EQ(CWorkerPool::WorkersFor(3), 3);
    EXPECT_EQ(CWorkerPool::WorkersFor(0), 1);
    EXPECT_EQ(CWorkerPool::WorkersFor(100), 7);
}

TEST(WorkerPool, RunsEveryPieceOnceWithEachWorkerOnOneThreadAtATime)
{
    for (long lWorkers : WORKER_COUNTS) {
        SCOPED_TRACE(std::to_string(lWorkers) + " workers");
        const CWorkers oWorkers(lWorkers);
        // Commands one after the other, of fewer and of more pieces than workers.
        for (std::size_t nPieces : {std::size_t(1), std::size_t(5), std::size_t(1000)}) {
            std::vector<std::atomic<int>> aiRuns(nPieces);
            std::vector<std::atomic<int>> aiBusy(static_cast<std::size_t>(lWorkers));
            std::atomic<int> iOverlaps{0}, iBadWorker{0};
            const long lUsed = CWorkerPool::WorkersFor(nPieces);
            CWorkerPool::Run(nPieces, lUsed, [&](std::size_t nPiece, long lWorker) {
                if (lWorker < 0 || lWorker >= lUsed) {
                    ++iBadWorker;
                    return;
                }
                if (aiBusy[lWorker].fetch_add(1) != 0) ++iOverlaps;
                ++aiRuns[nPiece];
                aiBusy[lWorker].fetch_sub(1);
            });
            EXPECT_EQ(iBadWorker.load(), 0);
            EXPECT_EQ(iOverlaps.load(), 0);
            for (std::size_t i = 0; i < nPieces; ++i) EXPECT_EQ(aiRuns[i].load(), 1) << "piece " << i;
        }
    }
}

TEST(WorkerPool, ExceptionOfAPieceReachesTheCallerAndThePoolGoesOn)
{
    for (long lWorkers : WORKER_COUNTS) {
        SCOPED_TRACE(std::to_string(lWorkers) + " workers");
        const CWorkers oWorkers(lWorkers);
        try {
            CWorkerPool::Run(200, lWorkers, [](std::size_t nPiece, long) {
                if (nPiece == 37) throw std::runtime_error("piece 37");
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& oError) {
            EXPECT_STREQ(oError.what(), "piece 37");
        }
        std::atomic<int> iRuns{0};
        CWorkerPool::Run(50, lWorkers, [&](std::size_t, long) { ++iRuns; });
        EXPECT_EQ(iRuns.load(), 50);
    }
}

TEST(WorkerPool, PiecesThatShareOutWorkRunItOnTheirOwnThread)
{
    const CWorkers oWorkers(7);
    std::atomic<int> iInner{0}, iElsewhere{0};
    CWorkerPool::Run(20, 7, [&](std::size_t, long) {
        const std::thread::id oOuter = std::this_thread::get_id();
        CWorkerPool::Run(10, 7, [&](std::size_t, long lWorker) {
            if (std::this_thread::get_id() != oOuter || lWorker != 0) ++iElsewhere;
            ++iInner;
        });
    });
    EXPECT_EQ(iInner.load(), 200);
    EXPECT_EQ(iElsewhere.load(), 0);
}
