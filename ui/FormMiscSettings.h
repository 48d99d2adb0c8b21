// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmMiscSettings : public TForm {
public:
    explicit TfrmMiscSettings(TComponent* AOwner);
};

extern TfrmMiscSettings* frmMiscSettings;
