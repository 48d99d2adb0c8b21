// The table commands of the main window: adding measurements, deleting rows, columns and
// cells, closing the project, the two line lists, opening, saving and exporting the table,
// the coordinates, and the cell drawing that the window's four grids share.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/MeasuredDataArrayClass.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/system/SysFiles.h"
#include "ui/FormMain.h"
#include "ui/FormObjectCoordinates.h"
#include "ui/FormSettings.h"

namespace {

// A refused save: the text names the file, the line below it tells why, where the system
// gave a reason (a full disk, no rights, another save writing the file).
AnsiString RefusedSave(const AnsiString& sText, int iError)
{
    return iError != 0 ? sText + "\n" + sys::ErrorText(iError) : sText;
}

}  // namespace

void TfrmMain::ConnectTableCommands()
{
    btnAddMeasurement->OnClick = MakeEvent(this, &TfrmMain::btnAddMeasurementClick);
    mniAddToMatrix->OnClick = MakeEvent(this, &TfrmMain::btnAddMeasurementClick);
    mniClearSingleRow->OnClick = MakeEvent(this, &TfrmMain::mniRemoveEvaluationClick);
    mniRemoveEvaluation->OnClick = MakeEvent(this, &TfrmMain::mniRemoveEvaluationClick);
    Clearsinglecolumn1->OnClick = MakeEvent(this, &TfrmMain::mniRemoveSingleColumnClick);
    mniRemoveSingleColumn->OnClick = MakeEvent(this, &TfrmMain::mniRemoveSingleColumnClick);
    mniClearSingleCell->OnClick = MakeEvent(this, &TfrmMain::mniClearSingleCellClick);
    mniClearMatrix->OnClick = MakeEvent(this, &TfrmMain::mniClearMatrixClick);
    CleartableofRV1->OnClick = MakeEvent(this, &TfrmMain::mniClearMatrixClick);
    mniClearMatrix2->OnClick = MakeEvent(this, &TfrmMain::mniClearMatrixClick);
    mniRemoveFromMatrix->OnClick = MakeEvent(this, &TfrmMain::mniRemoveFromMatrixClick);
    mniLoadInertialLineData->OnClick = MakeEvent(this, &TfrmMain::mniLoadInertialLineDataClick);
    mniOpenCalibrationReference->OnClick = MakeEvent(this, &TfrmMain::mniOpenCalibrationReferenceClick);
    mniLoadMatrix->OnClick = MakeEvent(this, &TfrmMain::mniLoadMatrixClick);
    mniSaveMatrix->OnClick = MakeEvent(this, &TfrmMain::mniSaveMatrixClick);
    mniDumpMatrix->OnClick = MakeEvent(this, &TfrmMain::mniDumpMatrixClick);
    mniExportResults->OnClick = MakeEvent(this, &TfrmMain::mniExportResultsClick);
    mniObjectCoordinates->OnClick = MakeEvent(this, &TfrmMain::mniObjectCoordinatesClick);
    mniSpecifyObjectCoordinates->OnClick = MakeEvent(this, &TfrmMain::mniObjectCoordinatesClick);
    mniObserverCoordinates->OnClick = MakeEvent(this, &TfrmMain::mniObserverCoordinatesClick);
    for (TStringGrid* p : {stgMatrix, stgOrbitalElements1, stgOrbitalElements2, stgResiduals}) {
        p->SetDefaultDrawing(false);
        p->OnDrawCell = MakeEvent(this, &TfrmMain::stgMatrixDrawCell);
    }
}

// ---------------------------------------------------------------------------------------------
// The grid

void TfrmMain::UpdateMatrixGrid()
{
    long lRows = 0, lColumns = 0;
    m_oMatrix.GetDimension(lRows, lColumns);
    stgMatrix->SetRowCount(static_cast<int>(std::max(lRows, 1L)) + 2);
    stgMatrix->SetColCount(static_cast<int>(std::max(lColumns, 1L)) + 1);
    if (lRows == 0)
        for (int c = 0; c < stgMatrix->ColCount(); ++c)
            for (int r = 0; r < 3; ++r) stgMatrix->SetCells(c, r, "");
    // Rows without any cell leave the blank value column: nothing of a former cell may stay.
    if (lColumns == 0)
        for (int r = 0; r < stgMatrix->RowCount(); ++r) stgMatrix->SetCells(1, r, "");

    // The columns' keys, taken once per refresh (finding them walks every cell of the table);
    // only they are walked, not their whole range, which a stray key of a project file makes
    // huge. Headers from the table's own laboratory list.
    const std::vector<long> vKeys = m_oMatrix.GetUsedKeys();
    int iColumn = 1;
    for (const long lKey : vKeys) {
        AnsiString sName, sWavelength;
        if (lKey >= 0 && lKey < m_oMatrix.GetNumberSpectralLines()) {
            char acName[CInertialLines::NAME_SIZE + 1] = {};
            double fWavelength = 0.0;
            if (m_oMatrix.GetSpectralLine(lKey, fWavelength, acName)) {
                sName = acName;
                sWavelength = FloatToStr(fWavelength);
            }
        }
        stgMatrix->SetCells(iColumn, 0, sName);
        stgMatrix->SetCells(iColumn, 1, sWavelength);
        ++iColumn;
    }

    std::vector<bool> vbHasCell(static_cast<size_t>(lRows), false);
    for (long r = 0; r < lRows; ++r) {
        const auto sDate = m_oJulianDate.JulianDateToCalendar(m_oMatrix.GetJulianDate(r));
        stgMatrix->SetCells(0, static_cast<int>(r) + 2,
                            Format("%2.0f.%2d.%4d %2.0f:%02.0f", static_cast<double>(sDate.m_fDay),
                                   static_cast<int>(sDate.m_lMonth), static_cast<int>(sDate.m_lYear),
                                   static_cast<double>(sDate.m_fHours), static_cast<double>(sDate.m_fMinutes)));
        for (size_t k = 0; k < vKeys.size(); ++k) {
            char acValue[CMatrix::VALUE_TEXT_SIZE + 1] = {};
            bool bRowExists = false, bValueExists = false;
            m_oMatrix.GetValueTextOfKey(r, vKeys[k], acValue, bRowExists, bValueExists);
            if (bValueExists) vbHasCell[static_cast<size_t>(r)] = true;
            stgMatrix->SetCells(static_cast<int>(k) + 1, static_cast<int>(r) + 2, bValueExists ? acValue : "");
        }
    }
    stgMatrix->Repaint();

    // The orbit fit works on the row means; imported velocities are replaced. A row without
    // any cell (a spectrum added with no line identified) has no velocity: its mean of 0
    // would be fitted as a measured 0 km/s.
    CMeasuredDataArray oData;
    m_oMatrix.GetMeanRadialVelocities(oData);
    std::vector<double> afTimes, afVelocities;
    for (long r = 0; r < lRows && r < oData.GetArraySize(); ++r) {
        if (!vbHasCell[static_cast<size_t>(r)]) continue;
        afTimes.push_back(oData.GetX(r));
        afVelocities.push_back(oData.GetY(r));
    }
    if (afTimes.empty())
        oData.Reset();
    else if (static_cast<long>(afTimes.size()) != oData.GetArraySize())
        oData.SetData(afTimes.data(), afVelocities.data(), static_cast<long>(afTimes.size()));
    m_oOrbitalElements.SetDataArray(oData);
    // The period search, the orbit fit and the residual grid follow the new data at once, not
    // at the next command that happens to refresh them (an opened project, a deleted row).
    UpdateControlStates();
}

// One drawing for every grid of the window: centred black text, fixed cells in the button
// colour, no highlight of selected cells; omega and gamma of the element grids in Symbol.
void TfrmMain::stgMatrixDrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState)
{
    TStringGrid* pGrid = dynamic_cast<TStringGrid*>(Sender);
    if (pGrid == nullptr) return;
    TCanvas* pCanvas = pGrid->Canvas();
    const AnsiString sOldFont = pCanvas->Font->Name;
    pCanvas->Brush->Style = bsSolid;
    pCanvas->Brush->Color = (ACol < pGrid->FixedCols() || ARow < pGrid->FixedRows()) ? clBtnFace : clWindow;
    pCanvas->FillRect(Rect);
    if (ACol == 0 && ((pGrid == stgOrbitalElements1 && ARow == 4) || (pGrid == stgOrbitalElements2 && ARow == 1)))
        pCanvas->Font->Name = "Symbol";
    const AnsiString& sText = pGrid->Cells(ACol, ARow);
    const int iLeft = Rect.Left + (Rect.Width() - pCanvas->TextWidth(sText)) / 2;
    const int iTop = Rect.Top + (Rect.Height() - pCanvas->TextHeight(sText)) / 2;
    pCanvas->Font->Color = clBlack;
    pCanvas->TextOut(iLeft, iTop, sText);
    pCanvas->Font->Name = sOldFont;
}

// ---------------------------------------------------------------------------------------------
// Adding and deleting

void TfrmMain::btnAddMeasurementClick(TObject*)
{
    if (m_pActiveSpectrum == nullptr) return;
    double fJulianDate = 0.0;
    if (!m_pActiveSpectrum->GetObservationTime(fJulianDate)) {
        if (Application->MessageBox("Please specify date and time before evaluating!", "No time stamp specified!",
                                    MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return;
        mniTimeStampClick(this);
        if (m_pActiveSpectrum == nullptr || !m_pActiveSpectrum->GetObservationTime(fJulianDate)) return;
    }
    if (!EnsureCoordinatesForRow()) return;
    m_oMatrix.AddMeasurement(m_pActiveSpectrum);
    UpdateControlStates();
    UpdateMatrixGrid();
}

bool TfrmMain::EnsureCoordinates()
{
    if (!m_oMatrix.AreObjectCoordinatesSet()) {
        if (Application->MessageBox("Please specify object coordinates before evaluating!",
                                    "No object coordinates specified!", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return false;
        frmObjectCoordinates->SetMatrix(&m_oMatrix);
        frmObjectCoordinates->ShowModal();
        ShowObjectCoordinates();
        if (!m_oMatrix.AreObjectCoordinatesSet()) return false;
    }
    if (!m_oMatrix.AreGeographicCoordinatesSet()) {
        const TIniFile oIni(GetIniFileName());
        const double fLatMin = oIni.ReadFloat("GeographicCoordinates", "LatMin", 0.0);
        const double fLatDeg = oIni.ReadFloat("GeographicCoordinates", "LatDeg", 52.0);
        const double fLongMin = oIni.ReadFloat("GeographicCoordinates", "LongMin", 0.0);
        const double fLongDeg = oIni.ReadFloat("GeographicCoordinates", "LongDeg", 9.0);
        m_oMatrix.SetGeographicCoordinates(fLongDeg, fLongMin, fLatDeg, fLatMin);
    }
    return true;
}

bool TfrmMain::EnsureCoordinatesForRow()
{
    if (EnsureCoordinates()) return true;
    // A velocity corrected for coordinates that were never given would be wrong; the
    // observer learns why the command added nothing.
    Application->MessageBox("The object coordinates of the target are not set, so nothing was added to the table "
                            "of radial velocities.",
                            "Warning!", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void TfrmMain::mniRemoveEvaluationClick(TObject*)
{
    long lRows = 0, lColumns = 0;
    m_oMatrix.GetDimension(lRows, lColumns);
    const long lRow = stgMatrix->Row() - 2;
    if (lRow >= 0 && lRow < lRows) m_oMatrix.DeleteRow(lRow);
    UpdateMatrixGrid();
}

// The blank cell of an empty table is no column: the table then stays as it was, saved
// state included.
void TfrmMain::mniRemoveSingleColumnClick(TObject*)
{
    long lRows = 0, lColumns = 0;
    m_oMatrix.GetDimension(lRows, lColumns);
    const long lOrdinal = stgMatrix->Col() - 1;
    if (lRows > 0 && lOrdinal >= 0 && lOrdinal < lColumns) m_oMatrix.DeleteColumn(lOrdinal);
    UpdateMatrixGrid();
}

void TfrmMain::mniClearSingleCellClick(TObject*)
{
    long lRows = 0, lColumns = 0;
    m_oMatrix.GetDimension(lRows, lColumns);
    const long lRow = stgMatrix->Row() - 2;
    const long lOrdinal = stgMatrix->Col() - 1;
    if (lRow >= 0 && lRow < lRows && lOrdinal >= 0 && lOrdinal < lColumns) m_oMatrix.ClearCell(lRow, lOrdinal);
    UpdateMatrixGrid();
}

void TfrmMain::mniClearMatrixClick(TObject*)
{
    // An observer who wanted the table saved and did not get it keeps it.
    if (!AskToSaveMatrix()) return;
    m_oMatrix.Clear();
    UpdateMatrixGrid();
    ShowObjectCoordinates();
    for (TStringGrid* p : {stgOrbitalElements1, stgOrbitalElements2})
        for (int r = 1; r < p->RowCount(); ++r) p->SetCells(1, r, "");
    m_oOrbitalElements.ResetOptimization();
    for (int i = lsbSpectra->Items()->Count() - 1; i >= 0; --i) {
        m_pSpectrumContainer->DeleteSpectrum(i);
        lsbSpectra->Items()->Delete(i);
    }
    m_pActiveSpectrum = nullptr;
    RedrawActiveSpectrum();
    UpdateControlStates();
}

void TfrmMain::mniRemoveFromMatrixClick(TObject*)
{
    m_oMatrix.RemoveSpectrum(m_pActiveSpectrum);
    UpdateMatrixGrid();
    bool bFound = false;
    for (int i = lsbSpectra->Items()->Count() - 1; i >= 0; --i) {
        if (!lsbSpectra->Selected(i)) continue;
        if (m_pSpectrumContainer->GetSpectrum(i, bFound) == m_pActiveSpectrum) m_pActiveSpectrum = nullptr;
        m_pSpectrumContainer->DeleteSpectrum(i);
        lsbSpectra->Items()->Delete(i);
    }
    if (lsbSpectra->Items()->Count() == 0) {
        TBitmap* pBitmap = imgPlot->Bitmap();
        pBitmap->Canvas()->FillRect(TRect{0, 0, pBitmap->Width(), pBitmap->Height()});
        m_pActiveSpectrum = nullptr;
        UpdateControlStates();
    } else {
        // A spectrum that stays loaded keeps its zoom and scroll: activating the first entry
        // stores its view; an unloaded one was cleared above and stores none.
        lsbSpectra->SetItemIndex(0);
        lsbSpectra->SetSelected(0, true);
        lsbSpectraClick(lsbSpectra);
    }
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
    int iError = 0;
    if (!m_oMatrix.SaveMatrix(sFileName.c_str(), &iError)) {
        // The table stays unsaved and the folder is not remembered.
        Application->MessageBox(RefusedSave("Unable to save the project file\n" + sFileName + "!", iError), "Error!",
                                MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    WriteIniString("Paths", "MatrixPath", GetFilePath(sFileName));
    return true;
}

void TfrmMain::mniSaveMatrixClick(TObject*)
{
    SaveMatrix();
}

void TfrmMain::mniLoadMatrixClick(TObject*)
{
    // Opening a project replaces the table: an unsaved one is offered for saving first.
    if (!AskToSaveMatrix()) return;
    dlgOpenMatrix->SetInitialDir(ReadIniString("Paths", "MatrixPath"));
    dlgOpenMatrix->SetTitle("Load matrix");
    if (!dlgOpenMatrix->Execute()) return;
    const AnsiString sFileName = dlgOpenMatrix->FileName();
    const bool bLoaded = m_oMatrix.LoadMatrix(sFileName.c_str());
    if (!bLoaded) {
        // A save killed in the middle leaves the file a mix of new and old bytes, and its old
        // content only in the copy beside it, which the next save of the file removes: the
        // observer is told where it lies.
        AnsiString sText = "Unable to load matrix file!";
        const std::vector<std::string> vsCopies = sys::LeftCopiesOf(sFileName);
        if (!vsCopies.empty()) sText += "\n\rAn interrupted save left the former content of this file in:";
        for (const std::string& sCopy : vsCopies) sText += "\n\r" + sCopy;
        Application->MessageBox(sText, "File format error!", MB_OK | MB_ICONEXCLAMATION);
        // A file of the wrong kind may have emptied the table already: the grid shows what is left.
        UpdateMatrixGrid();
        return;
    }
    WriteIniString("Paths", "MatrixPath", GetFilePath(sFileName));
    UpdateMatrixGrid();
    ShowObjectCoordinates();
    ShowInertialLinesFileName();
}

void TfrmMain::mniDumpMatrixClick(TObject*)
{
    dlgDumpMatrix->SetInitialDir(ReadIniString("Paths", "MatrixDumpPath"));
    if (!dlgDumpMatrix->Execute()) return;
    const AnsiString sFileName = dlgDumpMatrix->FileName();
    int iError = 0;
    if (!m_oMatrix.DumpMatrix(sFileName.c_str(), &iError)) {
        Application->MessageBox(RefusedSave("Unable to save the measurements file\n" + sFileName + "!", iError),
                                "Error!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    WriteIniString("Paths", "MatrixDumpPath", GetFilePath(sFileName));
}

void TfrmMain::mniExportResultsClick(TObject*)
{
    // The results only average the table's velocities: the export follows whatever the
    // observer answered about the coordinates.
    EnsureCoordinates();
    const double fThreshold = TIniFile(GetIniFileName()).ReadFloat("Settings", "TimeThreshold", 0.2);
    dlgExportMatrix->SetInitialDir(ReadIniString("Paths", "ExportPath"));
    dlgExportMatrix->SetTitle("Export matrix");
    if (!dlgExportMatrix->Execute()) return;
    const AnsiString sFileName = dlgExportMatrix->FileName();
    int iError = 0;
    if (!m_oMatrix.ExportResults(fThreshold, sFileName.c_str(), &iError)) {
        Application->MessageBox(RefusedSave("Unable to save the results file\n" + sFileName + "!", iError), "Error!",
                                MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    WriteIniString("Paths", "ExportPath", sFileName);
}

// ---------------------------------------------------------------------------------------------
// Coordinates

void TfrmMain::mniObjectCoordinatesClick(TObject*)
{
    frmObjectCoordinates->SetMatrix(&m_oMatrix);
    frmObjectCoordinates->ShowModal();
    ShowObjectCoordinates();
}

void TfrmMain::mniObserverCoordinatesClick(TObject*)
{
    frmSettings->ShowModal();
    const TIniFile oIni(GetIniFileName());
    m_oMatrix.SetGeographicCoordinates(oIni.ReadFloat("GeographicCoordinates", "LongDeg", 9.0),
                                       oIni.ReadFloat("GeographicCoordinates", "LongMin", 0.0),
                                       oIni.ReadFloat("GeographicCoordinates", "LatDeg", 52.0),
                                       oIni.ReadFloat("GeographicCoordinates", "LatMin", 0.0));
    ShowRVCorrection();
    if (m_pActiveSpectrum != nullptr) {
        m_pActiveSpectrum->ComputeExtremes();
        RedrawActiveSpectrum();
    }
}

bool TfrmMain::AskToSaveMatrix()
{
    if (m_oMatrix.IsSaved()) return true;
    if (Application->MessageBox("Safe changes in RV evaluation?", "Warning!", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    return SaveMatrix();
}
