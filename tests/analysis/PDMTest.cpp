// The period search by phase dispersion: the binned cost, the scan in steps of 0.01
// days, the refusal of unfoldable input, and a synthetic binary's period found.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "SyntheticOrbit.h"
#include "analysis/PDMClass.h"
#include "tests/WorkerCounts.h"

namespace {

// More trials than any scan of these tests takes: a scan that went on without end throws
// instead of hanging the test.
const std::size_t MOST_TRIALS = 200000;

// Records every trial period the scan evaluates, on the calling thread.
class CRecordingPDM : public CPDM {
public:
    double CostFunction() override
    {
        double P;
        GetCurrentPeriod(P);
        if (m_afTrials.size() >= MOST_TRIALS) throw std::runtime_error("the scan does not end");
        m_afTrials.push_back(P);
        return CPDM::CostFunction();
    }
    double MinimumCost() const { return m_fMinimumCost; }
    std::vector<double> m_afTrials;
};

// Counts the trial periods that the scan on the workers evaluates.
class CCountingPDM : public CPDM {
public:
    mutable std::atomic<std::size_t> m_nTrials{0};

protected:
    std::unique_ptr<CGridWorker> NewGridWorker() const override
    {
        return std::unique_ptr<CGridWorker>(new CCountingWorker(*this, NewCostWorker()));
    }

private:
    class CCountingWorker : public CGridWorker {
    public:
        CCountingWorker(const CCountingPDM& oPDM, std::unique_ptr<CGridWorker> pCost)
            : CGridWorker(typeid(CPDM)), m_oPDM(oPDM), m_pCost(std::move(pCost))
        {
        }
        double Cost(const double* pafValues) override
        {
            if (++m_oPDM.m_nTrials > MOST_TRIALS) throw std::runtime_error("the scan does not end");
            return m_pCost->Cost(pafValues);
        }

    private:
        const CCountingPDM& m_oPDM;
        std::unique_ptr<CGridWorker> m_pCost;
    };
};

CMeasuredDataArray Data(const std::vector<double>& afT, const std::vector<double>& afV)
{
    CMeasuredDataArray oData;
    oData.SetData(afT.data(), afV.data(), static_cast<long>(afT.size()));
    return oData;
}

// Configured as the main window does: data, range, bins, one parameter.
void ConfigureScan(CPDM& oPDM, const CMeasuredDataArray& oData, long lBins, double fFrom, double fTo)
{
    oPDM.SetDataArray(oData);
    oPDM.SetPeriodRange(lBins, (fFrom + fTo) * 0.5, fFrom, fTo);
    oPDM.SetNumberBins(lBins);
    oPDM.SetNumberParameters(1);
}

// Cost of one trial period.
double CostAt(CPDM& oPDM, const CMeasuredDataArray& oData, long lBins, double P)
{
    ConfigureScan(oPDM, oData, lBins, P, P);
    return oPDM.CostFunction();
}

}  // namespace

TEST(PDM, CostSumsTheSpreadWithinEachBin)
{
    CPDM oPDM;
    // Phases at P = 10 with 4 bins: 0 -> bin 0, 2.6 -> bin 1, 10 -> bin 0 (one period
    // later), 12.4 -> bin 0, 17.6 -> bin 3; the first measurement's time is the zero.
    const CMeasuredDataArray oData = Data({100.0, 102.6, 110.0, 112.4, 117.6}, {5.0, 1.0, 9.0, 6.0, -2.0});
    EXPECT_EQ(CostAt(oPDM, oData, 4, 10.0), 4.0);  // bin 0: 9 - 5; single bins add 0
    // One bin: the full spread of all velocities.
    EXPECT_EQ(CostAt(oPDM, oData, 1, 10.0), 11.0);
    EXPECT_EQ(CostAt(oPDM, oData, 1, 3.7), 11.0);
    // Measurements at the first measurement's time fall into bin 0 for every trial.
    const CMeasuredDataArray oSame = Data({50.0, 50.0, 50.0}, {1.0, 4.0, 2.5});
    for (double P : {0.3, 7.0, 123.4}) EXPECT_EQ(CostAt(oPDM, oSame, 8, P), 3.0) << P;
    // No measurement, no spread.
    EXPECT_EQ(CostAt(oPDM, CMeasuredDataArray(), 4, 10.0), 0.0);
}

TEST(PDM, ScanTriesEveryHundredthOfADayBelowTheUpperLimit)
{
    const CMeasuredDataArray oData = Data({0.0, 1.0, 2.5, 3.7}, {1.0, 2.0, 3.0, 4.0});
    CRecordingPDM oPDM;
    ConfigureScan(oPDM, oData, 2, 20.0, 20.05);
    ASSERT_TRUE(oPDM.ScanPeriods());
    // The lower limit twice (the start cost, then the first trial), then the steps;
    // after five additions of 0.01 the trial lies just above 20.05 and the scan stops.
    ASSERT_EQ(oPDM.m_afTrials.size(), 6u);
    EXPECT_EQ(oPDM.m_afTrials[0], 20.0);
    EXPECT_EQ(oPDM.m_afTrials[1], 20.0);
    EXPECT_EQ(oPDM.m_afTrials[5], 20.0 + 0.01 + 0.01 + 0.01 + 0.01);
    double fCurrent;
    oPDM.GetCurrentPeriod(fCurrent);
    EXPECT_GE(fCurrent, 20.05);

    // A lower limit not below the upper one tries only the lower limit.
    CRecordingPDM oSingle;
    ConfigureScan(oSingle, oData, 2, 30.0, 25.0);
    ASSERT_TRUE(oSingle.ScanPeriods());
    EXPECT_EQ(oSingle.m_afTrials.size(), 2u);
    double fPeriod;
    oSingle.GetPeriod(fPeriod);
    EXPECT_EQ(fPeriod, 30.0);

    // Equal costs everywhere (one bin): the shortest period stays.
    CRecordingPDM oFlat;
    ConfigureScan(oFlat, oData, 1, 20.0, 21.0);
    ASSERT_TRUE(oFlat.ScanPeriods());
    oFlat.GetPeriod(fPeriod);
    EXPECT_EQ(fPeriod, 20.0);
    EXPECT_EQ(oFlat.MinimumCost(), 3.0);
}

TEST(PDM, FindsThePeriodOfASyntheticBinary)
{
    const synthetic_orbit::SBinary oBinary = {37.3, 2452010.0, 0.2, 60.0, 35.0, 8.0};
    const CMeasuredDataArray oData = synthetic_orbit::Measure(oBinary, 60, 2452000.0, 400.0, 1.0, 99);
    CPDM oPDM;
    ConfigureScan(oPDM, oData, 60 / 3, 20.0, 60.0);
    ASSERT_TRUE(oPDM.ScanPeriods());
    double fPeriod;
    oPDM.GetPeriod(fPeriod);
    EXPECT_NEAR(fPeriod, 37.3, 0.1);
}

TEST(PDM, UnfoldableInputIsRefused)
{
    const CMeasuredDataArray oData = Data({0.0, 1.0, 2.5, 3.7}, {1.0, 2.0, 3.0, 4.0});
    double fPeriod;
    // Fewer than one bin: no scan at all, the record unchanged.
    for (long lBins : {0L, -3L}) {
        CRecordingPDM oPDM;
        ConfigureScan(oPDM, oData, lBins, 1.0, 2.0);
        EXPECT_FALSE(oPDM.ScanPeriods());
        EXPECT_TRUE(oPDM.m_afTrials.empty());
        oPDM.GetPeriod(fPeriod);
        EXPECT_EQ(fPeriod, 1.5);
        EXPECT_TRUE(std::isinf(oPDM.CostFunction()));
    }
    // Trial periods of 0 or below cost +infinity and never win...
    CPDM oPDM;
    ConfigureScan(oPDM, oData, 2, -0.5, 1.0);
    EXPECT_TRUE(oPDM.ScanPeriods());
    oPDM.GetPeriod(fPeriod);
    EXPECT_GT(fPeriod, 0.0);
    // ...and a range without any positive trial is refused.
    ConfigureScan(oPDM, oData, 2, -2.0, 0.0);
    EXPECT_FALSE(oPDM.ScanPeriods());
    ConfigureScan(oPDM, oData, 2, 0.0, 0.0);
    EXPECT_FALSE(oPDM.ScanPeriods());
}

TEST(PDM, ScanEndsAtTheTrialThatTheStepNoLongerMoves)
{
    // Beyond 2^47 days a step of 0.01 is below half the spacing of doubles and leaves the
    // trial where it is: the scan ends there, on one thread and on the workers alike.
    const double fStuck = 140737488355328.0;  // 2^47, where the spacing grows to 1/32
    const struct {
        const char* pcName;
        double fFrom, fTo;
        std::size_t nTrials;
        double fLast;
    } aoCases[] = {
        // Ten steps of one spacing (1/64 below 2^47), then stuck.
        {"moves, then stops moving", fStuck - 10.0 / 64.0, 2.0 * fStuck, 11, fStuck},
        {"never moves", 1e17, 2e17, 1, 1e17},
        {"never moves, the range as wide as it gets", 1e15, 1e300, 1, 1e15},
    };
    const CMeasuredDataArray oData = Data({0.0, 1.0, 2.5, 3.7, 9.1, 12.0}, {1.0, 2.0, 3.0, 4.0, -1.0, 0.5});
    for (const auto& oCase : aoCases) {
        SCOPED_TRACE(oCase.pcName);
        CRecordingPDM oOneByOne;
        ConfigureScan(oOneByOne, oData, 3, oCase.fFrom, oCase.fTo);
        bool bFound = false;
        ASSERT_NO_THROW(bFound = oOneByOne.ScanPeriods());
        EXPECT_TRUE(bFound);
        // The start cost, then each trial.
        ASSERT_EQ(oOneByOne.m_afTrials.size(), oCase.nTrials + 1);
        EXPECT_EQ(oOneByOne.m_afTrials.back(), oCase.fLast);
        double fWant, fCurrent;
        oOneByOne.GetPeriod(fWant);
        oOneByOne.GetCurrentPeriod(fCurrent);
        EXPECT_TRUE(fWant >= oCase.fFrom && fWant <= oCase.fLast) << fWant;
        EXPECT_EQ(fCurrent, oCase.fLast);
        for (long lWorkers : WORKER_COUNTS) {
            SCOPED_TRACE(std::to_string(lWorkers) + " workers");
            const CWorkers oWorkers(lWorkers);
            CCountingPDM oShared;
            ConfigureScan(oShared, oData, 3, oCase.fFrom, oCase.fTo);
            ASSERT_NO_THROW(bFound = oShared.ScanPeriods());
            EXPECT_TRUE(bFound);
            EXPECT_EQ(oShared.m_nTrials.load(), oCase.nTrials);
            double fGot;
            oShared.GetPeriod(fGot);
            EXPECT_EQ(fGot, fWant);
            oShared.GetCurrentPeriod(fCurrent);
            EXPECT_EQ(fCurrent, oCase.fLast);
        }
    }
}

TEST(PDMDeathTest, PeriodNeedsDataAndOneParameter)
{
    CPDM oPDM;
    double fPeriod;
    EXPECT_EXIT(oPDM.GetPeriod(fPeriod), ::testing::ExitedWithCode(3),
                "Assertion failed: m_bIsOptimizationConfigured && m_lNumberParameters == 1");
    oPDM.SetDataArray(Data({1.0}, {2.0}));
    oPDM.SetNumberParameters(2);
    EXPECT_EXIT(oPDM.ScanPeriods(), ::testing::ExitedWithCode(3), "PDMClass");
}
