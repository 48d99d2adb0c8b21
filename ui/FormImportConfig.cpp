#include "ui/FormImportConfig.h"

TfrmImportConfig* frmImportConfig = nullptr;

TfrmImportConfig::TfrmImportConfig(TComponent* AOwner) : TForm(AOwner) {}
