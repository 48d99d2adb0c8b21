// The line commands of the main window: the line search with its width and sensitivity
// sliders, the selection of a line with the mouse, the pop-up menu of the plot and of the
// spectrum list, identifying a line with a laboratory line, the refit below a level, the
// observation time, the largest search width, and the calibration: reference lines, the
// calibration dialog and the export of the calibrated spectrum.
#include <cmath>
#include <vector>

#include "foundation/CSVFileClass.h"
#include "foundation/UtilsClass.h"
#include "ui/FormCalibrate.h"
#include "ui/FormInertialLineSelect.h"
#include "ui/FormMain.h"
#include "ui/FormMiscSettings.h"
#include "ui/FormTimeStamp.h"
#include "ui/SliderValuesBrokerClass.h"

namespace {

// The hourglass over every window while a long computation runs, also when it throws.
class CHourGlass {
public:
    CHourGlass() { Screen->SetCursor(crHourGlass); }
    ~CHourGlass() { Screen->SetCursor(crDefault); }
    CHourGlass(const CHourGlass&) = delete;
    CHourGlass& operator=(const CHourGlass&) = delete;
};

// The position at which a slider's edit would read fUnits (maximum - position), kept on the
// slider as the platform keeps it, also for a typed number far beyond the range of an int.
int PositionForUnits(const TTrackBar* pTrackBar, double fUnits)
{
    const double fPosition = static_cast<double>(pTrackBar->Max()) - fUnits;
    if (!(fPosition > pTrackBar->Min())) return pTrackBar->Min();
    if (fPosition > pTrackBar->Max()) return pTrackBar->Max();
    return static_cast<int>(fPosition);
}

}  // namespace

void TfrmMain::ConnectLineCommands()
{
    mniFindSpectralLines->OnClick = MakeEvent(this, &TfrmMain::mniFindSpectralLinesClick);
    btnGo->OnClick = MakeEvent(this, &TfrmMain::mniFindSpectralLinesClick);
    imgPlot->OnMouseUp = MakeEvent(this, &TfrmMain::imgPlotMouseUp);
    popSpectra->OnPopup = MakeEvent(this, &TfrmMain::popSpectraPopup);
    mniIdentifyWithSpecial->OnClick = MakeEvent(this, &TfrmMain::mniIdentifyWithSpecialClick);
    mniIdentifyWithAny->OnClick = MakeEvent(this, &TfrmMain::mniIdentifyWithAnyClick);
    mniOptimizeFit->OnClick = MakeEvent(this, &TfrmMain::mniOptimizeLineClick);
    mniOptimizeLine->OnClick = MakeEvent(this, &TfrmMain::mniOptimizeLineClick);
    chbOptLevel->OnClick = MakeEvent(this, &TfrmMain::chbOptLevelClick);
    trbOptLevel->OnChange = MakeEvent(this, &TfrmMain::chbOptLevelClick);
    trbOptLevel->OnEnter = MakeEvent(this, &TfrmMain::trbOptLevelEnter);
    edLevel->OnEnter = MakeEvent(this, &TfrmMain::edLevelEnter);
    edLevel->OnExit = MakeEvent(this, &TfrmMain::edLevelExit);
    trbWidth->OnChange = MakeEvent(this, &TfrmMain::trbWidthChange);
    edWidth->OnChange = MakeEvent(this, &TfrmMain::edWidthChange);
    trbWidth->OnEnter = MakeEvent(this, &TfrmMain::trbWidthEnter);
    edWidth->OnEnter = MakeEvent(this, &TfrmMain::edWidthEnter);
    trbSensitivity->OnChange = MakeEvent(this, &TfrmMain::trbSensitivityChange);
    edSensitivity->OnExit = MakeEvent(this, &TfrmMain::edSensitivityExit);
    trbSensitivity->OnEnter = MakeEvent(this, &TfrmMain::trbSensitivityEnter);
    edSensitivity->OnEnter = MakeEvent(this, &TfrmMain::edSensitivityEnter);
    mniTimeStamp->OnClick = MakeEvent(this, &TfrmMain::mniTimeStampClick);
    mniTimeStamp2->OnClick = MakeEvent(this, &TfrmMain::mniTimeStampClick);
    mniMiscSettings->OnClick = MakeEvent(this, &TfrmMain::mniMiscSettingsClick);
    mniIdentifyInertialLine->OnClick = MakeEvent(this, &TfrmMain::mniIdentifyInertialLineClick);
    mniCalibrate->OnClick = MakeEvent(this, &TfrmMain::mniCalibrateClick);
    mniSaveSpectrum->OnClick = MakeEvent(this, &TfrmMain::mniSaveSpectrumClick);
}

// ---------------------------------------------------------------------------------------------
// Line search

bool TfrmMain::GetSearchParameters(long& lWidth, double& fSensitivity) const
{
    // One step beyond the end values: the bottom of each slider is one unit above the end.
    // Counted in long: the largest maximum a user can type is the largest int.
    CSliderValuesBroker oBroker;
    double fWidth = 0;
    const long lWidthMin = trbWidth->Min(), lWidthMax = trbWidth->Max();
    if (!oBroker.GetValue(lWidthMin, lWidthMax, lWidthMax - trbWidth->Position() + 1, 2.0 * (lWidthMin + 1),
                          2.0 * (lWidthMax + 1), 0, fWidth))
        return false;
    const long lSensitivityMax = trbSensitivity->Max();
    if (!oBroker.GetValue(trbSensitivity->Min(), lSensitivityMax, lSensitivityMax - trbSensitivity->Position() + 1,
                          0.001, 1.0, 1, fSensitivity))
        return false;
    lWidth = static_cast<long>(fWidth + 0.01);
    return true;
}

void TfrmMain::mniFindSpectralLinesClick(TObject*)
{
    long lWidth = 0;
    double fSensitivity = 0;
    if (!GetSearchParameters(lWidth, fSensitivity)) {
        Application->MessageBox("Invalid range for sensitivity or width slider!", "Fatal error!", MB_OK);
        return;
    }
    if (!m_pSpectrumContainer->IsEmpty() && m_pActiveSpectrum != nullptr) {
        {
            CHourGlass oHourGlass;
            m_pActiveSpectrum->FindSpectralLines(lWidth, fSensitivity);
        }
        RedrawActiveSpectrum();
    }
    UpdateSpectralLineList();
}

void TfrmMain::UpdateSpectralLineList()
{
    if (m_pActiveSpectrum == nullptr) return;
    lsbSpectralLines->Items()->Clear();
    for (long i = 0; i < m_pActiveSpectrum->GetSpectralLineCount(); ++i) {
        long lIndex = -1, lCount = 0;
        double fWavelength = 0;
        char acName[CInertialLines::NAME_SIZE] = {0};
        m_pActiveSpectrum->GetSpectralLineIdentification(i, lIndex, fWavelength, acName, lCount);
        if (lIndex >= 0) lsbSpectralLines->Items()->Add(AnsiString(acName) + Format("(%6.2fnm)", fWavelength));
    }
}

// ---------------------------------------------------------------------------------------------
// Selection and the pop-up menu

void TfrmMain::imgPlotMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbLeft && Button != mbRight) return;
    if (m_pActiveSpectrum == nullptr) return;
    const long i = m_pActiveSpectrum->GetSpectralLineAt(X, Y);
    if (i < 0) return;
    // A right click selects the line for the menu that follows, and never deselects it.
    if (Button == mbLeft || !m_pActiveSpectrum->IsSpectralLineSelected(i))
        m_pActiveSpectrum->ToggleSpectralLineSelection(i);
    RedrawActiveSpectrum();
    ShowSelectedLineInfo();
}

void TfrmMain::popSpectraPopup(TObject*)
{
    const bool bActive = m_pActiveSpectrum != nullptr;
    const long lSelected = bActive ? m_pActiveSpectrum->GetSelectedSpectralLine() : -1;
    const bool bSelected = bActive && m_pActiveSpectrum->GetSpectralLineCount() > 0 && lSelected >= 0;
    const bool bReference = bActive && m_pActiveSpectrum->IsReferenceSpectrum();
    const bool bCalibration = bActive && m_oCalibration.GetCalibrationPointCount() > 0;

    const bool bIdentify = bActive && bSelected && !bReference;
    mniIdentifyWithSpecial->SetEnabled(bIdentify);
    mniIdentifyWithAny->SetEnabled(bIdentify);
    mniOptimizeLine->SetEnabled(bIdentify && chbOptLevel->Checked());
    mniTimeStamp->SetEnabled(bActive);
    mniTimeStamp2->SetEnabled(bActive);
    mniRemoveFromMatrix->SetVisible(bActive && m_oMatrix.IsSpectrumInMatrix(m_pActiveSpectrum));
    mniRemove->SetVisible(bActive);
    mniRemove->SetEnabled(bActive);
    mniIdentifyInertialLine->SetVisible(bActive && bReference && bSelected);
    mniCalibrate->SetVisible(bActive && !bReference && bCalibration);

    AnsiString sCaption = "Identify with ";
    if (bSelected && m_oMatrix.GetNumberSpectralLines() > 0) {
        long lIndex = -1;
        double fWavelength = 0;
        char acName[CInertialLines::NAME_SIZE] = {0};
        if (m_oMatrix.GetNearestSpectralLine(m_pActiveSpectrum->GetSpectralLineCenter(lSelected), lIndex, fWavelength,
                                             acName))
            sCaption = sCaption + acName + " (" + FloatToStr(fWavelength) + ")";
    }
    mniIdentifyWithSpecial->SetCaption(sCaption);
}

// ---------------------------------------------------------------------------------------------
// Identification

void TfrmMain::mniIdentifyWithSpecialClick(TObject*)
{
    if (m_pActiveSpectrum == nullptr) return;
    const long s = m_pActiveSpectrum->GetSelectedSpectralLine();
    if (s < 0) return;
    long lIndex = -1;
    double fWavelength = 0;
    char acName[CInertialLines::NAME_SIZE] = {0};
    if (m_oMatrix.GetNearestSpectralLine(m_pActiveSpectrum->GetSpectralLineCenter(s), lIndex, fWavelength, acName))
        m_pActiveSpectrum->SetSpectralLineIdentification(s, lIndex, fWavelength, acName);
    UpdateSpectralLineList();
}

void TfrmMain::mniIdentifyWithAnyClick(TObject*)
{
    frmInertialLineSelect->SetInertialLines(&m_oMatrix);
    frmInertialLineSelect->ShowModal();
    const long k = frmInertialLineSelect->GetSelectedRow() - 1;
    if (k < 0 || m_pActiveSpectrum == nullptr) return;
    const long s = m_pActiveSpectrum->GetSelectedSpectralLine();
    double fWavelength = 0;
    char acName[CInertialLines::NAME_SIZE] = {0};
    if (s < 0 || !m_oMatrix.GetSpectralLine(k, fWavelength, acName)) return;
    m_pActiveSpectrum->SetSpectralLineIdentification(s, k, fWavelength, acName);
    UpdateSpectralLineList();
}

// ---------------------------------------------------------------------------------------------
// Refit and its level

void TfrmMain::mniOptimizeLineClick(TObject*)
{
    if (m_pActiveSpectrum == nullptr) return;
    {
        CHourGlass oHourGlass;
        m_pActiveSpectrum->OptimizeSelectedLine(trbOptLevel->Max() - trbOptLevel->Position(), trbOptLevel->Max());
    }
    RedrawActiveSpectrum();
}

void TfrmMain::ShowLevel()
{
    m_pActiveSpectrum->SetLevelLine(chbOptLevel->Checked(), m_fLevel, trbOptLevel->Max());
    if (edLevel->Text() != m_sLastLevelText) RedrawActiveSpectrum();
    m_sLastLevelText = edLevel->Text();
}

void TfrmMain::chbOptLevelClick(TObject* Sender)
{
    // Drops the change that edLevelExit makes when it moves the slider. A click on "Opt. fit"
    // always counts: the slider is disabled until it does, and only a slider that can take
    // the focus gives the level back to the slider.
    if (Sender == trbOptLevel && !m_bLevelSliderActive) return;
    const bool bOn = chbOptLevel->Checked();
    trbOptLevel->SetEnabled(bOn);
    edLevel->SetEnabled(bOn);
    trbOptLevel->SetSliderVisible(bOn);
    if (m_pActiveSpectrum == nullptr) return;
    m_fLevel = trbOptLevel->Max() - trbOptLevel->Position();
    edLevel->SetText(FloatToStr(m_fLevel));
    // The check mark shows or hides the line at the same level: the plot is redrawn then too.
    if (Sender == chbOptLevel) m_sLastLevelText = AnsiString();
    ShowLevel();
}

void TfrmMain::trbOptLevelEnter(TObject*) { m_bLevelSliderActive = true; }
void TfrmMain::edLevelEnter(TObject*) { m_bLevelSliderActive = false; }

void TfrmMain::edLevelExit(TObject*)
{
    if (m_bLevelSliderActive) return;
    m_fLevel = StringToFloat(edLevel->Text());
    trbOptLevel->SetPosition(PositionForUnits(trbOptLevel, std::floor(m_fLevel + 0.5)));
    if (m_pActiveSpectrum != nullptr) ShowLevel();
}

// ---------------------------------------------------------------------------------------------
// Width and sensitivity: the slider drives its edit, or the edit its slider

void TfrmMain::trbWidthChange(TObject*)
{
    if (!m_bWidthSliderActive) return;
    edWidth->SetText(IntToStr(trbWidth->Max() - trbWidth->Position()));
    m_lWidth = StringToInt(edWidth->Text(), 5);
}

void TfrmMain::edWidthChange(TObject*)
{
    if (m_bWidthSliderActive) return;
    m_lWidth = StringToInt(edWidth->Text(), 5);
    trbWidth->SetPosition(PositionForUnits(trbWidth, static_cast<double>(m_lWidth)));
}

void TfrmMain::trbWidthEnter(TObject*) { m_bWidthSliderActive = true; }
void TfrmMain::edWidthEnter(TObject*) { m_bWidthSliderActive = false; }

void TfrmMain::trbSensitivityChange(TObject*)
{
    if (!m_bSensitivitySliderActive) return;
    edSensitivity->SetText(IntToStr(trbSensitivity->Max() - trbSensitivity->Position()));
    m_fSensitivity = StringToFloat(edSensitivity->Text());
}

void TfrmMain::edSensitivityExit(TObject*)
{
    if (m_bSensitivitySliderActive) return;
    m_fSensitivity = StringToFloat(edSensitivity->Text());
    trbSensitivity->SetPosition(PositionForUnits(trbSensitivity, std::floor(m_fSensitivity + 0.5)));
}

void TfrmMain::trbSensitivityEnter(TObject*) { m_bSensitivitySliderActive = true; }
void TfrmMain::edSensitivityEnter(TObject*) { m_bSensitivitySliderActive = false; }

// ---------------------------------------------------------------------------------------------
// Observation time and the largest width

void TfrmMain::mniTimeStampClick(TObject*)
{
    frmTimeStamp->ShowModal();
    double fJulianDate = 0;
    if (!frmTimeStamp->GetJulianDate(fJulianDate) || m_pActiveSpectrum == nullptr) return;
    m_pActiveSpectrum->SetObservationTime(fJulianDate);
    ShowObservationTime();
}

void TfrmMain::mniMiscSettingsClick(TObject*)
{
    frmMiscSettings->SetMaxWidth(trbWidth->Max());
    frmMiscSettings->ShowModal();
}

// ---------------------------------------------------------------------------------------------
// Calibration

void TfrmMain::mniIdentifyInertialLineClick(TObject*)
{
    frmInertialLineSelect->SetCalibration(&m_oCalibration);
    frmInertialLineSelect->ShowModal();
    const long k = frmInertialLineSelect->GetSelectedRow() - 1;
    if (k < 0 || m_pActiveSpectrum == nullptr) return;
    const long s = m_pActiveSpectrum->GetSelectedSpectralLine();
    double fWavelength = 0;
    char acName[CInertialLines::NAME_SIZE] = {0};
    if (s < 0 || !m_oCalibration.GetSpectralLine(k, fWavelength, acName)) return;
    m_oCalibration.AddCalibrationPoint(m_pActiveSpectrum->GetSpectralLineCenter(s), fWavelength);
}

void TfrmMain::mniCalibrateClick(TObject*)
{
    if (frmCalibration->Visible()) return;
    frmCalibration->SetData(&m_oCalibration, m_pActiveSpectrum);
    frmCalibration->ShowModal();
    DrawSpectrum(m_pActiveSpectrum, imgPlot, true, true);
}

void TfrmMain::mniSaveSpectrumClick(TObject*)
{
    if (m_pActiveSpectrum == nullptr) return;
    dlgSaveSpectrum->SetInitialDir(ReadIniString("Paths", "SpectraPath"));
    if (!dlgSaveSpectrum->Execute()) return;
    const AnsiString sFileName = dlgSaveSpectrum->FileName();

    // A spectrum without samples gives an empty file: the copy of what it holds.
    std::vector<double> afX, afY;
    const long lCount = CopySamples(m_pActiveSpectrum, afX, afY);
    CCSVFile oWriter;
    if (oWriter.WriteColumns(sFileName.c_str(), lCount, ";", {afX.data(), afY.data()}) != 0) {
        // The observer must not believe the spectrum exported; the folder is not remembered.
        Application->MessageBox("Unable to write the calibrated spectrum to\n" + sFileName + "!", "Error!",
                                MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    WriteIniString("Paths", "SpectraPath", GetFilePath(sFileName));
}
