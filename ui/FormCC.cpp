#include "ui/FormCC.h"

TfrmCC* frmCC = nullptr;

TfrmCC::TfrmCC(TComponent* AOwner) : TForm(AOwner) {}
