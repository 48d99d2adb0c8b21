// The pool of threads of the heavy commands: as many workers as the process has cores,
// every piece runs once, each worker on one thread at a time, exceptions come back to the
// caller, a command runs on the threads there are when the system gives no more, and
// pieces that share out work again run it on their own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "foundation/WorkerPoolClass.h"
#include "tests/MemoryLimit.h"
#include "tests/WorkerCounts.h"

namespace {

// Limits the process's memory to a little more than it uses, so that there is no stack for a
// new thread while the heap still serves a command, and ends it with the number of pieces
// a command of 100 pieces on 7 workers ran.
void RunUnderAMemoryLimit()
{
    long lPages = 0;
    if (std::FILE* pFile = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(pFile, "%ld", &lPages) != 1) lPages = 0;
        std::fclose(pFile);
    }
    if (lPages <= 0) std::_Exit(200);
    rlimit oLimit;
    oLimit.rlim_cur = static_cast<rlim_t>(lPages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256 << 10);
    oLimit.rlim_max = oLimit.rlim_cur;
    if (setrlimit(RLIMIT_AS, &oLimit) != 0) std::_Exit(201);
    std::atomic<int> iRuns{0};
    try {
        CWorkerPool::Run(100, 7, [&](std::size_t, long) { ++iRuns; });
    } catch (...) {
        std::_Exit(202);
    }
    std::_Exit(iRuns.load());
}

// Threads of the test that wake, work a moment and sleep, over and over: the pool's threads
// are then interrupted at any point of their work, as on a busy machine.
class CInterruptions {
public:
    CInterruptions()
    {
        for (int i = 0; i < 8; ++i)
            m_aoThreads.emplace_back([this] {
                while (!m_bStop.load()) {
                    const auto oEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
                    while (std::chrono::steady_clock::now() < oEnd) {
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(30));
                }
            });
    }
    ~CInterruptions()
    {
        m_bStop.store(true);
        for (std::thread& oThread : m_aoThreads) oThread.join();
    }

private:
    std::atomic<bool> m_bStop{false};
    std::vector<std::thread> m_aoThreads;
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

TEST(WorkerPool, ExceptionOfTheLowestPieceThatThrowsReachesTheCallerAndThePoolGoesOn)
{
    // The exception that one thread meets first. Where every piece from some on throws, a
    // worker that took a lower piece just before a higher one threw must still run it: a race
    // of a few commands in 10,000 while other threads interrupt the pool's, so those commands
    // run many times.
    struct SCase {
        const char* pcName;
        std::size_t nPieces;
        std::size_t nFirstThrowing, nLastThrowing;
        int iRepeats;
    };
    const SCase aoCases[] = {
        {"one piece throws", 200, 37, 37, 1},
        {"every piece from one on throws", 200, 150, 199, 1},
        {"every piece from the second on throws, again and again", 8, 1, 7, 20000},
    };
    for (long lWorkers : WORKER_COUNTS) {
        SCOPED_TRACE(std::to_string(lWorkers) + " workers");
        const CWorkers oWorkers(lWorkers);
        const CInterruptions oInterruptions;
        for (const SCase& oCase : aoCases) {
            SCOPED_TRACE(oCase.pcName);
            int iOtherPiece = 0, iNoException = 0;
            for (int i = 0; i < oCase.iRepeats; ++i) {
                try {
                    CWorkerPool::Run(oCase.nPieces, lWorkers, [&](std::size_t nPiece, long) {
                        if (nPiece >= oCase.nFirstThrowing && nPiece <= oCase.nLastThrowing)
                            throw std::runtime_error("piece " + std::to_string(nPiece));
                    });
                    ++iNoException;
                } catch (const std::runtime_error& oError) {
                    if (oError.what() != "piece " + std::to_string(oCase.nFirstThrowing)) ++iOtherPiece;
                }
            }
            EXPECT_EQ(iNoException, 0);
            EXPECT_EQ(iOtherPiece, 0) << "commands of " << oCase.iRepeats;
        }
        std::atomic<int> iRuns{0};
        CWorkerPool::Run(50, lWorkers, [&](std::size_t, long) { ++iRuns; });
        EXPECT_EQ(iRuns.load(), 50);
    }
}

TEST(WorkerPool, SplitSharesOutEveryItemOnceInOrderInWholeUnits)
{
    struct SCase {
        std::size_t nItems, nUnit;
        long lMostWorkers, lWorkers;
        std::size_t nPieces;
        long lUsed;
    };
    const SCase aoCases[] = {
        {0, 1, CWorkerPool::MOST_WORKERS, 7, 0, 1},      // nothing to do
        {5, 1, CWorkerPool::MOST_WORKERS, 7, 5, 5},      // fewer items than workers
        {10000, 1, CWorkerPool::MOST_WORKERS, 7, 448, 7}, // a few pieces per worker
        {100, 8, CWorkerPool::MOST_WORKERS, 2, 13, 2},   // units of 8, the last one short
        {10000, 8, 4, 7, 256, 4},                        // at most 4 workers
        {3, 8, CWorkerPool::MOST_WORKERS, 7, 1, 1},      // one short unit
        {10000, 1, CWorkerPool::MOST_WORKERS, 1, 64, 1}, // one worker
    };
    for (const SCase& oCase : aoCases) {
        SCOPED_TRACE(std::to_string(oCase.nItems) + " items in units of " + std::to_string(oCase.nUnit) + " on " +
                     std::to_string(oCase.lWorkers) + " workers");
        const CWorkers oWorkers(oCase.lWorkers);
        const CWorkerPool::SPieces oPieces = CWorkerPool::Split(oCase.nItems, oCase.nUnit, oCase.lMostWorkers);
        EXPECT_EQ(oPieces.nPieces, oCase.nPieces);
        EXPECT_EQ(oPieces.lWorkers, oCase.lUsed);
        std::size_t nNext = 0, nShortest = oCase.nItems, nLongest = 0;
        for (std::size_t nPiece = 0; nPiece < oPieces.nPieces; ++nPiece) {
            EXPECT_EQ(oPieces.First(nPiece), nNext) << "piece " << nPiece;
            EXPECT_EQ(oPieces.First(nPiece) % oCase.nUnit, 0u) << "piece " << nPiece;
            EXPECT_GT(oPieces.End(nPiece), oPieces.First(nPiece)) << "piece " << nPiece;
            nNext = oPieces.End(nPiece);
            const std::size_t nUnits = (nNext - oPieces.First(nPiece) + oCase.nUnit - 1) / oCase.nUnit;
            nShortest = std::min(nShortest, nUnits);
            nLongest = std::max(nLongest, nUnits);
        }
        EXPECT_EQ(nNext, oCase.nItems);
        EXPECT_LE(nLongest, nShortest + 1);
    }
}

TEST(WorkerPool, CommandRunsOnTheThreadsThereAreWhenTheSystemGivesNoMore)
{
    if (UNDER_SANITIZERS) GTEST_SKIP() << "the sanitizers map memory of their own, which the limit would refuse";
    // In a new process, where the pool has no threads yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunUnderAMemoryLimit(), ::testing::ExitedWithCode(100), "");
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
