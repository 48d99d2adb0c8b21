// The settings of one period search by phase dispersion: the number of phase bins and the
// range of periods (days) to scan, with the number of data points for reference.
#pragma once

#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

class TfrmConfigurePDM : public TForm {
public:
    // Controls; the form owns them.
    TPanel* pnlTop;
    TLabel* lblNumberDataPoints;
    TEdit* edNumberDataPoints;
    TLabel* lblNumberBins;
    TEdit* edNumberBins;
    TLabel* lblPeriodFrom;
    TEdit* edPeriodFrom;
    TLabel* lblPeriodTo;
    TEdit* edPeriodTo;
    TPanel* pnlBottom;
    TBitBtn* btnOK;
    TBitBtn* btnCancel;

    explicit TfrmConfigurePDM(TComponent* AOwner);

    // The values shown for editing: the number of data points (display only), the suggested
    // number of bins and the period range (days).
    void SetData(long lNumberDataPoints, long lNumberBins, double fPeriodFrom, double fPeriodTo);
    // False only after the last showing ended with OK.
    bool IsCancelled() const;
    // The values as typed: bins 5 when the text is no integer; a period that is no number
    // raises EConvertError.
    void GetData(long& lNumberBins, double& fPeriodFrom, double& fPeriodTo) const;

    // Event handlers. OK refuses, with a message, a period range of more than 10^7 trials.
    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

private:
    bool m_bCancelled = true;
};

extern TfrmConfigurePDM* frmConfigurePDM;
