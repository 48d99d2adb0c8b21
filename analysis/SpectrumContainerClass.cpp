/*
 * Owns the opened spectra through unique_ptr, in the order they were opened, and each lookup tests
 * the range. Deleting one moves later spectra down an index and destroys the spectrum together
 * with its lines.
 */
#include "analysis/SpectrumContainerClass.h"

CSpectrumContainer::CSpectrumContainer() = default;

CSpectrumContainer::~CSpectrumContainer() = default;

void CSpectrumContainer::AddSpectrum(CSpectrum* pSpectrum)
{
    m_vSpectrum.emplace_back(pSpectrum);
}

void CSpectrumContainer::DeleteSpectrum(long lIndex)
{
    if (lIndex >= 0 && lIndex < static_cast<long>(m_vSpectrum.size()))
        m_vSpectrum.erase(m_vSpectrum.begin() + lIndex);
}

CSpectrum* CSpectrumContainer::GetSpectrum(long lIndex, bool& bFound) const
{
    bFound = lIndex >= 0 && lIndex < static_cast<long>(m_vSpectrum.size());
    return bFound ? m_vSpectrum[lIndex].get() : nullptr;
}

bool CSpectrumContainer::IsEmpty() const
{
    return m_vSpectrum.empty();
}
