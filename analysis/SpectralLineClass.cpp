/*
 * Fits one Gaussian, or two, on a constant level to a window of samples, and keeps the line's
 * laboratory identification. The fit is a bounded coordinate search: each parameter in turn is
 * probed on both sides with a halving step, and whole sweeps repeat until none moves. Fit sets the
 * start centre and calls Optimize. GetValue, GetCenter and GetWidth read the stored result. Two
 * statics shared by all lines hand out identifiers in construction order and hold the single
 * selected line.
 */
#include "analysis/SpectralLineClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/system/SysAssert.h"

long CSpectralLine::s_lNextId = 0;
// Identifiers start at 0, so -1 never matches a line.
long CSpectralLine::s_lSelectedId = -1;

namespace {

// Smallest step of the coordinate search, also the lower bound of a sigma.
const double MINIMUM_STEP = 0.0003;

// Peaks at fAmplitude at fMu; one sigma away the value is exp(-0.5), about 0.607 of the peak.
double Gaussian(double fX, double fSigma, double fMu, double fAmplitude)
{
    return fAmplitude * std::exp(-((fX - fMu) * (fX - fMu)) / (2.0 * fSigma * fSigma));
}

double Model(double fX, const double* p, bool bIsDouble)
{
    return bIsDouble ? CSpectralLine::DoubleGaussianModel(fX, p) : CSpectralLine::GaussianModel(fX, p);
}

// A plain sum of squared residuals, neither weighted nor divided by the count; an empty window
// gives 0.
double ChiSquare(const double* pfX, const double* pfY, long lCount, const double* p, bool bIsDouble)
{
    double fSum = 0.0;
    for (long i = 0; i < lCount; i++) {
        double fResidual = Model(pfX[i], p, bIsDouble) - pfY[i];
        fSum += fResidual * fResidual;
    }
    return fSum;
}

void CopyName(char* pcTarget, const char* pcSource)
{
    // strncpy leaves no NUL when the source has 31 or more characters, so the last byte is set by
    // hand; a 40-character name keeps its first 31.
    std::strncpy(pcTarget, pcSource, CSpectralLine::LINE_NAME_SIZE - 1);
    pcTarget[CSpectralLine::LINE_NAME_SIZE - 1] = '\0';
}

}  // namespace

// Before any fit the amplitudes are 0, so GetValue returns the offset 0 everywhere.
CSpectralLine::CSpectralLine()
    : m_lId(s_lNextId++),
      m_bIsDoubleGaussian(false),
      m_cCombination(2),
      m_fMu1(0.0),
      m_fMu2(0.0),
      m_fSigma1(1.0),
      m_fSigma2(1.0),
      m_fAmplitude1(0.0),
      m_fAmplitude2(0.0),
      m_fOffset(0.0),
      m_lInertialLineIndex(-1),
      m_fInertialWavelength(0.0),
      m_cLineName{}
{
}

double CSpectralLine::GaussianModel(double fX, const double* p)
{
    return p[3] + Gaussian(fX, p[1], p[2], p[4]);
}

double CSpectralLine::DoubleGaussianModel(double fX, const double* p)
{
    return p[3] + Gaussian(fX, p[1], p[2], p[4]) + Gaussian(fX, p[5], p[6], p[7]);
}

void CSpectralLine::ToggleSelection()
{
    // One static holds the selection, so selecting this line drops any other.
    s_lSelectedId = (s_lSelectedId == m_lId) ? -1 : m_lId;
}

bool CSpectralLine::IsSelected() const
{
    return s_lSelectedId == m_lId;
}

void CSpectralLine::SetDoubleGaussian(bool bIsDoubleGaussian)
{
    m_bIsDoubleGaussian = bIsDoubleGaussian;
    // Switching back to one component leaves the second one's values stored; GetValue then ignores
    // them.
    if (bIsDoubleGaussian) {
        m_fMu2 = m_fMu1;
        m_fAmplitude2 = m_fAmplitude1;
        m_fSigma2 = m_fSigma1;
    }
}

bool CSpectralLine::IsDoubleGaussian() const
{
    return m_bIsDoubleGaussian;
}

void CSpectralLine::SetCenter(double fCenter)
{
    m_fMu1 = fCenter;
}

void CSpectralLine::SetCombination(char cCombination)
{
    m_cCombination = cCombination;
}

char CSpectralLine::GetCombination() const
{
    return m_cCombination;
}

long CSpectralLine::GetInertialLineIndex() const
{
    return m_lInertialLineIndex;
}

bool CSpectralLine::Fit(const CMeasuredDataArray& oWindow, double fCenter, bool bEmission)
{
    m_fMu1 = fCenter;
    return Optimize(oWindow, bEmission);
}

bool CSpectralLine::Optimize(const CMeasuredDataArray& oWindow, bool bEmission)
{
    const long lCount = oWindow.GetArraySize();
    const int iParameters = m_bIsDoubleGaussian ? 7 : 4;
    // Optimize writes to the line only at its end, so this early return leaves it unchanged.
    if (lCount < iParameters) return false;

    std::vector<double> afX(lCount), afY(lCount);
    for (long i = 0; i < lCount; i++) {
        afX[i] = oWindow.GetX(i);
        afY[i] = oWindow.GetY(i);
    }

    // Start values: a unit-width dip of depth 0 on a continuum of 1 at the centre.
    double p[8] = {0.0, 1.0, m_fMu1, 1.0, 0.0, 0.0, 0.0, 0.0};
    // The second component starts from its stored values, not from the fixed start values.
    if (m_bIsDoubleGaussian) {
        p[5] = m_fSigma2;
        p[6] = m_fMu2;
        p[7] = m_fAmplitude2;
    }

    // The centre is bounded by the first and last x, which needs ascending x; sigma lies in
    // [0.0003, 10], offset in [0, 1], amplitude in [-1, 1].
    double afLower[8] = {0.0, MINIMUM_STEP, afX[0], 0.0, -1.0, 0.0, 0.0, 0.0};
    double afUpper[8] = {0.0, 10.0, afX[lCount - 1], 1.0, 1.0, 0.0, 0.0, 0.0};
    if (bEmission) {
        // The width bound becomes the first spacing times the count: a spacing of 0.1 over 50
        // samples allows a sigma up to 5. The level and amplitude bounds change only when
        // GetMinMax succeeds.
        afUpper[1] = (afX[1] - afX[0]) * lCount;
        double fMinY, fMaxY;
        if (GetMinMax(oWindow, fMinY, fMaxY)) {
            afLower[3] = fMinY;
            afUpper[3] = fMaxY;
            afLower[4] = 0.0;
            afUpper[4] = fMaxY;
        }
    }
    if (m_bIsDoubleGaussian) {
        // The second component searches within the same bounds as the first.
        afLower[5] = afLower[1];
        afUpper[5] = afUpper[1];
        afLower[6] = afLower[2];
        afUpper[6] = afUpper[2];
        afLower[7] = afLower[4];
        afUpper[7] = afUpper[4];
    }

    // c0 is always the cost of the current parameters: a move replaces it by the cost
    // of the accepted probe, which is the same value a fresh evaluation would give.
    double fCost = ChiSquare(afX.data(), afY.data(), lCount, p, m_bIsDoubleGaussian);
    bool bMoved;
    do {
        bMoved = false;
        for (int k = 1; k <= iParameters; k++) {
            // With sigma's range of 9.9997 the step starts near 5, and 15 probe pairs run before
            // it falls to about 0.00015.
            double fStep = (afUpper[k] - afLower[k]) * 0.5;
            do {
                const double fValue = p[k];
                // Probes are clipped to the bounds, so no parameter leaves its range; next to a
                // bound a probe may equal the current value.
                const double fLo = std::max(fValue - fStep, afLower[k]);
                const double fHi = std::min(fValue + fStep, afUpper[k]);
                p[k] = fLo;
                const double fCostLo = ChiSquare(afX.data(), afY.data(), lCount, p, m_bIsDoubleGaussian);
                p[k] = fHi;
                const double fCostHi = ChiSquare(afX.data(), afY.data(), lCount, p, m_bIsDoubleGaussian);
                // The value is restored first, so a rejected probe leaves p as it was.
                p[k] = fValue;
                // Only a strict drop in cost counts as a move, so a sweep over a flat cost ends
                // the search.
                if (fCostHi < fCost || fCostLo < fCost) {
                    // A tie between both probes goes to the lower one.
                    if (fCostHi < fCostLo) {
                        p[k] = fHi;
                        fCost = fCostHi;
                    } else {
                        p[k] = fLo;
                        fCost = fCostLo;
                    }
                    bMoved = true;
                }
                fStep *= 0.5;
            } while (fStep > MINIMUM_STEP);
        }
    } while (bMoved);

    m_fSigma1 = p[1];
    m_fMu1 = p[2];
    m_fOffset = p[3];
    m_fAmplitude1 = p[4];
    if (m_bIsDoubleGaussian) {
        m_fSigma2 = p[5];
        m_fMu2 = p[6];
        m_fAmplitude2 = p[7];
    }
    return true;
}

void CSpectralLine::GetValue(double fX, double& fValue) const
{
    fValue = m_fOffset + Gaussian(fX, m_fSigma1, m_fMu1, m_fAmplitude1);
    if (m_bIsDoubleGaussian) fValue += Gaussian(fX, m_fSigma2, m_fMu2, m_fAmplitude2);
}

double CSpectralLine::GetCenter() const
{
    // Example: centres 6562.0 and 6564.0 give 6563.0.
    return m_bIsDoubleGaussian ? (m_fMu1 + m_fMu2) * 0.5 : m_fMu1;
}

double CSpectralLine::GetCenter1() const
{
    return m_fMu1;
}

double CSpectralLine::GetCenter2(bool& bIsDouble) const
{
    bIsDouble = m_bIsDoubleGaussian;
    // m_fMu2 is returned in both modes; bIsDouble tells whether it belongs to the profile.
    return m_fMu2;
}

double CSpectralLine::GetWidth() const
{
    // Example: sigmas 0.5 and 0.7 give 1.2.
    return m_bIsDoubleGaussian ? m_fSigma1 + m_fSigma2 : m_fSigma1;
}

void CSpectralLine::SetIdentification(long lInertialLineIndex, double fInertialWavelength, const char* cLineName)
{
    m_lInertialLineIndex = lInertialLineIndex;
    m_fInertialWavelength = fInertialWavelength;
    // The index and wavelength are replaced even when no name is given.
    if (cLineName != nullptr) CopyName(m_cLineName, cLineName);
}

void CSpectralLine::GetIdentification(long& lInertialLineIndex, double& fInertialWavelength, char* cLineName) const
{
    if (cLineName != nullptr) CopyName(cLineName, m_cLineName);
    lInertialLineIndex = m_lInertialLineIndex;
    fInertialWavelength = m_fInertialWavelength;
}

void CSpectralLine::GetParameters(double& fInertialWavelength, long& lInertialLineIndex, double& fMu1, double& fMu2,
                                  bool& bIsDoubleGaussian, char* cLineName) const
{
    // Unlike GetIdentification, this method needs a name buffer.
    SYS_ASSERT(cLineName!=NULL);
    CopyName(cLineName, m_cLineName);
    fInertialWavelength = m_fInertialWavelength;
    lInertialLineIndex = m_lInertialLineIndex;
    fMu1 = m_fMu1;
    fMu2 = m_fMu2;
    bIsDoubleGaussian = m_bIsDoubleGaussian;
}

double CSpectralLine::GetChiSquare(const CMeasuredDataArray& oWindow, const double* p) const
{
    double fSum = 0.0;
    for (long i = 0; i < oWindow.GetArraySize(); i++) {
        double fResidual = Model(oWindow.GetX(i), p, m_bIsDoubleGaussian) - oWindow.GetY(i);
        fSum += fResidual * fResidual;
    }
    return fSum;
}

double CSpectralLine::GetChiSquareWithParameter(const CMeasuredDataArray& oWindow, double fValue, const double* p,
                                                long lParameter) const
{
    // Zeroed, so parameters beyond the model's count stay 0. A lParameter outside 1..P replaces
    // nothing: for a single line, 5 gives the plain chi-square.
    double afParameters[8] = {};
    const int iParameters = m_bIsDoubleGaussian ? 7 : 4;
    for (int k = 1; k <= iParameters; k++) afParameters[k] = p[k];
    if (lParameter >= 1 && lParameter <= iParameters) afParameters[lParameter] = fValue;
    return GetChiSquare(oWindow, afParameters);
}
