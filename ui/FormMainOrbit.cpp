// The orbit commands of the main window: the orbit fit through the element range dialog,
// the element grids and their export, the import of external velocities, the velocity
// curve over time or phase, the residual grid and its export, and the period search.
#include "analysis/PDMClass.h"
#include "analysis/RVCurveClass.h"
#include "foundation/CSVFileClass.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/system/SysFiles.h"
#include "ui/FormConfigurePDM.h"
#include "ui/FormMain.h"
#include "ui/FormOrbitalElementRange.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A grid cell of an element value.
void SetValue(TStringGrid* pGrid, int iRow, const char* pcLabel, double fValue, TFloatFormat eFormat, int iPrecision)
{
    pGrid->SetCells(0, iRow, pcLabel);
    pGrid->SetCells(1, iRow, FloatToStrF(fValue, eFormat, iPrecision, 4));
}

// Saves the lines as the text file (the one safe save: a failure leaves the old file);
// false when it cannot be written whole. The lines carry their own CR LF.
bool WriteLines(const AnsiString& sFileName, const std::vector<AnsiString>& vsLines)
{
    std::string sContent;
    for (const AnsiString& s : vsLines) sContent += s;
    return sys::WriteWholeFile(sFileName, sContent);
}

// A printf line whatever its length (element names and numbers may be long).
AnsiString PrintLine(const char* pcFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

AnsiString PrintLine(const char* pcFormat, ...)
{
    va_list oArguments;
    va_start(oArguments, pcFormat);
    va_list oCopy;
    va_copy(oCopy, oArguments);
    const int iLength = std::vsnprintf(nullptr, 0, pcFormat, oCopy);
    va_end(oCopy);
    std::vector<char> acBuffer(static_cast<size_t>(std::max(iLength, 0)) + 1);
    std::vsnprintf(acBuffer.data(), acBuffer.size(), pcFormat, oArguments);
    va_end(oArguments);
    return AnsiString(acBuffer.data());
}

}  // namespace

void TfrmMain::ConnectOrbitCommands()
{
    mniCalculateElements->OnClick = MakeEvent(this, &TfrmMain::mniCalculateElementsClick);
    mniExportElements->OnClick = MakeEvent(this, &TfrmMain::mniExportElementsClick);
    mniExportResiduals->OnClick = MakeEvent(this, &TfrmMain::mniExportResidualsClick);
    mniPDM->OnClick = MakeEvent(this, &TfrmMain::mniPDMClick);
    mniImportRadVelocities->OnClick = MakeEvent(this, &TfrmMain::mniImportRadVelocitiesClick);
    chbPhasePlot->OnClick = MakeEvent(this, &TfrmMain::chbPhasePlotClick);
}

// ---------------------------------------------------------------------------------------------
// Orbit fit and elements

void TfrmMain::mniCalculateElementsClick(TObject*)
{
    // Without a data point a fit would show its lower limits as found elements.
    if (m_oOrbitalElements.GetDataArray().GetArraySize() == 0) {
        Application->MessageBox("There are no radial velocities to fit.", "Warning!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The dialog runs the fit and calls back ShowOrbitalElements and DrawRVCurve.
    frmOrbitalElementRange->SetOrbitalElements(&m_oOrbitalElements);
    frmOrbitalElementRange->ShowModal();
}

void TfrmMain::ShowOrbitalElements()
{
    m_oOrbitalElements.GetOrbitalElements(m_oElementValues);
    ShowElementValues();
    pgcMisc->SetActivePage(tbsOrbitalElements);
    UpdateControlStates();
}

void TfrmMain::ShowElementValues()
{
    for (TStringGrid* p : {stgOrbitalElements1, stgOrbitalElements2}) {
        p->SetCells(0, 0, "Orbital element");
        p->SetCells(1, 0, "Value");
    }
    const SOrbitalElements& o = m_oElementValues;
    SetValue(stgOrbitalElements1, 1, "P", o.fP, ffFixed, 9);
    SetValue(stgOrbitalElements1, 2, "T0", o.fT0, ffFixed, 14);
    SetValue(stgOrbitalElements1, 3, "e", o.fE, ffFixed, 7);
    SetValue(stgOrbitalElements1, 4, "w", o.fOmega, ffFixed, 8);
    SetValue(stgOrbitalElements1, 5, "a1 sin i", o.fA1SinI, ffExponent, 5);
    SetValue(stgOrbitalElements2, 1, "g", o.fGamma, ffFixed, 8);
    SetValue(stgOrbitalElements2, 2, "K1", o.fK1, ffFixed, 7);
    SetValue(stgOrbitalElements2, 3, "RMS", o.fRMS, ffFixed, 7);
    if (o.bTwoComponents) {
        stgOrbitalElements2->SetRowCount(6);
        SetValue(stgOrbitalElements2, 4, "a2 sin i", o.fA2SinI, ffExponent, 5);
        SetValue(stgOrbitalElements2, 5, "K2", o.fK2, ffFixed, 9);
    } else {
        stgOrbitalElements2->SetRowCount(4);
    }
}

void TfrmMain::mniExportElementsClick(TObject*)
{
    dlgExportElements->SetInitialDir(ReadIniString("Paths", "ElementsExportPath"));
    if (!dlgExportElements->Execute()) return;
    const AnsiString sFileName = dlgExportElements->FileName();

    const SOrbitalElements& o = m_oElementValues;
    std::vector<AnsiString> vsLines = {
        PrintLine("%s=%f\r\n", "P", o.fP),           PrintLine("%s=%f\r\n", "T0", o.fT0),
        PrintLine("%s=%f\r\n", "e", o.fE),           PrintLine("%s=%f\r\n", "omega", o.fOmega),
        PrintLine("%s=%f\r\n", "a1Sini", o.fA1SinI), PrintLine("%s=%f\r\n", "gamma", o.fGamma),
        PrintLine("%s=%f\r\n", "K1", o.fK1),
    };
    if (o.bTwoComponents) {
        vsLines.push_back(PrintLine("%s=%f\r\n", "a2Sini", o.fA2SinI));
        vsLines.push_back(PrintLine("%s=%f\r\n", "K2", o.fK2));
    }
    // A file that could not be written is told, and its folder is not remembered.
    if (!WriteLines(sFileName, vsLines)) {
        Application->MessageBox("Unable to export the orbital elements to\n" + sFileName + "!", "Error!",
                                MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    WriteIniString("Paths", "ElementsExportPath", GetFilePath(sFileName));
}

// ---------------------------------------------------------------------------------------------
// External velocities

void TfrmMain::mniImportRadVelocitiesClick(TObject*)
{
    dlgImportRVFile->SetInitialDir(ReadIniString("Paths", "ImportRVPath"));
    if (!dlgImportRVFile->Execute()) return;
    const AnsiString sFileName = dlgImportRVFile->FileName();

    CCSVFile oFile;
    oFile.SetSeparators(";\t");
    long lRows = 0;
    std::vector<std::vector<double>> vvfColumns;
    // An empty file holds no data point to fit: it is refused as an unreadable one.
    if (oFile.ReadColumns(0, sFileName.c_str(), {0, 1}, true, lRows, vvfColumns) != 0 || lRows < 1) {
        Application->MessageBox("Unable to import RV file!", "File format error!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::vector<double>& afTimes = vvfColumns[0];
    const std::vector<double>& afVelocities = vvfColumns[1];

    // The imported points replace the table's until the table changes; any fit is void.
    CMeasuredDataArray oData;
    oData.SetData(afTimes.data(), afVelocities.data(), lRows);
    m_oOrbitalElements.SetDataArray(oData);
    m_oOrbitalElements.SetNumberParameters(NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
    m_oOrbitalElements.ResetOptimization();

    UpdateControlStates();
    DrawRVCurve();
    WriteIniString("Paths", "ImportRVPath", GetFilePath(sFileName));
}

// ---------------------------------------------------------------------------------------------
// Velocity curve and residuals

void TfrmMain::DrawRVCurve()
{
    CRVCurve oCurve(imgRVGraph);
    oCurve.SetOrbitalElements(&m_oOrbitalElements);
    CMeasuredDataArray oData;
    oCurve.SetDataArray(m_oOrbitalElements.CopyDataArray(oData));

    pgcGraph->SetActivePage(tbsRVGraph);
    const int iWidth = imgRVGraph->Width();
    const int iHeight = imgRVGraph->Height();
    imgRVGraph->Bitmap()->SetSize(iWidth, iHeight);
    imgRVGraph->Canvas()->Brush->Color = clWhite;
    imgRVGraph->Canvas()->FillRect(Rect(0, 0, iWidth, iHeight));
    oCurve.Draw(iHeight, iWidth, chbPhasePlot->Checked());
    imgRVGraph->Invalidate();
}

void TfrmMain::chbPhasePlotClick(TObject*)
{
    DrawRVCurve();
}

void TfrmMain::UpdateResidualsGrid()
{
    std::unique_ptr<double[]> pafTimes, pafResiduals;
    const long m = m_oOrbitalElements.GetResiduals(pafTimes, pafResiduals);

    stgResiduals->SetCells(1, 0, "JD");
    stgResiduals->SetCells(2, 0, "RV (measured)");
    stgResiduals->SetCells(3, 0, "Residual");
    const CMeasuredDataArray oData = m_oOrbitalElements.GetDataArray();
    const long n = oData.GetArraySize();
    const long lRows = std::max(1L, std::max(m, n));
    stgResiduals->SetRowCount(static_cast<int>(lRows) + 1);

    // Rows without a point or without a residual are emptied: what an earlier data set or
    // fit left there does not belong to the points shown now.
    for (long i = 0; i < lRows; ++i) {
        const int iRow = static_cast<int>(i) + 1;
        if (i < n) {
            stgResiduals->SetCells(0, iRow, IntToStr(i + 1));
            stgResiduals->SetCells(1, iRow, FloatToStrF(oData.GetX(i), ffFixed, 12, 2));
            stgResiduals->SetCells(2, iRow, FloatToStrF(oData.GetY(i), ffFixed, 12, 2));
        } else {
            for (int c = 0; c < 3; ++c) stgResiduals->SetCells(c, iRow, "");
        }
        stgResiduals->SetCells(3, iRow, i < m ? FloatToStrF(pafResiduals[i], ffFixed, 12, 4) : AnsiString(""));
    }
}

void TfrmMain::mniExportResidualsClick(TObject*)
{
    dlgExportElements->SetInitialDir(ReadIniString("Paths", "ElementsExportPath"));
    if (!dlgExportElements->Execute()) return;
    const AnsiString sFileName = dlgExportElements->FileName();

    std::unique_ptr<double[]> pafTimes, pafResiduals;
    const long m = m_oOrbitalElements.GetResiduals(pafTimes, pafResiduals);
    const CMeasuredDataArray oData = m_oOrbitalElements.GetDataArray();
    const long n = oData.GetArraySize();

    std::vector<AnsiString> vsLines;
    for (long i = 0; i < m && i < n; ++i) {
        const int iRow = static_cast<int>(i) + 1;
        if (iRow < stgResiduals->RowCount()) {
            stgResiduals->SetCells(1, iRow, FloatToStrF(pafTimes[i], ffFixed, 12, 2));
            stgResiduals->SetCells(3, iRow, FloatToStrF(pafResiduals[i], ffFixed, 12, 4));
        }
        vsLines.push_back(PrintLine("%.3f;%.3f;%.5f\r\n", pafTimes[i], oData.GetY(i), pafResiduals[i]));
    }
    if (!WriteLines(sFileName, vsLines)) {
        Application->MessageBox("Unable to export the residuals to\n" + sFileName + "!", "Error!",
                                MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    WriteIniString("Paths", "ElementsExportPath", GetFilePath(sFileName));
}

// ---------------------------------------------------------------------------------------------
// Period search

void TfrmMain::mniPDMClick(TObject*)
{
    CMeasuredDataArray oData;
    m_oOrbitalElements.CopyDataArray(oData);
    const long n = oData.GetArraySize();
    if (n < 10) return;

    const double fPeriodMin = TIniFile(GetIniFileName()).ReadFloat("PeriodRange", "PeriodMin", 20.0);
    const double fPeriodMax = TIniFile(GetIniFileName()).ReadFloat("PeriodRange", "PeriodMax", 300.0);
    frmConfigurePDM->SetData(n, n / 3, fPeriodMin, fPeriodMax);
    frmConfigurePDM->ShowModal();
    if (frmConfigurePDM->IsCancelled()) return;

    long lBins = 0;
    double fFrom = 0.0, fTo = 0.0;
    frmConfigurePDM->GetData(lBins, fFrom, fTo);

    CPDM oPDM;
    oPDM.SetDataArray(oData);
    oPDM.SetPeriodRange(lBins, (fFrom + fTo) * 0.5, fFrom, fTo);
    oPDM.SetNumberBins(lBins);
    oPDM.SetNumberParameters(1);
    // Without a scan (no phase bin, no period above 0) the middle of the range would be
    // shown as if found.
    if (!oPDM.ScanPeriods()) {
        Application->MessageBox("No period found!\n\rThe number of bins must be at least 1\n\rand the periods above 0.",
                                "Error!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    double fPeriod = 0.0;
    oPDM.GetPeriod(fPeriod);
    Application->MessageBox(Format("T = %8.3f", fPeriod), "PDM Result", MB_OK | MB_ICONINFORMATION);

    TIniFile oIni(GetIniFileName());
    oIni.WriteFloat("PeriodRange", "PeriodMin", fFrom);
    oIni.WriteFloat("PeriodRange", "PeriodMax", fTo);
}
