/*
 * Keeps calibration points sorted by measured position and maps uncalibrated positions to
 * wavelengths according to the mode. Modes 0 to 3 evaluate whatever polynomial Fit last stored in
 * the CPolynomialRegression base. Mode 4 interpolates between neighbouring points, and any other
 * mode returns positions unchanged. Changing points does not refit, so the polynomial modes use
 * the old polynomial until Fit runs again.
 */
#include "analysis/CalibrationClass.h"

#include "foundation/UtilsClass.h"
#include "platform/system/SysAssert.h"

#include <cmath>

namespace {
// Measurements closer than this (units of the uncalibrated scale) belong to one line.
const double MERGE_DISTANCE = 5.0;
// Mode numbers: up to 3 is the polynomial order minus one, and 4 is piecewise linear.
const unsigned char MODE_SAMPLING_POINTS = 4;
const unsigned char MODE_HIGHEST_POLYNOMIAL = 3;
}  // namespace

// Starts in mode 5, so GetCalibratedValue passes positions through until a mode is set.
CCalibration::CCalibration() : m_cCalibrationMode(5) {}

void CCalibration::AddCalibrationPoint(double fX, double fLambda)
{
    // Merging is tested before ordering. With points at 100 and 200, fX 197 merges into 200, while
    // fX 150 is inserted at index 1.
    for (std::size_t i = 0; i < m_vCalibrationPoint.size(); ++i) {
        SCalibrationPoint& oPoint = m_vCalibrationPoint[i];
        if (std::fabs(oPoint.fX - fX) < MERGE_DISTANCE) {
            // Running mean: a point at 100 with count 2 and a new 103 gives (200 + 103) / 3 =
            // 101.0.
            oPoint.fX = (oPoint.fX * oPoint.lCount + fX) / (oPoint.lCount + 1);
            oPoint.lCount += 1;
            return;
        }
        if (oPoint.fX > fX) {
            InsertCalibrationPoint(static_cast<long>(i), SCalibrationPoint{fX, fLambda, 1});
            return;
        }
    }
    // No point lies above fX, so the new point is appended.
    InsertCalibrationPoint(GetCalibrationPointCount(), SCalibrationPoint{fX, fLambda, 1});
}

void CCalibration::InsertCalibrationPoint(long lIndex, const SCalibrationPoint& oPoint)
{
    // The count itself is accepted and appends.
    if (lIndex < 0 || lIndex > GetCalibrationPointCount()) return;
    m_vCalibrationPoint.insert(m_vCalibrationPoint.begin() + lIndex, oPoint);
}

void CCalibration::DeleteCalibrationPoint(long lIndex)
{
    if (lIndex < 0 || lIndex >= GetCalibrationPointCount()) return;
    m_vCalibrationPoint.erase(m_vCalibrationPoint.begin() + lIndex);
}

void CCalibration::ClearCalibrationPoints() { m_vCalibrationPoint.clear(); }

long CCalibration::GetCalibrationPointCount() const { return static_cast<long>(m_vCalibrationPoint.size()); }

void CCalibration::GetCalibrationPoint(unsigned long lIndex, double& fX, double& fLambda) const
{
    SYS_ASSERT(lIndex<m_vCalibrationPoint.size());
    fX = m_vCalibrationPoint[lIndex].fX;
    fLambda = m_vCalibrationPoint[lIndex].fLambda;
}

void CCalibration::SetCalibrationMode(unsigned char cCalibrationMode) { m_cCalibrationMode = cCalibrationMode; }

bool CCalibration::Fit(bool& bReduced)
{
    const long lCount = GetCalibrationPointCount();
    if (lCount == 0) return false;
    bReduced = false;
    // Other modes have nothing to fit; bReduced has already been cleared.
    if (m_cCalibrationMode > MODE_HIGHEST_POLYNOMIAL) return true;

    // Mode 3 with 3 points gives order 4, lowered to 2 with bReduced set.
    long lOrder = m_cCalibrationMode + 1;
    if (lOrder >= lCount) {
        lOrder = lCount - 1;
        bReduced = true;
    }
    // One point gives no polynomial of order 1 or more: the one in force stays.
    if (lOrder < 1) return false;

    // Fit takes raw contiguous arrays, so the positions and wavelengths are split out of the
    // points.
    std::vector<double> afX(static_cast<std::size_t>(lCount)), afLambda(static_cast<std::size_t>(lCount));
    for (long i = 0; i < lCount; ++i) {
        afX[i] = m_vCalibrationPoint[i].fX;
        afLambda[i] = m_vCalibrationPoint[i].fLambda;
    }
    CPolynomialRegression::Fit(lOrder, afX.data(), afLambda.data(), lCount);
    return true;
}

bool CCalibration::CalibrateValues(long lNumberValues, double* fXValues)
{
    SYS_ASSERT(fXValues != NULL);
    if (GetCalibrationPointCount() < 2) return false;
    for (long i = 0; i < lNumberValues; ++i) fXValues[i] = GetCalibratedValue(fXValues[i]);
    return true;
}

double CCalibration::GetCalibratedValue(double fX) const
{
    if (m_cCalibrationMode <= MODE_HIGHEST_POLYNOMIAL) return Evaluate(fX);
    if (m_cCalibrationMode == MODE_SAMPLING_POINTS) return InterpolateSamplingPoints(fX);
    // Any mode above 4 leaves the value unchanged.
    return fX;
}

double CCalibration::InterpolateSamplingPoints(double fX) const
{
    const std::size_t nCount = m_vCalibrationPoint.size();
    if (nCount < 2) return fX;
    // The first point at or above fX closes the segment; beyond the last point the
    // last segment is extended.
    std::size_t k = 1;
    while (k < nCount && !(fX <= m_vCalibrationPoint[k].fX)) ++k;
    // With points at 10, 20 and 30, fX 5 uses the segment 10 to 20, and fX 35 runs k to 3, so it
    // is clamped to use the segment 20 to 30.
    if (k == nCount) k = nCount - 1;
    const SCalibrationPoint& oLeft = m_vCalibrationPoint[k - 1];
    const SCalibrationPoint& oRight = m_vCalibrationPoint[k];
    return InterpolateLinear(oLeft.fX, oLeft.fLambda, oRight.fX, oRight.fLambda, fX);
}

bool CCalibration::GetDeviations(double& fMeanSquare, double& fMaximum) const
{
    fMeanSquare = 0.0;
    fMaximum = 0.0;
    // Modes above 4 still report the stored polynomial's residuals.
    if (m_cCalibrationMode == MODE_SAMPLING_POINTS || m_vCalibrationPoint.empty()) return false;
    double fSum = 0.0;
    for (const SCalibrationPoint& oPoint : m_vCalibrationPoint) {
        const double r = Evaluate(oPoint.fX) - oPoint.fLambda;
        if (std::fabs(r) > fMaximum) fMaximum = std::fabs(r);
        fSum += r * r;
    }
    // Divided by the point count, not count - 1.
    fMeanSquare = fSum / static_cast<double>(m_vCalibrationPoint.size());
    return true;
}
