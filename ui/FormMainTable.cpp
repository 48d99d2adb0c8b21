// The table commands of the main window: the two line lists, and saving the project with
// the question that protects an unsaved table.
#include "foundation/UtilsClass.h"
#include "ui/FormMain.h"

void TfrmMain::ConnectTableCommands()
{
    mniLoadInertialLineData->OnClick = MakeEvent(this, &TfrmMain::mniLoadInertialLineDataClick);
    mniOpenCalibrationReference->OnClick = MakeEvent(this, &TfrmMain::mniOpenCalibrationReferenceClick);
    mniSaveMatrix->OnClick = MakeEvent(this, &TfrmMain::mniSaveMatrixClick);
}

void TfrmMain::mniLoadInertialLineDataClick(TObject*)
{
    // A new list clears the table; an unsaved one is saved first or kept.
    if (!m_oMatrix.IsSaved()) {
        if (Application->MessageBox("Changing the laboratory wavelengths file \n\rwill clear the RV evaluation "
                                    "table!\n\rDo you want to continue?",
                                    "Warning!", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
        if (!SaveMatrix()) return;
    }
    m_oMatrix.Clear();
    UpdateMatrixGrid();

    dlgOpenInitialLinesFile->SetInitialDir(ReadIniString("Paths", "InertialLinesFilePath"));
    dlgOpenInitialLinesFile->SetTitle("Load file with inertial (laboratory) lines");
    dlgOpenInitialLinesFile->SetFilter("ASCII Text files (*.asc)|*.asc|All files (*.*)|*.*");
    if (!dlgOpenInitialLinesFile->Execute()) return;
    const AnsiString sFileName = dlgOpenInitialLinesFile->FileName();
    if (!m_oMatrix.LoadInertialLines(sFileName.c_str()))
        Application->MessageBox("Unable to load laboratory wavelengths!", "File not found error!",
                                MB_OK | MB_ICONEXCLAMATION);
    // Also after a failed load: the name goes into the project file.
    m_oMatrix.SetFileName(GetFileName(sFileName).c_str());
    WriteIniString("Paths", "InertialLinesFilePath", sFileName);
    ShowInertialLinesFileName();
}

void TfrmMain::mniOpenCalibrationReferenceClick(TObject*)
{
    dlgOpenInitialLinesFile->SetInitialDir(ReadIniString("Paths", "CalibrationFilePath"));
    dlgOpenInitialLinesFile->SetTitle("Load file with calibration reference lines");
    dlgOpenInitialLinesFile->SetFilter("Ascii files (*.asc)|*.asc|All files (*.*)|*.*");
    if (!dlgOpenInitialLinesFile->Execute()) return;
    const AnsiString sFileName = dlgOpenInitialLinesFile->FileName();
    if (!m_oCalibration.LoadInertialLines(sFileName.c_str()))
        Application->MessageBox("Unable to load calibration reference file!", "File not found error!",
                                MB_OK | MB_ICONEXCLAMATION);
    m_oCalibration.SetFileName(GetFileName(sFileName).c_str());
    WriteIniString("Paths", "CalibrationFilePath", sFileName);
}

bool TfrmMain::SaveMatrix()
{
    dlgSaveMatrix->SetInitialDir(ReadIniString("Paths", "MatrixPath"));
    dlgSaveMatrix->SetTitle("Save matrix");
    if (!dlgSaveMatrix->Execute()) return false;
    const AnsiString sFileName = dlgSaveMatrix->FileName();
    if (!m_oMatrix.SaveMatrix(sFileName.c_str())) {
        // The table stays unsaved and the folder is not remembered.
        Application->MessageBox("Unable to save the project file\n" + sFileName + "!", "Error!",
                                MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The table is saved; a folder that cannot be remembered does not undo that.
    try {
        WriteIniString("Paths", "MatrixPath", GetFilePath(sFileName));
    } catch (Exception&) {
    }
    return true;
}

void TfrmMain::mniSaveMatrixClick(TObject*)
{
    SaveMatrix();
}

bool TfrmMain::AskToSaveMatrix()
{
    if (m_oMatrix.IsSaved()) return true;
    if (Application->MessageBox("Safe changes in RV evaluation?", "Warning!", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    return SaveMatrix();
}
