// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmCalibration : public TForm {
public:
    explicit TfrmCalibration(TComponent* AOwner);
};

extern TfrmCalibration* frmCalibration;
