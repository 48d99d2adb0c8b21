// Radial velocities of a synthetic single-lined binary for the orbit, period-search and
// curve tests (and the orbit benchmark): known elements, dates in ascending order and
// Gaussian noise of a fixed seed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "foundation/MeasuredDataArrayClass.h"
#include "foundation/OptimizationClass.h"

namespace synthetic_orbit {

const double PI = 3.141592653589793;

struct SBinary {
    double fP;      // period, days
    double fT0;     // time of periastron, Julian date
    double fE;      // eccentricity
    double fOmega;  // longitude of periastron, degrees
    double fK;      // semi-amplitude, km/s
    double fGamma;  // systemic velocity, km/s

    // a1 sin i (km) of this semi-amplitude.
    double A1SinI() const { return fK * fP * 86400.0 * std::sqrt(1.0 - fE * fE) / (2.0 * PI); }
};

// Reproducible uniform and Gaussian numbers from the raw Mersenne twister (its output
// is fixed by the standard; the library's distributions are not).
class CRandom {
public:
    explicit CRandom(std::uint32_t uSeed) : m_oEngine(uSeed) {}
    double Uniform() { return (m_oEngine() + 0.5) / 4294967296.0; }
    double Gauss(double fSigma)
    {
        const double u1 = Uniform();
        const double u2 = Uniform();
        return fSigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * PI * u2);
    }

private:
    std::mt19937 m_oEngine;
};

// Model velocity of the binary at t (the Keplerian formula, written out independently).
inline double Velocity(const SBinary& oBinary, double t)
{
    double fNu = 0.0;
    SolveKeplerEquation(t, oBinary.fT0, oBinary.fP, oBinary.fE, fNu);
    const double w = oBinary.fOmega / 180.0 * PI;
    return oBinary.fGamma + oBinary.fK * (std::cos(w + fNu) + oBinary.fE * std::cos(w));
}

// lCount dates drawn evenly at random over fStart .. fStart + fSpan, sorted, and the
// binary's velocities there plus noise of fNoise km/s.
inline CMeasuredDataArray Measure(const SBinary& oBinary, long lCount, double fStart, double fSpan, double fNoise,
                                  std::uint32_t uSeed)
{
    CRandom oRandom(uSeed);
    std::vector<double> afT(static_cast<std::size_t>(lCount));
    for (double& t : afT) t = fStart + fSpan * oRandom.Uniform();
    std::sort(afT.begin(), afT.end());
    std::vector<double> afV(afT.size());
    for (std::size_t i = 0; i < afT.size(); ++i) afV[i] = Velocity(oBinary, afT[i]) + oRandom.Gauss(fNoise);
    CMeasuredDataArray oData;
    oData.SetData(afT.data(), afV.data(), lCount);
    return oData;
}

}  // namespace synthetic_orbit
