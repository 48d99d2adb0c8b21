// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmHelp : public TForm {
public:
    explicit TfrmHelp(TComponent* AOwner);
};

extern TfrmHelp* frmHelp;
