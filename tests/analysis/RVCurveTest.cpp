// The radial-velocity plot: folding on the fitted period, the stable time order, the
// crosses, and the model curve over exactly the measured range.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "analysis/RVCurveClass.h"
#include "platform/graphics/RecordingCanvas.h"

namespace {

class CTestCurve : public CRVCurve {
public:
    using CRVCurve::CRVCurve;
    const std::vector<double>& GraphX() const { return m_pafGraphX; }
    const std::vector<double>& GraphY() const { return m_pafGraphY; }
};

CMeasuredDataArray Data(const std::vector<double>& afT, const std::vector<double>& afV)
{
    CMeasuredDataArray oData;
    oData.SetData(afT.data(), afV.data(), static_cast<long>(afT.size()));
    return oData;
}

// A fit whose elements are fixed at the given values and that has "run" (one grid
// point), so that its best and current values are these.
void FixedFit(COrbitalElements& oOrbit, const CMeasuredDataArray& oData, double P, double T0)
{
    oOrbit.SetDataArray(oData);
    const double afValue[6] = {P, T0, 0.2, 45.0, 5e6, 3.0};
    for (int i = 0; i < 6; ++i)
        oOrbit.SetParameter(static_cast<char>(i), true, 0, afValue[i], afValue[i], afValue[i]);
    oOrbit.SetNumberParameters(NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
    oOrbit.Optimize();
}

struct SFixture {
    SFixture() : oImage(600, 400), oCurve(&oImage) { oImage.SetCanvas(&oCanvas); }
    TRecordingCanvas oCanvas;
    TImage oImage;
    CTestCurve oCurve;

    // Centres of the crosses (both diagonals, 2 pixels each way) drawn in black.
    std::vector<TPoint> Crosses() const
    {
        std::vector<TPoint> aoCentres;
        for (const TRecordingCanvas::SLine& oLine : oCanvas.Lines)
            if (oLine.Color != clBlue && oLine.From.x - oLine.To.x == 4 && oLine.From.y - oLine.To.y == 4)
                aoCentres.push_back(TPoint{(oLine.From.x + oLine.To.x) / 2, (oLine.From.y + oLine.To.y) / 2});
        return aoCentres;
    }
    std::vector<TRecordingCanvas::SLine> CurveLines() const
    {
        std::vector<TRecordingCanvas::SLine> aoLines;
        for (const TRecordingCanvas::SLine& oLine : oCanvas.Lines)
            if (oLine.Color == clBlue) aoLines.push_back(oLine);
        return aoLines;
    }
};

}  // namespace

TEST(RVCurve, PhasePlotFoldsOnTheFittedPeriodFromDateZero)
{
    SFixture f;
    const CMeasuredDataArray oData = Data({13.0, 18.0, 20.0}, {1.0, 2.0, 3.0});
    COrbitalElements oOrbit;
    FixedFit(oOrbit, oData, 10.0, 0.0);
    f.oCurve.SetOrbitalElements(&oOrbit);
    f.oCurve.SetDataArray(oData);
    f.oCurve.Draw(400, 600, true);
    // Folded 0.3, 0.8, 0.0, then sorted: 0.0 (time 20), 0.3, 0.8.
    ASSERT_EQ(f.oCurve.GraphX().size(), 3u);
    EXPECT_NEAR(f.oCurve.GraphX()[0], 0.0, 1e-12);
    EXPECT_NEAR(f.oCurve.GraphX()[1], 0.3, 1e-12);
    EXPECT_NEAR(f.oCurve.GraphX()[2], 0.8, 1e-12);
    EXPECT_EQ(f.oCurve.GraphY()[0], 3.0);
    EXPECT_EQ(f.oCurve.GraphY()[1], 1.0);
    // The x label stays the time's.
    EXPECT_EQ(f.oCanvas.FindTexts("Julian date").size(), 1u);
    EXPECT_EQ(f.oCanvas.FindTexts("radial velocity").size(), 1u);
}

TEST(RVCurve, PointsAreSortedStablyByTimeAndTheDataStayUnchanged)
{
    SFixture f;
    const CMeasuredDataArray oData = Data({3.0, 1.0, 2.0, 1.0}, {30.0, 10.0, 20.0, 11.0});
    f.oCurve.SetDataArray(oData);
    f.oCurve.Draw(400, 600, false);
    EXPECT_EQ(f.oCurve.GraphX(), (std::vector<double>{1.0, 1.0, 2.0, 3.0}));
    EXPECT_EQ(f.oCurve.GraphY(), (std::vector<double>{10.0, 11.0, 20.0, 30.0}));
    // Without a fit: four crosses and the axes, no model curve.
    EXPECT_EQ(f.Crosses().size(), 4u);
    EXPECT_TRUE(f.CurveLines().empty());
    // Drawing again starts from the measurements as given.
    f.oCanvas.Clear();
    f.oCurve.Draw(400, 600, false);
    EXPECT_EQ(f.oCurve.GraphY(), (std::vector<double>{10.0, 11.0, 20.0, 30.0}));
}

TEST(RVCurve, ModelCurveRunsThroughMeasurementsOnTheOrbitFromFirstToLast)
{
    // Velocities exactly on the fitted orbit: the curve starts at the leftmost cross and
    // ends at the rightmost one, in the time plot and (only over the phases present)
    // in the phase plot.
    COrbitalElements oOrbit;
    const std::vector<double> afT = {102.0, 100.5, 104.0, 106.5};
    FixedFit(oOrbit, Data(afT, {0.0, 0.0, 0.0, 0.0}), 10.0, 100.0);
    SOrbitalElements E;
    oOrbit.GetOrbitalElements(E);
    std::vector<double> afV;
    for (double t : afT) afV.push_back(oOrbit.GetRadialVelocity(t, E));
    const CMeasuredDataArray oData = Data(afT, afV);

    for (bool bPhase : {false, true}) {
        SCOPED_TRACE(bPhase ? "phase plot" : "time plot");
        SFixture f;
        f.oCurve.SetOrbitalElements(&oOrbit);
        f.oCurve.SetDataArray(oData);
        f.oCurve.Draw(400, 600, bPhase);

        std::vector<TPoint> aoCrosses = f.Crosses();
        ASSERT_EQ(aoCrosses.size(), 4u);
        std::sort(aoCrosses.begin(), aoCrosses.end(), [](const TPoint& a, const TPoint& b) { return a.x < b.x; });
        const std::vector<TRecordingCanvas::SLine> aoCurve = f.CurveLines();
        ASSERT_GT(aoCurve.size(), 100u);
        EXPECT_EQ(aoCurve.front().From.x, aoCrosses.front().x);
        EXPECT_NEAR(aoCurve.front().From.y, aoCrosses.front().y, 1);
        EXPECT_EQ(aoCurve.back().To.x, aoCrosses.back().x);
        EXPECT_NEAR(aoCurve.back().To.y, aoCrosses.back().y, 1);
        for (const auto& oLine : aoCurve) {
            EXPECT_GE(oLine.From.x, aoCrosses.front().x);
            EXPECT_LE(oLine.To.x, aoCrosses.back().x);
        }
    }
}

TEST(RVCurve, FewerThanTwoMeasurementsDrawNothing)
{
    SFixture f;
    f.oCurve.SetDataArray(Data({5.0}, {1.0}));
    f.oCurve.Draw(400, 600, false);
    EXPECT_TRUE(f.oCanvas.Lines.empty());
    EXPECT_TRUE(f.oCanvas.Texts.empty());
    f.oCurve.SetDataArray(CMeasuredDataArray());
    f.oCurve.Draw(400, 600, true);
    EXPECT_TRUE(f.oCanvas.Lines.empty());
}
