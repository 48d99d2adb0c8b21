// The main window's companions made and freed as the program's entry point does, for the
// tests and the benchmarks that drive the main window headless.
#pragma once

#include "platform/forms/Forms.h"
#include "ui/FormHelp.h"
#include "ui/FormImportConfig.h"
#include "ui/FormMain.h"

// The import dialog and the About window, which the main window reaches through their
// global pointers.
inline void NewMainWindowDialogs()
{
    frmImportConfig = new TfrmImportConfig(nullptr);
    frmHelp = new TfrmHelp(nullptr);
}

// Frees the main window and those dialogs, and takes every seam out of the application, so
// that the next test or benchmark starts as the program does.
inline void FreeMainWindowAndSeams()
{
    delete frmMain;
    frmMain = nullptr;
    delete frmImportConfig;
    frmImportConfig = nullptr;
    delete frmHelp;
    frmHelp = nullptr;
    Application->SetModalPlayer(nullptr);
    Application->SetMessageBoxAnswerer(nullptr);
    Application->SetFileDialogAnswerer(nullptr);
    Application->SetDocumentOpener(nullptr);
    Application->SetExeName("");
    Application->OnException = nullptr;
}
