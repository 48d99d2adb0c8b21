// The main window of Tombasil (being built): the operations that the dialogs call are
// declared here first; the window's own issue fills in the rest.
#pragma once

#include "analysis/OrbitalElementsClass.h"
#include "analysis/SpectrumClass.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"

class TfrmMain : public TForm {
public:
    explicit TfrmMain(TComponent* AOwner);

    void SetMaxWidth(int n);
    void DrawSpectrum(CSpectrum* pSpectrum, TImage* pImage, bool bOwnGraph, bool bReload);
    void ShowOrbitalElements();
    void DrawRVCurve();

    // The orbit fit that the orbital element range dialog configures and runs, and the
    // elements shown after its last fit.
    COrbitalElements& OrbitalElements() { return m_oOrbitalElements; }
    const SOrbitalElements& ElementValues() const { return m_oElementValues; }

private:
    COrbitalElements m_oOrbitalElements;
    SOrbitalElements m_oElementValues{};
};

extern TfrmMain* frmMain;
