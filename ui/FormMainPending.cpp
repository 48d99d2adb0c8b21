// Entries of the main window whose areas are still to be built; each is replaced by the
// area's own file (orbit, cross-correlation) when that area is written.
#include "ui/FormMain.h"

void TfrmMain::ConnectOrbitCommands() {}         // orbit area: elements, residuals, RV import, PDM
void TfrmMain::ConnectCrossCorrelationCommands() {}  // cross-correlation area: template, parameters, run
void TfrmMain::UpdateResidualsGrid() {}          // orbit area: fills stgResiduals
void TfrmMain::ShowOrbitalElements() { m_oOrbitalElements.GetOrbitalElements(m_oElementValues); }  // orbit area: grids
void TfrmMain::DrawRVCurve() {}                  // orbit area: the RV curve on imgRVGraph
