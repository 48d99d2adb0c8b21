// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmImportConfig : public TForm {
public:
    explicit TfrmImportConfig(TComponent* AOwner);
};

extern TfrmImportConfig* frmImportConfig;
