/*
 * Draws a copy of x/y data onto an image's canvas. SetGraphValues copies the arrays and, through
 * the zoom window of the base, computes the extremes. DrawAxes lays out the margins and axis ends
 * from the label widths. DrawData, DrawCurve and PixelToData then map between data and pixels over
 * the rounded tick range that GetAxisTicks gives for those extremes. DrawAxes has to run first in
 * each drawing, because the plot width and height come from the margins and axis ends it sets.
 * Each canvas call is skipped when no image is set.
 */
#include "analysis/GraphClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/system/SysAssert.h"

namespace {

// Indexed by GetColor with the colour index that DrawCurve receives. Sizing the array by
// NUMBER_COLORS makes an entry too many a compile error.
const TColor COLOR_TABLE[CGraph::NUMBER_COLORS] = {
    0xFFFFFF,  // white
    0x000000,  // black
    0x0000FF,  // red
    0xFF0000,  // blue
    0x008000,  // green
    0x00FFFF,  // yellow
    0x000080,  // maroon
    0x800080,  // purple
    0x808080,  // grey
    0x808080,  // grey (again)
    0xC0C0C0,  // silver
    0xC0C0C0,  // silver (again)
    0xFFFF00,  // aqua
    0x800000,  // navy
    0x008080,  // olive
    0x808000,  // teal
    0xFF00FF,  // fuchsia
    0x00FF00,  // lime
};

// Large enough for any double printed with "%f".
const int NUMBER_TEXT_SIZE = 400;

// Pixel offsets are bounded to this many pixels either way: far beyond any canvas,
// small enough that canvas arithmetic stays within int.
const double PIXEL_LIMIT = 1.0e7;

long TruncateToPixel(double fValue)
{
    return static_cast<long>(std::max(-PIXEL_LIMIT, std::min(PIXEL_LIMIT, fValue)));
}

}  // namespace

CGraph::CGraph(TImage* pImage)
    : m_lNumberValues(0),
      m_lCanvasWidth(0),
      m_lCanvasHeight(0),
      m_fMaxX(0.0),
      m_fMaxY(0.0),
      m_fMinX(0.0),
      m_fMinY(0.0),
      m_sXAxisLabel("Wavelength [nm]"),
      m_sYAxisLabel("Intensity"),
      m_pImage(pImage),
      m_lLeftMargin(30),
      m_lBottomMargin(33),
      m_lAxisBottom(0),
      m_lAxisRight(0),
      m_lInnerPadding(15),
      m_lTickLength(4),
      m_bKeepYAxisFixed(true),
      m_cPlotStyle(0)
{
}

CGraph::~CGraph()
{
    FreeGraphValues();
}

void CGraph::SetGraphValues(long lCount, const double x[], const double y[])
{
    SYS_ASSERT(x!=NULL && y!=NULL);
    // Freeing first means an lCount of zero or less leaves both copies empty, while
    // m_lNumberValues still takes lCount; StoredValueCount keeps every reader within what is
    // really held.
    FreeGraphValues();
    if (lCount > 0) {
        m_pafGraphX.assign(x, x + lCount);
        m_pafGraphY.assign(y, y + lCount);
    }
    m_lNumberValues = lCount;
    // ComputeExtremes reads the zoom window, so the window has to be set before the extremes are
    // taken.
    InitZoom(lCount, 1.5);
    ComputeExtremes();
}

void CGraph::FreeGraphValues()
{
    // Swapping with an empty vector releases the memory as well, where clear would keep the
    // capacity.
    std::vector<double>().swap(m_pafGraphX);
    std::vector<double>().swap(m_pafGraphY);
}

void CGraph::SetKeepYAxisFixed(bool bKeepYAxisFixed)
{
    m_bKeepYAxisFixed = bKeepYAxisFixed;
}

void CGraph::SetPlotStyle(char cPlotStyle)
{
    m_cPlotStyle = cPlotStyle;
}

void CGraph::SetXAxisLabel(const AnsiString& sLabel)
{
    m_sXAxisLabel = sLabel;
}

long CGraph::StoredValueCount() const
{
    // The smaller size of the two copies, so any index below it is valid in both.
    return static_cast<long>(std::min(m_pafGraphX.size(), m_pafGraphY.size()));
}

void CGraph::ComputeExtremes()
{
    // The window [start, start + width) is clipped to the values held: with 100 values, start 90
    // and width 20, the extremes come from indices 90 to 99. An empty window returns with the
    // previous extremes kept.
    const long lCount = std::min(m_lNumberValues, StoredValueCount());
    const long lStart = std::max(m_lWindowStart, 0L);
    const long lEnd = std::min(m_lWindowStart + m_lWindowWidth, lCount);
    if (lStart >= lEnd) return;

    // Seeded from the first visible sample, so no sentinel values are needed.
    m_fMinX = m_fMaxX = m_pafGraphX[lStart];
    m_fMinY = m_fMaxY = m_pafGraphY[lStart];
    for (long i = lStart; i < lEnd; i++) {
        m_fMinX = std::min(m_fMinX, m_pafGraphX[i]);
        m_fMaxX = std::max(m_fMaxX, m_pafGraphX[i]);
        m_fMinY = std::min(m_fMinY, m_pafGraphY[i]);
        m_fMaxY = std::max(m_fMaxY, m_pafGraphY[i]);
    }
    if (m_bKeepYAxisFixed) {
        // The y axis stays that of the whole data while zooming and scrolling.
        for (long i = 0; i < lCount; i++) {
            m_fMinY = std::min(m_fMinY, m_pafGraphY[i]);
            m_fMaxY = std::max(m_fMaxY, m_pafGraphY[i]);
        }
    }
}

TCanvas* CGraph::Canvas() const
{
    // Null without an image; each drawing method then does nothing and GetTextWidth gives 0.
    return m_pImage != nullptr ? m_pImage->Canvas() : nullptr;
}

void CGraph::DrawAxes(const AnsiString& sXAxisLabel, const AnsiString& sYAxisLabel, double fMinX, double fMaxX,
                      double fMinY, double fMaxY)
{
    const long H = m_lCanvasHeight, W = m_lCanvasWidth, B = m_lBottomMargin, P = m_lInnerPadding;

    // The left margin makes room for the longer of the first and the last y label.
    double fFirstTick, fLastTick;
    long lLabelEvery, lLabelPhase;
    GetAxisTicks(fMinY, fMaxY, fFirstTick, fLastTick, lLabelEvery, lLabelPhase);
    char cFirst[NUMBER_TEXT_SIZE], cLast[NUMBER_TEXT_SIZE];
    std::snprintf(cFirst, sizeof cFirst, "%f", fFirstTick);
    std::snprintf(cLast, sizeof cLast, "%f", fLastTick);
    ShortenNumberText(cFirst);
    ShortenNumberText(cLast);
    const char* pcLonger = std::strlen(cLast) > std::strlen(cFirst) ? cLast : cFirst;
    // Without a canvas the text width is 0, so the margin becomes 25 pixels.
    m_lLeftMargin = GetTextWidth(pcLonger) + 25;
    const long L = m_lLeftMargin;

    // Margins and axis ends must be set before the ticks are drawn, because GetPlotWidth and
    // GetPlotHeight read them. Taking W - L as the right end makes the right margin as wide as the
    // left one.
    m_lAxisBottom = H - B;
    m_lAxisRight = W - L;

    DrawText(m_lAxisRight + P / 2, H - B + P / 2, sXAxisLabel);
    DrawText(L - P, H - (B / 2 + m_lAxisBottom + 8), sYAxisLabel);

    DrawXTicks(fMinX, fMaxX);
    DrawYTicks(fMinY, fMaxY);

    DrawLine(m_lAxisRight, H - B, L, H - B);
    DrawLine(L, H - B, L, H - m_lAxisBottom);
}

void CGraph::DrawXTicks(double fMin, double fMax)
{
    const long H = m_lCanvasHeight, B = m_lBottomMargin, L = m_lLeftMargin, T = m_lTickLength;
    const long PW = GetPlotWidth();
    double fFirstTick, fLastTick;
    long lLabelEvery, lLabelPhase;
    const long n = GetAxisTicks(fMin, fMax, fFirstTick, fLastTick, lLabelEvery, lLabelPhase);
    for (long i = 0; i <= n; i++) {
        // n intervals give n + 1 ticks, placed by integer division over the plot width: with a
        // width of 500 and n = 5 they fall 100 pixels apart, starting at the left margin.
        const long x = i * PW / n + L;
        DrawLine(x, H - B, x, H - B + T);
        // Only ticks where (i + phase) is divisible by lLabelEvery get a longer mark and a label;
        // the others stay short.
        if ((i + lLabelPhase) % lLabelEvery != 0) continue;
        DrawLine(x, H - B + T, x, H - B + T + 4);
        char cText[NUMBER_TEXT_SIZE];
        // The label value runs linearly from the first to the last tick value, so it matches the
        // tick's position on the axis.
        std::snprintf(cText, sizeof cText, "%.2f", fFirstTick + (fLastTick - fFirstTick) / n * i);
        ShortenNumberText(cText);
        DrawText(x - GetTextWidth(cText) / 2, H - B + 2 * T, cText);
    }
}

void CGraph::DrawYTicks(double fMin, double fMax)
{
    const long H = m_lCanvasHeight, B = m_lBottomMargin, L = m_lLeftMargin, T = m_lTickLength;
    const long PH = GetPlotHeight();
    double fFirstTick, fLastTick;
    long lLabelEvery, lLabelPhase;
    const long n = GetAxisTicks(fMin, fMax, fFirstTick, fLastTick, lLabelEvery, lLabelPhase);
    for (long i = 0; i <= n; i++) {
        // Canvas y grows downward, so tick i is counted upward from the bottom margin.
        const long y = H - (i * PH / n + B);
        DrawLine(L, y, L - T, y);
        if ((i + lLabelPhase) % lLabelEvery != 0) continue;
        DrawLine(L - T, y, L - T - 4, y);
        char cText[NUMBER_TEXT_SIZE];
        std::snprintf(cText, sizeof cText, "%f", fFirstTick + (fLastTick - fFirstTick) / n * i);
        ShortenNumberText(cText);
        DrawText(L - GetTextWidth(cText) - 12, y - 8, cText);
    }
}

bool CGraph::DataToCanvas(double x, double y, double fX0, double fX1, double fY0, double fY1,
                          TPoint& oPoint) const
{
    // The tick range maps onto the plot width and height, and the + 0.5 rounds positive offsets to
    // the nearest pixel. Example: ticks 0 to 10, plot width 500 and x = 5 give 250.5, so the point
    // lands 250 pixels right of the left margin.
    const double fPx = (x - fX0) / (fX1 - fX0) * GetPlotWidth() + 0.5;
    const double fPy = (y - fY0) / (fY1 - fY0) * GetPlotHeight() + 0.5;
    // Besides NaN data, a zero-width tick range with the point on its start gives 0/0 here, so
    // such a point gets no pixel.
    if (std::isnan(fPx) || std::isnan(fPy)) return false;
    oPoint.x = static_cast<int>(m_lLeftMargin + TruncateToPixel(fPx));
    // y is flipped: offset 0 lies on the x axis at canvas height minus the bottom margin.
    oPoint.y = static_cast<int>(m_lCanvasHeight - (m_lBottomMargin + TruncateToPixel(fPy)));
    return true;
}

void CGraph::DrawCross(const TPoint& oPoint)
{
    DrawLine(oPoint.x + 2, oPoint.y + 2, oPoint.x - 2, oPoint.y - 2);
    DrawLine(oPoint.x - 2, oPoint.y + 2, oPoint.x + 2, oPoint.y - 2);
}

void CGraph::DrawData()
{
    TCanvas* pCanvas = Canvas();
    if (pCanvas == nullptr) return;
    double fX0, fX1, fY0, fY1;
    long lLabelEvery, lLabelPhase;
    GetAxisTicks(m_fMinX, m_fMaxX, fX0, fX1, lLabelEvery, lLabelPhase);
    GetAxisTicks(m_fMinY, m_fMaxY, fY0, fY1, lLabelEvery, lLabelPhase);

    const long lStart = std::max(m_lWindowStart, 0L);
    const long lEnd = std::min(m_lWindowStart + m_lWindowWidth, StoredValueCount());
    // In style 1 each sample's cross stands alone, so a NaN sample only leaves a gap.
    if (m_cPlotStyle == 1) {
        for (long i = lStart; i < lEnd; i++) {
            TPoint oPoint;
            if (DataToCanvas(m_pafGraphX[i], m_pafGraphY[i], fX0, fX1, fY0, fY1, oPoint)) DrawCross(oPoint);
        }
        return;
    }

    // One polyline gives the segments that a line from each sample to the next would
    // give; a sample without a pixel (NaN) breaks the line.
    std::vector<TPoint> aoPoints;
    aoPoints.reserve(lEnd > lStart ? static_cast<size_t>(lEnd - lStart) : 0);
    auto Flush = [&]() {
        // A run of a single point has no segment and is dropped. MoveTo leaves the pen at the
        // run's last point, as a chain of LineTo calls would.
        if (aoPoints.size() >= 2) {
            pCanvas->Polyline(aoPoints);
            pCanvas->MoveTo(aoPoints.back().x, aoPoints.back().y);
        }
        aoPoints.clear();
    };
    for (long i = lStart; i < lEnd; i++) {
        TPoint oPoint;
        if (DataToCanvas(m_pafGraphX[i], m_pafGraphY[i], fX0, fX1, fY0, fY1, oPoint)) aoPoints.push_back(oPoint);
        else Flush();
    }
    Flush();
}

void CGraph::DrawCurve(const double x[], const double y[], long lCount, long lColorIndex)
{
    TCanvas* pCanvas = Canvas();
    if (pCanvas == nullptr || lCount <= 0) return;
    double fX0, fX1, fY0, fY1;
    long lLabelEvery, lLabelPhase;
    GetAxisTicks(m_fMinX, m_fMaxX, fX0, fX1, lLabelEvery, lLabelPhase);
    GetAxisTicks(m_fMinY, m_fMaxY, fY0, fY1, lLabelEvery, lLabelPhase);
    // A curve beside the visible range draws nothing.
    if (x[0] > fX1 || x[lCount - 1] < fX0) return;

    // The pen colour is restored at the end, so later axes and data keep their own colour.
    const TColor cSavedColor = pCanvas->Pen->Color;
    pCanvas->Pen->Color = GetColor(lColorIndex);
    // A point without a pixel is passed over: the line joins the points on both sides of it.
    // One polyline gives the segments of a line from each point to the next, and the pen
    // ends at the last point as after those lines.
    std::vector<TPoint> aoPoints;
    for (long i = 0; i < lCount; i++) {
        // Written as a negation so that a NaN x is skipped, as well as any x beyond the ticks.
        if (!(x[i] >= fX0 && x[i] <= fX1)) continue;
        TPoint oPoint;
        if (!DataToCanvas(x[i], y[i], fX0, fX1, fY0, fY1, oPoint)) continue;
        if (m_cPlotStyle == 1) DrawCross(oPoint);
        else aoPoints.push_back(oPoint);
    }
    if (aoPoints.size() >= 2) {
        pCanvas->Polyline(aoPoints);
        pCanvas->MoveTo(aoPoints.back().x, aoPoints.back().y);
    }
    pCanvas->Pen->Color = cSavedColor;
}

void CGraph::DrawLine(long x1, long y1, long x2, long y2)
{
    TCanvas* pCanvas = Canvas();
    if (pCanvas == nullptr) return;
    pCanvas->MoveTo(static_cast<int>(x1), static_cast<int>(y1));
    pCanvas->LineTo(static_cast<int>(x2), static_cast<int>(y2));
}

void CGraph::DrawText(long x, long y, const AnsiString& sText)
{
    TCanvas* pCanvas = Canvas();
    if (pCanvas == nullptr) return;
    pCanvas->TextOut(static_cast<int>(x), static_cast<int>(y), sText);
}

long CGraph::GetTextWidth(const AnsiString& sText)
{
    TCanvas* pCanvas = Canvas();
    return pCanvas != nullptr ? pCanvas->TextWidth(sText) : 0;
}

bool CGraph::PixelToData(long px, long py, double& x, double& y)
{
    double fX0, fX1, fY0, fY1;
    long lLabelEvery, lLabelPhase;
    GetAxisTicks(m_fMinX, m_fMaxX, fX0, fX1, lLabelEvery, lLabelPhase);
    GetAxisTicks(m_fMinY, m_fMaxY, fY0, fY1, lLabelEvery, lLabelPhase);
    const double dx = fX1 - fX0, dy = fY1 - fY0;
    const long PW = GetPlotWidth(), PH = GetPlotHeight();

    const long ox = px - m_lLeftMargin;
    const long oy = m_lCanvasHeight - m_lBottomMargin - py;
    if (PW <= 0 || PH <= 0) {
        // No plot area (nothing drawn yet, or a canvas smaller than its margins).
        x = fX0;
        y = fY0;
        // Before the first DrawAxes the axis ends are 0, so the plot width is 0 - 30 - 15 = -45
        // and this branch is taken.
        return false;
    }
    // The inverse of DataToCanvas without its rounding: left margin 60, px 310, plot width 500 and
    // ticks 0 to 10 give x = 5.
    x = ox * dx / PW + fX0;
    y = oy * dy / PH + fY0;

    // The data's extremes as pixel offsets; the result tells whether the pixel falls within them
    // on both axes.
    const long xlo = TruncateToPixel((m_fMinX - fX0) / dx * PW);
    const long xhi = TruncateToPixel((m_fMaxX - fX0) / dx * PW);
    const long ylo = TruncateToPixel((m_fMinY - fY0) / dy * PH);
    const long yhi = TruncateToPixel((m_fMaxY - fY0) / dy * PH);
    return xlo <= ox && ox <= xhi && ylo <= oy && oy <= yhi;
}

TColor CGraph::GetColor(long lIndex) const
{
    if (lIndex < 0 || lIndex >= NUMBER_COLORS) return 0x000000;
    return COLOR_TABLE[lIndex];
}
