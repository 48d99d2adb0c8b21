// The window of visible samples of a plot: zoomed around its centre in steps of a
// factor and scrolled with a scroll bar.
#pragma once

class CZoom {
public:
    CZoom();

    // All lCount samples visible; each zoom step divides or multiplies the width by fFactor.
    void InitZoom(long lCount, double fFactor);
    // Narrows the window around its centre; a window of 24 samples or fewer stays.
    // lScrollPosition receives the scroll-bar position of the window's centre.
    void ZoomIn(long lScrollMax, long& lScrollPosition);
    // Widens the window around its centre, at most to all samples.
    void ZoomOut(long lScrollMax, long& lScrollPosition);
    // Moves the window to a scroll-bar position of 0 .. lScrollMax.
    void SetScrollPosition(long lScrollMax, long lPosition);
    // Keeps width and start within the samples.
    void CheckRange();
    void GetRange(long& lStart, long& lWidth) const;
    // Stores the window as given, without clamping.
    void SetRange(long lStart, long lWidth);

protected:
    long m_lWindowStart;        // index of the first visible sample
    long m_lWindowWidth;        // number of visible samples
    long m_lLastIndex;          // number of samples - 1
    double m_fZoomFactor;       // factor of one zoom step
    bool m_bIsZoomInitialized;  // zooming does nothing before InitZoom

private:
    long CurrentScrollPosition(long lScrollMax) const;
};
