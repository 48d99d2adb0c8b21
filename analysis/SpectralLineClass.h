// One spectral line found in a spectrum: one Gaussian, or the sum of two, on a constant
// level, fitted to a window of samples, with its laboratory identification.
#pragma once

#include "foundation/MeasuredDataArrayClass.h"
#include "foundation/UtilsClass.h"

class CSpectralLine : public CAuxCalculation {
public:
    // Length of a line name with its terminating NUL.
    static const int LINE_NAME_SIZE = 32;

    CSpectralLine();
    // A line's identifier must stay unique, so lines are not copied.
    CSpectralLine(const CSpectralLine&) = delete;
    CSpectralLine& operator=(const CSpectralLine&) = delete;

    // Profile models over a 1-based parameter vector: p[1] sigma, p[2] centre,
    // p[3] offset, p[4] amplitude; for two components p[5] sigma, p[6] centre,
    // p[7] amplitude of the second one. p[0] is not used.
    static double GaussianModel(double fX, const double* p);
    static double DoubleGaussianModel(double fX, const double* p);

    // The identifier handed out at construction; never reused within a run.
    long GetId() const { return m_lId; }

    // Selects this line (any other line loses the selection), or deselects it when it
    // is the selected one. At most one line of the whole program is selected.
    void ToggleSelection();
    bool IsSelected() const;

    // Switching to two components starts the second one as a copy of the first.
    void SetDoubleGaussian(bool bIsDoubleGaussian);
    bool IsDoubleGaussian() const;

    void SetCenter(double fCenter);
    // 0 combined with the left neighbour, 1 with the right one, 2 not combined.
    void SetCombination(char cCombination);
    char GetCombination() const;
    long GetInertialLineIndex() const;

    // Sets the centre, then fits the profile to the window (x ascending wavelengths,
    // y intensities); maxima for an emission line, a dip otherwise.
    bool Fit(const CMeasuredDataArray& oWindow, double fCenter, bool bEmission);
    // Bounded coordinate search from the current centre; false, line unchanged, when
    // the window holds fewer samples than the model has parameters (4 or 7).
    bool Optimize(const CMeasuredDataArray& oWindow, bool bEmission);

    // The fitted profile at fX.
    void GetValue(double fX, double& fValue) const;
    // Mean of both centres for a double line.
    double GetCenter() const;
    double GetCenter1() const;
    double GetCenter2(bool& bIsDouble) const;
    // Sum of both sigmas for a double line.
    double GetWidth() const;

    // A NULL name leaves the stored name as it is; longer names keep 31 characters.
    void SetIdentification(long lInertialLineIndex, double fInertialWavelength, const char* cLineName);
    // cLineName, when given, receives the name (buffer of LINE_NAME_SIZE characters).
    void GetIdentification(long& lInertialLineIndex, double& fInertialWavelength, char* cLineName) const;
    void GetParameters(double& fInertialWavelength, long& lInertialLineIndex, double& fMu1, double& fMu2,
                       bool& bIsDoubleGaussian, char* cLineName) const;

    // Sum of squared residuals of the model with parameters p[1..P] over the window.
    double GetChiSquare(const CMeasuredDataArray& oWindow, const double* p) const;
    // The same with p[lParameter] replaced by fValue; p itself is left as it was.
    double GetChiSquareWithParameter(const CMeasuredDataArray& oWindow, double fValue, const double* p,
                                     long lParameter) const;

private:
    static long s_lNextId;      // next identifier to hand out
    static long s_lSelectedId;  // identifier of the selected line, -1 none

    long m_lId;
    bool m_bIsDoubleGaussian;
    char m_cCombination;
    double m_fMu1;          // centre of component 1 (wavelength units of the spectrum)
    double m_fMu2;          // centre of component 2
    double m_fSigma1;       // standard deviation of component 1
    double m_fSigma2;       // standard deviation of component 2
    double m_fAmplitude1;   // negative for an absorption dip
    double m_fAmplitude2;
    double m_fOffset;       // constant level under the profile
    long m_lInertialLineIndex;    // index in the laboratory list, -1 none
    double m_fInertialWavelength; // laboratory wavelength of the identification
    char m_cLineName[LINE_NAME_SIZE];
};
