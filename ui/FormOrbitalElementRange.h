// Dialog of Tombasil (being built).
#pragma once

#include "platform/forms/Forms.h"

class TfrmOrbitalElementRange : public TForm {
public:
    explicit TfrmOrbitalElementRange(TComponent* AOwner);
};

extern TfrmOrbitalElementRange* frmOrbitalElementRange;
