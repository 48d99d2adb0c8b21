// Turns a track bar position into a value between two end values, on a straight line or on
// a logarithmic scale (each step then multiplies the value by the same factor).
#pragma once

class CSliderValuesBroker {
public:
    CSliderValuesBroker() {}
    ~CSliderValuesBroker() {}

    // Maps lPosition on the scale from (lPosition1, fValue1) to (lPosition2, fValue2);
    // positions outside the two extrapolate. cMode 0: linear, 1: logarithmic (needs
    // 0 < fValue1 <= fValue2). False, with fValue left unchanged, for equal positions, a
    // logarithmic scale it cannot span, or another mode.
    bool GetValue(long lPosition1, long lPosition2, long lPosition, double fValue1, double fValue2, char cMode,
                  double& fValue);
};
