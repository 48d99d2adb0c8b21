// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmInertialLineSelect : public TForm {
public:
    explicit TfrmInertialLineSelect(TComponent* AOwner);
};

extern TfrmInertialLineSelect* frmInertialLineSelect;
