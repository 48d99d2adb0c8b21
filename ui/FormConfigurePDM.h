// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmConfigurePDM : public TForm {
public:
    explicit TfrmConfigurePDM(TComponent* AOwner);
};

extern TfrmConfigurePDM* frmConfigurePDM;
