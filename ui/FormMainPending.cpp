// Entries of the main window whose areas are still to be built; each is replaced by the
// area's own file (lines, table, orbit, cross-correlation) when that area is written.
#include "ui/FormMain.h"

void TfrmMain::ConnectLineCommands() {}          // line area: sliders, line search, pop-up menu
void TfrmMain::ConnectOrbitCommands() {}         // orbit area: elements, residuals, RV import, PDM
void TfrmMain::UpdateSpectralLineList() {}       // line area: refills lsbSpectralLines
void TfrmMain::UpdateResidualsGrid() {}          // orbit area: fills stgResiduals
void TfrmMain::ShowOrbitalElements() { m_oOrbitalElements.GetOrbitalElements(m_oElementValues); }  // orbit area: grids
void TfrmMain::DrawRVCurve() {}                  // orbit area: the RV curve on imgRVGraph
// line area: the observation-time dialog; weak so that the line area's own definition wins.
__attribute__((weak)) void TfrmMain::mniTimeStampClick(TObject*) {}
