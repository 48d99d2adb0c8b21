// The heavy commands on several workers: the orbit grid and its refinement, the period
// scan, the line search and the correlation give, with 1, 2 and 7 workers, the very bits
// of the search on one core, also where costs tie, Kepler's equation has no solution or a
// measurement is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SyntheticOrbit.h"
#include "SyntheticSpectrum.h"
#include "analysis/CrossCorrelationClass.h"
#include "analysis/OrbitalElementsClass.h"
#include "analysis/PDMClass.h"
#include "analysis/SpectrumClass.h"
#include "foundation/DetermineLocaleExtremaClass.h"
#include "foundation/WorkerPoolClass.h"
#include "platform/system/SysUtils.h"
#include "tests/WorkerCounts.h"

// The spectrum's fitted lines, for the comparison.
struct CSpectrumProbe {
    static const CSpectralLine& Line(const CSpectrum& oSpectrum, long i)
    {
        bool bFound = false;
        const CSpectralLine* pLine = oSpectrum.m_oSpectralLineContainer.GetSpectralLine(i, bFound);
        return *pLine;
    }
};

namespace {

std::uint64_t Bits(double f)
{
    std::uint64_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Equal to the bit (NaN included), as the search on one core gives them.
#define EXPECT_SAME_BITS(want, got) EXPECT_EQ(Bits(want), Bits(got)) << "want " << (want) << " got " << (got)

// The state of an optimisation that a search leaves.
struct SState {
    std::vector<SOptimizationParameter> aoRecords;
    double fMinimumCost;
    double fCurrentCost;
};

void ExpectSameState(const SState& oWant, const SState& oGot)
{
    ASSERT_EQ(oWant.aoRecords.size(), oGot.aoRecords.size());
    for (std::size_t k = 0; k < oWant.aoRecords.size(); ++k) {
        SCOPED_TRACE("record " + std::to_string(k));
        EXPECT_SAME_BITS(oWant.aoRecords[k].fValue, oGot.aoRecords[k].fValue);
        EXPECT_SAME_BITS(oWant.aoRecords[k].fBestValue, oGot.aoRecords[k].fBestValue);
    }
    EXPECT_SAME_BITS(oWant.fMinimumCost, oGot.fMinimumCost);
    EXPECT_SAME_BITS(oWant.fCurrentCost, oGot.fCurrentCost);
}

// The optimisation's state open to the tests. With bShared false the grid search keeps to
// the calling thread, as a subclass of its own does: the search on one core.
template <class TBase>
class COpen : public TBase {
public:
    explicit COpen(bool bShared) : m_bShared(bShared) {}
    SState State() const { return {this->m_paoParameters, this->m_fMinimumCost, this->m_fCurrentCost}; }

protected:
    std::unique_ptr<COptimization::CGridWorker> NewGridWorker() const override
    {
        return m_bShared ? this->NewCostWorker() : nullptr;
    }

private:
    bool m_bShared;
};

// Limits of the six elements (omega in degrees) and their steps.
struct SOrbitCase {
    const char* pcName;
    CMeasuredDataArray (*fnData)();
    double afLower[6];
    double afUpper[6];
    long alSteps[6];
};

const synthetic_orbit::SBinary BINARY = {12.5, 2450003.2, 0.3, 120.0, 45.0, -12.0};

// 40 measurements: enough for the Kepler solutions to be shared out as well.
CMeasuredDataArray BinaryData() { return synthetic_orbit::Measure(BINARY, 40, 2450000.0, 100.0, 1.0, 7); }

// No orbit in the velocities: with a1 sin i at 0 every P, T0, e and omega costs the same.
CMeasuredDataArray FlatData()
{
    CMeasuredDataArray oData = synthetic_orbit::Measure(BINARY, 40, 2450000.0, 100.0, 1.0, 8);
    for (long i = 0; i < oData.GetArraySize(); ++i) oData.SetY(i, 5.0 + 0.25 * static_cast<double>(i % 3));
    return oData;
}

// One velocity that is not a number makes every cost NaN.
CMeasuredDataArray DataWithNaN()
{
    CMeasuredDataArray oData = BinaryData();
    oData.SetY(17, std::numeric_limits<double>::quiet_NaN());
    return oData;
}

const SOrbitCase ORBIT_CASES[] = {
    // A binary in the data, the grid around it.
    {"binary", BinaryData, {10.0, 2450000.0, 0.0, 0.0, 1e6, -30.0}, {15.0, 2450012.0, 0.6, 360.0, 1e7, 10.0},
     {3, 3, 2, 3, 2, 5}},
    // Ties everywhere at a1 sin i = 0, and eccentricities up to 1, which have no Kepler solution.
    {"ties and failed solutions", FlatData, {10.0, 2450000.0, 0.5, 0.0, 0.0, 4.0},
     {15.0, 2450012.0, 1.0, 360.0, 1e6, 6.0}, {3, 2, 2, 3, 2, 4}},
    // Every cost NaN: no grid point wins, the start stays.
    {"a velocity not a number", DataWithNaN, {10.0, 2450000.0, 0.0, 0.0, 1e6, -30.0},
     {15.0, 2450012.0, 0.6, 360.0, 1e7, 10.0}, {2, 2, 2, 2, 2, 2}},
    // One element held (0 steps) and the start at the middle of each range.
    {"an element held", BinaryData, {12.5, 2450000.0, 0.0, 0.0, 1e6, -30.0},
     {12.5, 2450012.0, 0.9, 360.0, 1e7, 10.0}, {0, 4, 3, 3, 2, 3}},
};

using COpenOrbit = COpen<COrbitalElements>;

void ConfigureOrbit(COrbitalElements& oOrbit, const SOrbitCase& oCase)
{
    oOrbit.SetDataArray(oCase.fnData());
    for (int i = 0; i < 6; ++i) {
        const double fStart = oCase.alSteps[i] == 0 ? oCase.afLower[i] : 0.5 * (oCase.afLower[i] + oCase.afUpper[i]);
        oOrbit.SetParameter(static_cast<char>(i), false, oCase.alSteps[i], fStart, oCase.afLower[i],
                            oCase.afUpper[i]);
    }
    oOrbit.SetNumberParameters(NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
}

// The grid search, then the refinement: the states after each.
void FitOrbit(COpenOrbit& oOrbit, const SOrbitCase& oCase, SState& oAfterGrid, SState& oAfterRefinement)
{
    ConfigureOrbit(oOrbit, oCase);
    oOrbit.Optimize();
    oAfterGrid = oOrbit.State();
    oOrbit.Refine();
    oAfterRefinement = oOrbit.State();
}

}  // namespace

TEST(ParallelCommands, OrbitFitGivesTheBitsOfOneCore)
{
    for (const SOrbitCase& oCase : ORBIT_CASES) {
        SCOPED_TRACE(oCase.pcName);
        SState oWantGrid, oWantRefinement;
        {
            const CWorkers oOneCore(1);
            COpenOrbit oOrbit(false);
            FitOrbit(oOrbit, oCase, oWantGrid, oWantRefinement);
        }
        for (long lWorkers : WORKER_COUNTS) {
            SCOPED_TRACE(std::to_string(lWorkers) + " workers");
            const CWorkers oWorkers(lWorkers);
            COpenOrbit oOrbit(true);
            SState oGrid, oRefinement;
            FitOrbit(oOrbit, oCase, oGrid, oRefinement);
            ExpectSameState(oWantGrid, oGrid);
            ExpectSameState(oWantRefinement, oRefinement);
        }
    }
}

TEST(ParallelCommands, OrbitCasesMeetTiesFailedSolutionsAndNaN)
{
    // The cases do what their names say on one core: the first of many equal costs wins,
    // trials without a Kepler solution occur, and a NaN keeps the start.
    const CWorkers oOneCore(1);
    COpenOrbit oTies(false);
    ConfigureOrbit(oTies, ORBIT_CASES[1]);
    oTies.Optimize();
    const SState oState = oTies.State();
    EXPECT_EQ(oState.aoRecords[4].fBestValue, 0.0);  // a1 sin i at 0: P, T0, e, omega tie
    EXPECT_EQ(oState.aoRecords[0].fBestValue, 10.0); // the first of them in the scan
    EXPECT_EQ(oState.aoRecords[2].fBestValue, 0.5);
    double fNu;
    EXPECT_FALSE(SolveKeplerEquation(2450001.0, 2450000.0, 10.0, 1.0, fNu));

    COpenOrbit oNaN(false);
    ConfigureOrbit(oNaN, ORBIT_CASES[2]);
    oNaN.Optimize();
    EXPECT_TRUE(std::isnan(oNaN.State().fMinimumCost));
    EXPECT_EQ(oNaN.State().aoRecords[0].fBestValue, 12.5);  // the start
}

TEST(ParallelCommands, OrbitFitAfterAFailedStartGivesTheBitsOfOneCore)
{
    // The start itself has no Kepler solution (e = 1): its cost is +infinity and any
    // solvable grid point wins.
    SOrbitCase oCase = ORBIT_CASES[0];
    oCase.afLower[2] = 1.0;
    oCase.afUpper[2] = 1.0;
    oCase.alSteps[2] = 0;
    oCase.afLower[3] = 0.0;
    SState oWantGrid, oWantRefinement;
    {
        const CWorkers oOneCore(1);
        COpenOrbit oOrbit(false);
        FitOrbit(oOrbit, oCase, oWantGrid, oWantRefinement);
    }
    EXPECT_EQ(oWantGrid.fMinimumCost, std::numeric_limits<double>::infinity());
    for (long lWorkers : WORKER_COUNTS) {
        SCOPED_TRACE(std::to_string(lWorkers) + " workers");
        const CWorkers oWorkers(lWorkers);
        COpenOrbit oOrbit(true);
        SState oGrid, oRefinement;
        FitOrbit(oOrbit, oCase, oGrid, oRefinement);
        ExpectSameState(oWantGrid, oGrid);
        ExpectSameState(oWantRefinement, oRefinement);
    }
}

TEST(ParallelCommands, OrbitGridWithAZeroPeriodEndsAsOnOneCore)
{
    // A period of 0 at the first grid point ends the command with the state the search on
    // one core leaves there.
    SOrbitCase oCase = ORBIT_CASES[0];
    oCase.afLower[0] = 0.0;
    SState oWant;
    {
        const CWorkers oOneCore(1);
        COpenOrbit oOrbit(false);
        ConfigureOrbit(oOrbit, oCase);
        EXPECT_THROW(oOrbit.Optimize(), EZeroDivide);
        oWant = oOrbit.State();
    }
    for (long lWorkers : WORKER_COUNTS) {
        SCOPED_TRACE(std::to_string(lWorkers) + " workers");
        const CWorkers oWorkers(lWorkers);
        COpenOrbit oOrbit(true);
        ConfigureOrbit(oOrbit, oCase);
        EXPECT_THROW(oOrbit.Optimize(), EZeroDivide);
        ExpectSameState(oWant, oOrbit.State());
    }
}

namespace {

using COpenPDM = COpen<CPDM>;

struct SPDMCase {
    const char* pcName;
    CMeasuredDataArray (*fnData)();
    long lBins;
    double fFrom, fTo;
};

CMeasuredDataArray PDMData() { return synthetic_orbit::Measure(BINARY, 300, 2450000.0, 200.0, 1.0, 11); }

// Velocities of three values only: many trial periods spread them alike.
CMeasuredDataArray CoarseData()
{
    CMeasuredDataArray oData = PDMData();
    for (long i = 0; i < oData.GetArraySize(); ++i) oData.SetY(i, static_cast<double>(i % 3));
    return oData;
}

CMeasuredDataArray PDMDataWithNaN()
{
    CMeasuredDataArray oData = PDMData();
    oData.SetY(5, std::numeric_limits<double>::quiet_NaN());
    return oData;
}

const SPDMCase PDM_CASES[] = {
    {"binary", PDMData, 100, 5.0, 20.0},
    {"ties", CoarseData, 4, 1.0, 9.0},
    {"one bin: every trial the same", PDMData, 1, 1.0, 3.0},
    {"a velocity not a number", PDMDataWithNaN, 50, 5.0, 8.0},
    {"the lower limit only", PDMData, 30, 30.0, 25.0},
};

SState ScanPeriods(COpenPDM& oPDM, const SPDMCase& oCase)
{
    oPDM.SetDataArray(oCase.fnData());
    oPDM.SetPeriodRange(oCase.lBins, 0.5 * (oCase.fFrom + oCase.fTo), oCase.fFrom, oCase.fTo);
    oPDM.SetNumberBins(oCase.lBins);
    oPDM.SetNumberParameters(1);
    oPDM.ScanPeriods();
    return oPDM.State();
}

}  // namespace

TEST(ParallelCommands, PeriodScanGivesTheBitsOfOneCore)
{
    for (const SPDMCase& oCase : PDM_CASES) {
        SCOPED_TRACE(oCase.pcName);
        SState oWant;
        {
            const CWorkers oOneCore(1);
            COpenPDM oPDM(false);
            oWant = ScanPeriods(oPDM, oCase);
        }
        for (long lWorkers : WORKER_COUNTS) {
            SCOPED_TRACE(std::to_string(lWorkers) + " workers");
            const CWorkers oWorkers(lWorkers);
            COpenPDM oPDM(true);
            ExpectSameState(oWant, ScanPeriods(oPDM, oCase));
        }
    }
}

namespace {

// Absorption lines on a continuum of 1, or emission lines on a dark background, with noise.
synthetic::SSpectrum LineSpectrum(bool bEmission)
{
    std::vector<synthetic::SLine> aoLines;
    for (int i = 0; i < 12; ++i)
        aoLines.push_back({6531.0 + 6.0 * i, 0.3 + 0.05 * (i % 4), (bEmission ? 1.0 : -1.0) * (0.2 + 0.05 * (i % 5))});
    return synthetic::Make(800, 6530.0, 0.1, aoLines, 0.01, 99, bEmission ? 0.0 : 1.0);
}

// The line search on one core, written out: each extremum's window fitted in turn.
struct SOneCoreLine {
    bool bFitted;
    std::unique_ptr<CSpectralLine> pLine;
};
std::vector<SOneCoreLine> SearchOnOneCore(const synthetic::SSpectrum& oData, long lWidth, double fSensitivity,
                                          bool bEmission)
{
    const long n = static_cast<long>(oData.afWavelength.size());
    CMeasuredDataArray oSeries;
    oSeries.SetData(oData.afIntensity.data(), oData.afIntensity.data(), n);
    std::vector<long> alExtrema(n);
    long lExtrema = 0;
    DetermineLocaleExtrema(lWidth, fSensitivity, oSeries, alExtrema.data(), lExtrema, bEmission);
    std::vector<SOneCoreLine> aoLines;
    for (long e = 0; e < lExtrema; ++e) {
        const long c = alExtrema[e];
        const long lFirst = std::max(c - lWidth / 2, 0L);
        const long lLast = std::min(c + lWidth / 2, n - 1);
        CMeasuredDataArray oWindow;
        oWindow.SetData(oData.afWavelength.data() + lFirst, oData.afIntensity.data() + lFirst, lLast - lFirst + 1);
        SOneCoreLine oLine{false, std::unique_ptr<CSpectralLine>(new CSpectralLine)};
        oLine.bFitted = oLine.pLine->Fit(oWindow, oData.afWavelength[c], bEmission);
        aoLines.push_back(std::move(oLine));
    }
    return aoLines;
}

}  // namespace

TEST(ParallelCommands, LineSearchGivesTheLinesOfOneCoreInTheirOrder)
{
    struct SSearch {
        long lWidth;
        double fSensitivity;
        bool bEmission;
    };
    // The real lines; every noise dip (with windows cut at both ends); emission lines.
    const SSearch aoSearches[] = {{24, 0.1, false}, {4, 0.001, false}, {20, 0.3, true}};
    for (const SSearch& oSearch : aoSearches) {
        const synthetic::SSpectrum oData = LineSpectrum(oSearch.bEmission);
        const long n = static_cast<long>(oData.afWavelength.size());
        SCOPED_TRACE("width " + std::to_string(oSearch.lWidth) + (oSearch.bEmission ? ", emission" : ""));
        std::vector<const CSpectralLine*> apWant;
        std::vector<SOneCoreLine> aoOneCore;
        {
            const CWorkers oOneCore(1);
            aoOneCore = SearchOnOneCore(oData, oSearch.lWidth, oSearch.fSensitivity, oSearch.bEmission);
        }
        for (const SOneCoreLine& oLine : aoOneCore)
            if (oLine.bFitted) apWant.push_back(oLine.pLine.get());
        ASSERT_GT(apWant.size(), 5u);
        for (long lWorkers : WORKER_COUNTS) {
            SCOPED_TRACE(std::to_string(lWorkers) + " workers");
            const CWorkers oWorkers(lWorkers);
            CSpectrum oSpectrum(nullptr);
            oSpectrum.SetValues(n, oData.afWavelength.data(), oData.afIntensity.data());
            if (oSearch.bEmission) oSpectrum.SetEmissionFlag();
            oSpectrum.FindSpectralLines(oSearch.lWidth, oSearch.fSensitivity);
            ASSERT_EQ(oSpectrum.GetSpectralLineCount(), static_cast<long>(apWant.size()));
            long lPreviousId = -1;
            for (long i = 0; i < oSpectrum.GetSpectralLineCount(); ++i) {
                const CSpectralLine& oGot = CSpectrumProbe::Line(oSpectrum, i);
                const CSpectralLine& oWant = *apWant[static_cast<std::size_t>(i)];
                EXPECT_SAME_BITS(oWant.GetCenter1(), oGot.GetCenter1());
                EXPECT_SAME_BITS(oWant.GetWidth(), oGot.GetWidth());
                // Offset and amplitude through the profile at the centre and a width away.
                for (double x : {oWant.GetCenter1(), oWant.GetCenter1() + oWant.GetWidth()}) {
                    double fWant, fGot;
                    oWant.GetValue(x, fWant);
                    oGot.GetValue(x, fGot);
                    EXPECT_SAME_BITS(fWant, fGot);
                }
                // The identifiers rise in the order of the lines, as they are made one by one.
                EXPECT_GT(oGot.GetId(), lPreviousId);
                lPreviousId = oGot.GetId();
            }
        }
    }
}

namespace {

CSpectrum* CorrelationSpectrum(double fVelocity)
{
    const double f = 1.0 + fVelocity / 299792.5;
    std::vector<synthetic::SLine> aoLines;
    for (int i = 0; i < 20; ++i) aoLines.push_back({4003.0 * f + 7.0 * i * f, 0.3, -0.4});
    const synthetic::SSpectrum oData = synthetic::Make(1500, 4000.0, 0.1, aoLines, 0.002, 5);
    CSpectrum* pSpectrum = new CSpectrum(nullptr);
    pSpectrum->SetValues(static_cast<long>(oData.afWavelength.size()), oData.afWavelength.data(),
                         oData.afIntensity.data());
    return pSpectrum;
}

}  // namespace

TEST(ParallelCommands, CorrelationGivesEachLagOfOneCore)
{
    const std::unique_ptr<CSpectrum> pSpectrum(CorrelationSpectrum(25.0)), pTemplate(CorrelationSpectrum(0.0));
    // Spans with and without a remainder of single shifts after the blocks.
    for (long lSpan : {100L, 203L}) {
        SCOPED_TRACE("span " + std::to_string(lSpan));
        CMeasuredDataArray oWant;
        double fWantVelocity;
        {
            const CWorkers oOneCore(1);
            CCrossCorrelation oCC;
            oCC.SetTemplate(pTemplate.get());
            oCC.SetSpectrum(pSpectrum.get());
            oCC.SetParameters(4010.0, 4140.0, 3, lSpan, 0.5);
            ASSERT_TRUE(oCC.Compute());
            oWant = oCC.GetCorrelationFunction();
            fWantVelocity = oCC.GetRadialVelocity();
        }
        for (long lWorkers : WORKER_COUNTS) {
            SCOPED_TRACE(std::to_string(lWorkers) + " workers");
            const CWorkers oWorkers(lWorkers);
            CCrossCorrelation oCC;
            oCC.SetTemplate(pTemplate.get());
            oCC.SetSpectrum(pSpectrum.get());
            oCC.SetParameters(4010.0, 4140.0, 3, lSpan, 0.5);
            ASSERT_TRUE(oCC.Compute());
            const CMeasuredDataArray oGot = oCC.GetCorrelationFunction();
            ASSERT_EQ(oGot.GetArraySize(), oWant.GetArraySize());
            for (long i = 0; i < oGot.GetArraySize(); ++i) {
                EXPECT_SAME_BITS(oWant.GetX(i), oGot.GetX(i));
                EXPECT_SAME_BITS(oWant.GetY(i), oGot.GetY(i));
            }
            EXPECT_SAME_BITS(fWantVelocity, oCC.GetRadialVelocity());
        }
    }
}
