#include "ui/FormObjectCoordinates.h"

TfrmObjectCoordinates* frmObjectCoordinates = nullptr;

TfrmObjectCoordinates::TfrmObjectCoordinates(TComponent* AOwner) : TForm(AOwner) {}
