// The period search by phase dispersion: the binned cost, the scan in steps of 0.01
// days, the refusal of unfoldable input, and a synthetic binary's period found.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SyntheticOrbit.h"
#include "analysis/PDMClass.h"

namespace {

// Records every trial period the scan evaluates.
class CRecordingPDM : public CPDM {
public:
    double CostFunction() override
    {
        double P;
        GetCurrentPeriod(P);
        m_afTrials.push_back(P);
        return CPDM::CostFunction();
    }
    double MinimumCost() const { return m_fMinimumCost; }
    std::vector<double> m_afTrials;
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
    // A period so large that the step no longer moves it ends the scan.
    ConfigureScan(oPDM, oData, 2, 1e17, 2e17);
    EXPECT_TRUE(oPDM.ScanPeriods());
    oPDM.GetPeriod(fPeriod);
    EXPECT_EQ(fPeriod, 1e17);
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
