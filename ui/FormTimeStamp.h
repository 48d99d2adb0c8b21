// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmTimeStamp : public TForm {
public:
    explicit TfrmTimeStamp(TComponent* AOwner);
};

extern TfrmTimeStamp* frmTimeStamp;
