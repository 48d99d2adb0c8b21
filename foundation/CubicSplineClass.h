// Natural cubic spline through support points with strictly ascending x: one cubic per
// interval, zero curvature at both ends, the end cubics extended beyond the points.
#pragma once

#include "foundation/MeasuredDataArrayClass.h"
#include "foundation/UtilsClass.h"

#include <vector>

class CCubicSpline : public CAuxCalculation {
public:
    CCubicSpline();

    // Copies the points (at least two, x strictly ascending) and computes the coefficients.
    // Equal neighbouring x raise EZeroDivide.
    void SetData(const CMeasuredDataArray& oPoints);
    // The spline at fX; below the first point the first cubic, above the last the last.
    double Evaluate(double fX) const;
    // The spline at fX, exactly as Evaluate gives it. The search for fX's interval starts
    // at lInterval, which receives the interval found: a series of calls with ascending
    // fX walks the intervals once instead of searching each time.
    double EvaluateNear(double fX, long& lInterval) const;
    // The coefficients of every interval from m_oPoints. A singular system is reported
    // on the standard error stream and leaves the coefficients at zero.
    void ComputeCoefficients();

protected:
    CMeasuredDataArray m_oPoints;  // own copy of the support points
    long m_n;                      // number of intervals, points - 1
    // One entry per point; on interval i the spline is y_i + B_i t + C_i t^2 + D_i t^3, t = x - x_i.
    std::vector<double> m_pafD;  // cubic coefficients; last entry unused
    std::vector<double> m_pafC;  // quadratic coefficients (half the curvature); last entry 0
    std::vector<double> m_pafB;  // linear coefficients (the slope); last entry unused

private:
    // The interval of fX by bisection: the number of inner points x_1 .. x_(N-1) at or below fX.
    long FindInterval(double fX) const;
    double EvaluateOnInterval(long i, double fX) const;

    bool m_bAscending;  // x strictly ascending, so that a walk from any interval finds fX's
};
