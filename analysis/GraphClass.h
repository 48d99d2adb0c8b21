// Plotting base of the spectra and the radial-velocity curve: a copy of x/y data with a
// zoom window, axes with rounded ticks and shortened labels, the data as a polyline or
// as crosses, overlay curves in a fixed colour table, and pixel-to-data conversion.
#pragma once

#include <vector>

#include "analysis/AuxGraphClass.h"
#include "analysis/ZoomClass.h"
#include "platform/graphics/Graphics.h"

class CGraph : public CAuxGraph, public CZoom {
public:
    // Number of entries of the colour table.
    static const long NUMBER_COLORS = 18;

    // pImage is not owned; every drawing goes to its canvas.
    explicit CGraph(TImage* pImage);
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;
    ~CGraph();

    // Copies lCount values of each array, shows all of them and computes the extremes.
    void SetGraphValues(long lCount, const double x[], const double y[]);
    void FreeGraphValues();
    // y extremes over all data (true) or over the visible window only.
    void SetKeepYAxisFixed(bool bKeepYAxisFixed);
    // 0 polyline, 1 one cross per sample.
    void SetPlotStyle(char cPlotStyle);
    void SetXAxisLabel(const AnsiString& sLabel);
    // Extremes of x over the window, of y over the window or all data.
    void ComputeExtremes();

    // Margins, labels, ticks and both axes; sets the layout PixelToData relies on.
    void DrawAxes(const AnsiString& sXAxisLabel, const AnsiString& sYAxisLabel, double fMinX, double fMaxX,
                  double fMinY, double fMaxY);
    void DrawXTicks(double fMin, double fMax);
    void DrawYTicks(double fMin, double fMax);
    // The samples of the visible window in the current plot style; a polyline is drawn
    // with one canvas call.
    void DrawData();
    // An overlay curve (x ascending) in colour lColorIndex of the table; points beyond
    // the x ticks are left out, y is not clipped.
    void DrawCurve(const double x[], const double y[], long lCount, long lColorIndex);
    void DrawLine(long x1, long y1, long x2, long y2);
    // The text's top-left corner at (x, y).
    void DrawText(long x, long y, const AnsiString& sText);
    long GetTextWidth(const AnsiString& sText);
    // Data coordinates of a canvas pixel of the last drawing; false when the pixel lies
    // outside the data's extent (x and y are set in both cases).
    bool PixelToData(long px, long py, double& x, double& y);
    // Entry of the colour table; black outside 0 .. 17.
    TColor GetColor(long lIndex) const;

protected:
    std::vector<double> m_pafGraphX;  // copy of the plotted x values
    std::vector<double> m_pafGraphY;  // copy of the plotted y values
    long m_lNumberValues;             // number of values (for a spectrum: its samples)
    long m_lCanvasWidth;              // canvas size of the current drawing, pixels
    long m_lCanvasHeight;
    double m_fMaxX, m_fMaxY, m_fMinX, m_fMinY;  // extremes of the visible data
    AnsiString m_sXAxisLabel;
    AnsiString m_sYAxisLabel;
    TImage* m_pImage;
    long m_lLeftMargin;     // left margin, pixels; the right margin is as wide
    long m_lBottomMargin;   // bottom margin, pixels; the top margin is as high
    long m_lAxisBottom;     // canvas height - bottom margin
    long m_lAxisRight;      // x of the right end of the x axis
    long m_lInnerPadding;   // pixels between the last tick and the end of an axis
    long m_lTickLength;     // length of a tick mark, pixels
    bool m_bKeepYAxisFixed;
    char m_cPlotStyle;

    // Width and height of the plot area between the first and the last tick.
    long GetPlotWidth() const { return m_lAxisRight - m_lLeftMargin - m_lInnerPadding; }
    long GetPlotHeight() const { return m_lAxisBottom - m_lBottomMargin - m_lInnerPadding; }

private:
    TCanvas* Canvas() const;
    // Number of values the copies really hold.
    long StoredValueCount() const;
    // Canvas point of a data point over the tick ranges; false for a point that has no
    // pixel (NaN). Far-away points are bounded so the conversion cannot overflow.
    bool DataToCanvas(double x, double y, double fX0, double fX1, double fY0, double fY1, TPoint& oPoint) const;
    void DrawCross(const TPoint& oPoint);
};
