// Period search by phase dispersion: the measurements are folded on each trial period,
// spread over phase bins, and the spread of the velocities within the bins is summed;
// the trial period of the smallest sum wins. Trials run in steps of 0.01 days.
#pragma once

#include "foundation/OptimizationClass.h"

#include <memory>
#include <utility>
#include <vector>

class CPDM : public COptimization {
public:
    // The step between trial periods, in days.
    static constexpr double PERIOD_STEP = 0.01;

    // One zeroed parameter record: the trial period in days.
    CPDM();
    ~CPDM();

    // fStart is overwritten by the scan; lSteps is kept but not used by it.
    void SetPeriodRange(long lSteps, double fStart, double fLowerLimit, double fUpperLimit);
    void SetNumberBins(long lNumberBins);
    void GetCurrentPeriod(double& fPeriod);
    void GetPeriod(double& fPeriod);

    // Sum over the filled bins of (largest - smallest velocity) for the current trial.
    // A trial that cannot be folded (period not above 0, fewer than one bin) costs
    // +infinity, so it never wins.
    double CostFunction() override;

    // Tries the lower limit, then every 0.01 days up to the last trial below the upper
    // limit, and keeps the first trial of the smallest cost. False, with nothing
    // changed, for fewer than one bin; false as well when no trial period was above 0.
    // The trials' costs are taken on every core; the best is chosen in the order of the
    // trials.
    bool ScanPeriods();

protected:
    // A cost of this class for one thread of the scan, with scratch of its own.
    std::unique_ptr<CGridWorker> NewCostWorker() const override;

private:
    class CCostWorker;
    // (bin, velocity) of each measurement, the scratch of one cost.
    typedef std::vector<std::pair<long, double>> TBinned;
    // CostFunction at the trial period P; reads nothing but the data and the bins, so
    // that several threads may take costs at once, each with its own scratch.
    double CostOfPeriod(double P, TBinned& aoBinned) const;
    // The scan on the calling thread, trial after trial through CostFunction.
    bool ScanPeriodsOneByOne();

    long m_lNumberBins;  // number of phase bins
};
