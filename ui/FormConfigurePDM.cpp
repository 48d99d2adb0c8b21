#include "ui/FormConfigurePDM.h"

#include "analysis/PDMClass.h"
#include "common/DialogButtons.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/Placing.h"

TfrmConfigurePDM* frmConfigurePDM = nullptr;

namespace {

const long DEFAULT_NUMBER_BINS = 5;  // a bin count that is no integer

// The search tries every period of the range in steps of CPDM::PERIOD_STEP days. More trials
// than MAX_TRIALS (a range of 100,000 days, far beyond any period a set of velocities can show)
// would keep the window busy for hours, or for good once the step no longer moves the trial.
const double MAX_TRIALS = 1e7;

// A period as typed; false for a text that is no number (GetData raises for it).
bool ReadPeriod(const TEdit* pEdit, double& fPeriod)
{
    return TryStrToFloat(NormalizeDecimalSeparator(pEdit->Text()), fPeriod);
}

}  // namespace

TfrmConfigurePDM::TfrmConfigurePDM(TComponent* AOwner) : TForm(AOwner)
{
    SetName("frmConfigurePDM");
    SetCaption("frmConfigurePDM");
    SetBounds(200, 150, 250, 187);
    SetColor(clBtnFace);

    pnlTop = NewAligned<TPanel>(this, this, alClient, 0);
    lblNumberDataPoints = NewLabel(this, pnlTop, "Number data points", 16, 20);
    edNumberDataPoints = NewEdit(this, pnlTop, "", 136, 16, 89, 21, 0);
    EnableControl(edNumberDataPoints, false);
    lblNumberBins = NewLabel(this, pnlTop, "Number bins", 16, 52);
    edNumberBins = NewEdit(this, pnlTop, "", 136, 48, 89, 21, 1);
    lblPeriodFrom = NewLabel(this, pnlTop, "Period: from", 16, 84);
    edPeriodFrom = NewEdit(this, pnlTop, "", 136, 80, 89, 21, 2);
    lblPeriodTo = NewLabel(this, pnlTop, "Period: to", 16, 116);
    edPeriodTo = NewEdit(this, pnlTop, "", 136, 112, 89, 21, 3);

    pnlBottom = NewAligned<TPanel>(this, this, alBottom, 41);
    btnOK = NewOKButton(this, pnlBottom, 28, 8, 89, 0);
    btnCancel = NewCancelButton(this, pnlBottom, 133, 8, 89, 1);

    OnShow = MakeEvent(this, &TfrmConfigurePDM::FormShow);
    btnOK->OnClick = MakeEvent(this, &TfrmConfigurePDM::btnOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmConfigurePDM::btnCancelClick);
}

void TfrmConfigurePDM::SetData(long lNumberDataPoints, long lNumberBins, double fPeriodFrom, double fPeriodTo)
{
    edNumberDataPoints->SetText(IntToStr(lNumberDataPoints));
    edNumberBins->SetText(IntToStr(lNumberBins));
    edPeriodFrom->SetText(FloatToStr(fPeriodFrom));
    edPeriodTo->SetText(FloatToStr(fPeriodTo));
}

bool TfrmConfigurePDM::IsCancelled() const
{
    return m_bCancelled;
}

void TfrmConfigurePDM::GetData(long& lNumberBins, double& fPeriodFrom, double& fPeriodTo) const
{
    lNumberBins = StringToInt(edNumberBins->Text(), DEFAULT_NUMBER_BINS);
    fPeriodFrom = StringToFloat(edPeriodFrom->Text());
    fPeriodTo = StringToFloat(edPeriodTo->Text());
}

void TfrmConfigurePDM::FormShow(TObject*)
{
    // Only OK clears it, so the close box counts as Cancel.
    m_bCancelled = true;
}

void TfrmConfigurePDM::btnOKClick(TObject*)
{
    // A range too wide to scan is refused; the dialog stays open with the fields to correct.
    double fFrom = 0.0, fTo = 0.0;
    if (ReadPeriod(edPeriodFrom, fFrom) && ReadPeriod(edPeriodTo, fTo) &&
        !((fTo - fFrom) / CPDM::PERIOD_STEP <= MAX_TRIALS)) {
        Application->MessageBox("The period range from " + FloatToStr(fFrom) + " to " + FloatToStr(fTo) +
                                    " days is too wide!\n\rThe search tries periods in steps of " +
                                    FloatToStr(CPDM::PERIOD_STEP) + " days, at most " + FloatToStr(MAX_TRIALS) +
                                    " of them:\n\ra range of at most " + FloatToStr(MAX_TRIALS * CPDM::PERIOD_STEP) +
                                    " days.",
                                "Error!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_bCancelled = false;
    Close();
}

void TfrmConfigurePDM::btnCancelClick(TObject*)
{
    m_bCancelled = true;
    Close();
}
