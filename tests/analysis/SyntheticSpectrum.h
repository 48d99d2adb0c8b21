// Synthetic spectra for the analysis tests: Gaussian lines on a flat continuum, with
// reproducible noise.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace synthetic {

struct SLine {
    double fCenter;     // wavelength
    double fSigma;      // standard deviation, same unit
    double fAmplitude;  // negative for absorption
};

// Gaussian noise of a fixed seed (Box-Muller over the raw generator, so the values do
// not depend on the standard library's distributions).
class CNoise {
public:
    explicit CNoise(uint32_t uSeed) : m_oEngine(uSeed) {}
    double Next(double fSigma)
    {
        const double u1 = (m_oEngine() + 1.0) / 4294967297.0;
        const double u2 = m_oEngine() / 4294967296.0;
        return fSigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
    }

private:
    std::mt19937 m_oEngine;
};

struct SSpectrum {
    std::vector<double> afWavelength;
    std::vector<double> afIntensity;
};

// lCount samples from fStart in steps of fStep; continuum fContinuum plus the lines,
// plus noise of fNoise standard deviation (none when 0).
inline SSpectrum Make(long lCount, double fStart, double fStep, const std::vector<SLine>& aoLines,
                      double fNoise = 0.0, uint32_t uSeed = 12345, double fContinuum = 1.0)
{
    SSpectrum oSpectrum;
    CNoise oNoise(uSeed);
    for (long i = 0; i < lCount; i++) {
        const double x = fStart + fStep * i;
        double y = fContinuum;
        for (const SLine& oLine : aoLines)
            y += oLine.fAmplitude * std::exp(-(x - oLine.fCenter) * (x - oLine.fCenter) /
                                             (2.0 * oLine.fSigma * oLine.fSigma));
        if (fNoise > 0.0) y += oNoise.Next(fNoise);
        oSpectrum.afWavelength.push_back(x);
        oSpectrum.afIntensity.push_back(y);
    }
    return oSpectrum;
}

}  // namespace synthetic
