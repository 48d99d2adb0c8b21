// The fitted lines of one spectrum, owned and reached by their index (the order in
// which they were added).
#pragma once

#include <memory>
#include <vector>

#include "analysis/SpectralLineClass.h"

class CSpectralLineContainer {
public:
    CSpectralLineContainer();
    CSpectralLineContainer(const CSpectralLineContainer&) = delete;
    CSpectralLineContainer& operator=(const CSpectralLineContainer&) = delete;
    ~CSpectralLineContainer();

    // Appends the line and takes ownership of it.
    void AddSpectralLine(CSpectralLine* pSpectralLine);
    // Deletes the line at the index; an index outside the container does nothing.
    void DeleteSpectralLine(long lSpectralLineIndex);
    void DeleteAllSpectralLines();
    // The line at the index, or NULL with bFound false. The pointer stays valid until
    // the line is deleted through the container.
    CSpectralLine* GetSpectralLine(long lSpectralLineIndex, bool& bFound) const;
    long GetSpectralLineCount() const;

    // Forwarders to the line at the index. Unless noted, an index outside the
    // container throws std::out_of_range. ToggleSelection, IsSelected, GetCenter and
    // GetWidth answer nothing, false, 0.0 and 0.0 on an empty container.
    void ToggleSelection(long lSpectralLineIndex);
    bool IsSelected(long lSpectralLineIndex) const;
    double GetCenter(long lSpectralLineIndex) const;
    double GetWidth(long lSpectralLineIndex) const;
    // An index outside the container ends the program (assertion).
    bool IsDoubleGaussian(long lSpectralLineIndex) const;
    void SetDoubleGaussian(long lSpectralLineIndex, bool bIsDoubleGaussian);
    double GetCenter1(long lSpectralLineIndex) const;
    double GetCenter2(long lSpectralLineIndex, bool& bIsDouble) const;
    long GetInertialLineIndex(long lSpectralLineIndex) const;
    void GetIdentification(long lSpectralLineIndex, long& lInertialLineIndex, double& fInertialWavelength,
                           char* cLineName) const;
    // A NULL name keeps the line's name while index and wavelength change.
    void SetIdentification(long lSpectralLineIndex, long lInertialLineIndex, double fInertialWavelength,
                           const char* cLineName);
    // An index outside the container ends the program (assertion).
    void SetCombination(long lSpectralLineIndex, char cCombination);
    char GetCombination(long lSpectralLineIndex) const;
    void GetParameters(long lSpectralLineIndex, double& fInertialWavelength, long& lInertialLineIndex, double& fMu1,
                       double& fMu2, bool& bIsDoubleGaussian, char* cLineName) const;
    void GetValue(long lSpectralLineIndex, double fX, double& fValue) const;
    // Refits the line at the index on the lCount given samples, starting from its
    // current centre; false when the window is too small for the model.
    bool FitSpectralLine(long lSpectralLineIndex, const double* pfX, const double* pfY, long lCount,
                         bool bEmission);

private:
    // Range-tested access: std::out_of_range outside 0 .. count - 1.
    CSpectralLine& At(long lSpectralLineIndex) const;
    // Asserted access: ends the program outside 0 .. count - 1.
    CSpectralLine& AssertedAt(long lSpectralLineIndex) const;

    std::vector<std::unique_ptr<CSpectralLine>> m_oSpectralLineVector;
};
