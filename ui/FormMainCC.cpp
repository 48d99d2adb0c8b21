// The cross-correlation commands of the main window: the template through the import dialog,
// the correlation parameters (new, open, save) and the run, whose velocity corrected for the
// observer's motion and for the template's own becomes a row of the table.
#include <memory>

#include "analysis/CrossCorrelationClass.h"
#include "foundation/CSVFileClass.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "ui/FormCC.h"
#include "ui/FormImportConfig.h"
#include "ui/FormMain.h"

// Ties each cross-correlation menu item to its handler; every handler here works on the shared
// g_oCrossCorrelation object.
void TfrmMain::ConnectCrossCorrelationCommands()
{
    mniOpenCCTemplate->OnClick = MakeEvent(this, &TfrmMain::mniOpenCCTemplateClick);
    mniOpenCCParams->OnClick = MakeEvent(this, &TfrmMain::mniOpenCCParamsClick);
    mniNewCCParams->OnClick = MakeEvent(this, &TfrmMain::mniNewCCParamsClick);
    mniSaveCCParams->OnClick = MakeEvent(this, &TfrmMain::mniSaveCCParamsClick);
    mniRunCC->OnClick = MakeEvent(this, &TfrmMain::mniRunCCClick);
}

void TfrmMain::mniOpenCCTemplateClick(TObject*)
{
    dlgOpenTemplate->SetTitle("Load template");
    dlgOpenTemplate->SetInitialDir(ReadIniString("Paths", "CCTemplatePath"));
    if (!dlgOpenTemplate->Execute()) return;
    const AnsiString sFileName = dlgOpenTemplate->FileName();

    CCSVFile oReader;
    // The template is read into a new spectrum, and the unique_ptr frees it if the import dialog
    // is cancelled or throws, so the template in force is replaced only by a completed import.
    std::unique_ptr<CSpectrum> pTemplate(new CSpectrum(imgCCTemplate));
    frmImportConfig->SetImportParameters(&oReader, sFileName, pTemplate.get());
    frmImportConfig->ShowModal();
    if (frmImportConfig->IsCancelled()) return;

    // The import was accepted: the old template is freed and ownership of the new one moves into
    // m_pCCTemplate.
    delete m_pCCTemplate;
    m_pCCTemplate = pTemplate.release();
    pgcGraph->SetActivePage(tbsCCTemplate);
    DrawSpectrum(m_pCCTemplate, imgCCTemplate, true, true);
    g_oCrossCorrelation.SetTemplate(m_pCCTemplate);
    // The y-axis setting comes from the INI file, defaulting to fixed when the key is absent.
    m_pCCTemplate->SetKeepYAxisFixed(TIniFile(GetIniFileName()).ReadBool("GraphicsSettings", "KeepYAxisFixed", true));
    // The folder is remembered only after a successful import, so the next open starts there.
    WriteIniString("Paths", "CCTemplatePath", GetFilePath(sFileName));
    UpdateControlStates();
}

void TfrmMain::mniNewCCParamsClick(TObject*)
{
    frmCC->ShowModal();
    UpdateControlStates();
}

void TfrmMain::mniOpenCCParamsClick(TObject*)
{
    dlgOpenCCParams->SetInitialDir(ReadIniString("Paths", "CCParamsPath"));
    if (dlgOpenCCParams->Execute()) {
        const AnsiString sFileName = dlgOpenCCParams->FileName();
        // A file that cannot be read leaves the parameters in force; the observer must know
        // that they are not the file's.
        if (g_oCrossCorrelation.LoadParameters(sFileName.c_str()))
            WriteIniString("Paths", "CCParamsPath", GetFilePath(sFileName));
        else
            Application->MessageBox(("The cross correlation parameter file \"" + sFileName +
                                     "\" could not be read (missing, unreadable or too short). The parameters in force are kept.")
                                        .c_str(),
                                    "Error!", MB_OK | MB_ICONEXCLAMATION);
    }
    // The command states are refreshed even when the dialog was cancelled, since a run needs both
    // a template and parameters.
    UpdateControlStates();
}

void TfrmMain::mniSaveCCParamsClick(TObject*)
{
    dlgSaveCCParams->SetInitialDir(ReadIniString("Paths", "CCParamsPath"));
    if (!dlgSaveCCParams->Execute()) return;
    const AnsiString sFileName = dlgSaveCCParams->FileName();
    // SaveParameters reports failure, so the folder is remembered only for a file that was
    // written.
    if (g_oCrossCorrelation.SaveParameters(sFileName.c_str()))
        WriteIniString("Paths", "CCParamsPath", GetFilePath(sFileName));
    else
        Application->MessageBox(("The cross correlation parameters could not be saved to \"" + sFileName + "\".").c_str(),
                                "Error!", MB_OK | MB_ICONEXCLAMATION);
}

void TfrmMain::mniRunCCClick(TObject*)
{
    // Without an active spectrum or a template the command quietly does nothing, and the table is
    // untouched.
    if (m_pActiveSpectrum == nullptr || m_pCCTemplate == nullptr) return;
    g_oCrossCorrelation.SetSpectrum(m_pActiveSpectrum);

    double fJulianDate = 0.0;
    // A spectrum without an observation time can get one through the time-stamp dialog; if it
    // still has none, the run stops without a message.
    if (!m_pActiveSpectrum->GetObservationTime(fJulianDate)) {
        if (Application->MessageBox("Please specify date and time before evaluating!", "No time stamp specified!",
                                    MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return;
        mniTimeStampClick(this);
        if (!m_pActiveSpectrum->GetObservationTime(fJulianDate)) return;
    }

    // The target's coordinates are needed for the correction at 545; EnsureCoordinatesForRow has
    // already told the observer when nothing will be added.
    if (!EnsureCoordinatesForRow()) return;

    if (!g_oCrossCorrelation.AreParametersSet()) {
        Application->MessageBox("Please specify CC parameters first before running cross correlation.", "Error!",
                                MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Parameters that leave nothing to correlate are named, rather than ending the run unseen.
    if (const char* pcRefusal = g_oCrossCorrelation.GetRunRefusal()) {
        Application->MessageBox((AnsiString("The cross correlation cannot run with these parameters: ") + pcRefusal).c_str(),
                                "Error!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    // Repaint lets the hourglass and the window appear before the possibly long computation blocks
    // the message loop.
    Screen->SetCursor(crHourGlass);
    Repaint();
    bool bComputed = false;
    try {
        bComputed = g_oCrossCorrelation.Compute();
    } catch (const EMathError& e) {
        // Samples that share a wavelength cannot be interpolated, and a window without
        // variance (constant there) gives no coefficient; the last results and the table
        // stay as they were.
        Screen->SetCursor(crDefault);
        // A division by zero means two samples share a wavelength; any other math error is taken
        // to mean a window with no variance.
        const bool bSharedWavelength = dynamic_cast<const EZeroDivide*>(&e) != nullptr;
        Application->MessageBox(bSharedWavelength
                                    ? "The cross correlation cannot run: two samples of the spectrum or the template "
                                      "have the same wavelength."
                                    : "The cross correlation cannot run: the spectrum or the template does not vary "
                                      "within the wavelength range.",
                                "Error!", MB_OK | MB_ICONEXCLAMATION);
        return;
    } catch (...) {
        // The hourglass must not outlive any other failure.
        Screen->SetCursor(crDefault);
        throw;
    }
    // Compute can still refuse after the checks above, and that refusal is reported with the same
    // missing-parameters message.
    if (!bComputed) {
        Screen->SetCursor(crDefault);
        Application->MessageBox("Please specify CC parameters first before running cross correlation.", "Error!",
                                MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const CMeasuredDataArray oFunction = g_oCrossCorrelation.GetCorrelationFunction();
    const CMeasuredDataArray oCut = g_oCrossCorrelation.GetCutSpectrum();

    // The previous function and cut spectrum are freed only here, after a successful run, so a
    // failed run leaves the last results shown.
    delete m_pCCFunction;
    m_pCCFunction = new CSpectrum(imgCCFunction);
    m_pCCFunction->SetValuesFromArray(oFunction);
    // The function spectrum carries the observation time, so the table row added at 548 is dated.
    m_pCCFunction->SetObservationTime(fJulianDate);
    m_pCCFunction->SetXAxisLabel("RV [km/s]");

    delete m_pCCDetail;
    m_pCCDetail = new CSpectrum(imgCCDetail);
    m_pCCDetail->SetValuesFromArray(oCut);

    // A measured velocity of 0 yields the correction for the observer's motion alone. For example,
    // a correction of 12.5, a template correction of 3.0 and a measured RV of -20.0 give 12.5 -
    // 3.0 - 20.0 = -10.5 km/s.
    const double fCorrection = static_cast<double>(m_oMatrix.CorrectRadialVelocity(0.0L, fJulianDate));
    const double fVelocity =
        fCorrection - g_oCrossCorrelation.GetTemplateCorrection() + g_oCrossCorrelation.GetRadialVelocity();
    m_oMatrix.AddSingleMeasurement(m_pCCFunction, fVelocity);

    // The states and the grid are refreshed before drawing so that the new row and its commands
    // show up at once.
    UpdateControlStates();
    UpdateMatrixGrid();
    pgcGraph->SetActivePage(tbsCCFunction);
    DrawSpectrum(m_pCCFunction, imgCCFunction, true, true);
    Screen->SetCursor(crDefault);
}
