#include "analysis/AuxGraphClass.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A range whose ticks can be computed: finite, ascending, and not so narrow against
// its values that the tick step underflows or the tick indices lose all precision.
// A single visible sample, a flat spectrum or equal velocities give such ranges.
void MakeDrawableRange(double& fMin, double& fMax)
{
    if (!std::isfinite(fMin) || !std::isfinite(fMax)) {
        if (std::isfinite(fMin)) fMax = fMin;
        else if (std::isfinite(fMax)) fMin = fMax;
        else fMin = fMax = 0.0;
    }
    if (fMax < fMin) std::swap(fMin, fMax);
    double fSpan = fMax - fMin;
    if (!std::isfinite(fSpan)) {
        // only near the largest doubles: halve both ends
        fMin *= 0.5;
        fMax *= 0.5;
        return;
    }
    const double fScale = std::max(std::fabs(fMin), std::fabs(fMax));
    if (fSpan > 1e-300 && fSpan > fScale * 1e-12) return;
    const double fCenter = fMin * 0.5 + fMax * 0.5;
    const double fHalf = std::fabs(fCenter) > 1e-100 ? std::fabs(fCenter) * 0.01 : 1.0;
    fMin = fCenter - fHalf;
    fMax = fCenter + fHalf;
}

}  // namespace

long CAuxGraph::GetAxisTicks(double fMin, double fMax, double& fFirstTick, double& fLastTick, long& lLabelEvery,
                             long& lLabelPhase) const
{
    MakeDrawableRange(fMin, fMax);
    const double fRange = fMax - fMin;
    const double fDecade = std::exp(std::log(10.0) * std::floor(std::log10(fRange)));
    const double fMantissa = fRange / fDecade;

    double fFactor;
    if (fMantissa > 5.0) {
        fFactor = 0.5;
        lLabelEvery = 4;
    } else if (fMantissa > 2.5) {
        fFactor = 0.25;
        lLabelEvery = 4;
    } else {
        fFactor = 0.1;
        lLabelEvery = 5;
    }

    const long lFirst = static_cast<long>(std::floor(fMin / fDecade / fFactor));
    long lLast = static_cast<long>(std::ceil(fMax / fDecade / fFactor));
    if (lLast <= lFirst) lLast = lFirst + 1;
    fFirstTick = lFirst * fFactor * fDecade;
    fLastTick = lLast * fFactor * fDecade;

    lLabelPhase = lFirst % lLabelEvery;
    if (lLabelPhase < 0) lLabelPhase += lLabelEvery;
    return lLast - lFirst;
}

void CAuxGraph::ShortenNumberText(char cText[]) const
{
    for (int p = 0; p < 5 && cText[p] != '\0'; p++) {
        if (cText[p] != '.') continue;
        // Only cut a text that is long enough to hold the cut position.
        if (p < 4) {
            for (int i = 0; i < 5; i++)
                if (cText[i] == '\0') return;
            cText[5] = '\0';
        } else {
            cText[4] = '\0';
        }
        return;
    }
}
