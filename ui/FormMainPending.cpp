// Entries of the main window whose areas are still to be built; each is replaced by the
// area's own file (lines, table, orbit, cross-correlation) when that area is written.
#include "ui/FormMain.h"

void TfrmMain::ConnectLineCommands() {}          // line area: sliders, line search, pop-up menu
void TfrmMain::ConnectCrossCorrelationCommands() {}  // cross-correlation area: template, parameters, run
void TfrmMain::UpdateSpectralLineList() {}       // line area: refills lsbSpectralLines
void TfrmMain::UpdateMatrixGrid() {}             // table area: rebuilds stgMatrix, row means to the fit
