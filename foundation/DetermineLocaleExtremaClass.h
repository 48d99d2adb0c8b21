// Local extrema of a series (the y values of a data array): the candidate positions of
// spectral lines. maxima true looks for maxima, false for minima.
#pragma once

#include "foundation/MeasuredDataArrayClass.h"

// Walks through the series window by window and writes the indices of the accepted
// extrema, ascending, into palIndexExtrema (room for one index per pair) and their
// number into lNumberExtrema. For minima fSensitivity is the required depth in
// intensity units; for maxima it is a fraction of the series' range.
void DetermineLocaleExtrema(long lWidth, double fSensitivity, const CMeasuredDataArray& oData, long* palIndexExtrema,
                            long& lNumberExtrema, bool bMaxima);

// Index of the most extreme y in lStart .. lEnd (indices past the data are ignored);
// of equal values the first.
long GetExtremumIndex(long lStart, long lEnd, bool bMaxima, const CMeasuredDataArray& oData);

// True when no y within half a window of lIndex is more extreme and y[lIndex] stands
// out from the opposite extreme of that neighbourhood by more than the threshold.
bool IsLocaleExtremum(long lIndex, long lWidth, const CMeasuredDataArray& oData, double fSensitivity, bool bMaxima);

// fSensitivity := ymin + (ymax - ymin) * fSensitivity over all y of oData.
void GetAbsoluteSensitivity(double& fSensitivity, const CMeasuredDataArray& oData);
