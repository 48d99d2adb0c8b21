// The machine's cores for the heavy commands: independent pieces of one command run on a few
// threads of the standard library, the calling thread among them, and the call returns when
// every piece is done. The callers combine the pieces' results in their own order, so a
// result does not depend on the number of workers.
#pragma once

#include <cstddef>
#include <functional>

class CWorkerPool {
public:
    // The most threads of one command.
    static const long MOST_WORKERS = 255;

    // The number of threads a command runs on, the calling thread included; 0 (at start)
    // stands for every core the process may run on. Tests set 1, 2 or 7.
    static void SetNumberWorkers(long lNumberWorkers);
    static long GetNumberWorkers();

    // The number of workers a command of nPieces pieces takes: GetNumberWorkers(), but
    // never more than there are pieces (at least 1).
    static long WorkersFor(std::size_t nPieces);

    // Calls fnPiece(piece, worker) for every piece 0 .. nPieces - 1, each once, in no fixed
    // order and on up to lWorkers threads (at most MOST_WORKERS); worker (0 .. lWorkers - 1) names the
    // thread, so that a piece may use scratch of its worker alone. Returns when every piece
    // has run. When pieces throw, the pieces above the lowest piece that threw are skipped,
    // those below it still run, and its exception is rethrown here: the one that a run on
    // one thread meets first. Pieces that run pieces themselves, and a second command on
    // another thread meanwhile, run them one after the other on their own thread (as
    // worker 0).
    static void Run(std::size_t nPieces, long lWorkers, const std::function<void(std::size_t, long)>& fnPiece);

    // nItems items of a command shared out as pieces for Run: runs of whole units of nUnit
    // items (the last unit may be short), in the items' order, nearly equal in length (the
    // first pieces one unit longer), a few per worker so that the workers finish together,
    // on at most lMostWorkers workers. A caller that combines the pieces' results in the
    // items' order gets the same results whatever the split.
    struct SPieces {
        std::size_t nPieces;  // for Run; 0 for no items
        long lWorkers;        // for Run
        std::size_t nItems, nUnit, nUnits;
        // The items of piece nPiece: First(nPiece) .. End(nPiece) - 1.
        std::size_t First(std::size_t nPiece) const;
        std::size_t End(std::size_t nPiece) const;
    };
    static SPieces Split(std::size_t nItems, std::size_t nUnit = 1, long lMostWorkers = MOST_WORKERS);
};
