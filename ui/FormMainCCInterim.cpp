// Interim definitions until the table and line areas land; removed on rebase.
#include "ui/FormMain.h"
void TfrmMain::EnsureCoordinates() {}
void TfrmMain::mniTimeStampClick(TObject*) {}
