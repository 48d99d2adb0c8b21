#include "ui/FormInertialLineSelect.h"

TfrmInertialLineSelect* frmInertialLineSelect = nullptr;

TfrmInertialLineSelect::TfrmInertialLineSelect(TComponent* AOwner) : TForm(AOwner) {}
