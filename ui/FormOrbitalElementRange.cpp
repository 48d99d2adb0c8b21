#include "ui/FormOrbitalElementRange.h"

TfrmOrbitalElementRange* frmOrbitalElementRange = nullptr;

TfrmOrbitalElementRange::TfrmOrbitalElementRange(TComponent* AOwner) : TForm(AOwner) {}
