/*
 * Linear mode uses the straight line through the two end points. Logarithmic mode interpolates the
 * natural logarithms and exponentiates, so every position step multiplies the value by the same
 * factor.
 */
#include "ui/SliderValuesBrokerClass.h"

#include <cmath>

bool CSliderValuesBroker::GetValue(long lPosition1, long lPosition2, long lPosition, double fValue1, double fValue2,
                                   char cMode, double& fValue)
{
    // Equal positions would divide by zero in either mode.
    if (lPosition1 == lPosition2) return false;
    const double fP1 = static_cast<double>(lPosition1);
    const double fP2 = static_cast<double>(lPosition2);
    const double fP = static_cast<double>(lPosition);
    if (cMode == 0) {
        const double fSlope = (fValue1 - fValue2) / (fP1 - fP2);
        fValue = fValue1 + fSlope * (fP - fP1);
        return true;
    }
    if (cMode == 1) {
        // The logarithm needs positive values, and a falling scale is refused as well.
        if (fValue2 < fValue1 || fValue1 <= 0) return false;
        const double fStep = (std::log(fValue1) - std::log(fValue2)) / (fP1 - fP2);
        // Worked example: positions 0 and 2 with values 1 and 100 give fStep = ln 10, so position
        // 1 yields exp(0) * exp(ln 10) = 10.
        fValue = std::exp(std::log(fValue1) - fP1 * fStep) * std::exp(fP * fStep);
        return true;
    }
    return false;
}
