/*
 * Tracks a zoom window, a start and a width in sample indexes over lCount samples, and converts it
 * to and from a scroll-bar position in 0..lScrollMax. InitZoom must run first; until then ZoomIn
 * and ZoomOut only report position 0. Each change ends in CheckRange, which keeps the window
 * inside the samples, while SetRange stores its values unchecked.
 */
#include "analysis/ZoomClass.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncation toward zero of a double that may lie outside the range of long or be NaN
// (a zero sample count or zero scroll range gives such values).
long Truncate(double fValue)
{
    if (std::isnan(fValue)) return 0;
    // Clamping before the cast keeps it defined: converting a double outside long's range to long
    // is undefined behaviour.
    const double fLimit = 9.0e18;
    return static_cast<long>(std::max(-fLimit, std::min(fLimit, fValue)));
}

}  // namespace

CZoom::CZoom()
    : m_lWindowStart(0), m_lWindowWidth(0), m_lLastIndex(-1), m_fZoomFactor(1.0), m_bIsZoomInitialized(false)
{
}

void CZoom::InitZoom(long lCount, double fFactor)
{
    m_lLastIndex = lCount - 1;
    m_lWindowWidth = lCount;
    m_lWindowStart = 0;
    m_fZoomFactor = fFactor;
    m_bIsZoomInitialized = true;
}

long CZoom::CurrentScrollPosition(long lScrollMax) const
{
    if (m_lLastIndex + 1 <= 0) return 0;
    // The window centre as a fraction of the sample count. Example: start 200 and width 100 of
    // 1000 samples with lScrollMax 500 give 250 / 1000 * 500 = 125.
    return Truncate(static_cast<double>(m_lWindowStart + m_lWindowWidth / 2) / (m_lLastIndex + 1) * lScrollMax);
}

void CZoom::ZoomIn(long lScrollMax, long& lScrollPosition)
{
    if (!m_bIsZoomInitialized) {
        lScrollPosition = 0;
        return;
    }
    // Windows narrower than 25 samples are not zoomed in any further.
    if (m_lWindowWidth >= 25) {
        const long lOldWidth = m_lWindowWidth;
        m_lWindowWidth = Truncate(m_lWindowWidth / m_fZoomFactor);
        // Keeps the centre: factor 2 turns start 200, width 100 into start 225, width 50.
        m_lWindowStart += (lOldWidth - m_lWindowWidth) / 2;
        // The position is taken before CheckRange, from the window as it was before clamping.
        lScrollPosition = CurrentScrollPosition(lScrollMax);
        CheckRange();
    } else {
        lScrollPosition = CurrentScrollPosition(lScrollMax);
    }
}

void CZoom::ZoomOut(long lScrollMax, long& lScrollPosition)
{
    if (!m_bIsZoomInitialized) {
        lScrollPosition = 0;
        return;
    }
    const long lOldWidth = m_lWindowWidth;
    // Factor 2 turns start 200, width 100 into start 150, width 200; CheckRange then pulls the
    // window back inside the samples.
    m_lWindowWidth = Truncate(m_lWindowWidth * m_fZoomFactor);
    m_lWindowStart += (lOldWidth - m_lWindowWidth) / 2;
    lScrollPosition = CurrentScrollPosition(lScrollMax);
    CheckRange();
}

void CZoom::SetScrollPosition(long lScrollMax, long lPosition)
{
    // The scroll bar's range is never empty; an empty one simply shows the start.
    if (lScrollMax > 0)
        m_lWindowStart =
            Truncate(static_cast<double>(lPosition) / lScrollMax * (m_lLastIndex - m_lWindowWidth + 1));
    else
        m_lWindowStart = 0;
    // Example: position 250 of 500, with 1000 samples and width 100, gives start 250 / 500 * 900 =
    // 450.
    CheckRange();
}

void CZoom::CheckRange()
{
    m_lWindowWidth = std::min(m_lWindowWidth, m_lLastIndex + 1);
    // Example: last index 999, width 200 and start 850 run past the last sample, so the start
    // becomes 800.
    if (m_lWindowStart + m_lWindowWidth > m_lLastIndex) m_lWindowStart = m_lLastIndex - m_lWindowWidth + 1;
    m_lWindowStart = std::max(m_lWindowStart, 0L);
}

void CZoom::GetRange(long& lStart, long& lWidth) const
{
    lStart = m_lWindowStart;
    lWidth = m_lWindowWidth;
}

void CZoom::SetRange(long lStart, long lWidth)
{
    // No range check here; the values stand as given until the next call that ends in CheckRange.
    m_lWindowStart = lStart;
    m_lWindowWidth = lWidth;
}
