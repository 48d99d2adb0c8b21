#include "ui/FormConfigurePDM.h"

TfrmConfigurePDM* frmConfigurePDM = nullptr;

TfrmConfigurePDM::TfrmConfigurePDM(TComponent* AOwner) : TForm(AOwner) {}
