// Derivative-free minimisation of a cost over a few bounded parameters: an exhaustive
// grid search followed, on request, by a local refinement with a halving step; the
// subclass supplies the parameters and the cost. Also Kepler's equation.
#pragma once

#include "foundation/MeasuredDataArrayClass.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

// One bounded parameter of an optimisation.
struct SOptimizationParameter {
    double fValue;       // where the next cost evaluation takes place
    double fBestValue;   // the best point found so far
    double fLowerLimit;  // lower end of the searched interval
    double fUpperLimit;  // upper end of the searched interval
    long lNumberSteps;   // grid steps over the interval; 0 keeps fValue (not varied)
    bool bFixed;         // held fixed by the owner, who then sets lNumberSteps to 0
};

class COptimization {
public:
    COptimization();

    void SetNumberParameters(long lNumberParameters);
    long GetNumberParameters() const;
    void ResetOptimization();
    bool IsOptimized() const;

    // Own copy of the measurements; from the first call on the optimiser is configured.
    void SetDataArray(const CMeasuredDataArray& oData);
    CMeasuredDataArray GetDataArray() const;
    CMeasuredDataArray& CopyDataArray(CMeasuredDataArray& oDestination) const;

    // The cost at the start point, then the grid search over all parameters; on every
    // core when the subclass gives workers (NewCostWorker), with the result of the search
    // on one.
    void Optimize();
    // One level of the grid search: parameter lDepth over its grid values, the deeper
    // parameters below each of them (the last parameter varies fastest).
    void GridSearch(long lDepth);
    // Probes each varied parameter to both sides of the best point with a halving
    // step until a whole pass makes no move.
    void Refine();

    // The cost of the parameters' current fValue against m_oDataArray, lower being better.
    virtual double CostFunction() = 0;

protected:
    // Only the subclasses are destroyed, each through its own type.
    ~COptimization() = default;

    // The cost as one thread of a search on several threads takes it, on its own parameter
    // values and scratch, while the other threads take theirs.
    class CGridWorker {
    public:
        // oCostClass: the class whose CostFunction the worker takes.
        explicit CGridWorker(const std::type_info& oCostClass) : m_oCostClass(oCostClass) {}
        virtual ~CGridWorker() = default;
        // CostFunction() of the optimisation as it stood when the worker was made, bit for
        // bit, with the parameters in use at pafValues (one value each).
        virtual double Cost(const double* pafValues) = 0;
        const std::type_info& CostClass() const { return m_oCostClass; }

    private:
        const std::type_info& m_oCostClass;
    };
    // A worker with the cost of the class that gives it, for one thread, made on the thread
    // that uses it, several at once, so it must only read this object; none (the default)
    // keeps the searches on the calling thread. The grid search on workers takes each
    // trial's cost with the lowest cost as it stood at the start: a cost that depends on the
    // lowest cost found must never be strictly below it then (twice a non-negative cost is
    // not).
    virtual std::unique_ptr<CGridWorker> NewCostWorker() const;
    // The worker that the searches take: NewCostWorker's where this object is of the very
    // class whose cost it takes, none for a subclass of that class. A worker computes that
    // class's cost on a copy or a view of it, not through CostFunction, so a subclass with a
    // cost function of its own cannot be copied as its base's worker: the searches would take
    // the base's cost on the workers. Such a subclass stays on the calling thread, where its
    // own CostFunction is called; one that keeps its base's cost may give the base's workers
    // by overriding this.
    virtual std::unique_ptr<CGridWorker> NewGridWorker() const;

    long m_lNumberParameters;           // parameters in use, the first ones of m_paoParameters
    bool m_bIsOptimizationConfigured;   // a data array has been set
    bool m_bIsOptimized;                // a grid search has run since the last reset
    double m_fMinimumCost;              // lowest cost found
    // m_fMinimumCost holds a cost of the current search (from its first evaluation on),
    // not one left by an earlier search or other data.
    bool m_bHasMinimumCost;
    double m_fCurrentCost;              // cost of the latest grid point
    CMeasuredDataArray m_oDataArray;    // own copy of the measurements
    // Counts the data arrays set, so that a subclass can tell results it cached for
    // the measurements from stale ones.
    unsigned long m_ulDataArrayVersion;
    // One record per parameter the subclass knows; its constructor sizes the vector,
    // and m_lNumberParameters never exceeds its size.
    std::vector<SOptimizationParameter> m_paoParameters;

private:
    void EvaluateGridPoint();
    // GridSearch(0) with the grid points shared out to the workers of NewGridWorker, their
    // best combined in the order of the scan; false, with nothing changed, where that
    // cannot be done (no workers, a negative number of steps, a piece that threw).
    bool GridSearchOnWorkers();
    // The grid values of record lDepth, kept while its limits and steps stay the same;
    // nullptr for a grid too fine to keep.
    const double* GridValues(long lDepth);

    // Grid values of one level of the search: the grid search passes over the deeper
    // levels again and again.
    struct SGridLevel {
        std::uint64_t aulKey[3] = {0, 0, 0};  // lower and upper limit (bits), steps
        std::vector<double> afValues;         // GetValueAtIndex of each index
    };
    std::vector<SGridLevel> m_aoGridLevels;
};

// True anomaly fNu (radians, in [0, 2 pi)) at time t of an elliptical orbit with time
// of periastron T0, period P (same time unit as t) and eccentricity e. Newton's
// iteration starts at pi (e >= 0.8) or at the mean anomaly; when that fails (50 steps,
// a value that is not finite) it is run again from pi on the mean anomaly reduced to
// one revolution. False when that fails too, for e >= 1 or a time or eccentricity that
// is not finite; fNu is then not to be used. P = 0 raises EZeroDivide.
bool SolveKeplerEquation(double t, double T0, double P, double e, double& fNu);

// SolveKeplerEquation for the n times pafT at one T0, P and e, the anomalies in pafNu, bit
// for bit; solving several at a time is faster. False as soon as one has no solution
// (pafNu is then not to be used); P = 0 with n > 0 raises EZeroDivide.
bool SolveKeplerEquations(const double* pafT, std::size_t n, double T0, double P, double e, double* pafNu);
