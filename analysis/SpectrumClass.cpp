/*
 * Holds a spectrum's samples in two parallel vectors and its lines in a CSpectralLineContainer,
 * and draws both through the members it inherits from CGraph. FindSpectralLines turns samples into
 * lines: an extrema finder picks sample indexes, a line is created at each one, the fits run
 * through CWorkerPool, and only the fitted lines are stored. OptimizeSelectedLine later refits the
 * selected line on a window bounded by a level. Most line members forward to the container, so
 * their range handling is that of its At or AssertedAt, with further asserts added here.
 * m_lNumberValues is only the recorded count; the loops are bounded by SampleCount, the size the
 * vectors really have.
 */
#include "analysis/SpectrumClass.h"

#include <algorithm>
#include <memory>

#include "foundation/DetermineLocaleExtremaClass.h"
#include "foundation/UtilsClass.h"
#include "foundation/WorkerPoolClass.h"
#include "platform/system/SysAssert.h"

// The sample count, canvas size and axis range used elsewhere in this class are not declared in
// CSpectrum; they are reached through CGraph.
CSpectrum::CSpectrum(TImage* pImage)
    : CGraph(pImage),
      m_lViewPageSize(0),
      m_lViewPosition(0),
      m_lViewStart(0),
      m_lViewWidth(0),
      m_bShowOptLevel(false),
      m_fOptLevel(0.0),
      m_lOptLevelMax(0),
      m_bIsReferenceSpectrum(false),
      m_bIsEmissionSpectrum(false),
      m_bIsObservationTimeSet(false),
      m_fObservationTime(0.0)
{
}

CSpectrum::~CSpectrum()
{
    FreeValues();
    m_oSpectralLineContainer.DeleteAllSpectralLines();
}

// --- samples -----------------------------------------------------------------------

void CSpectrum::SetValues(long lCount, const double fValues1[], const double fValues2[])
{
    SYS_ASSERT(fValues1!=NULL && fValues2!=NULL);
    // The old samples are released first. With lCount zero or less the spectrum is left without
    // samples, but the count is still recorded.
    FreeValues();
    if (lCount > 0) {
        // assign reads [p, p + lCount), so each input array must hold at least lCount values.
        m_pafWavelength.assign(fValues1, fValues1 + lCount);
        m_pafIntensity.assign(fValues2, fValues2 + lCount);
    }
    m_lNumberValues = lCount;
}

void CSpectrum::GetValues(long lCount, double fValues1[], double fValues2[]) const
{
    SYS_ASSERT(fValues1!=NULL && fValues2!=NULL);
    // Example: lCount 10 on a spectrum holding 4 samples copies 4 pairs and leaves the rest of the
    // output arrays untouched.
    const long lCopied = std::min(lCount, SampleCount());
    for (long i = 0; i < lCopied; i++) {
        fValues1[i] = m_pafWavelength[i];
        fValues2[i] = m_pafIntensity[i];
    }
}

void CSpectrum::SetValuesFromArray(const CMeasuredDataArray& oData)
{
    FreeValues();
    const long lCount = oData.GetArraySize();
    // A count of zero or less becomes size 0, so resize is never given a negative value converted
    // to size_t.
    m_pafWavelength.resize(lCount > 0 ? lCount : 0);
    m_pafIntensity.resize(lCount > 0 ? lCount : 0);
    for (long i = 0; i < lCount; i++) {
        m_pafWavelength[i] = oData.GetX(i);
        m_pafIntensity[i] = oData.GetY(i);
    }
    m_lNumberValues = lCount;
}

long CSpectrum::GetNumberValues() const
{
    return m_lNumberValues;
}

void CSpectrum::FreeValues()
{
    // Swapping with an empty temporary releases the storage; clear alone would keep the capacity.
    std::vector<double>().swap(m_pafWavelength);
    std::vector<double>().swap(m_pafIntensity);
}

long CSpectrum::SampleCount() const
{
    // The shorter vector bounds every loop, so unequal lengths or freed arrays never lead to reads
    // past an end.
    return static_cast<long>(std::min(m_pafWavelength.size(), m_pafIntensity.size()));
}

long CSpectrum::GetNearestIndex(double fWavelength) const
{
    SYS_ASSERT(m_lNumberValues>0);
    const long lCount = SampleCount();
    if (lCount == 0) return 0;  // the samples have been freed
    long lLo = 0, lHi = lCount - 1;
    // Binary search for neighbours lLo and lHi that bracket the wavelength; it depends on the
    // wavelengths being ascending.
    while (lLo + 1 < lHi) {
        const long lMid = (lLo + lHi) / 2;
        if (fWavelength > m_pafWavelength[lMid]) lLo = lMid;
        else lHi = lMid;
    }
    // Picks the nearer neighbour by their midpoint. A wavelength below the first sample gives 0,
    // and one above the last gives the last index. Example: with wavelengths 400, 401, 402 and a
    // query of 401.5, the search ends at lLo 1 and lHi 2; the midpoint 401.5 is not greater than
    // 401.5, so 2 is returned. With one sample, lLo and lHi are both 0.
    return (m_pafWavelength[lLo] + m_pafWavelength[lHi]) * 0.5 > fWavelength ? lLo : lHi;
}

double CSpectrum::GetIntensitySum() const
{
    // Plain left-to-right double sum: stored sums are compared for equality.
    double fSum = 0.0;
    for (long i = 0; i < SampleCount(); i++) fSum = fSum + m_pafIntensity[i];
    return fSum;
}

// --- lines -------------------------------------------------------------------------

void CSpectrum::FindSpectralLines(long lWidth, double fSensitivity)
{
    const long lCount = SampleCount();
    if (lCount == 0) {
        // Nothing to search: the result is no lines.
        m_oSpectralLineContainer.DeleteAllSpectralLines();
        return;
    }

    // The finder reads only y; x gets the intensities as well.
    CMeasuredDataArray oSeries;
    oSeries.SetData(m_pafIntensity.data(), m_pafIntensity.data(), lCount);
    // Sized for the worst case of one extremum per sample; the finder reports in lNumberExtrema
    // how many entries it filled.
    std::vector<long> alIndexExtrema(lCount);
    long lNumberExtrema = 0;
    DetermineLocaleExtrema(lWidth, fSensitivity, oSeries, alIndexExtrema.data(), lNumberExtrema,
                           m_bIsEmissionSpectrum);

    // The old lines go only after the finder has run. The search replaces them even when it finds
    // no extremum.
    m_oSpectralLineContainer.DeleteAllSpectralLines();

    // The lines are made here, one after the other, so that they take their identifiers in
    // the order of the extrema; their fits are independent and run on every core; they
    // join the container in that order again.
    const long lHalf = lWidth / 2;
    std::vector<std::unique_ptr<CSpectralLine>> apLines(static_cast<std::size_t>(lNumberExtrema));
    for (long e = 0; e < lNumberExtrema; e++) {
        apLines[e].reset(new CSpectralLine);
        // Each line starts centred on the wavelength of its extremum's sample.
        apLines[e]->SetCenter(m_pafWavelength[alIndexExtrema[e]]);
    }
    // char rather than bool: std::vector<bool> packs its elements into shared bits, so workers
    // writing different elements would touch the same words.
    std::vector<char> abFitted(static_cast<std::size_t>(lNumberExtrema), 0);
    const std::size_t nLines = static_cast<std::size_t>(lNumberExtrema);
    const CWorkerPool::SPieces oPieces = CWorkerPool::Split(nLines);
    // One scratch window per worker, indexed by worker number, so no two workers fill the same
    // window.
    std::vector<CMeasuredDataArray> aoWindows(static_cast<std::size_t>(oPieces.lWorkers));
    CWorkerPool::Run(oPieces.nPieces, oPieces.lWorkers, [&](std::size_t nPiece, long lWorker) {
        CMeasuredDataArray& oWindow = aoWindows[static_cast<std::size_t>(lWorker)];
        for (std::size_t e = oPieces.First(nPiece); e < oPieces.End(nPiece); e++) {
            const long c = alIndexExtrema[e];
            // Clamped at both ends: with lHalf 3, an extremum at sample 1 of 100 gets samples
            // 0..4, five samples instead of seven.
            const long lFirst = std::max(c - lHalf, 0L);
            const long lLast = std::min(c + lHalf, lCount - 1);
            oWindow.SetData(m_pafWavelength.data() + lFirst, m_pafIntensity.data() + lFirst, lLast - lFirst + 1);
            // The fit starts from the extremum's wavelength, and its result decides whether the
            // line is kept.
            abFitted[e] = apLines[e]->Fit(oWindow, m_pafWavelength[c], m_bIsEmissionSpectrum);
        }
    });
    for (std::size_t e = 0; e < nLines; e++)
        if (abFitted[e]) m_oSpectralLineContainer.AddSpectralLine(apLines[e].release());
}

void CSpectrum::OptimizeSelectedLine(long lLevel, long lLevelMaxIndex)
{
    SYS_ASSERT(lLevelMaxIndex>0);
    // The threshold is compared directly with the intensities: level 30 on a scale of 100 gives
    // 0.3.
    const double fThreshold = static_cast<double>(lLevel) / lLevelMaxIndex;
    const long lLine = GetSelectedSpectralLine();
    const long lCount = SampleCount();
    // The -2 that GetSelectedSpectralLine returns when nothing is selected also ends the method
    // here.
    if (lLine < 0 || lCount == 0) return;

    // The window grows outward from the sample nearest to the line's current centre.
    const long j = GetNearestIndex(m_oSpectralLineContainer.GetCenter(lLine));
    // The run of samples below the level around the centre; the centre sample always
    // belongs to it, also for an emission line.
    long lLo = j, lHi = j;
    while (lLo - 1 >= 0 && m_pafIntensity[lLo - 1] < fThreshold) lLo--;
    while (lHi + 1 < lCount && m_pafIntensity[lHi + 1] < fThreshold) lHi++;
    // Example: intensities 0.9, 0.2, 0.1, 0.25, 0.8 with the centre at sample 2 and threshold 0.3
    // grow the run to samples 1..3, so the refit gets three samples.
    m_oSpectralLineContainer.FitSpectralLine(lLine, m_pafWavelength.data() + lLo, m_pafIntensity.data() + lLo,
                                             lHi - lLo + 1, m_bIsEmissionSpectrum);
}

long CSpectrum::GetSpectralLineAt(long px, long py)
{
    const long lLines = m_oSpectralLineContainer.GetSpectralLineCount();
    // -2 is returned before the pixel is even converted.
    if (lLines == 0) return -2;
    double x, y;
    // A pixel that does not map to data counts as a miss; only x takes part in the test below.
    if (!PixelToData(px, py, x, y)) return -1;
    for (long i = 0; i < lLines; i++) {
        const double c = m_oSpectralLineContainer.GetCenter(i);
        const double w = m_oSpectralLineContainer.GetWidth(i);
        // The first line in container order whose band of two widths on each side contains x wins,
        // so overlapping bands favour the lower index. Example: centre 500 and width 1 hit for x
        // strictly between 498 and 502.
        if (c - 2.0 * w < x && x < c + 2.0 * w) return i;
    }
    return -1;
}

long CSpectrum::GetSelectedSpectralLine() const
{
    for (long i = 0; i < m_oSpectralLineContainer.GetSpectralLineCount(); i++)
        if (m_oSpectralLineContainer.IsSelected(i)) return i;
    return -2;
}

void CSpectrum::ToggleSpectralLineSelection(long lSpectralLineIndex)
{
    m_oSpectralLineContainer.ToggleSelection(lSpectralLineIndex);
}

bool CSpectrum::IsSpectralLineSelected(long lSpectralLineIndex) const
{
    return m_oSpectralLineContainer.IsSelected(lSpectralLineIndex);
}

long CSpectrum::GetSpectralLineCount() const
{
    return m_oSpectralLineContainer.GetSpectralLineCount();
}

double CSpectrum::GetSpectralLineCenter(long lSpectralLineIndex) const
{
    return m_oSpectralLineContainer.GetCenter(lSpectralLineIndex);
}

double CSpectrum::GetSpectralLineCenter1(long lSpectralLineIndex) const
{
    return m_oSpectralLineContainer.GetCenter1(lSpectralLineIndex);
}

double CSpectrum::GetSpectralLineCenter2(long lSpectralLineIndex, bool& bIsDouble) const
{
    return m_oSpectralLineContainer.GetCenter2(lSpectralLineIndex, bIsDouble);
}

long CSpectrum::GetInertialLineIndex(long lSpectralLineIndex) const
{
    return m_oSpectralLineContainer.GetInertialLineIndex(lSpectralLineIndex);
}

void CSpectrum::SetSpectralLineIdentification(long lSpectralLineIndex, long lInertialLineIndex,
                                              double fInertialWavelength, const char* cLineName)
{
    // Asserted here, although the container would accept NULL and keep the name.
    SYS_ASSERT(cLineName!=NULL);
    m_oSpectralLineContainer.SetIdentification(lSpectralLineIndex, lInertialLineIndex, fInertialWavelength,
                                               cLineName);
}

void CSpectrum::GetSpectralLineIdentification(long lSpectralLineIndex, long& lInertialLineIndex,
                                              double& fInertialWavelength, char* cLineName, long& lCount) const
{
    SYS_ASSERT(cLineName!=NULL);
    SYS_ASSERT(lSpectralLineIndex>=0);
    // The -1 stays when the line turns out to be unidentified, that is, when its laboratory index
    // is negative.
    lCount = -1;
    m_oSpectralLineContainer.GetIdentification(lSpectralLineIndex, lInertialLineIndex, fInertialWavelength,
                                               cLineName);
    if (lInertialLineIndex < 0) return;
    lCount = 0;
    // Other lines' names are read into this buffer and thrown away; only their laboratory indexes
    // are compared.
    char cScratch[CSpectralLine::LINE_NAME_SIZE];
    for (long j = 0; j < m_oSpectralLineContainer.GetSpectralLineCount(); j++) {
        long lIndex;
        double fWavelength;
        m_oSpectralLineContainer.GetIdentification(j, lIndex, fWavelength, cScratch);
        // The loop includes the line itself, so an identified line counts at least 1.
        if (lIndex == lInertialLineIndex) lCount++;
    }
}

bool CSpectrum::GetSpectralLineParameters(long lSpectralLineIndex, double& fInertialWavelength,
                                          long& lInertialLineIndex, char* cLineName, double& fCenter1,
                                          double& fCenter2, bool& bIsDouble) const
{
    SYS_ASSERT(cLineName!=NULL);
    SYS_ASSERT(lSpectralLineIndex>=0);
    m_oSpectralLineContainer.GetParameters(lSpectralLineIndex, fInertialWavelength, lInertialLineIndex, fCenter1,
                                           fCenter2, bIsDouble, cLineName);
    // Returns the same value that was written into bIsDouble.
    return bIsDouble;
}

void CSpectrum::SetDoubleGaussian(long lSpectralLineIndex, bool bIsDoubleGaussian)
{
    // This asserted range also covers the container's SetDoubleGaussian, which would otherwise
    // throw.
    SYS_ASSERT(lSpectralLineIndex>=0 && lSpectralLineIndex<m_oSpectralLineContainer.GetSpectralLineCount());
    m_oSpectralLineContainer.SetDoubleGaussian(lSpectralLineIndex, bIsDoubleGaussian);
}

bool CSpectrum::IsDoubleGaussian(long lSpectralLineIndex) const
{
    SYS_ASSERT(lSpectralLineIndex>=0 && lSpectralLineIndex<m_oSpectralLineContainer.GetSpectralLineCount());
    return m_oSpectralLineContainer.IsDoubleGaussian(lSpectralLineIndex);
}

void CSpectrum::SetCombination(long lSpectralLineIndex, char cCombination)
{
    SYS_ASSERT(lSpectralLineIndex>=0 && lSpectralLineIndex<m_oSpectralLineContainer.GetSpectralLineCount());
    m_oSpectralLineContainer.SetCombination(lSpectralLineIndex, cCombination);
    // Only 0 and 1 copy an identification; 2 and any other value are just stored.
    if (cCombination != 0 && cCombination != 1) return;
    // The neighbour's identification; a missing neighbour throws after the state is set.
    const long lNeighbour = cCombination == 1 ? lSpectralLineIndex + 1 : lSpectralLineIndex - 1;
    long lInertialLineIndex;
    double fInertialWavelength;
    m_oSpectralLineContainer.GetIdentification(lNeighbour, lInertialLineIndex, fInertialWavelength, nullptr);
    m_oSpectralLineContainer.SetIdentification(lSpectralLineIndex, lInertialLineIndex, fInertialWavelength, nullptr);
}

char CSpectrum::GetCombination(long lSpectralLineIndex) const
{
    SYS_ASSERT(lSpectralLineIndex>=0 && lSpectralLineIndex<m_oSpectralLineContainer.GetSpectralLineCount());
    return m_oSpectralLineContainer.GetCombination(lSpectralLineIndex);
}

// --- display, kind and time ----------------------------------------------------------

void CSpectrum::Plot(long lHeight, long lWidth)
{
    // Nothing is drawn, not even the axes, while the recorded count is zero or less.
    if (m_lNumberValues <= 0) return;
    // The canvas size is stored before any drawing starts, for the drawing members to use.
    m_lCanvasWidth = lWidth;
    m_lCanvasHeight = lHeight;
    SetPlotStyle(0);
    DrawAxes(m_sXAxisLabel, m_sYAxisLabel, m_fMinX, m_fMaxX, m_fMinY, m_fMaxY);
    DrawData();
    // The fitted lines are drawn after the data and before the level line.
    DrawFittedLines();
    DrawLevelLine();
}

void CSpectrum::DrawFittedLines()
{
    for (long i = 0; i < m_oSpectralLineContainer.GetSpectralLineCount(); i++) {
        const double c = m_oSpectralLineContainer.GetCenter(i);
        const double w = m_oSpectralLineContainer.GetWidth(i);
        // A double line spreads wider: more points over a wider range.
        const bool bIsDouble = m_oSpectralLineContainer.IsDoubleGaussian(i);
        // Example: a single line centred at 500 with width 1 is sampled at 20 points between 498
        // and 502; a double one at 30 points between 497 and 503.
        const long n = bIsDouble ? 30 : 20;
        const double fStart = bIsDouble ? c - 3.0 * w : c - 2.0 * w;
        const double fEnd = bIsDouble ? c + 3.0 * w : c + 2.0 * w;
        std::vector<double> afX(n), afY(n);
        for (long k = 0; k < n; k++) {
            afX[k] = GetValueAtIndex(fStart, fEnd, static_cast<double>(k), n);
            // Each point's y is line i's model value at that wavelength.
            m_oSpectralLineContainer.GetValue(i, afX[k], afY[k]);
        }
        // Style 4 marks the selected line, and style 3 the others.
        DrawCurve(afX.data(), afY.data(), n, m_oSpectralLineContainer.IsSelected(i) ? 4 : 3);
    }
}

void CSpectrum::DrawLevelLine()
{
    if (!m_bShowOptLevel) return;
    // The level is placed on a 0..1 scale from m_fOptLevel and m_lOptLevelMax.
    const double fLevel = GetValueAtIndex(0.0, 1.0, m_fOptLevel, m_lOptLevelMax);
    const double afX[2] = {m_fMinX, m_fMaxX};
    const double afY[2] = {fLevel, fLevel};
    // A horizontal segment in style 2 across the whole x range of the axes.
    DrawCurve(afX, afY, 2, 2);
}

void CSpectrum::SetLevelLine(bool bShow, double fLevel, long lLevelMax)
{
    // Only stored here; the next Plot draws the line.
    m_bShowOptLevel = bShow;
    m_fOptLevel = fLevel;
    m_lOptLevelMax = lLevelMax;
}

void CSpectrum::GetViewState(long& lPageSize, long& lPosition, long& lStart, long& lWidth) const
{
    // These values are only kept and handed back; nothing else in this class reads them.
    lPageSize = m_lViewPageSize;
    lPosition = m_lViewPosition;
    lStart = m_lViewStart;
    lWidth = m_lViewWidth;
}

void CSpectrum::SetViewState(long lPageSize, long lPosition, long lStart, long lWidth)
{
    m_lViewPageSize = lPageSize;
    m_lViewPosition = lPosition;
    m_lViewStart = lStart;
    m_lViewWidth = lWidth;
}

bool CSpectrum::IsReferenceSpectrum() const { return m_bIsReferenceSpectrum; }
void CSpectrum::SetReferenceFlag() { m_bIsReferenceSpectrum = true; }
void CSpectrum::ResetReferenceFlag() { m_bIsReferenceSpectrum = false; }
bool CSpectrum::IsEmissionSpectrum() const { return m_bIsEmissionSpectrum; }
void CSpectrum::SetEmissionFlag() { m_bIsEmissionSpectrum = true; }
void CSpectrum::ResetEmissionFlag() { m_bIsEmissionSpectrum = false; }

bool CSpectrum::GetObservationTime(double& fJulianDate) const
{
    fJulianDate = m_fObservationTime;
    // Before any time is set, the output gets 0.0 from the constructor together with false.
    return m_bIsObservationTimeSet;
}

void CSpectrum::SetObservationTime(double fJulianDate)
{
    m_fObservationTime = fJulianDate;
    // Once set, the flag stays true; no member clears it.
    m_bIsObservationTimeSet = true;
}
