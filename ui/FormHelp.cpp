#include "ui/FormHelp.h"

TfrmHelp* frmHelp = nullptr;

TfrmHelp::TfrmHelp(TComponent* AOwner) : TForm(AOwner) {}
