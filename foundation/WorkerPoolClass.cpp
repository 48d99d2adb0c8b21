#include "foundation/WorkerPoolClass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

// 0: every core.
std::atomic<long> g_lNumberWorkers{0};
// Set on the pool's threads, and on the calling thread while it works with them.
thread_local bool t_bInCommand = false;

// Rounds a thread waits awake for the next command before it sleeps (some 0.1 ms).
const int SPIN_ROUNDS = 4000;

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Threads started on first use and kept between commands, so that a command does not pay
// for starting them. Thread i (1, 2, ...) is worker i of every command of more than i
// workers; the caller is worker 0. The pieces are handed out through one ticket that names
// the command, the number of its workers and the next piece, so that a thread that comes
// late to a command finds it over and takes nothing. The caller waits for the pieces, not
// for the threads: a thread that has not yet woken up holds nothing back. A thread that has
// just worked waits awake for a while before it sleeps, as commands that follow each other
// closely (the cost evaluations of a refinement) then find it so at once.
class CPool {
public:
    ~CPool()
    {
        m_bStop.store(true);
        for (std::unique_ptr<SSleep>& pSleep : m_apSleeps) {
            {
                std::lock_guard<std::mutex> oLock(pSleep->oMutex);
            }
            pSleep->oWake.notify_all();
        }
        for (std::thread& oThread : m_aoThreads) oThread.join();
    }

    // One command at a time; false when another thread's command holds the pool.
    bool TryAcquire() { return m_oCommandMutex.try_lock(); }

    void RunAcquired(std::size_t nPieces, long lWorkers, const std::function<void(std::size_t, long)>& fnPiece)
    {
        while (static_cast<long>(m_aoThreads.size()) < lWorkers - 1) {
            const long lWorker = static_cast<long>(m_aoThreads.size()) + 1;
            try {
                std::unique_ptr<SSleep> pNewSleep(new SSleep);
                SSleep* pSleep = pNewSleep.get();
                m_apSleeps.push_back(std::move(pNewSleep));
                m_aoThreads.emplace_back([this, lWorker, pSleep] { Serve(lWorker, *pSleep); });
            } catch (const std::exception&) {
                // The system gives no more threads (a limit of processes or memory): the
                // command runs on those there are, as it would on fewer cores.
                if (m_apSleeps.size() > m_aoThreads.size()) m_apSleeps.pop_back();
                lWorkers = static_cast<long>(m_aoThreads.size()) + 1;
            }
        }
        // The new command's ticket, closed (no workers) while the command is set up: a thread
        // late for the last command can no longer take a piece through the old ticket.
        m_ulCommand = (m_ulCommand + 1) & COMMAND_MASK;
        m_ulTicket.store(m_ulCommand << COMMAND_SHIFT);
        m_pfnPiece.store(&fnPiece);
        m_nPieces.store(nPieces);
        m_nFinished.store(0);
        m_nFailedPiece.store(NO_PIECE);
        m_pError = nullptr;
        m_ulTicket.store(m_ulCommand << COMMAND_SHIFT | static_cast<std::uint64_t>(lWorkers) << WORKERS_SHIFT);
        // Only the threads of this command are woken, and only those asleep.
        for (long lWorker = 1; lWorker < lWorkers; ++lWorker) {
            SSleep& oSleep = *m_apSleeps[static_cast<std::size_t>(lWorker - 1)];
            if (!oSleep.bAsleep.load()) continue;
            {
                std::lock_guard<std::mutex> oLock(oSleep.oMutex);
            }
            oSleep.oWake.notify_one();
        }

        t_bInCommand = true;
        Work(0, m_ulCommand);
        t_bInCommand = false;

        for (int i = 0; i < SPIN_ROUNDS && m_nFinished.load() != nPieces; ++i) Pause();
        if (m_nFinished.load() != nPieces) {
            std::unique_lock<std::mutex> oLock(m_oMutex);
            m_oDone.wait(oLock, [&] { return m_nFinished.load() == nPieces; });
        }
        std::exception_ptr pError = m_pError;
        m_pError = nullptr;
        m_oCommandMutex.unlock();
        if (pError) std::rethrow_exception(pError);
    }

    // The most pieces and workers a ticket can name.
    static const std::size_t MOST_PIECES = (std::size_t(1) << 32) - 1;
    static const long MOST_WORKERS = CWorkerPool::MOST_WORKERS;

private:
    // The ticket: the command in bits 40-63, its workers in 32-39, the next piece in 0-31.
    // The pieces and workers never wrap: Run gives no ticket more than MOST_PIECES pieces or
    // MOST_WORKERS workers, and a piece is taken only while the count is below the pieces,
    // so it never carries into the workers. The command count wraps after 2^24 commands, and
    // then a number comes again. A thread that has worked on no command since the one of that
    // number takes it for that one and sits this command out: the others, the caller among
    // them, take its pieces. A thread late for the old command whose stale ticket equals the
    // new one to the bit (command, workers and next piece) takes the next piece of the new
    // command, which it may take as a worker of it, or, where every piece is handed out,
    // nothing (Work checks after taking). So a wrap costs a thread at most and never runs a
    // piece twice, a piece beyond the command's, or a worker on two threads.
    static const int COMMAND_SHIFT = 40;
    static const int WORKERS_SHIFT = 32;
    static const std::uint64_t COMMAND_MASK = (std::uint64_t(1) << 24) - 1;
    static const std::uint64_t PIECE_MASK = (std::uint64_t(1) << 32) - 1;
    static const std::size_t NO_PIECE = ~std::size_t(0);

    static std::uint64_t CommandOf(std::uint64_t ulTicket) { return ulTicket >> COMMAND_SHIFT; }
    static long WorkersOf(std::uint64_t ulTicket) { return static_cast<long>((ulTicket >> WORKERS_SHIFT) & 0xff); }

    // A command that this thread has not worked on yet, and that wants it.
    bool HasWork(long lWorker, std::uint64_t ulLastCommand) const
    {
        const std::uint64_t ulTicket = m_ulTicket.load();
        return CommandOf(ulTicket) != ulLastCommand && lWorker < WorkersOf(ulTicket);
    }

    // Where one thread sleeps between commands.
    struct SSleep {
        std::mutex oMutex;
        std::condition_variable oWake;
        std::atomic<bool> bAsleep{false};
    };

    void Serve(long lWorker, SSleep& oSleep)
    {
        t_bInCommand = true;
        std::uint64_t ulLastCommand = 0;
        for (;;) {
            bool bWork = false;
            for (int i = 0; i < SPIN_ROUNDS && !m_bStop.load(); ++i) {
                if ((bWork = HasWork(lWorker, ulLastCommand))) break;
                Pause();
            }
            if (!bWork) {
                std::unique_lock<std::mutex> oLock(oSleep.oMutex);
                oSleep.bAsleep.store(true);
                oSleep.oWake.wait(oLock, [&] { return m_bStop.load() || HasWork(lWorker, ulLastCommand); });
                oSleep.bAsleep.store(false);
            }
            if (m_bStop.load()) return;
            ulLastCommand = CommandOf(m_ulTicket.load());
            Work(lWorker, ulLastCommand);
        }
    }

    // Takes pieces of the command until none is left (or the command is over).
    void Work(long lWorker, std::uint64_t ulCommand)
    {
        std::uint64_t ulTicket = m_ulTicket.load();
        for (;;) {
            if (CommandOf(ulTicket) != ulCommand || lWorker >= WorkersOf(ulTicket)) return;
            const std::size_t nPiece = static_cast<std::size_t>(ulTicket & PIECE_MASK);
            // The command cannot end while a piece of it is taken and unfinished: what is
            // read after taking one is the command's own.
            if (nPiece >= m_nPieces.load()) return;
            if (!m_ulTicket.compare_exchange_weak(ulTicket, ulTicket + 1)) continue;
            const std::size_t nPieces = m_nPieces.load();
            // A ticket read before a wrap of the command count can match a later command's
            // ticket whose pieces are all handed out: what it took is no piece of that one.
            if (nPiece >= nPieces || CommandOf(m_ulTicket.load()) != ulCommand) return;
            // Only pieces above the lowest that threw are skipped: a lower one, taken before
            // that threw, may throw first on one thread.
            if (nPiece < m_nFailedPiece.load()) {
                try {
                    (*m_pfnPiece.load())(nPiece, lWorker);
                } catch (...) {
                    std::lock_guard<std::mutex> oLock(m_oErrorMutex);
                    if (nPiece < m_nFailedPiece.load()) {
                        m_pError = std::current_exception();
                        m_nFailedPiece.store(nPiece);
                    }
                }
            }
            if (m_nFinished.fetch_add(1) + 1 == nPieces) {
                {
                    std::lock_guard<std::mutex> oLock(m_oMutex);
                }
                m_oDone.notify_all();
            }
            ulTicket = m_ulTicket.load();
        }
    }

    std::mutex m_oCommandMutex;  // held by the running command
    std::mutex m_oMutex;         // for the caller's waiting only
    std::condition_variable m_oDone;
    std::vector<std::thread> m_aoThreads;             // worker i is m_aoThreads[i - 1]
    std::vector<std::unique_ptr<SSleep>> m_apSleeps;  // and sleeps in m_apSleeps[i - 1]
    std::atomic<bool> m_bStop{false};
    std::uint64_t m_ulCommand = 0;  // counts the commands (the caller's own)
    // Command, number of workers and next piece.
    std::atomic<std::uint64_t> m_ulTicket{0};
    std::atomic<const std::function<void(std::size_t, long)>*> m_pfnPiece{nullptr};
    std::atomic<std::size_t> m_nPieces{0};
    std::atomic<std::size_t> m_nFinished{0};  // pieces run or skipped
    // The lowest piece that threw (NO_PIECE while none has): the pieces above it are skipped.
    // Lowered under m_oErrorMutex only, together with m_pError, its exception.
    std::atomic<std::size_t> m_nFailedPiece{NO_PIECE};
    std::mutex m_oErrorMutex;
    std::exception_ptr m_pError;
};

// The cores this process may run on: a container or taskset can allow fewer than the
// machine has, and threads beyond them only wait for each other.
long UsableCores()
{
    cpu_set_t oSet;
    CPU_ZERO(&oSet);
    if (sched_getaffinity(0, sizeof oSet, &oSet) == 0 && CPU_COUNT(&oSet) > 0) return CPU_COUNT(&oSet);
    return std::max(static_cast<long>(std::thread::hardware_concurrency()), 1L);
}

CPool& Pool()
{
    static CPool s_oPool;
    return s_oPool;
}

}  // namespace

void CWorkerPool::SetNumberWorkers(long lNumberWorkers) { g_lNumberWorkers.store(std::max(lNumberWorkers, 0L)); }

long CWorkerPool::GetNumberWorkers()
{
    const long lSet = g_lNumberWorkers.load();
    if (lSet > 0) return lSet;
    // Asked once: every cost of a refinement asks.
    static const long s_lCores = UsableCores();
    return s_lCores;
}

long CWorkerPool::WorkersFor(std::size_t nPieces)
{
    const long lWorkers = GetNumberWorkers();
    if (nPieces < static_cast<std::size_t>(lWorkers)) return nPieces > 0 ? static_cast<long>(nPieces) : 1;
    return lWorkers;
}

void CWorkerPool::Run(std::size_t nPieces, long lWorkers, const std::function<void(std::size_t, long)>& fnPiece)
{
    if (nPieces == 0) return;
    if (lWorkers > CPool::MOST_WORKERS) lWorkers = CPool::MOST_WORKERS;
    if (lWorkers <= 1 || nPieces == 1 || nPieces > CPool::MOST_PIECES || t_bInCommand || !Pool().TryAcquire()) {
        for (std::size_t nPiece = 0; nPiece < nPieces; ++nPiece) fnPiece(nPiece, 0);
        return;
    }
    Pool().RunAcquired(nPieces, lWorkers, fnPiece);
}

CWorkerPool::SPieces CWorkerPool::Split(std::size_t nItems, std::size_t nUnit, long lMostWorkers)
{
    // Pieces per worker: fewer leave workers idle at the end while one finishes a long piece
    // (or waits for a core on a busy machine); handing out a piece costs far less than a
    // unit of any command's work.
    const std::size_t PIECES_PER_WORKER = 64;
    SPieces oPieces;
    oPieces.nItems = nItems;
    oPieces.nUnit = std::max<std::size_t>(nUnit, 1);
    oPieces.nUnits = nItems / oPieces.nUnit + (nItems % oPieces.nUnit != 0 ? 1 : 0);
    const long lMost = std::max(std::min(GetNumberWorkers(), lMostWorkers), 1L);
    oPieces.nPieces = std::min(oPieces.nUnits, PIECES_PER_WORKER * static_cast<std::size_t>(lMost));
    oPieces.lWorkers = std::min(WorkersFor(oPieces.nPieces), lMost);
    return oPieces;
}

std::size_t CWorkerPool::SPieces::First(std::size_t nPiece) const
{
    const std::size_t nExtra = nUnits % nPieces;
    return (nUnits / nPieces * nPiece + std::min(nPiece, nExtra)) * nUnit;
}

std::size_t CWorkerPool::SPieces::End(std::size_t nPiece) const
{
    const std::size_t nExtra = nUnits % nPieces;
    const std::size_t nEndUnit = nUnits / nPieces * (nPiece + 1) + std::min(nPiece + 1, nExtra);
    return std::min(nEndUnit * nUnit, nItems);
}
