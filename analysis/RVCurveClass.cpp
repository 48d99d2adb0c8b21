#include "analysis/RVCurveClass.h"

#include "foundation/UtilsClass.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {
// Points of the model curve.
const long NUMBER_CURVE_POINTS = 1000;
// Colour of the model curve in the graph's table (blue).
const long CURVE_COLOR = 3;
}  // namespace

CRVCurve::CRVCurve(TImage* pImage)
    : CGraph(pImage), m_pOrbitalElements(nullptr), m_lNumberPoints(0), m_bPhasePlot(false)
{
}

CRVCurve::~CRVCurve() = default;

void CRVCurve::SetDataArray(const CMeasuredDataArray& oDataArray) { m_oDataArray = oDataArray; }

void CRVCurve::SetOrbitalElements(COrbitalElements* pOrbitalElements) { m_pOrbitalElements = pOrbitalElements; }

void CRVCurve::Draw(long lHeight, long lWidth, bool bPhase)
{
    m_lCanvasWidth = lWidth;
    m_lCanvasHeight = lHeight;
    m_bPhasePlot = bPhase;
    m_lNumberPoints = m_oDataArray.GetArraySize();
    if (m_lNumberPoints < 2) return;

    SetPlotStyle(1);
    PrepareData();
    if (m_bPhasePlot) FoldPhases();
    SortByTime();
    ComputeExtremes();
    // The x label reads the same in the phase plot.
    DrawAxes("Julian date", "radial velocity", m_fMinX, m_fMaxX, m_fMinY, m_fMaxY);
    DrawData();
    DrawOrbitCurve();
}

void CRVCurve::PrepareData()
{
    FreeGraphValues();
    const long n = m_oDataArray.GetArraySize();
    m_pafGraphX.resize(static_cast<std::size_t>(n));
    m_pafGraphY.resize(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        m_pafGraphX[i] = m_oDataArray.GetX(i);
        m_pafGraphY[i] = m_oDataArray.GetY(i);
    }
    m_lNumberValues = n;
    // The curve is never zoomed: the window is all measurements.
    SetRange(0, n);
}

void CRVCurve::FoldPhases()
{
    if (m_pOrbitalElements == nullptr) return;
    SOrbitalElements oElements;
    m_pOrbitalElements->GetCurrentOrbitalElements(oElements);
    const double P = oElements.fP;
    for (double& t : m_pafGraphX) t = (t - P * std::floor(t / P)) / P;
}

void CRVCurve::SortByTime()
{
    const std::size_t n = std::min(m_pafGraphX.size(), m_pafGraphY.size());
    std::vector<std::size_t> anOrder(n);
    std::iota(anOrder.begin(), anOrder.end(), 0);
    // Stable: equal times keep their order. A NaN (never a measured date) sorts last,
    // which keeps the ordering strict.
    std::stable_sort(anOrder.begin(), anOrder.end(), [this](std::size_t a, std::size_t b) {
        const double xa = m_pafGraphX[a], xb = m_pafGraphX[b];
        return xa < xb || (std::isnan(xb) && !std::isnan(xa));
    });
    std::vector<double> afX(n), afY(n);
    for (std::size_t i = 0; i < n; ++i) {
        afX[i] = m_pafGraphX[anOrder[i]];
        afY[i] = m_pafGraphY[anOrder[i]];
    }
    m_pafGraphX.swap(afX);
    m_pafGraphY.swap(afY);
}

void CRVCurve::DrawOrbitCurve()
{
    if (m_pOrbitalElements == nullptr || !m_pOrbitalElements->IsOptimized() || m_pafGraphX.empty()) return;
    SOrbitalElements oElements;
    m_pOrbitalElements->GetOrbitalElements(oElements);

    // Exactly over the measured range (of phases in a phase plot).
    const double fFirst = m_pafGraphX.front();
    const double fLast = m_pafGraphX.back();
    std::vector<double> afX(NUMBER_CURVE_POINTS), afY(NUMBER_CURVE_POINTS);
    for (long k = 0; k < NUMBER_CURVE_POINTS; ++k) {
        afX[k] = GetValueAtIndex(fFirst, fLast, static_cast<double>(k), NUMBER_CURVE_POINTS - 1);
        const double t = m_bPhasePlot ? afX[k] * oElements.fP : afX[k];
        afY[k] = m_pOrbitalElements->GetRadialVelocity(t, oElements);
    }
    SetPlotStyle(0);
    DrawCurve(afX.data(), afY.data(), NUMBER_CURVE_POINTS, CURVE_COLOR);
}
