#include "ui/FormTimeStamp.h"

TfrmTimeStamp* frmTimeStamp = nullptr;

TfrmTimeStamp::TfrmTimeStamp(TComponent* AOwner) : TForm(AOwner) {}
