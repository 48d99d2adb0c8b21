// The About window: the program's picture and an OK button.
#pragma once

#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"

class TfrmHelp : public TForm {
public:
    // Controls; the form owns them.
    TPanel* pnlTop;
    TImageControl* Image1;
    TPanel* pnlBottom;
    TBitBtn* btnOK;

    explicit TfrmHelp(TComponent* AOwner);

    // Event handlers.
    void btnOKClick(TObject* Sender);
};

extern TfrmHelp* frmHelp;
