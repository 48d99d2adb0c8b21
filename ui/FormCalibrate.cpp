#include "ui/FormCalibrate.h"

TfrmCalibration* frmCalibration = nullptr;

TfrmCalibration::TfrmCalibration(TComponent* AOwner) : TForm(AOwner) {}
