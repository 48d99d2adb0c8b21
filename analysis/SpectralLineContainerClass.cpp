/*
 * Keeps one spectrum's lines as unique_ptr elements of a vector and forwards each per-index call
 * to the line at that index. Three kinds of index handling sit side by side. The add, delete and
 * lookup members test the range and then do nothing or report bFound. The forwarders that go
 * through At throw std::out_of_range, and those that go through AssertedAt rely on SYS_ASSERT.
 * Deleting a line moves every later line down by one, so an index a caller holds then names a
 * different line.
 */
#include "analysis/SpectralLineContainerClass.h"

#include <stdexcept>

#include "platform/system/SysAssert.h"

CSpectralLineContainer::CSpectralLineContainer() = default;

CSpectralLineContainer::~CSpectralLineContainer()
{
    // Each owned line is destroyed here, before the vector itself goes away.
    DeleteAllSpectralLines();
}

void CSpectralLineContainer::AddSpectralLine(CSpectralLine* pSpectralLine)
{
    // The unique_ptr built from the raw pointer deletes the line later, on DeleteSpectralLine, on
    // DeleteAllSpectralLines or when the container is destroyed.
    m_oSpectralLineVector.emplace_back(pSpectralLine);
}

void CSpectralLineContainer::DeleteSpectralLine(long lSpectralLineIndex)
{
    if (lSpectralLineIndex >= 0 && lSpectralLineIndex < GetSpectralLineCount())
        m_oSpectralLineVector.erase(m_oSpectralLineVector.begin() + lSpectralLineIndex);
}

void CSpectralLineContainer::DeleteAllSpectralLines()
{
    while (!m_oSpectralLineVector.empty()) m_oSpectralLineVector.pop_back();
}

CSpectralLine* CSpectralLineContainer::GetSpectralLine(long lSpectralLineIndex, bool& bFound) const
{
    bFound = lSpectralLineIndex >= 0 && lSpectralLineIndex < GetSpectralLineCount();
    // The caller gets a non-owning pointer; the container keeps ownership.
    return bFound ? m_oSpectralLineVector[lSpectralLineIndex].get() : nullptr;
}

long CSpectralLineContainer::GetSpectralLineCount() const
{
    return static_cast<long>(m_oSpectralLineVector.size());
}

CSpectralLine& CSpectralLineContainer::At(long lSpectralLineIndex) const
{
    // A negative index is refused here with its own message. Casting it to size_t would turn it
    // into a huge unsigned value, which at would then reject with the library's message.
    if (lSpectralLineIndex < 0) throw std::out_of_range("spectral line index out of range");
    return *m_oSpectralLineVector.at(static_cast<size_t>(lSpectralLineIndex));
}

CSpectralLine& CSpectralLineContainer::AssertedAt(long lSpectralLineIndex) const
{
    SYS_ASSERT(lSpectralLineIndex>=0 && lSpectralLineIndex<(long) m_oSpectralLineVector.size());
    // Plain indexing: the range rests only on the assertion above.
    return *m_oSpectralLineVector[lSpectralLineIndex];
}

void CSpectralLineContainer::ToggleSelection(long lSpectralLineIndex)
{
    // Example: on zero lines, index 5 returns quietly; with one line, the same index throws from
    // At.
    if (m_oSpectralLineVector.empty()) return;
    At(lSpectralLineIndex).ToggleSelection();
}

bool CSpectralLineContainer::IsSelected(long lSpectralLineIndex) const
{
    if (m_oSpectralLineVector.empty()) return false;
    return At(lSpectralLineIndex).IsSelected();
}

double CSpectralLineContainer::GetCenter(long lSpectralLineIndex) const
{
    if (m_oSpectralLineVector.empty()) return 0.0;
    return At(lSpectralLineIndex).GetCenter();
}

double CSpectralLineContainer::GetWidth(long lSpectralLineIndex) const
{
    if (m_oSpectralLineVector.empty()) return 0.0;
    return At(lSpectralLineIndex).GetWidth();
}

bool CSpectralLineContainer::IsDoubleGaussian(long lSpectralLineIndex) const
{
    return AssertedAt(lSpectralLineIndex).IsDoubleGaussian();
}

void CSpectralLineContainer::SetDoubleGaussian(long lSpectralLineIndex, bool bIsDoubleGaussian)
{
    // Unlike IsDoubleGaussian, the setter goes through At, so a bad index throws instead of
    // failing the assertion.
    At(lSpectralLineIndex).SetDoubleGaussian(bIsDoubleGaussian);
}

double CSpectralLineContainer::GetCenter1(long lSpectralLineIndex) const
{
    return At(lSpectralLineIndex).GetCenter1();
}

double CSpectralLineContainer::GetCenter2(long lSpectralLineIndex, bool& bIsDouble) const
{
    return At(lSpectralLineIndex).GetCenter2(bIsDouble);
}

long CSpectralLineContainer::GetInertialLineIndex(long lSpectralLineIndex) const
{
    return At(lSpectralLineIndex).GetInertialLineIndex();
}

void CSpectralLineContainer::GetIdentification(long lSpectralLineIndex, long& lInertialLineIndex,
                                               double& fInertialWavelength, char* cLineName) const
{
    At(lSpectralLineIndex).GetIdentification(lInertialLineIndex, fInertialWavelength, cLineName);
}

void CSpectralLineContainer::SetIdentification(long lSpectralLineIndex, long lInertialLineIndex,
                                               double fInertialWavelength, const char* cLineName)
{
    At(lSpectralLineIndex).SetIdentification(lInertialLineIndex, fInertialWavelength, cLineName);
}

void CSpectralLineContainer::SetCombination(long lSpectralLineIndex, char cCombination)
{
    // The combination is read and written only through the asserted access.
    AssertedAt(lSpectralLineIndex).SetCombination(cCombination);
}

char CSpectralLineContainer::GetCombination(long lSpectralLineIndex) const
{
    return AssertedAt(lSpectralLineIndex).GetCombination();
}

void CSpectralLineContainer::GetParameters(long lSpectralLineIndex, double& fInertialWavelength,
                                           long& lInertialLineIndex, double& fMu1, double& fMu2,
                                           bool& bIsDoubleGaussian, char* cLineName) const
{
    At(lSpectralLineIndex).GetParameters(fInertialWavelength, lInertialLineIndex, fMu1, fMu2, bIsDoubleGaussian,
                                         cLineName);
}

void CSpectralLineContainer::GetValue(long lSpectralLineIndex, double fX, double& fValue) const
{
    At(lSpectralLineIndex).GetValue(fX, fValue);
}

bool CSpectralLineContainer::FitSpectralLine(long lSpectralLineIndex, const double* pfX, const double* pfY,
                                             long lCount, bool bEmission)
{
    // At runs first, so a bad index throws before any window is built.
    CSpectralLine& oLine = At(lSpectralLineIndex);
    CMeasuredDataArray oWindow;
    // An empty window is refused by the fit like any window too small for the model.
    if (lCount > 0) oWindow.SetData(pfX, pfY, lCount);
    // The line refits itself on the window, and the result of Optimize is passed straight back.
    return oLine.Optimize(oWindow, bEmission);
}
