// One loaded one-dimensional spectrum: its samples, the lines found and fitted in it,
// its kind and observation time, and the view the main window left it in. It plots
// itself on the image it was created for.
#pragma once

#include <vector>

#include "analysis/GraphClass.h"
#include "analysis/SpectralLineContainerClass.h"
#include "foundation/MeasuredDataArrayClass.h"

class CSpectrum : public CGraph {
public:
    // pImage is not owned; the spectrum draws on its canvas.
    explicit CSpectrum(TImage* pImage);
    ~CSpectrum();

    // --- samples ---
    // Copies lCount wavelengths (ascending) and intensities; the lines stay as they are.
    void SetValues(long lCount, const double fValues1[], const double fValues2[]);
    // Copies the first lCount samples out, at most as many as the spectrum holds.
    void GetValues(long lCount, double fValues1[], double fValues2[]) const;
    // Wavelengths from the array's x, intensities from its y.
    void SetValuesFromArray(const CMeasuredDataArray& oData);
    long GetNumberValues() const;
    // Frees both arrays; the count is left.
    void FreeValues();
    // Index of the sample nearest to the wavelength; halfway goes to the upper one.
    long GetNearestIndex(double fWavelength) const;
    // Sum of all intensities in sample order; the table of radial velocities recognises
    // a spectrum by this exact value.
    double GetIntensitySum() const;

    // --- lines (index = position in the container) ---
    // Replaces all lines by those found with the extrema finder (window lWidth
    // samples, depth or height fSensitivity) and fitted on 2 * (lWidth / 2) + 1 samples.
    void FindSpectralLines(long lWidth, double fSensitivity);
    // Refits the selected line on the run of samples around its centre that lie below
    // lLevel / lLevelMaxIndex.
    void OptimizeSelectedLine(long lLevel, long lLevelMaxIndex);
    // Index of the line under a canvas pixel of the last drawing: -2 no lines at all,
    // -1 no line hit.
    long GetSpectralLineAt(long px, long py);
    // Index of this spectrum's selected line, -2 none.
    long GetSelectedSpectralLine() const;
    void ToggleSpectralLineSelection(long lSpectralLineIndex);
    bool IsSpectralLineSelected(long lSpectralLineIndex) const;
    long GetSpectralLineCount() const;
    double GetSpectralLineCenter(long lSpectralLineIndex) const;
    double GetSpectralLineCenter1(long lSpectralLineIndex) const;
    double GetSpectralLineCenter2(long lSpectralLineIndex, bool& bIsDouble) const;
    long GetInertialLineIndex(long lSpectralLineIndex) const;
    void SetSpectralLineIdentification(long lSpectralLineIndex, long lInertialLineIndex,
                                       double fInertialWavelength, const char* cLineName);
    // lCount: -1 when the line is not identified, else the number of this spectrum's
    // lines (this one included) identified with the same laboratory line.
    void GetSpectralLineIdentification(long lSpectralLineIndex, long& lInertialLineIndex,
                                       double& fInertialWavelength, char* cLineName, long& lCount) const;
    bool GetSpectralLineParameters(long lSpectralLineIndex, double& fInertialWavelength, long& lInertialLineIndex,
                                   char* cLineName, double& fCenter1, double& fCenter2, bool& bIsDouble) const;
    void SetDoubleGaussian(long lSpectralLineIndex, bool bIsDoubleGaussian);
    bool IsDoubleGaussian(long lSpectralLineIndex) const;
    // 0 combined with the left neighbour, 1 with the right one, 2 none; a combined line
    // takes the neighbour's laboratory index and wavelength and keeps its own name.
    void SetCombination(long lSpectralLineIndex, char cCombination);
    char GetCombination(long lSpectralLineIndex) const;

    // --- display, kind and time ---
    // Axes, data, fitted lines and level line on a canvas of the given size.
    void Plot(long lHeight, long lWidth);
    void DrawFittedLines();
    void DrawLevelLine();
    void SetLevelLine(bool bShow, double fLevel, long lLevelMax);
    void GetViewState(long& lPageSize, long& lPosition, long& lStart, long& lWidth) const;
    void SetViewState(long lPageSize, long lPosition, long lStart, long lWidth);
    bool IsReferenceSpectrum() const;
    void SetReferenceFlag();
    void ResetReferenceFlag();
    bool IsEmissionSpectrum() const;
    void SetEmissionFlag();
    void ResetEmissionFlag();
    // False while no observation time has been set.
    bool GetObservationTime(double& fJulianDate) const;
    void SetObservationTime(double fJulianDate);

private:
    // Tests read the fitted lines through it.
    friend struct CSpectrumProbe;

    // Number of samples the arrays really hold.
    long SampleCount() const;

    std::vector<double> m_pafWavelength;  // ascending
    std::vector<double> m_pafIntensity;
    CSpectralLineContainer m_oSpectralLineContainer;
    long m_lViewPageSize;   // scroll-bar page size saved for this spectrum
    long m_lViewPosition;   // scroll-bar position
    long m_lViewStart;      // zoom window start
    long m_lViewWidth;      // zoom window width
    bool m_bShowOptLevel;   // draw the fit level line
    double m_fOptLevel;     // fit level in units of the level scale
    long m_lOptLevelMax;    // maximum of the level scale
    bool m_bIsReferenceSpectrum;
    bool m_bIsEmissionSpectrum;
    bool m_bIsObservationTimeSet;
    double m_fObservationTime;  // Julian date
};
