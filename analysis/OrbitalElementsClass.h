// Orbit of a single-lined spectroscopic binary fitted to radial velocities over time:
// the Keplerian velocity model, its least-squares cost for the grid search, and the
// element record with semi-amplitude and scatter.
#pragma once

#include "foundation/OptimizationClass.h"

#include <cstdint>
#include <memory>
#include <vector>

// The fit works on the first six parameters (P, T0, e, omega, a1 sin i, gamma).
constexpr long NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT = 6;

// Fitted or limiting orbital elements as the windows see them.
struct SOrbitalElements {
    double fP;       // period, days
    double fT0;      // time of periastron, Julian date
    double fE;       // eccentricity
    double fOmega;   // longitude of periastron, degrees
    double fK1;      // semi-amplitude of component 1, km/s
    double fK2;      // semi-amplitude of component 2, km/s
    double fA1SinI;  // projected semi-major axis of component 1, km
    double fA2SinI;  // projected semi-major axis of component 2, km
    double fGamma;   // systemic velocity, km/s
    double fRMS;     // root-mean-square residual of the fit, km/s
    bool bTwoComponents;  // the record describes both components
};

class COrbitalElements : public COptimization {
public:
    // Seven zeroed parameter records: P, T0, e, omega (radians), a1 sin i, gamma, a2 sin i.
    COrbitalElements();
    ~COrbitalElements();

    // Configures record cIndex (0 .. 6; any other index is ignored). Omega (index 3) is
    // given in degrees and stored in radians. A fixed parameter gets 0 steps.
    void SetParameter(char cIndex, bool bFixed, long lSteps, double fValue, double fLowerLimit, double fUpperLimit);

    // Sum of squared residuals of the current parameter values. When Kepler's equation
    // fails for a measurement, twice the lowest cost the current search has found, or
    // +infinity before it has found any, so that such a trial never wins. Results are cached
    // per measurement on the exact parameter values, so a grid that varies a1 sin i and
    // gamma fastest re-solves nothing, and the costs of gamma's grid values are summed
    // together at its first; the value is bit for bit that of the formulas.
    double CostFunction() override;

    // Model velocity (km/s) at Julian date t for the elements (omega in degrees);
    // 0 when Kepler's equation fails there.
    double GetRadialVelocity(double t, SOrbitalElements oElements);

    // The record of the current values (fValue) and of the best values (fBestValue);
    // both take fRMS from the lowest cost found.
    void GetCurrentOrbitalElements(SOrbitalElements& oElements);
    void GetOrbitalElements(SOrbitalElements& oElements);

    // fK1, and fK2 for two components, from P, e and a sin i. A period of 0 raises
    // EZeroDivide; for |e| >= 1 (no bound orbit) the semi-amplitudes are 0.
    void ComputeSemiAmplitudes(SOrbitalElements& oElements);

    // e 0 .. 0.9, omega 0 .. 360, a1 sin i and a2 sin i 1000 .. 1e10; other fields untouched.
    void GetDefaultRanges(SOrbitalElements& oLower, SOrbitalElements& oUpper);
    // T0 over the measurement times, gamma over the measured velocities and, with
    // bWithPeriod, P from 0.5 to the time span; other fields untouched. Without any
    // measurement nothing is touched.
    void GetDataRanges(SOrbitalElements& oLower, SOrbitalElements& oUpper, bool bWithPeriod);

    // Number n of measurements with their times and residuals (measured - model of the
    // best values; the measured velocity where Kepler's equation fails), in new arrays
    // of n doubles that the caller receives. 0 and no arrays without measurements or
    // before a fit.
    long GetResiduals(std::unique_ptr<double[]>& pafTimes, std::unique_ptr<double[]>& pafResiduals);

    // The admissible ranges of a record: P >= 0, T0 >= 0, 0 <= e < 1, 100 <= a1 sin i
    // <= 1e15, -10000 <= gamma < 10000, 0 <= omega <= 360 (degrees); NaN fails.
    bool CheckRange(const SOrbitalElements& oElements);

protected:
    // The cost of a trial without a Kepler solution for some measurement: never below
    // the lowest cost of the current search, whose first evaluation has nothing to beat.
    double FailedTrialCost() const;

    // A copy of the fit for one thread of the grid search, with its own records and cache,
    // taking this class's cost.
    std::unique_ptr<CGridWorker> NewCostWorker() const override;

private:
    class CCostWorker;

    // Element record from the records' fValue (bBest false) or fBestValue (bBest true).
    void BuildElements(bool bBest, SOrbitalElements& oElements);

    // The cost of the current values when the cache cannot give it.
    double EvaluateCost();

    // Per-measurement state of the cost, valid for one data array (m_oDataArray) and
    // keyed on the bit patterns of the parameter records' fValue it was computed for.
    struct SCostCache {
        unsigned long ulDataVersion = 0;   // data array the cache belongs to
        bool bHasData = false;
        std::vector<double> afTimes;       // measurement times
        std::vector<double> afVelocities;  // measured velocities

        bool bHasAnomalies = false;
        std::uint64_t aulAnomalyKey[3] = {0, 0, 0};  // P, T0, e
        bool bBound = false;                          // |e| < 1: K1 = fAmplitudeFactor a1 sin i / 86400
        double fAmplitudeFactor = 0.0;                // 2 pi / P / sqrt(1 - e^2)
        bool bKeplerFailed = false;                   // some measurement has no solution
        std::vector<double> afNu;                     // true anomaly of each measurement

        bool bHasTerms = false;
        std::uint64_t aulTermKey[4] = {0, 0, 0, 0};  // P, T0, e, omega (radians)
        std::vector<double> afTerm;                   // cos(omega + nu) + e cos(omega)

        // Gamma's grid values, from the first on, and their costs at one P, T0, e, omega
        // and a1 sin i: the grid search asks for them one after the other.
        std::uint64_t aulGammaGridKey[3] = {0, 0, 0};  // gamma's lower and upper limit, steps
        std::size_t nRowSize = 0;                       // values of gamma in the row
        std::vector<double> afRowGamma;                 // and a few more, repeating the last
        bool bHasRow = false;
        std::uint64_t aulRowKey[5] = {0, 0, 0, 0, 0};  // P, T0, e, omega, a1 sin i
        std::vector<double> afRowCost;
        std::size_t nNextInRow = 0;                     // where the next call most likely is
    };
    SCostCache m_oCache;
};
