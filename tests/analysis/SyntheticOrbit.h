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

// True anomaly at t, independent of the solver under test: the mean anomaly reduced to
// one revolution, E - e sin E = M (increasing in E) solved by bisection on [0, 2 pi] to
// the last bit, then the half-angle formula. Any e in [0, 1).
inline double TrueAnomaly(const SBinary& oBinary, double t)
{
    double M = std::fmod((t - oBinary.fT0) / oBinary.fP, 1.0) * 2.0 * PI;
    if (M < 0.0) M += 2.0 * PI;
    const double e = oBinary.fE;
    double fLow = 0.0, fHigh = 2.0 * PI;
    for (int i = 0; i < 200; ++i) {
        const double fMiddle = 0.5 * (fLow + fHigh);
        if (fMiddle - e * std::sin(fMiddle) < M) fLow = fMiddle;
        else fHigh = fMiddle;
    }
    const double E = 0.5 * (fLow + fHigh);
    return 2.0 * std::atan2(std::sqrt(1.0 + e) * std::sin(E / 2.0), std::sqrt(1.0 - e) * std::cos(E / 2.0));
}

// Newton's iteration on E - e sin E = M (M in radians) from fStart, then the true
// anomaly, exactly as the optimiser's solver was first written: at most 50 steps, every
// fault a failure.
inline bool IterateKeplerAsWritten(double M, double fStart, double e, double& fNu)
{
    double E = fStart;
    double fNext = E;
    int iSteps = 0;
    for (;;) {
        const double fDerivative = 1.0 - e * std::cos(E);
        if (fDerivative == 0.0) return false;
        fNext = E - (E - e * std::sin(E) - M) / fDerivative;
        ++iSteps;
        if (!std::isfinite(fNext) || fNext == 0.0) return false;
        if (std::fabs((E - fNext) / fNext) <= 1e-8 || iSteps >= 50) break;
        E = fNext;
    }
    E = fNext;
    const double fRatio = (1.0 + e) / (1.0 - e);
    if (fRatio < 0.0) return false;
    double fAnomaly = 2.0 * std::atan(std::sqrt(fRatio) * std::tan(E / 2.0));
    if (!std::isfinite(fAnomaly)) return false;
    if (fAnomaly > 2.0 * PI) fAnomaly -= 2.0 * PI;
    if (fAnomaly < 0.0) fAnomaly += 2.0 * PI;
    fNu = fAnomaly;
    return iSteps < 50;
}

// Kepler's equation solved exactly as the optimiser's solver did before it learnt to
// retry on one revolution: Newton from pi (e >= 0.8) or from the unreduced mean anomaly,
// at most 50 steps, every fault a failure. Where this succeeds the solver must give the
// same bits.
inline bool SolveKeplerAsWritten(double t, double T0, double P, double e, double& fNu)
{
    double M = (t - T0) * 360.0 / P;
    if (!std::isfinite(M) || !std::isfinite(e) || e >= 1.0) return false;
    if (M == 180.0 || M == 0.0) M += 1e-8;
    M = M * PI / 180.0;
    return IterateKeplerAsWritten(M, e >= 0.8 ? PI : M, e, fNu);
}

// Kepler's equation solved as the optimiser's solver does it one time after the other,
// written out on its own: SolveKeplerAsWritten, and where that fails the same iteration
// again from pi on the mean anomaly reduced to one revolution. The reference of every
// bit of the faster solvers; *plRetries counts the retries.
inline bool SolveKeplerWithRetry(double t, double T0, double P, double e, double& fNu, long* plRetries = nullptr)
{
    double M = (t - T0) * 360.0 / P;
    if (!std::isfinite(M) || !std::isfinite(e) || e >= 1.0) return false;
    if (M == 180.0 || M == 0.0) M += 1e-8;
    const double fMean = M * PI / 180.0;
    if (IterateKeplerAsWritten(fMean, e >= 0.8 ? PI : fMean, e, fNu)) return true;
    if (plRetries) ++*plRetries;
    double fReduced = std::fmod(M, 360.0);
    if (fReduced < 0.0) fReduced += 360.0;
    if (fReduced >= 360.0) fReduced = 0.0;
    if (fReduced == 180.0 || fReduced == 0.0) fReduced += 1e-8;
    return IterateKeplerAsWritten(fReduced * PI / 180.0, PI, e, fNu);
}

// Model velocity of the binary at t (the Keplerian formula, written out independently).
inline double Velocity(const SBinary& oBinary, double t)
{
    const double fNu = TrueAnomaly(oBinary, t);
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
