// The plot base: tick computation, label shortening, the zoom window, extremes, and
// the plotted positions of axes, data and overlay curves on a recording canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/GraphClass.h"
#include "platform/graphics/RecordingCanvas.h"

namespace {

// A recording canvas that also counts the calls, to see how the data was drawn.
class CCountingCanvas : public TRecordingCanvas {
public:
    using TRecordingCanvas::Polyline;
    void Polyline(const TPoint aPoints[], int iCount) override
    {
        m_lPolylineCalls++;
        TRecordingCanvas::Polyline(aPoints, iCount);
    }
    void LineTo(int x, int y) override
    {
        m_lLineToCalls++;
        TRecordingCanvas::LineTo(x, y);
    }
    long m_lPolylineCalls = 0;
    long m_lLineToCalls = 0;
};

// A graph with a drawing entry of its own, as the spectrum and the curve plot have.
class CTestGraph : public CGraph {
public:
    explicit CTestGraph(TImage* pImage) : CGraph(pImage) {}
    void Draw(long lHeight, long lWidth)
    {
        m_lCanvasWidth = lWidth;
        m_lCanvasHeight = lHeight;
        DrawAxes("x", "y", m_fMinX, m_fMaxX, m_fMinY, m_fMaxY);
        DrawData();
    }
    void SetCanvasSize(long lHeight, long lWidth)
    {
        m_lCanvasWidth = lWidth;
        m_lCanvasHeight = lHeight;
    }
    long LeftMargin() const { return m_lLeftMargin; }
    long PlotWidth() const { return GetPlotWidth(); }
    long PlotHeight() const { return GetPlotHeight(); }
    void GetExtremes(double& fMinX, double& fMaxX, double& fMinY, double& fMaxY) const
    {
        fMinX = m_fMinX;
        fMaxX = m_fMaxX;
        fMinY = m_fMinY;
        fMaxY = m_fMaxY;
    }
};

struct SFixture {
    SFixture() : oImage(600, 400), oGraph(&oImage) { oImage.SetCanvas(&oCanvas); }
    CCountingCanvas oCanvas;
    TImage oImage;
    CTestGraph oGraph;
};

const long W = 600, H = 400, B = 33, P = 15, T = 4;

}  // namespace

// --- ticks and labels ----------------------------------------------------------------

TEST(AuxGraph, AxisTicks)
{
    struct SCase {
        double fMin, fMax;
        long n;
        double fFirst, fLast;
        long lEvery, lPhase;
        std::vector<double> afLabelled;
    };
    const SCase aoCases[] = {
        // decade 1, mantissa 7.3: step 0.5, a label every 2
        {0.0, 7.3, 15, 0.0, 7.5, 4, 0, {0, 2, 4, 6}},
        // decade 10, mantissa 3.77: step 2.5, labels at multiples of 10
        {6543.2, 6580.9, 16, 6542.5, 6582.5, 4, 1, {6550, 6560, 6570, 6580}},
        // h = -6: the phase is -6 mod 4 made non-negative
        {-3.0, 3.0, 12, -3.0, 3.0, 4, 2, {-2, 0, 2}},
        // mantissa 2: step 0.1 of the decade, a label every 0.5
        {0.0, 2.0, 20, 0.0, 2.0, 5, 0, {0, 0.5, 1, 1.5, 2}},
    };
    CAuxGraph oAux;
    for (const SCase& oCase : aoCases) {
        SCOPED_TRACE(oCase.fMin);
        double fFirst, fLast;
        long lEvery, lPhase;
        const long n = oAux.GetAxisTicks(oCase.fMin, oCase.fMax, fFirst, fLast, lEvery, lPhase);
        EXPECT_EQ(n, oCase.n);
        EXPECT_NEAR(fFirst, oCase.fFirst, 1e-9);
        EXPECT_NEAR(fLast, oCase.fLast, 1e-9);
        EXPECT_EQ(lEvery, oCase.lEvery);
        EXPECT_EQ(lPhase, oCase.lPhase);
        std::vector<double> afLabelled;
        for (long i = 0; i <= n; i++)
            if ((i + lPhase) % lEvery == 0) afLabelled.push_back(fFirst + (fLast - fFirst) / n * i);
        ASSERT_EQ(afLabelled.size(), oCase.afLabelled.size());
        for (size_t k = 0; k < afLabelled.size(); k++) EXPECT_NEAR(afLabelled[k], oCase.afLabelled[k], 1e-9);
    }
}

// A single visible sample, a flat spectrum, equal velocities or broken numbers: the
// ticks must still be a few finite intervals around the value.
TEST(AuxGraph, DegenerateRangesGiveFewFiniteTicks)
{
    const double fNaN = std::numeric_limits<double>::quiet_NaN();
    const double fInf = std::numeric_limits<double>::infinity();
    const double aafRanges[][2] = {{5.0, 5.0},       {0.0, 0.0},     {6562.8, 6562.8}, {-1e-320, -1e-320},
                                   {1e300, 1e300},   {3.0, 1.0},     {fNaN, 1.0},      {fNaN, fNaN},
                                   {-fInf, fInf},    {1.0, fInf},    {-1e308, 1e308},  {1e16, 1e16 + 2.0},
                                   {1.0, 1.0 + 1e-15}};
    CAuxGraph oAux;
    for (const auto& afRange : aafRanges) {
        SCOPED_TRACE(std::to_string(afRange[0]) + " .. " + std::to_string(afRange[1]));
        double fFirst, fLast;
        long lEvery, lPhase;
        const long n = oAux.GetAxisTicks(afRange[0], afRange[1], fFirst, fLast, lEvery, lPhase);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 200);
        EXPECT_TRUE(std::isfinite(fFirst) && std::isfinite(fLast));
        EXPECT_LT(fFirst, fLast);
        if (std::isfinite(afRange[0]) && afRange[0] == afRange[1]) {
            EXPECT_LE(fFirst, afRange[0]);
            EXPECT_GE(fLast, afRange[0]);
        }
    }
}

TEST(AuxGraph, ShortenNumberText)
{
    const char* aapcCases[][2] = {
        {"0.500000", "0.500"},      {"656.28", "656.2"},     {"6562.80", "6562"},
        {"-123.500000", "-123"},    {"12345.000000", "12345.000000"}, {"12345.500000", "12345.500000"},
        {"1.5", "1.5"},             {"1.234", "1.234"},      {"", ""},
        {"-0.250000", "-0.25"},     {"7", "7"},
    };
    CAuxGraph oAux;
    for (const auto& apcCase : aapcCases) {
        char cText[64];
        std::snprintf(cText, sizeof cText, "%s", apcCase[0]);
        oAux.ShortenNumberText(cText);
        EXPECT_STREQ(cText, apcCase[1]) << "from " << apcCase[0];
    }
}

TEST(Graph, ColorTable)
{
    SFixture f;
    EXPECT_EQ(f.oGraph.GetColor(0), 0xFFFFFFu);
    EXPECT_EQ(f.oGraph.GetColor(2), clRed);
    EXPECT_EQ(f.oGraph.GetColor(3), clBlue);
    EXPECT_EQ(f.oGraph.GetColor(4), clGreen);
    EXPECT_EQ(f.oGraph.GetColor(9), f.oGraph.GetColor(8));
    EXPECT_EQ(f.oGraph.GetColor(11), clSilver);
    EXPECT_EQ(f.oGraph.GetColor(17), clLime);
    EXPECT_EQ(f.oGraph.GetColor(18), clBlack);
    EXPECT_EQ(f.oGraph.GetColor(-1), clBlack);
}

// --- zoom window -----------------------------------------------------------------------

TEST(Zoom, StepsNarrowAndWidenAroundTheCentre)
{
    CZoom oZoom;
    long lStart, lWidth, lScroll = -1;
    oZoom.ZoomIn(100, lScroll);  // before InitZoom nothing happens
    EXPECT_EQ(lScroll, 0);

    oZoom.InitZoom(1000, 1.5);
    std::vector<long> alWidths;
    for (int k = 0; k < 3; k++) {
        oZoom.ZoomIn(1000, lScroll);
        oZoom.GetRange(lStart, lWidth);
        alWidths.push_back(lWidth);
        EXPECT_EQ(lScroll, (lStart + lWidth / 2) * 1000 / 1000);  // the centre stays at 500
    }
    EXPECT_EQ(alWidths, (std::vector<long>{666, 444, 296}));
    EXPECT_EQ(lScroll, 500);

    oZoom.InitZoom(100, 1.5);
    oZoom.SetRange(10, 25);
    oZoom.ZoomIn(100, lScroll);
    oZoom.GetRange(lStart, lWidth);
    EXPECT_EQ(lWidth, 16);
    EXPECT_EQ(lStart, 14);
    oZoom.ZoomIn(100, lScroll);  // below 25 samples the window stays
    oZoom.GetRange(lStart, lWidth);
    EXPECT_EQ(lWidth, 16);
    EXPECT_EQ(lScroll, 22);  // that of the current window
    std::vector<long> alOut;
    for (int k = 0; k < 6; k++) {
        oZoom.ZoomOut(100, lScroll);
        oZoom.GetRange(lStart, lWidth);
        alOut.push_back(lWidth);
        EXPECT_GE(lStart, 0);
        EXPECT_LE(lStart + lWidth - 1, 99);
    }
    EXPECT_EQ(alOut, (std::vector<long>{24, 36, 54, 81, 100, 100}));
}

TEST(Zoom, ScrollAndCheckRangeKeepTheWindowInside)
{
    CZoom oZoom;
    oZoom.InitZoom(1000, 1.5);
    oZoom.SetRange(0, 296);
    oZoom.SetScrollPosition(100, 50);
    long lStart, lWidth;
    oZoom.GetRange(lStart, lWidth);
    EXPECT_EQ(lStart, 352);  // 0.5 * (999 - 296 + 1)
    oZoom.SetScrollPosition(100, 100);
    oZoom.GetRange(lStart, lWidth);
    EXPECT_EQ(lStart + lWidth - 1, 999);

    // a window touching the end is moved back inside; a too wide one is capped
    oZoom.SetRange(900, 200);
    oZoom.CheckRange();
    oZoom.GetRange(lStart, lWidth);
    EXPECT_EQ(lStart, 800);
    EXPECT_EQ(lWidth, 200);
    oZoom.SetRange(-50, 5000);
    oZoom.CheckRange();
    oZoom.GetRange(lStart, lWidth);
    EXPECT_EQ(lStart, 0);
    EXPECT_EQ(lWidth, 1000);

    // no samples, no scroll range: nothing to fail on
    oZoom.InitZoom(0, 1.5);
    long lScroll = -1;
    oZoom.ZoomOut(100, lScroll);
    EXPECT_EQ(lScroll, 0);
    oZoom.SetScrollPosition(0, 10);
    oZoom.GetRange(lStart, lWidth);
    EXPECT_EQ(lStart, 0);
    EXPECT_EQ(lWidth, 0);
}

// --- extremes --------------------------------------------------------------------------

TEST(Graph, FixedYAxisKeepsTheWholeRangeWhileZoomed)
{
    // a deep line at the start, flat continuum elsewhere
    std::vector<double> afX, afY;
    for (int i = 0; i < 100; i++) {
        afX.push_back(5000.0 + i);
        afY.push_back(i == 5 ? 0.2 : 1.0 + 0.001 * i);
    }
    SFixture f;
    f.oGraph.SetGraphValues(100, afX.data(), afY.data());
    f.oGraph.SetRange(50, 20);
    double fMinX, fMaxX, fMinY, fMaxY;
    f.oGraph.ComputeExtremes();
    f.oGraph.GetExtremes(fMinX, fMaxX, fMinY, fMaxY);
    EXPECT_EQ(fMinX, 5050.0);
    EXPECT_EQ(fMaxX, 5069.0);
    EXPECT_EQ(fMinY, 0.2);
    EXPECT_EQ(fMaxY, 1.0 + 0.001 * 99);

    f.oGraph.SetKeepYAxisFixed(false);
    f.oGraph.ComputeExtremes();
    f.oGraph.GetExtremes(fMinX, fMaxX, fMinY, fMaxY);
    EXPECT_EQ(fMinY, 1.0 + 0.001 * 50);
    EXPECT_EQ(fMaxY, 1.0 + 0.001 * 69);
}

// --- drawing ---------------------------------------------------------------------------

TEST(Graph, AxesLayoutTicksAndLabels)
{
    SFixture f;
    const double x[2] = {6543.2, 6580.9}, y[2] = {0.0, 7.3};
    f.oGraph.SetGraphValues(2, x, y);
    f.oGraph.SetCanvasSize(H, W);
    f.oGraph.DrawAxes("Wavelength", "Intensity", 6543.2, 6580.9, 0.0, 7.3);

    // y tick texts "0.000" and "7.500" are equally long: 5 characters of 6 pixels + 25
    const long L = 55;
    ASSERT_EQ(f.oGraph.LeftMargin(), L);
    const long PW = W - 2 * L - P, PH = H - 2 * B - P;
    EXPECT_EQ(f.oGraph.PlotWidth(), PW);
    EXPECT_EQ(f.oGraph.PlotHeight(), PH);

    auto ExpectText = [&](const char* pcText, long x, long y) {
        auto aoFound = f.oCanvas.FindTexts(pcText);
        ASSERT_EQ(aoFound.size(), 1u) << pcText;
        EXPECT_EQ(aoFound[0].Position.x, x) << pcText;
        EXPECT_EQ(aoFound[0].Position.y, y) << pcText;
    };
    ExpectText("Wavelength", W - L + P / 2, H - B + P / 2);
    ExpectText("Intensity", L - P, 9);
    // x labels at ticks 3, 7, 11, 15 of 16; y labels at ticks 0, 4, 8, 12 of 15
    for (long i : {3L, 7L, 11L, 15L}) {
        const long x = i * PW / 16 + L;
        ExpectText(std::to_string(static_cast<long>(6542.5 + 2.5 * i)).c_str(), x - 12, H - B + 2 * T);
    }
    for (long i : {0L, 4L, 8L, 12L}) {
        char cText[16];
        std::snprintf(cText, sizeof cText, "%.3f", 0.5 * i);
        ExpectText(cText, L - 30 - 12, H - (i * PH / 15 + B) - 8);
    }
    EXPECT_EQ(f.oCanvas.Texts.size(), 2u + 4 + 4);

    // 17 x ticks and 16 y ticks, labelled ones with an extension, and both axes
    EXPECT_EQ(f.oCanvas.Lines.size(), 17u + 4 + 16u + 4 + 2);
    const auto& oXAxis = f.oCanvas.Lines[f.oCanvas.Lines.size() - 2];
    const auto& oYAxis = f.oCanvas.Lines.back();
    EXPECT_EQ(oXAxis.From, Point(W - L, H - B));
    EXPECT_EQ(oXAxis.To, Point(L, H - B));
    EXPECT_EQ(oYAxis.From, Point(L, H - B));
    EXPECT_EQ(oYAxis.To, Point(L, B));
    const auto& oFirstXTick = f.oCanvas.Lines[0];
    EXPECT_EQ(oFirstXTick.From, Point(L, H - B));
    EXPECT_EQ(oFirstXTick.To, Point(L, H - B + T));
}

// The data goes out in one polyline call whose segments are those of one line per sample.
TEST(Graph, DataAsOnePolylineAndAsCrosses)
{
    SFixture f;
    const std::vector<double> x = {0.0, 1.0, 2.5, 4.0, 7.3}, y = {0.0, 7.3, 3.0, 5.5, 1.25};
    f.oGraph.SetGraphValues(5, x.data(), y.data());
    f.oGraph.Draw(H, W);
    const long L = f.oGraph.LeftMargin(), PW = f.oGraph.PlotWidth(), PH = f.oGraph.PlotHeight();
    // both axes run 0 .. 7.5
    auto Expected = [&](size_t i) {
        return Point(static_cast<int>(L + static_cast<long>(x[i] / 7.5 * PW + 0.5)),
                     static_cast<int>(H - (B + static_cast<long>(y[i] / 7.5 * PH + 0.5))));
    };
    EXPECT_EQ(f.oCanvas.m_lPolylineCalls, 1);
    std::vector<TRecordingCanvas::SLine> aoData(f.oCanvas.Lines.end() - 4, f.oCanvas.Lines.end());
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(aoData[i].From, Expected(i)) << i;
        EXPECT_EQ(aoData[i].To, Expected(i + 1)) << i;
    }
    EXPECT_EQ(f.oCanvas.PenPos(), Expected(4));  // as after a line to the last sample

    // zoomed: only the samples of the window, on the same axes
    f.oCanvas.Clear();
    f.oCanvas.m_lPolylineCalls = 0;
    f.oGraph.SetRange(1, 3);
    f.oGraph.DrawData();
    EXPECT_EQ(f.oCanvas.m_lPolylineCalls, 1);
    ASSERT_EQ(f.oCanvas.Lines.size(), 2u);
    EXPECT_EQ(f.oCanvas.Lines[0].From, Expected(1));
    EXPECT_EQ(f.oCanvas.Lines[1].To, Expected(3));
    f.oGraph.SetRange(0, 5);

    f.oCanvas.Clear();
    f.oGraph.SetPlotStyle(1);
    f.oGraph.Draw(H, W);
    std::vector<TRecordingCanvas::SLine> aoCrosses(f.oCanvas.Lines.end() - 10, f.oCanvas.Lines.end());
    for (size_t i = 0; i < 5; i++) {
        const TPoint c = Expected(i);
        EXPECT_EQ(aoCrosses[2 * i].From, Point(c.x + 2, c.y + 2));
        EXPECT_EQ(aoCrosses[2 * i].To, Point(c.x - 2, c.y - 2));
        EXPECT_EQ(aoCrosses[2 * i + 1].From, Point(c.x - 2, c.y + 2));
        EXPECT_EQ(aoCrosses[2 * i + 1].To, Point(c.x + 2, c.y - 2));
    }
}

TEST(Graph, OverlayCurveClipsInXOnlyAndRestoresThePen)
{
    SFixture f;
    const double x[2] = {0.0, 7.3}, y[2] = {0.0, 7.3};
    f.oGraph.SetGraphValues(2, x, y);
    f.oGraph.Draw(H, W);
    f.oCanvas.Pen->Color = clPurple;

    // beside the x range (last tick 7.5): nothing, pen untouched
    f.oCanvas.Clear();
    const double afBeyond[3] = {7.6, 8.0, 9.0}, afAny[3] = {1.0, 2.0, 3.0};
    f.oGraph.DrawCurve(afBeyond, afAny, 3, 2);
    EXPECT_TRUE(f.oCanvas.Lines.empty());
    EXPECT_EQ(f.oCanvas.Pen->Color, clPurple);

    // partly beside: only the points within 0 .. 7.5 are joined; y may leave the plot
    const double afX[5] = {-1.0, 0.0, 3.75, 7.5, 8.0}, afY[5] = {1.0, 1.0, 30.0, 1.0, 1.0};
    f.oGraph.DrawCurve(afX, afY, 5, 3);
    ASSERT_EQ(f.oCanvas.Lines.size(), 2u);
    const long L = f.oGraph.LeftMargin(), PW = f.oGraph.PlotWidth(), PH = f.oGraph.PlotHeight();
    EXPECT_EQ(f.oCanvas.Lines[0].From.x, L);
    EXPECT_EQ(f.oCanvas.Lines[0].To, Point(static_cast<int>(L + PW / 2 + (PW % 2 ? 1 : 0)),
                                          static_cast<int>(H - (B + static_cast<long>(30.0 / 7.5 * PH + 0.5)))));
    EXPECT_EQ(f.oCanvas.Lines[1].To.x, L + PW);
    for (const auto& oLine : f.oCanvas.Lines) EXPECT_EQ(oLine.Color, clBlue);
    EXPECT_EQ(f.oCanvas.Pen->Color, clPurple);
}

TEST(Graph, PixelToDataAtTheOriginAndOutsideTheData)
{
    SFixture f;
    const double x[3] = {6543.2, 6560.0, 6580.9}, y[3] = {0.5, 0.1, 1.2};
    f.oGraph.SetGraphValues(3, x, y);
    f.oGraph.Draw(H, W);
    const long L = f.oGraph.LeftMargin(), PW = f.oGraph.PlotWidth(), PH = f.oGraph.PlotHeight();

    double fX, fY;
    // the origin is the first tick of both axes (y ticks 0.1 .. 1.2); the data start
    // right of it
    EXPECT_FALSE(f.oGraph.PixelToData(L, H - B, fX, fY));
    EXPECT_NEAR(fX, 6542.5, 1e-9);
    EXPECT_NEAR(fY, 0.1, 1e-9);
    // in the left margin
    EXPECT_FALSE(f.oGraph.PixelToData(L - 10, H / 2, fX, fY));
    // inside the data: the inverse of the data mapping
    EXPECT_TRUE(f.oGraph.PixelToData(L + PW / 2, H - B - PH / 2, fX, fY));
    EXPECT_NEAR(fX, 6542.5 + 40.0 * (PW / 2) / PW, 1e-9);
    EXPECT_NEAR(fY, 0.1 + 1.1 * (PH / 2) / PH, 1e-9);
    // above the largest y
    EXPECT_FALSE(f.oGraph.PixelToData(L + PW / 2, B + 2, fX, fY));
}

// One sample, flat data and broken numbers must draw without failing: every point on
// the canvas lies within reach, the tick loops end.
TEST(Graph, DegenerateDataDrawsWithoutFailing)
{
    const double fNaN = std::numeric_limits<double>::quiet_NaN();
    const double fInf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> aafY = {
        {1.0}, {1.0, 1.0, 1.0}, {0.0, 0.0}, {fNaN, 1.0, 2.0}, {1.0, fNaN, 2.0}, {fInf, 1.0}, {1.0, -fInf, 1e308},
    };
    for (const auto& afY : aafY) {
        SCOPED_TRACE(afY.size());
        std::vector<double> afX;
        for (size_t i = 0; i < afY.size(); i++) afX.push_back(6562.0 + i);
        for (char cStyle : {0, 1}) {
            SFixture f;
            f.oGraph.SetGraphValues(static_cast<long>(afY.size()), afX.data(), afY.data());
            f.oGraph.SetPlotStyle(cStyle);
            f.oGraph.Draw(H, W);
            const double afCurve[2] = {6562.0, 6562.5};
            f.oGraph.DrawCurve(afCurve, afY.data(), 1, 3);
            EXPECT_LT(f.oCanvas.Lines.size(), 500u);
            for (const auto& oLine : f.oCanvas.Lines) {
                for (const TPoint& p : {oLine.From, oLine.To}) {
                    EXPECT_LT(std::abs(p.x), 20000000);
                    EXPECT_LT(std::abs(p.y), 20000000);
                }
            }
            double fX, fY;
            f.oGraph.PixelToData(100, 100, fX, fY);
        }
    }
    // no drawing yet: no plot area to convert into
    SFixture f;
    double fX, fY;
    EXPECT_FALSE(f.oGraph.PixelToData(10, 10, fX, fY));
}

TEST(GraphDeathTest, ValuesNeedBothArrays)
{
    SFixture f;
    const double x[1] = {1.0};
    EXPECT_EXIT(f.oGraph.SetGraphValues(1, x, nullptr), ::testing::ExitedWithCode(3),
                "Assertion failed: x!=NULL && y!=NULL, file GraphClass");
}
