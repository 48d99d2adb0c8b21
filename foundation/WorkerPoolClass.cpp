#include "foundation/WorkerPoolClass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// 0: every core.
std::atomic<long> g_lNumberWorkers{0};
// Set on the pool's threads, and on the calling thread while it works with them.
thread_local bool t_bInCommand = false;

// Rounds a thread waits for the next piece of work before it sleeps: commands that follow
// each other closely (the probes of a refinement) then find their threads awake.
const int SPIN_ROUNDS = 4000;

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Threads started on first use and kept between commands, so that a command does not pay
// for starting them. A command opens one slot per thread it wants besides the caller; a
// thread takes a slot, works through the pieces with the caller and reports back. A thread
// that has just worked waits awake for a while before it sleeps, as commands that follow
// each other closely (the cost evaluations of a refinement) find it so at once.
class CPool {
public:
    ~CPool()
    {
        m_bStop.store(true);
        {
            std::lock_guard<std::mutex> oLock(m_oMutex);
        }
        m_oWake.notify_all();
        for (std::thread& oThread : m_aoThreads) oThread.join();
    }

    // One command at a time; false when another thread's command holds the pool.
    bool TryAcquire() { return m_oCommandMutex.try_lock(); }

    void RunAcquired(std::size_t nPieces, long lWorkers, const std::function<void(std::size_t, long)>& fnPiece)
    {
        while (static_cast<long>(m_aoThreads.size()) < lWorkers - 1) m_aoThreads.emplace_back([this] { Serve(); });
        m_pfnPiece = &fnPiece;
        m_nPieces = nPieces;
        m_nNext.store(0);
        m_bFailed.store(false);
        m_pError = nullptr;
        m_lHelpers = lWorkers - 1;
        m_lRunning.store(m_lHelpers);
        m_lOpenSlots.store(m_lHelpers);
        // Threads awake take their slots themselves; the others are woken.
        const long lToWake = m_lHelpers - m_lAwake.load();
        if (lToWake > 0) {
            {
                std::lock_guard<std::mutex> oLock(m_oMutex);
            }
            for (long i = 0; i < lToWake; ++i) m_oWake.notify_one();
        }

        t_bInCommand = true;
        Work(0);
        t_bInCommand = false;

        // Every piece has been taken: slots not taken by now are not needed.
        const long lUntaken = m_lOpenSlots.exchange(0);
        if (lUntaken > 0) m_lRunning.fetch_sub(lUntaken);
        for (int i = 0; i < SPIN_ROUNDS && m_lRunning.load() != 0; ++i) Pause();
        if (m_lRunning.load() != 0) {
            std::unique_lock<std::mutex> oLock(m_oMutex);
            m_oDone.wait(oLock, [this] { return m_lRunning.load() == 0; });
        }
        m_pfnPiece = nullptr;
        std::exception_ptr pError = m_pError;
        m_pError = nullptr;
        m_oCommandMutex.unlock();
        if (pError) std::rethrow_exception(pError);
    }

private:
    // Takes an open slot: the worker number 1 .. m_lHelpers, or 0 when none is open.
    long TakeSlot()
    {
        long lSlots = m_lOpenSlots.load();
        while (lSlots > 0)
            if (m_lOpenSlots.compare_exchange_weak(lSlots, lSlots - 1)) return m_lHelpers - lSlots + 1;
        return 0;
    }

    void Serve()
    {
        t_bInCommand = true;
        bool bJustWorked = false;
        for (;;) {
            long lWorker = 0;
            if (bJustWorked) {
                m_lAwake.fetch_add(1);
                for (int i = 0; i < SPIN_ROUNDS && !m_bStop.load(); ++i) {
                    if (m_lOpenSlots.load() > 0 && (lWorker = TakeSlot()) != 0) break;
                    Pause();
                }
                m_lAwake.fetch_sub(1);
            }
            if (lWorker == 0) {
                std::unique_lock<std::mutex> oLock(m_oMutex);
                m_oWake.wait(oLock, [&] { return m_bStop.load() || (lWorker = TakeSlot()) != 0; });
            }
            if (m_bStop.load()) return;
            Work(lWorker);
            bJustWorked = true;
            if (m_lRunning.fetch_sub(1) == 1) {
                {
                    std::lock_guard<std::mutex> oLock(m_oMutex);
                }
                m_oDone.notify_all();
            }
        }
    }

    // Takes pieces until none is left or one has thrown.
    void Work(long lWorker)
    {
        const std::function<void(std::size_t, long)>& fnPiece = *m_pfnPiece;
        while (!m_bFailed.load()) {
            const std::size_t nPiece = m_nNext.fetch_add(1);
            if (nPiece >= m_nPieces) break;
            try {
                fnPiece(nPiece, lWorker);
            } catch (...) {
                std::lock_guard<std::mutex> oLock(m_oErrorMutex);
                if (!m_pError || nPiece < m_nErrorPiece) {
                    m_pError = std::current_exception();
                    m_nErrorPiece = nPiece;
                }
                m_bFailed.store(true);
            }
        }
    }

    std::mutex m_oCommandMutex;  // held by the running command
    std::mutex m_oMutex;         // for sleeping and waking only
    std::condition_variable m_oWake, m_oDone;
    std::vector<std::thread> m_aoThreads;
    std::atomic<bool> m_bStop{false};
    const std::function<void(std::size_t, long)>* m_pfnPiece = nullptr;
    std::size_t m_nPieces = 0;
    long m_lHelpers = 0;                  // threads besides the caller in the current command
    std::atomic<long> m_lOpenSlots{0};    // of those, the ones not yet taken up
    std::atomic<long> m_lRunning{0};      // and the ones that have not reported back
    std::atomic<long> m_lAwake{0};        // threads waiting awake for a slot
    std::atomic<std::size_t> m_nNext{0};  // next piece to hand out
    std::atomic<bool> m_bFailed{false};   // a piece has thrown
    std::mutex m_oErrorMutex;
    std::exception_ptr m_pError;          // of the lowest piece that threw
    std::size_t m_nErrorPiece = 0;
};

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
    const long lCores = static_cast<long>(std::thread::hardware_concurrency());
    return lCores > 0 ? lCores : 1;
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
    if (lWorkers <= 1 || nPieces == 1 || t_bInCommand || !Pool().TryAcquire()) {
        for (std::size_t nPiece = 0; nPiece < nPieces; ++nPiece) fnPiece(nPiece, 0);
        return;
    }
    Pool().RunAcquired(nPieces, lWorkers, fnPiece);
}
