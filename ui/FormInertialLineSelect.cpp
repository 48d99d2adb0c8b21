/*
 * Builds a dialog that lists spectral lines by name and wavelength in a row-select grid, and
 * reports which row was accepted. The caller first picks the source with SetInertialLines or
 * SetCalibration, which set the mode and caption. FormShow then fills the grid from that source,
 * and after the dialog closes, GetSelectedRow gives the chosen row. The accepted flag is reset at
 * each showing and set only by OK, so Cancel or closing the window makes GetSelectedRow return -1.
 */
#include "ui/FormInertialLineSelect.h"

#include "common/DialogButtons.h"
#include "platform/forms/Placing.h"
#include "platform/system/SysAssert.h"

TfrmInertialLineSelect* frmInertialLineSelect = nullptr;

// Mode 2 means no list was chosen; FormShow then takes the calibration branch and asserts on its
// null pointer.
TfrmInertialLineSelect::TfrmInertialLineSelect(TComponent* AOwner)
    : TForm(AOwner), m_pInertialLines(nullptr), m_pCalibration(nullptr), m_bAccepted(false), m_cMode(2),
      m_lShownLines(0)
{
    SetCaption("Select inertial spectral line");
    SetBounds(0, 0, 295, 275);
    SetPosition(poDesktopCenter);
    SetColor(clBtnFace);
    SetFont(TFont{"MS Sans Serif", 8});
    CreateControls();
    OnShow = MakeEvent(this, &TfrmInertialLineSelect::FormShow);
}

void TfrmInertialLineSelect::CreateControls()
{
    pnlBottom = NewAligned<TPanel>(this, this, alBottom, 58);
    pnlBottom->SetTabOrder(1);
    btkOK = NewOKButton(this, pnlBottom, 44, 16, 97, 0);
    btnCancel = NewCancelButton(this, pnlBottom, 154, 16, 97, 1);

    pnlClient = NewAligned<TPanel>(this, this, alClient, 0);
    pnlClient->SetTabOrder(0);
    stgInertialLines = NewAligned<TStringGrid>(this, pnlClient, alClient, 0);
    stgInertialLines->SetColCount(3);
    stgInertialLines->SetFixedCols(0);
    stgInertialLines->SetDefaultRowHeight(16);
    stgInertialLines->SetColWidths(0, 122);
    stgInertialLines->SetColWidths(1, 14);  // stays empty
    stgInertialLines->SetColWidths(2, 118);
    stgInertialLines->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);

    btkOK->OnClick = MakeEvent(this, &TfrmInertialLineSelect::btkOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmInertialLineSelect::btnCancelClick);
}

void TfrmInertialLineSelect::SetInertialLines(CInertialLines* pInertialLines)
{
    m_pInertialLines = pInertialLines;
    m_cMode = 0;
    SetCaption("Set inertial spectral line");
}

void TfrmInertialLineSelect::SetCalibration(CCalibration* pCalibration)
{
    m_pCalibration = pCalibration;
    m_cMode = 1;
    SetCaption("Set calibration spectral line");
}

long TfrmInertialLineSelect::GetSelectedRow() const
{
    if (!m_bAccepted) return -1;
    const long lRow = stgInertialLines->Row();
    // The empty row of an empty list is no line.
    if (lRow < 1 || lRow > m_lShownLines) return -1;
    return lRow;
}

void TfrmInertialLineSelect::FormShow(TObject*)
{
    CInertialLines* pLines;
    if (m_cMode == 0) {
        SYS_ASSERT(m_pInertialLines!=NULL);
        pLines = m_pInertialLines;
    } else {
        SYS_ASSERT(m_pCalibration!=NULL);
        // The calibration is read through the line-list interface, so a CCalibration pointer must
        // convert to CInertialLines*.
        pLines = m_pCalibration;
    }

    const long lCount = pLines->GetNumberSpectralLines();
    // A fixed header row needs a row below it: an empty list shows one empty row.
    stgInertialLines->SetRowCount(lCount + 1 > 2 ? lCount + 1 : 2);
    stgInertialLines->SetFixedRows(1);
    stgInertialLines->SetCells(0, 0, "Spectral line");
    stgInertialLines->SetCells(2, 0, "lambda");
    // Blanks the placeholder row so no text from an earlier, longer list remains in it.
    if (lCount == 0) {
        stgInertialLines->SetCells(0, 1, "");
        stgInertialLines->SetCells(2, 1, "");
    }
    for (long i = 0; i < lCount; i++) {
        double fWavelength = 0;
        // A zero-filled buffer of the list's fixed name size, which receives the line's name.
        char cName[CInertialLines::NAME_SIZE] = "";
        pLines->GetSpectralLine(i, fWavelength, cName);
        stgInertialLines->SetCells(0, i + 1, cName);
        stgInertialLines->SetCells(2, i + 1, FloatToStr(fWavelength));
    }
    // Lets GetSelectedRow reject the placeholder row: with 0 lines, row 1 exists, but 1 > 0 gives
    // -1.
    m_lShownLines = lCount;
    // Reset here, so an OK from an earlier showing does not count for this one.
    m_bAccepted = false;
}

void TfrmInertialLineSelect::btkOKClick(TObject*)
{
    m_bAccepted = true;
    Close();
}

void TfrmInertialLineSelect::btnCancelClick(TObject*)
{
    Close();
}
