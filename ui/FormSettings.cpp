#include "ui/FormSettings.h"

TfrmSettings* frmSettings = nullptr;

TfrmSettings::TfrmSettings(TComponent* AOwner) : TForm(AOwner) {}
