/*
 * Finds local maxima or minima of a data array's y values window by window. GetExtremumIndex picks
 * the most extreme sample of each window. IsExtremumAboveThreshold accepts that sample when
 * nothing within half a window is more extreme and the sample stands out from the neighbourhood's
 * opposite extreme by more than the threshold. For maxima, GetAbsoluteSensitivity first turns the
 * fraction into intensity units; for minima, fSensitivity is used as given.
 */
#include "foundation/DetermineLocaleExtremaClass.h"

#include "foundation/UtilsClass.h"
#include "platform/system/SysAssert.h"

#include <algorithm>
#include <cmath>

namespace {

// The acceptance test with its threshold already in intensity units.
bool IsExtremumAboveThreshold(long lIndex, long lWidth, const CMeasuredDataArray& oData, double fThreshold,
                              bool bMaxima)
{
    const long n = oData.GetArraySize();
    const long lHalf = lWidth / 2;
    // The neighbourhood may end one place past the last sample, not more.
    if (lIndex < lHalf || lIndex > n - lHalf) return false;

    const double fValue = oData.GetY(lIndex);
    double fOpposite = fValue;
    const long lLast = std::min(lIndex + lHalf, n - 1);
    // The neighbourhood runs lHalf samples either side of lIndex and is cut at the last sample;
    // for lWidth 5 and lIndex 7 it is samples 5 .. 9.
    for (long l = lIndex - lHalf; l <= lLast; ++l) {
        const double fY = oData.GetY(l);
        if (bMaxima) {
            if (fY > fValue) return false;
            fOpposite = std::min(fOpposite, fY);
        } else {
            if (fY < fValue) return false;
            fOpposite = std::max(fOpposite, fY);
        }
    }
    // A neighbourhood that reaches zero accepts the candidate whatever the threshold.
    if (std::fabs(fOpposite) < 1e-12) return true;
    return bMaxima ? fValue - fOpposite > fThreshold : fOpposite - fValue > fThreshold;
}

}  // namespace

void DetermineLocaleExtrema(long lWidth, double fSensitivity, const CMeasuredDataArray& oData, long* palIndexExtrema,
                            long& lNumberExtrema, bool bMaxima)
{
    SYS_ASSERT(lWidth>0 && fSensitivity>0 && palIndexExtrema!=NULL);
    const long n = oData.GetArraySize();
    const long lHalf = lWidth / 2;

    // The threshold for maxima depends on the whole series only: compute it once.
    double fThreshold = fSensitivity;
    if (bMaxima && n > 0) GetAbsoluteSensitivity(fThreshold, oData);

    lNumberExtrema = 0;
    long lPosition = 0;
    while (lPosition < n) {
        const long lCandidate = GetExtremumIndex(lPosition, lPosition + lWidth - 1, bMaxima, oData);
        if (IsExtremumAboveThreshold(lCandidate, lWidth, oData, fThreshold, bMaxima)) {
            palIndexExtrema[lNumberExtrema++] = lCandidate;
            // Restarting half a window past an accepted candidate keeps it from being found again
            // and keeps the indices ascending. The step of at least 1 covers lWidth 1, where lHalf
            // is 0. Example: lWidth 5, window 0 .. 4 and candidate 2 accepted give next window 4
            // .. 8.
            lPosition = lCandidate + std::max(lHalf, 1L);
        } else {
            lPosition += lWidth;
        }
    }
}

long GetExtremumIndex(long lStart, long lEnd, bool bMaxima, const CMeasuredDataArray& oData)
{
    SYS_ASSERT(lEnd>=lStart);
    const long n = oData.GetArraySize();
    long lBest = lStart;
    double fBest = oData.GetY(lStart);
    for (long l = lStart + 1; l <= lEnd && l < n; ++l) {
        const double fY = oData.GetY(l);
        if (bMaxima ? fY > fBest : fY < fBest) {
            lBest = l;
            fBest = fY;
        }
    }
    return lBest;
}

bool IsLocaleExtremum(long lIndex, long lWidth, const CMeasuredDataArray& oData, double fSensitivity, bool bMaxima)
{
    double fThreshold = fSensitivity;
    if (bMaxima) {
        const long n = oData.GetArraySize();
        const long lHalf = lWidth / 2;
        // This is the same range test IsExtremumAboveThreshold makes. It runs first so that a
        // rejected index does not pay for the scan over the whole series that the threshold needs.
        if (lIndex < lHalf || lIndex > n - lHalf) return false;
        GetAbsoluteSensitivity(fThreshold, oData);
    }
    return IsExtremumAboveThreshold(lIndex, lWidth, oData, fThreshold, bMaxima);
}

void GetAbsoluteSensitivity(double& fSensitivity, const CMeasuredDataArray& oData)
{
    double fMinimum = 0.0;
    double fMaximum = 0.0;
    CAuxCalculation().GetMinMax(oData, fMinimum, fMaximum);
    // Example: y from 10 to 110 and fSensitivity 0.2 give 10 + 100 * 0.2 = 30.
    fSensitivity = fMinimum + (fMaximum - fMinimum) * fSensitivity;
}
