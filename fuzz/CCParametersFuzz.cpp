// Fuzz target of the cross-correlation parameter file followed by one run: any bytes either
// load as the five parameters or change nothing; the run that follows completes with a
// correlation function on an ascending velocity grid, or is refused (or ends with the
// arithmetic error of a flat window) with the last results kept.
#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "analysis/CrossCorrelationClass.h"
#include "analysis/SpectrumClass.h"
#include "platform/system/SysUtils.h"

namespace {

const char TARGET[] = "fuzz_ccparameters";

// The spectrum and the template: 201 samples of 0.5 Å from 6500 Å with three absorption lines,
// the spectrum shifted by about +30 km/s.
const long SAMPLES = 201;
const double FIRST_WAVELENGTH = 6500.0, STEP = 0.5;
// Velocity step of one sample of the spectrum, km/s (0.5 Å at 6500 Å), a little more.
const double SAMPLE_VELOCITY = 25.0;
// The same step a little less (0.5 Å at 6600 Å).
const double SAMPLE_VELOCITY_AT_LEAST = 22.0;
// Memory beyond which a run is refused for certain: four times the bound that Compute holds
// its arrays to, so that the estimate below needs no precision.
const double TOO_LARGE_BYTES = 4.0 * 512.0 * 1024.0 * 1024.0;

void Check(bool bCondition, const char* pcWhat) { fuzz::Check(bCondition, TARGET, pcWhat); }

void Fill(CSpectrum& oSpectrum, double fShift)
{
    std::vector<double> afX(SAMPLES), afY(SAMPLES);
    for (long i = 0; i < SAMPLES; i++) {
        afX[i] = FIRST_WAVELENGTH + STEP * i;
        double y = 1.0 + 0.001 * std::sin(0.7 * i);
        for (double fCenter : {6520.0, 6562.8, 6580.0}) {
            const double d = (afX[i] - fCenter - fShift) / 1.5;
            y -= 0.4 * std::exp(-0.5 * d * d);
        }
        afY[i] = y;
    }
    oSpectrum.SetValues(SAMPLES, afX.data(), afY.data());
}

// The run's time grows with (2s + 1)(m - 2s) for m oversampled samples and its memory with m
// and the number of resampled entries; runs of more than a moment are skipped, those refused
// from the parameters alone always run (see IsCertainlyTooLarge for the largest).
bool IsQuick(long k, long s, double fAccuracy)
{
    if (k < 1 || s < 0 || !(fAccuracy > 0.0)) return true;  // refused before any work
    const double m = static_cast<double>(k) * (SAMPLES - 1) + 1;
    if (m > 5e4) return false;
    if ((2.0 * s + 1.0) * std::fmax(m - 2.0 * s, 0.0) > 5e5) return false;
    const double fVelocityRange = 2.0 * s * SAMPLE_VELOCITY / static_cast<double>(k);
    return fVelocityRange / fAccuracy <= 2e5;
}

// Samples of the spectrum that the range [fFrom, fTo] keeps, at least (the nearest samples of
// its ends may lie one further out); 2 where it keeps fewer, which refuses the run anyway.
double SamplesInRangeAtLeast(double fFrom, double fTo)
{
    const double fFirst = std::ceil((fFrom - FIRST_WAVELENGTH) / STEP);
    const double fLast = std::floor((fTo - FIRST_WAVELENGTH) / STEP);
    if (!std::isfinite(fFirst) || !std::isfinite(fLast)) return 2.0;
    const double n = std::fmin(fLast, SAMPLES - 1.0) - std::fmax(fFirst, 0.0) + 1.0;
    return std::fmax(n, 2.0);
}

// A run whose arrays would take far more memory than a run may: about 64 bytes per
// oversampled sample, 96 per shift and 48 per entry of the resampled function, here counted
// low. Compute must refuse it at once, before anything is built, so it runs however large
// it is.
bool IsCertainlyTooLarge(double fFrom, double fTo, long k, long s, double fAccuracy)
{
    if (k < 1 || s < 0 || !(fAccuracy > 0.0)) return false;
    const double m = static_cast<double>(k) * (SamplesInRangeAtLeast(fFrom, fTo) - 1.0) + 1.0;
    const double fEntries = 2.0 * s * SAMPLE_VELOCITY_AT_LEAST / static_cast<double>(k) / fAccuracy;
    const double fBytes = 64.0 * m + 96.0 * (2.0 * s + 1.0) + 48.0 * fEntries;
    return fBytes > TOO_LARGE_BYTES;
}

bool SameArray(const CMeasuredDataArray& a, const CMeasuredDataArray& b)
{
    if (a.GetArraySize() != b.GetArraySize()) return false;
    for (long i = 0; i < a.GetArraySize(); i++)
        if (a.GetX(i) != b.GetX(i) || a.GetY(i) != b.GetY(i)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static const std::string sPath = fuzz::ScratchFile("parameters.bin");
    if (!fuzz::WriteFile(sPath, pData, uSize)) return 0;

    static CSpectrum* pSpectrum = nullptr;
    static CSpectrum* pTemplate = nullptr;
    if (pSpectrum == nullptr) {
        pSpectrum = new CSpectrum(nullptr);
        pTemplate = new CSpectrum(nullptr);
        Fill(*pSpectrum, 0.65);
        Fill(*pTemplate, 0.0);
    }

    // A first, small run gives the results a refused run must keep.
    CCrossCorrelation oCC;
    oCC.SetSpectrum(pSpectrum);
    oCC.SetTemplate(pTemplate);
    oCC.SetParameters(6550.0, 6575.0, 1, 4, 5.0);
    Check(oCC.Compute(), "the first run failed");
    const CMeasuredDataArray oFunction = oCC.GetCorrelationFunction();
    const CMeasuredDataArray oCut = oCC.GetCutSpectrum();

    const bool bLoaded = oCC.LoadParameters(sPath.c_str());
    Check(bLoaded == (uSize >= 32), "a parameter file of 32 bytes or more is one");
    double fFrom, fTo, fAccuracy;
    long k, s;
    oCC.GetParameters(fFrom, fTo, k, s, fAccuracy);
    Check(bLoaded || (fFrom == 6550.0 && fTo == 6575.0 && k == 1 && s == 4 && fAccuracy == 5.0),
          "a refused file changed the parameters");
    Check(oCC.AreParametersSet(), "parameters not marked set");
    const bool bTooLarge = IsCertainlyTooLarge(fFrom, fTo, k, s, fAccuracy);
    if (!bTooLarge && !IsQuick(k, s, fAccuracy)) return 0;

    bool bRun = false;
    try {
        bRun = oCC.Compute();
    } catch (const EMathError&) {
        // A flat window ends the command; the results stay.
    }
    Check(!(bTooLarge && bRun), "a run beyond the memory bound was not refused");
    const CMeasuredDataArray oNew = oCC.GetCorrelationFunction();
    if (!bRun) {
        Check(SameArray(oNew, oFunction) && SameArray(oCC.GetCutSpectrum(), oCut), "a refused run changed the results");
        return 0;
    }
    Check(oNew.GetArraySize() >= 1, "a completed run without a function");
    for (long i = 0; i < oNew.GetArraySize(); i++) {
        Check(std::isfinite(oNew.GetX(i)), "a velocity of the function is not finite");
        Check(i == 0 || oNew.GetX(i) > oNew.GetX(i - 1), "the velocities do not ascend");
    }
    const double fVelocity = oCC.GetRadialVelocity();
    Check(fVelocity >= oNew.GetX(0) && fVelocity <= oNew.GetX(oNew.GetArraySize() - 1),
          "the velocity lies outside the function");
    Check(oCC.GetCutSpectrum().GetArraySize() >= 2, "a completed run without a cut spectrum");
    return 0;
}
