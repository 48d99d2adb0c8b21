// Axis labelling of the plots: rounded tick steps over a range, and number labels
// shortened to a few characters.
#pragma once

class CAuxGraph {
public:
    // Ticks over fMin .. fMax in steps of 0.5, 0.25 or 0.1 times the range's power of
    // ten. Returns the number of tick intervals n (ticks 0 .. n); a tick i is labelled
    // when (i + lLabelPhase) is a multiple of lLabelEvery. An empty or non-finite range
    // is first widened around its value, so the result is always at least one interval.
    long GetAxisTicks(double fMin, double fMax, double& fFirstTick, double& fLastTick, long& lLabelEvery,
                      long& lLabelPhase) const;
    // Cuts a printed number after 5 characters when a point lies in its first 4, after
    // 4 characters (the point itself) when it is the fifth; digits are cut, not rounded.
    void ShortenNumberText(char cText[]) const;
};
