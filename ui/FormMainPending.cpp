// Entries of the main window whose areas are still to be built; each is replaced by the
// area's own file when that area is written.
#include "ui/FormMain.h"

void TfrmMain::ConnectCrossCorrelationCommands() {}  // cross-correlation area: template, parameters, run
