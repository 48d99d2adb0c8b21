// The spectra the observer has opened, in the order they were opened; owns them.
#pragma once

#include <memory>
#include <vector>

#include "analysis/SpectrumClass.h"

class CSpectrumContainer {
public:
    CSpectrumContainer();
    CSpectrumContainer(const CSpectrumContainer&) = delete;
    CSpectrumContainer& operator=(const CSpectrumContainer&) = delete;
    ~CSpectrumContainer();

    // Appends the spectrum and takes ownership of it.
    void AddSpectrum(CSpectrum* pSpectrum);
    // Deletes the spectrum at the index; an index outside the list does nothing.
    void DeleteSpectrum(long lIndex);
    // The spectrum at the index, or NULL with bFound false.
    CSpectrum* GetSpectrum(long lIndex, bool& bFound) const;
    bool IsEmpty() const;

private:
    std::vector<std::unique_ptr<CSpectrum>> m_vSpectrum;
};
