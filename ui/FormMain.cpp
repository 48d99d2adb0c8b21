#include "ui/FormMain.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner) {}

void TfrmMain::SetMaxWidth(int) {}
void TfrmMain::DrawSpectrum(CSpectrum*, TImage*, bool, bool) {}
void TfrmMain::ShowOrbitalElements() { m_oOrbitalElements.GetOrbitalElements(m_oElementValues); }
void TfrmMain::DrawRVCurve() {}
