// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmObjectCoordinates : public TForm {
public:
    explicit TfrmObjectCoordinates(TComponent* AOwner);
};

extern TfrmObjectCoordinates* frmObjectCoordinates;
