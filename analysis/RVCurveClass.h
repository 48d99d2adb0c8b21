// The measured radial velocities of the orbit fit against time, or against orbital
// phase, as crosses, with the velocity curve of the fitted orbit over them.
#pragma once

#include "analysis/GraphClass.h"
#include "analysis/OrbitalElementsClass.h"
#include "foundation/MeasuredDataArrayClass.h"

class CRVCurve : public CGraph {
public:
    // pImage is not owned; the curve draws on its canvas.
    explicit CRVCurve(TImage* pImage);
    ~CRVCurve();

    // x Julian date (days), y radial velocity (km/s); a copy is kept.
    void SetDataArray(const CMeasuredDataArray& oDataArray);
    // The fit whose elements are drawn; not owned.
    void SetOrbitalElements(COrbitalElements* pOrbitalElements);

    // Crosses, axes and, once the fit has run, the model curve on a canvas of the given
    // size; nothing with fewer than 2 measurements. bPhase folds the times on the
    // fit's period.
    void Draw(long lHeight, long lWidth, bool bPhase);
    // The measurements into the graph's arrays, all of them visible.
    void PrepareData();
    // Every graph x becomes its phase (t - P floor(t / P)) / P, counted from date 0.
    void FoldPhases();
    // Ascending x, y carried along; points of equal x keep their order.
    void SortByTime();
    // 1000 points of the fitted orbit's velocity from the smallest to the largest x.
    void DrawOrbitCurve();

private:
    CMeasuredDataArray m_oDataArray;        // the measurements, never changed by drawing
    COrbitalElements* m_pOrbitalElements;  // not owned
    long m_lNumberPoints;                   // measurements of the last drawing
    bool m_bPhasePlot;                      // x is the orbital phase
};
