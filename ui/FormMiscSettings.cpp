#include "ui/FormMiscSettings.h"

TfrmMiscSettings* frmMiscSettings = nullptr;

TfrmMiscSettings::TfrmMiscSettings(TComponent* AOwner) : TForm(AOwner) {}
