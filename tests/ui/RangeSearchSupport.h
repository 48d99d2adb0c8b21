// The synthetic orbit that the range dialog's tests and the main window's orbit tests fit,
// and the search around it typed into the dialog's grid.
#pragma once

#include "analysis/OrbitalElementsClass.h"
#include "platform/forms/Grids.h"
#include "platform/forms/UserInput.h"

// Each element but gamma lies on the grid of TypeSearchAroundTheOrbit.
inline SOrbitalElements TrueOrbit()
{
    SOrbitalElements o{};
    o.fP = 10.0;
    o.fT0 = 2451009.625;
    o.fE = 0.3;
    o.fOmega = 90.0;
    o.fA1SinI = 5e6;
    o.fGamma = 15.0;
    return o;
}

// Lower limit, upper limit and steps of one element typed into the range grid.
inline void TypeRangeRow(TStringGrid* pGrid, int iRow, const char* pcLower, const char* pcUpper, const char* pcSteps)
{
    user::TypeInCell(pGrid, 1, iRow, pcLower);
    user::TypeInCell(pGrid, 2, iRow, pcUpper);
    user::TypeInCell(pGrid, 3, iRow, pcSteps);
}

// A search small enough for a test whose grid holds the true orbit (but for gamma).
inline void TypeSearchAroundTheOrbit(TStringGrid* pGrid)
{
    TypeRangeRow(pGrid, 1, "9", "11", "4");
    TypeRangeRow(pGrid, 2, "2451000", "2451038.5", "8");
    TypeRangeRow(pGrid, 3, "0.1", "0.5", "4");
    TypeRangeRow(pGrid, 4, "0", "360", "8");
    TypeRangeRow(pGrid, 5, "1e6", "1e7", "9");
    TypeRangeRow(pGrid, 6, "10", "20", "4");
}
