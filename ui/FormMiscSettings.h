// Two settings of the line work: the time threshold of the results per time group (days,
// kept in the settings file) and the largest width of the line search (the main window's
// width slider).
#pragma once

#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

class TfrmMiscSettings : public TForm {
public:
    // Controls; the form owns them.
    TPanel* pnlClient;
    TLabel* lblTimeThreshold;
    TEdit* edTimeThreshold;
    TLabel* lblMaxWidth;
    TEdit* edMaxWidth;
    TPanel* pnlBottom;
    TBitBtn* btkOK;
    TBitBtn* btnCancel;

    explicit TfrmMiscSettings(TComponent* AOwner);

    // The largest width now, shown for editing.
    void SetMaxWidth(int iMaxWidth);

    // Event handlers.
    void FormShow(TObject* Sender);
    void btkOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
};

extern TfrmMiscSettings* frmMiscSettings;
