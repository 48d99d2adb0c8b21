/*
 * Holds the calibration dialog's behaviour around two borrowed objects: a calibration and a
 * spectrum, both given by SetData, which also copies the spectrum's values. FormShow takes the
 * method and order from the settings file and fills the point grid. Each Calibrate press puts the
 * copied values back, fits in the chosen mode and writes the calibrated wavelengths into the
 * spectrum. FormClose puts the copy back unless OK set m_bAccepted, then redraws the main window's
 * plot. SetData must come before the first showing, since until then the grid, Calibrate and
 * Delete do nothing.
 */
#include "ui/FormCalibrate.h"

#include <algorithm>
#include <cmath>

#include "common/DialogButtons.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/Placing.h"
#include "platform/system/SysAssert.h"
#include "ui/TombasilIni.h"
#include "ui/FormMain.h"

TfrmCalibration* frmCalibration = nullptr;

namespace {

// The pictures of Calibrate and Delete, drawn as those of OK and Cancel are.
void DrawCalibrateGlyph(TBitmap* pGlyph)  // a blue scale with ticks
{
    TCanvas* pCanvas = StartGlyph(pGlyph);
    pCanvas->Pen->Color = RGB(0, 0, 192);
    pCanvas->Pen->Width = 2;
    pCanvas->MoveTo(1, 12);
    pCanvas->LineTo(15, 12);
    pCanvas->Pen->Width = 1;
    // Five ticks, at x = 2, 5, 8, 11 and 14: the even ones (2, 8, 14) reach up to y 4, the odd
    // ones only to 7, so long and short ticks alternate.
    for (int x = 2; x <= 14; x += 3) {
        pCanvas->MoveTo(x, 11);
        pCanvas->LineTo(x, x % 2 == 0 ? 4 : 7);
    }
}

void DrawDeleteGlyph(TBitmap* pGlyph)  // a red bar
{
    TCanvas* pCanvas = StartGlyph(pGlyph);
    pCanvas->Pen->Color = RGB(192, 0, 0);
    pCanvas->Pen->Width = 3;
    pCanvas->MoveTo(3, 8);
    pCanvas->LineTo(13, 8);
}

}  // namespace

// The null pointers keep Restore, Redraw, Calibrate and the grid update idle until SetData runs.
TfrmCalibration::TfrmCalibration(TComponent* AOwner)
    : TForm(AOwner), m_pCalibration(nullptr), m_pTargetSpectrum(nullptr), m_lBackupSize(0), m_bAccepted(false)
{
    SetCaption("Calibration");
    SetBounds(386, 214, 317, 347);
    SetColor(clBtnFace);
    SetFont(TFont{"MS Sans Serif", 8});
    CreateControls();
    OnShow = MakeEvent(this, &TfrmCalibration::FormShow);
    OnClose = MakeEvent(this, &TfrmCalibration::FormClose);
}

void TfrmCalibration::CreateControls()
{
    pnlBottom = NewAligned<TPanel>(this, this, alBottom, 57);
    // Tab order 1 puts the OK and Cancel panel after the top panel's controls.
    pnlBottom->SetTabOrder(1);
    btnOK = NewOKButton(this, pnlBottom, 55, 16, 97, 0);
    btnCancel = NewCancelButton(this, pnlBottom, 164, 16, 97, 1);

    pnlTop = NewAligned<TPanel>(this, this, alClient, 0);
    pnlTop->SetTabOrder(0);

    // The method across the top, the order beside the polynomial.
    rabSamplingPointCalibration =
        NewCaptioned<TRadioButton>(this, pnlTop, "&Sampling point calibration", 12, 10, 190, 17, 0);
    rabPolynomialRegression = NewCaptioned<TRadioButton>(this, pnlTop, "&Polynomial regression", 12, 34, 160, 17, 1);
    lblOrder = NewLabel(this, pnlTop, "Order", 192, 36);
    edOrder = NewEdit(this, pnlTop, "1", 230, 32, 33, 21, 2);
    // The spin box limits the order to 1 to 4, the four polynomial orders that Calibrate maps to a
    // mode; without wrap it stops at either end.
    udbOrder = new TUpDown(this);
    udbOrder->SetParent(pnlTop);
    udbOrder->SetMin(1);
    udbOrder->SetMax(4);
    udbOrder->SetWrap(false);
    udbOrder->SetAssociate(edOrder);
    udbOrder->SetPosition(1);
    udbOrder->SetTabOrder(3);

    // The points at the left, the deviations of the last fit at the right.
    grbSamplingPoints = NewCaptioned<TGroupBox>(this, pnlTop, " Sampling points ", 8, 62, 163, 184, 4);
    stgSamplingPoints = NewPlaced<TStringGrid>(this, grbSamplingPoints, 8, 20, 147, 156, 0);
    stgSamplingPoints->SetColCount(2);
    stgSamplingPoints->SetRowCount(3);
    stgSamplingPoints->SetFixedCols(0);
    stgSamplingPoints->SetFixedRows(1);
    stgSamplingPoints->SetDefaultRowHeight(18);
    // Wide enough for a four-digit position and a reference wavelength with four decimals
    // in the font of this desktop (the columns can still be dragged wider).
    TCanvas* pCanvas = stgSamplingPoints->Canvas();
    // Each column takes its minimum width, or the sample text's width plus 6 pixels when that is
    // wider.
    stgSamplingPoints->SetColWidths(0, std::max(47, pCanvas->TextWidth("8888.888") + 6));
    stgSamplingPoints->SetColWidths(1, std::max(56, pCanvas->TextWidth("8888.8888") + 6));
    stgSamplingPoints->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect |
                                  goColSizing);
    stgSamplingPoints->SetScrollBars(ssVertical);

    lblStandardDeviation = NewLabel(this, pnlTop, "Standard Deviation", 184, 72);
    edStandardDeviation = NewEdit(this, pnlTop, "", 184, 88, 121, 21, 5);
    edStandardDeviation->SetEnabled(false);
    edStandardDeviation->SetColor(clBtnFace);
    lblMaxSingleDeviation = NewLabel(this, pnlTop, "Max. single deviation", 184, 120);
    edMaxSingleDeviation = NewEdit(this, pnlTop, "", 184, 136, 121, 21, 6);
    edMaxSingleDeviation->SetEnabled(false);
    edMaxSingleDeviation->SetColor(clBtnFace);

    btnDelete = NewCaptioned<TBitBtn>(this, pnlTop, "&Delete", 41, 256, 97, 25, 7);
    DrawDeleteGlyph(btnDelete->Glyph());
    btnCalibrate = NewCaptioned<TBitBtn>(this, pnlTop, "C&alibrate", 196, 256, 97, 25, 8);
    DrawCalibrateGlyph(btnCalibrate->Glyph());

    // Both buttons share one handler, which reads only rabPolynomialRegression, so a click on
    // either sets the order field right.
    rabSamplingPointCalibration->OnClick = MakeEvent(this, &TfrmCalibration::rabPolynomialRegressionClick);
    rabPolynomialRegression->OnClick = MakeEvent(this, &TfrmCalibration::rabPolynomialRegressionClick);
    btnCalibrate->OnClick = MakeEvent(this, &TfrmCalibration::btnCalibrateClick);
    btnDelete->OnClick = MakeEvent(this, &TfrmCalibration::btnDeleteClick);
    btnOK->OnClick = MakeEvent(this, &TfrmCalibration::btnOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmCalibration::btnCancelClick);
}

void TfrmCalibration::SetData(CCalibration* pCalibration, CSpectrum* pSpectrum)
{
    // Only the spectrum must exist; a null calibration leaves Calibrate, Delete and the grid idle.
    SYS_ASSERT(pSpectrum!=NULL);
    m_pCalibration = pCalibration;
    m_pTargetSpectrum = pSpectrum;
    SaveSpectrumData();
}

void TfrmCalibration::SaveSpectrumData()
{
    m_lBackupSize = m_pTargetSpectrum->GetNumberValues();
    // A negative count is taken as no values.
    const size_t uSize = m_lBackupSize > 0 ? static_cast<size_t>(m_lBackupSize) : 0;
    // Never empty, so that the copies always have an address to hand on.
    m_pafBackupX.assign(uSize > 0 ? uSize : 1, 0.0);
    m_pafBackupY.assign(uSize > 0 ? uSize : 1, 0.0);
    m_pTargetSpectrum->GetValues(m_lBackupSize, m_pafBackupX.data(), m_pafBackupY.data());
}

void TfrmCalibration::RestoreSpectrumData()
{
    // Before SetData there is no copy and no spectrum to restore.
    if (m_pTargetSpectrum == nullptr) return;
    m_pTargetSpectrum->SetValues(m_lBackupSize, m_pafBackupX.data(), m_pafBackupY.data());
}

void TfrmCalibration::RedrawSpectrum()
{
    // Skipped while the main window does not exist or no spectrum is set.
    if (frmMain != nullptr && m_pTargetSpectrum != nullptr)
        frmMain->DrawSpectrum(m_pTargetSpectrum, frmMain->imgPlot, false, true);
}

void TfrmCalibration::FormShow(TObject*)
{
    bool bUsePolynomialRegression;
    {
        const TIniFile oIniFile(TombasilIniFileName());
        // Missing keys give order 2 and the polynomial method.
        edOrder->SetText(IntToStr(oIniFile.ReadInteger("Calibration", "PolynomialRegressionOrder", 2)));
        bUsePolynomialRegression = oIniFile.ReadBool("Calibration", "UsePolynomialRegression", true);
    }
    // The click handler of the button that becomes checked enables or disables the order.
    rabSamplingPointCalibration->SetChecked(true);
    // Checking one button unchecks the other, so a stored false leaves sampling-point calibration
    // checked.
    rabPolynomialRegression->SetChecked(bUsePolynomialRegression);
    UpdateSamplingPointGrid();
}

void TfrmCalibration::rabPolynomialRegressionClick(TObject*)
{
    EnableControl(edOrder, rabPolynomialRegression->Checked());
}

void TfrmCalibration::btnCalibrateClick(TObject*)
{
    // Every calibration starts from the values the spectrum had when the dialog was opened.
    RestoreSpectrumData();
    Calibrate();
}

void TfrmCalibration::btnDeleteClick(TObject*)
{
    // The grid's one fixed header row makes row 1 point 0, so the selected row minus 1 is the
    // point's index.
    if (m_pCalibration == nullptr || m_pCalibration->GetCalibrationPointCount() < 1) return;
    m_pCalibration->DeleteCalibrationPoint(stgSamplingPoints->Row() - 1);
    UpdateSamplingPointGrid();
}

void TfrmCalibration::btnOKClick(TObject*)
{
    {
        TIniFile oIniFile(TombasilIniFileName());
        // A text that is no integer is stored as order 2.
        oIniFile.WriteInteger("Calibration", "PolynomialRegressionOrder", StrToIntDef(edOrder->Text(), 2));
        oIniFile.WriteBool("Calibration", "UsePolynomialRegression", rabPolynomialRegression->Checked());
    }
    // Tells FormClose to keep the calibrated values instead of restoring the copy.
    m_bAccepted = true;
    Close();
}

void TfrmCalibration::btnCancelClick(TObject*)
{
    Close();
}

void TfrmCalibration::FormClose(TObject*, TCloseAction&)
{
    // Cancel, the close box and any other close restore the copy; the flag is cleared so the next
    // showing starts unaccepted.
    if (!m_bAccepted) RestoreSpectrumData();
    m_bAccepted = false;
    RedrawSpectrum();
}

void TfrmCalibration::Calibrate()
{
    if (m_pCalibration == nullptr || m_pTargetSpectrum == nullptr) return;

    // 1. Working copies of the spectrum's values.
    const long lCount = m_pTargetSpectrum->GetNumberValues();
    // One element at least, so that the buffers always have an address, as in SaveSpectrumData.
    const size_t uSize = lCount > 0 ? static_cast<size_t>(lCount) : 1;
    std::vector<double> vfWavelength(uSize, 0.0);
    std::vector<double> vfIntensity(uSize, 0.0);
    m_pTargetSpectrum->GetValues(lCount, vfWavelength.data(), vfIntensity.data());

    // 2. The mode: sampling points, or the polynomial of the typed order (order 2 for any
    // other text).
    unsigned char cMode = 1;
    if (rabSamplingPointCalibration->Checked()) {
        // Modes 0 to 3 are polynomial orders 1 to 4 (the text "3" gives mode 2); 4 is
        // sampling-point calibration.
        cMode = 4;
    } else {
        const AnsiString& sOrder = edOrder->Text();
        if (sOrder == "1") cMode = 0;
        else if (sOrder == "2") cMode = 1;
        else if (sOrder == "3") cMode = 2;
        else if (sOrder == "4") cMode = 3;
    }
    m_pCalibration->SetCalibrationMode(cMode);

    // 3. The fit, lowered to the points there are.
    bool bReduced = false;
    const bool bFitted = m_pCalibration->Fit(bReduced);
    // The warning follows bReduced alone, whether or not the fit then succeeded.
    if (bReduced)
        Application->MessageBox("Too less sampling points for fitting in this mode!\n\rPolynomial fit order has been reduced!",
                                "Warning!", MB_OK | MB_ICONWARNING);

    // 4., 5. The calibrated wavelengths (unchanged with fewer than two points) into the spectrum.
    m_pCalibration->CalibrateValues(lCount, vfWavelength.data());
    // Only the wavelengths change; the intensities are written back as they were read.
    m_pTargetSpectrum->SetValues(lCount, vfWavelength.data(), vfIntensity.data());

    // 6. The deviations of the fit; a fit that could not be made has none to show. The field
    // shows what its label says, the standard deviation: the root of the mean square.
    double fMeanSquare = 0;
    double fMaximum = 0;
    if (bFitted && m_pCalibration->GetDeviations(fMeanSquare, fMaximum)) {
        // For example a mean square of 0.0004 shows as 0.02000, right-aligned in ten characters.
        edStandardDeviation->SetText(Format("%10.5f", std::sqrt(fMeanSquare)));
        edMaxSingleDeviation->SetText(Format("%10.5f", fMaximum));
    } else {
        edStandardDeviation->SetText("");
        edMaxSingleDeviation->SetText("");
    }

    // 7.
    RedrawSpectrum();
}

void TfrmCalibration::UpdateSamplingPointGrid()
{
    if (m_pCalibration == nullptr) return;
    const long lPoints = m_pCalibration->GetCalibrationPointCount();
    const long lFixedRows = stgSamplingPoints->FixedRows();
    // The grid keeps at least two rows, the header and one data row: no points gives 2 rows, three
    // points give 4.
    stgSamplingPoints->SetRowCount(lFixedRows + lPoints > 2 ? lFixedRows + lPoints : 2);
    stgSamplingPoints->SetCells(0, 0, "Line");
    stgSamplingPoints->SetCells(1, 0, "Lambda");
    for (long i = 0; i < lPoints; i++) {
        double fX = 0;
        double fLambda = 0;
        m_pCalibration->GetCalibrationPoint(static_cast<unsigned long>(i), fX, fLambda);
        stgSamplingPoints->SetCells(0, lFixedRows + i, Format("%8.3f", fX));
        stgSamplingPoints->SetCells(1, lFixedRows + i, FloatToStr(fLambda));
    }
    // The row count never drops below 2, so without this a deleted last point would stay visible
    // in row 1.
    if (lPoints == 0) {
        stgSamplingPoints->SetCells(0, 1, "");
        stgSamplingPoints->SetCells(1, 1, "");
    }
}
