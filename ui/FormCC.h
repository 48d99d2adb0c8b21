// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmCC : public TForm {
public:
    explicit TfrmCC(TComponent* AOwner);
};

extern TfrmCC* frmCC;
