// Radial velocity of a spectrum as the shift that best matches a template: both cut to
// a wavelength range, put on one equidistant grid in ln(wavelength), oversampled and
// correlated over a symmetric set of shifts; the shifts become velocities, the function
// is resampled on a fine velocity grid and its maximum gives the velocity. The
// parameters are saved in and loaded from a 32-byte binary file.
#pragma once

#include <memory>

#include "foundation/MeasuredDataArrayClass.h"

class CSpectrum;

class CCrossCorrelation {
public:
    CCrossCorrelation();
    ~CCrossCorrelation();
    CCrossCorrelation(const CCrossCorrelation&) = delete;
    CCrossCorrelation& operator=(const CCrossCorrelation&) = delete;

    // Range in the unit of the spectra, oversampling factor k, largest shift s in
    // oversampled samples, step of the resampled function in km/s.
    void SetParameters(double fWavelengthFrom, double fWavelengthTo, long lSupportingPointsPerPixel,
                       long lCorrelationSpan, double fAccuracy);
    void GetParameters(double& fWavelengthFrom, double& fWavelengthTo, long& lSupportingPointsPerPixel,
                       long& lCorrelationSpan, double& fAccuracy) const;
    bool AreParametersSet() const;

    // Own copies of the spectrum's samples (a working one and an untouched one).
    void SetSpectrum(const CSpectrum* pSpectrum);
    void SetTemplate(const CSpectrum* pTemplate);

    // One correlation run from the arrays last set. False, with the last results kept,
    // when the parameters are not set or leave nothing to correlate: the range keeps
    // fewer than 2 samples of spectrum or template, k < 1, s < 0, an overlap n - 2s of
    // no sample, an accuracy that is not positive or gives less than one entry over the
    // velocity range, or arrays larger than a run may take (512 MiB). All of this is
    // checked before any array is built. A flat spectrum or template window (no
    // variance) raises EMathError.
    bool Compute();
    // Why Compute would refuse the arrays last set, as a sentence for the observer;
    // nullptr when it would run.
    const char* GetRunRefusal() const;

    // Velocity (km/s) of the first largest coefficient; 0 before any run.
    double GetRadialVelocity() const;
    // x velocity in km/s, y correlation coefficient.
    CMeasuredDataArray GetCorrelationFunction() const;
    // The spectrum cut to the range by the last run (x wavelength, y intensity).
    CMeasuredDataArray GetCutSpectrum() const;

    // Correction (km/s) of the template's own observation.
    void SetTemplateCorrection(double fTemplateCorrection);
    double GetTemplateCorrection() const;

    // The 32-byte parameter file, little-endian: float64 from, float64 to, float64
    // accuracy, int32 k, int32 s. False when the file cannot be written; loading a file
    // that cannot be opened or holds fewer than 32 bytes changes nothing.
    bool SaveParameters(const char* cFileName) const;
    bool LoadParameters(const char* cFileName);

private:
    // Everything that refuses a run, from the parameters and the samples in range alone.
    bool CheckRun() const;
    // First index and number of the samples of the range in oArray; false for fewer than 2.
    bool FindRange(const CMeasuredDataArray& oArray, long& lFirst, long& lCount) const;
    // The steps of a run, on working arrays. CutToRange and ResampleCorrelation refuse
    // (false) where nothing is left to correlate.
    bool CutToRange(CMeasuredDataArray& oSpectrum, CMeasuredDataArray& oTemplate) const;
    void ResampleTemplate(CMeasuredDataArray& oSpectrum, CMeasuredDataArray& oTemplate) const;
    void Oversample(CMeasuredDataArray& oSpectrum, CMeasuredDataArray& oTemplate) const;
    void OversampleArray(CMeasuredDataArray& oArray) const;
    void Correlate(const CMeasuredDataArray& oSpectrum, const CMeasuredDataArray& oTemplate,
                   CMeasuredDataArray& oFunction) const;
    static double GetMean(const double* pafValues, long lStart, long lCount);
    void ComputeVelocityAxis(const CMeasuredDataArray& oSpectrum, CMeasuredDataArray& oFunction) const;
    bool ResampleCorrelation(CMeasuredDataArray& oFunction) const;

    double m_fWavelengthFrom;           // lower end of the range (unit of the spectra)
    double m_fWavelengthTo;             // upper end of the range
    long m_lSupportingPointsPerPixel;   // oversampling factor k
    long m_lCorrelationSpan;            // largest shift s in oversampled samples
    double m_fAccuracy;                 // step of the resampled function, km/s
    bool m_bAreParametersSet;
    double m_fTemplateCorrection;       // km/s, subtracted by the caller from each result
    std::unique_ptr<CMeasuredDataArray> m_pSpectrum;          // working copy, changed by each run
    std::unique_ptr<CMeasuredDataArray> m_pTemplate;          // working copy, changed by each run
    std::unique_ptr<CMeasuredDataArray> m_pOriginalSpectrum;  // untouched copy, restored at each run
    std::unique_ptr<CMeasuredDataArray> m_pOriginalTemplate;  // untouched copy, restored at each run
    CMeasuredDataArray m_oCutSpectrum;          // the spectrum cut to the range by the last run
    CMeasuredDataArray m_oCorrelationFunction;  // result of the last run
};

// The program's one correlation object: parameters and template correction travel in
// it between the parameter dialog and the main window.
extern CCrossCorrelation g_oCrossCorrelation;
