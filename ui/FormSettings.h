// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmSettings : public TForm {
public:
    explicit TfrmSettings(TComponent* AOwner);
};

extern TfrmSettings* frmSettings;
