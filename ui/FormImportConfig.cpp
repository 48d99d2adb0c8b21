#include "ui/FormImportConfig.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "common/DialogButtons.h"
#include "foundation/UnitsClass.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/Placing.h"
#include "ui/TombasilIni.h"

TfrmImportConfig* frmImportConfig = nullptr;

namespace {

const char INI_SECTION[] = "FilterSettings";

// Fixed columns: value 2 is read from its start over this many characters.
const long VALUE2_CHARACTERS = 20;

// Raw lines read at a time for the view, from an indexed line on: more than a screen holds.
const long RAW_LINES_PER_READ = 2 * CSV_LINE_INDEX_STEP;

// The rows a grid or a list can count.
int ShownCount(long lCount)
{
    return static_cast<int>(std::min<long>(lCount, INT_MAX - 1));
}

// An up-down on an edit, over iMin .. iMax at position 0.
TUpDown* NewUpDown(TComponent* pOwner, TEdit* pEdit, int iMin, int iMax)
{
    TUpDown* pUpDown = new TUpDown(pOwner);
    pUpDown->SetMin(iMin);
    pUpDown->SetMax(iMax);
    pUpDown->SetPosition(0);
    pUpDown->SetAssociate(pEdit);
    return pUpDown;
}

}  // namespace

TfrmImportConfig::TfrmImportConfig(TComponent* AOwner)
    : TForm(AOwner),
      m_pCSVFile(nullptr),
      m_pTargetSpectrum(nullptr),
      m_lNumberRows(0),
      m_lFirstCachedLine(0),
      m_bPreviewEnabled(false),
      m_bCancelled(false)
{
    SetCaption("Configure CSV file import");
    SetBounds(0, 0, 407, 564);
    SetPosition(poDesktopCenter);
    // Smaller, and the fixed-size controls would be cut.
    SetMinWidth(407);
    SetMinHeight(564);
    SetColor(clBtnFace);
    SetFont(TFont{"MS Sans Serif", 8});
    CreateControls();
    OnShow = MakeEvent(this, &TfrmImportConfig::FormShow);
    OnClose = MakeEvent(this, &TfrmImportConfig::FormClose);
}

TfrmImportConfig::~TfrmImportConfig() {}

void TfrmImportConfig::CreateControls()
{
    // Kind of file: lines to skip, delimiters or fixed columns, one or two columns, units.
    pnlTop = NewAligned<TPanel>(this, this, alTop, 81);
    lblLinesToSkip = NewLabel(this, pnlTop, "Lines to skip", 16, 16);
    edLinesToSkip = NewEdit(this, pnlTop, "0", 96, 12, 41, 21, 0);
    udbLinesToSkip = NewUpDown(this, edLinesToSkip, 0, 1000);
    chbSingleColumn = NewCaptioned<TCheckBox>(this, pnlTop, "Single column", 16, 44, 150, 17, 3);
    rabUseDelimiters = NewCaptioned<TRadioButton>(this, pnlTop, "Use &delimiters", 208, 10, 180, 17, 1);
    rabFixedCol = NewCaptioned<TRadioButton>(this, pnlTop, "Use &fixed columns", 208, 32, 180, 17, 2);
    chbNmAngstromConversion =
        NewCaptioned<TCheckBox>(this, pnlTop, "Autom. nm to \xC5 conversion", 208, 54, 180, 17, 4);
    rabUseDelimiters->SetChecked(true);

    // Values cut at delimiter characters.
    pnlDelimiters = NewAligned<TPanel>(this, this, alTop, 88);
    chbTab = NewCaptioned<TCheckBox>(this, pnlDelimiters, "&Tabulator", 16, 10, 110, 17, 0);
    chbSemicolon = NewCaptioned<TCheckBox>(this, pnlDelimiters, "&Semicolon", 16, 34, 110, 17, 1);
    chbComma = NewCaptioned<TCheckBox>(this, pnlDelimiters, "&Comma", 16, 58, 110, 17, 2);
    chbSpace = NewCaptioned<TCheckBox>(this, pnlDelimiters, "S&pace", 144, 10, 110, 17, 3);
    chbOthers = NewCaptioned<TCheckBox>(this, pnlDelimiters, "&Others", 144, 34, 72, 17, 4);
    edOthers = NewEdit(this, pnlDelimiters, "", 220, 32, 57, 21, 5);
    chbTreatAsOne =
        NewCaptioned<TCheckBox>(this, pnlDelimiters, "T&reat consecutive delimiters as one", 144, 58, 250, 17, 6);
    EnableControl(false, edOthers);

    // Values at fixed character positions.
    pnlFixedCol = NewAligned<TPanel>(this, this, alTop, 88);
    lblStartAt1 = NewLabel(this, pnlFixedCol, "Value 1: Start at", 16, 20);
    edStartValue1 = NewEdit(this, pnlFixedCol, "0", 120, 16, 41, 21, 0);
    udbStartValue1 = NewUpDown(this, edStartValue1, 0, 1023);
    lblCharCount1 = NewLabel(this, pnlFixedCol, "Number chars", 216, 20);
    edWidthValue1 = NewEdit(this, pnlFixedCol, "0", 300, 16, 41, 21, 1);
    udbWidthValue1 = NewUpDown(this, edWidthValue1, 0, 23);
    lblStartAt2 = NewLabel(this, pnlFixedCol, "Value 2: start at", 16, 54);
    edStartValue2 = NewEdit(this, pnlFixedCol, "0", 120, 50, 41, 21, 2);
    udbStartValue2 = NewUpDown(this, edStartValue2, 0, 1023);
    lblCharCount2 = NewLabel(this, pnlFixedCol, "Number chars", 216, 54);
    edWidthValue2 = NewEdit(this, pnlFixedCol, "0", 300, 50, 41, 21, 3);
    udbWidthValue2 = NewUpDown(this, edWidthValue2, 0, 23);
    pnlFixedCol->Hide();

    // Buttons.
    pnlBottom = NewAligned<TPanel>(this, this, alBottom, 57);
    pnlBottom->SetTabOrder(4);
    btnOK = NewOKButton(this, pnlBottom, 205, 16, 89, 0);
    btnCancel = NewCancelButton(this, pnlBottom, 302, 16, 89, 1);

    // What would be imported, and the file as it is.
    pnlPreview = NewAligned<TPanel>(this, this, alClient, 0);
    pnlPreview->SetTabOrder(3);
    lblPreview = NewLabel(this, pnlPreview, "Preview", 8, 6);
    stgPreview = NewPlaced<TStringGrid>(this, pnlPreview, 8, 22, 391, 164, 0);
    stgPreview->SetColCount(5);
    stgPreview->SetRowCount(12);
    stgPreview->SetFixedCols(0);
    stgPreview->SetFixedRows(1);
    stgPreview->SetDefaultRowHeight(16);
    stgPreview->SetOptions(stgPreview->Options() | goColSizing);
    lblRawData = NewLabel(this, pnlPreview, "Raw data", 8, 194);
    lsbFileView = NewPlaced<TListBox>(this, pnlPreview, 8, 210, 391, 120, 1);

    edLinesToSkip->OnChange = MakeEvent(this, &TfrmImportConfig::edValueChange);
    rabUseDelimiters->OnClick = MakeEvent(this, &TfrmImportConfig::rabUseDelimitersClick);
    rabFixedCol->OnClick = MakeEvent(this, &TfrmImportConfig::rabFixedColClick);
    chbSingleColumn->OnClick = MakeEvent(this, &TfrmImportConfig::chbSingleColumnClick);
    chbNmAngstromConversion->OnClick = MakeEvent(this, &TfrmImportConfig::chbSingleColumnClick);
    chbTab->OnClick = MakeEvent(this, &TfrmImportConfig::edValueChange);
    chbSemicolon->OnClick = MakeEvent(this, &TfrmImportConfig::edValueChange);
    chbComma->OnClick = MakeEvent(this, &TfrmImportConfig::edValueChange);
    chbSpace->OnClick = MakeEvent(this, &TfrmImportConfig::edValueChange);
    chbOthers->OnClick = MakeEvent(this, &TfrmImportConfig::chbOthersClick);
    // Typing further delimiters alone does not read the file again; a click into the field does.
    edOthers->OnClick = MakeEvent(this, &TfrmImportConfig::edValueChange);
    chbTreatAsOne->OnClick = MakeEvent(this, &TfrmImportConfig::edValueChange);
    edStartValue1->OnChange = MakeEvent(this, &TfrmImportConfig::edValueChange);
    edWidthValue1->OnChange = MakeEvent(this, &TfrmImportConfig::edValueChange);
    edStartValue2->OnChange = MakeEvent(this, &TfrmImportConfig::edValueChange);
    edWidthValue2->OnChange = MakeEvent(this, &TfrmImportConfig::edValueChange);
    stgPreview->OnDrawCell = MakeEvent(this, &TfrmImportConfig::stgPreviewDrawCell);
    // A file of millions of rows: only the texts on the screen are ever made.
    stgPreview->SetCellProvider([this](int iCol, int iRow) { return PreviewCell(iCol, iRow); });
    btnOK->OnClick = MakeEvent(this, &TfrmImportConfig::btnOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmImportConfig::btnCancelClick);
}

void TfrmImportConfig::SetImportParameters(CCSVFile* pCSVFile, const AnsiString& sFilePathAndName,
                                           CSpectrum* pTargetSpectrum)
{
    m_pCSVFile = pCSVFile;
    m_sFilePathAndName = sFilePathAndName;
    m_pTargetSpectrum = pTargetSpectrum;
}

bool TfrmImportConfig::IsCancelled() const
{
    return m_bCancelled;
}

void TfrmImportConfig::EnableControl(bool bEnable, TEdit* pEdit)
{
    ::EnableControl(pEdit, bEnable);
}

void TfrmImportConfig::FreePreviewArrays()
{
    m_pafPreviewX.clear();
    m_pafPreviewX.shrink_to_fit();
    m_pafPreviewY.clear();
    m_pafPreviewY.shrink_to_fit();
}

void TfrmImportConfig::FormShow(TObject*)
{
    pnlDelimiters->Show();
    pnlFixedCol->Hide();
    lsbFileView->Clear();

    // No preview yet; the settings below change many controls at once, and the file is read
    // once they all stand rather than once per control: the last of those reads would see the
    // same controls and give the same preview.
    m_bPreviewEnabled = false;
    m_lNumberRows = 0;
    FreePreviewArrays();

    // The data rows are replaced by the preview below, or emptied when it fails.
    stgPreview->SetCells(0, 0, "No.");
    stgPreview->SetCells(2, 0, "lambda");
    stgPreview->SetCells(4, 0, "I");
    const int aiColWidths[] = {36, 24, 108, 24, 108};
    for (int iCol = 0; iCol < 5; ++iCol) stgPreview->SetColWidths(iCol, aiColWidths[iCol]);

    // Closing the window by any means but OK counts as cancelled.
    m_bCancelled = true;

    LoadSettings();
    pnlDelimiters->SetVisible(rabUseDelimiters->Checked());
    pnlFixedCol->SetVisible(rabFixedCol->Checked());

    m_bPreviewEnabled = true;
    try {
        UpdatePreview();
    } catch (const EConvertError&) {
        // A stored start position that is no integer: the dialog still opens, with an empty
        // preview of the file's kind (no values yet), and the next valid change reads the file.
        stgPreview->SetRowCount(12);
    }
}

void TfrmImportConfig::FormClose(TObject*, TCloseAction&)
{
    m_bPreviewEnabled = false;
    ReleasePreview();
}

void TfrmImportConfig::ReleasePreview()
{
    FreePreviewArrays();
    m_lNumberRows = 0;
    stgPreview->SetRowCount(2);
    lsbFileView->Clear();
    m_sRawLinesFile.clear();
    m_oRawLineIndex = SLineIndex();
    std::vector<AnsiString>().swap(m_vsCachedLines);
}

void TfrmImportConfig::btnOKClick(TObject*)
{
    if (m_pTargetSpectrum != nullptr) {
        // An empty preview still hands over arrays, of no values.
        double fNone = 0.0;
        const double* pfX = m_pafPreviewX.empty() ? &fNone : m_pafPreviewX.data();
        const double* pfY = m_pafPreviewY.empty() ? &fNone : m_pafPreviewY.data();
        m_pTargetSpectrum->SetValues(m_pafPreviewX.empty() ? 0 : m_lNumberRows, pfX, pfY);
    }
    SaveSettings();
    m_bCancelled = false;
    Close();
}

void TfrmImportConfig::btnCancelClick(TObject*)
{
    m_bCancelled = true;
    Close();
}

void TfrmImportConfig::rabUseDelimitersClick(TObject* Sender)
{
    pnlDelimiters->Show();
    pnlFixedCol->Hide();
    edValueChange(Sender);
}

void TfrmImportConfig::rabFixedColClick(TObject* Sender)
{
    pnlDelimiters->Hide();
    pnlFixedCol->Show();
    edValueChange(Sender);
}

void TfrmImportConfig::chbOthersClick(TObject* Sender)
{
    EnableControl(chbOthers->Checked(), edOthers);
    edValueChange(Sender);
}

void TfrmImportConfig::chbSingleColumnClick(TObject* Sender)
{
    EnableControl(!chbSingleColumn->Checked(), edStartValue2);
    EnableControl(!chbSingleColumn->Checked(), edWidthValue2);
    edValueChange(Sender);
}

void TfrmImportConfig::edValueChange(TObject*)
{
    if (m_bPreviewEnabled) UpdatePreview();
}

AnsiString TfrmImportConfig::GetSeparators() const
{
    AnsiString sSeparators;
    if (chbSemicolon->Checked()) sSeparators += ";";
    if (chbComma->Checked()) sSeparators += ",";
    if (chbSpace->Checked()) sSeparators += " ";
    if (chbOthers->Checked()) sSeparators += edOthers->Text();
    if (chbTab->Checked()) sSeparators += "\t";
    return sSeparators;
}

void TfrmImportConfig::UpdatePreview()
{
    if (m_pCSVFile == nullptr) return;
    const char* pcFile = m_sFilePathAndName.c_str();

    const long lSkip = StrToInt(edLinesToSkip->Text());
    if (rabUseDelimiters->Checked()) {
        m_pCSVFile->SetSeparators(GetSeparators().c_str());
    } else {
        // Value 1 runs up to the start of value 2; the "Number chars" fields are only kept.
        long lStart1 = 0, lStart2 = 0;
        try {
            lStart1 = StrToInt(edStartValue1->Text());
            lStart2 = StrToInt(edStartValue2->Text());
        } catch (...) {
            // A start that is no integer keeps the values of the last preview, but the raw
            // lines still show the file as it is now.
            long lRows = 0;
            m_pCSVFile->GetNumberRows(lSkip, pcFile, lRows);
            ShowRawData(m_sFilePathAndName, lSkip + lRows);
            throw;
        }
        const long alBorders[3] = {lStart1, lStart2, lStart2 + VALUE2_CHARACTERS};
        m_pCSVFile->SetColumnBorders(3, alBorders);
    }

    // The row count and the columns in one reading of the file, into the room of the last
    // preview; a file that cannot be read gives no rows.
    const bool bSingleColumn = chbSingleColumn->Checked();
    std::vector<std::vector<double>> vvfColumns(bSingleColumn ? 1 : 2);
    if (bSingleColumn) {
        vvfColumns[0].swap(m_pafPreviewY);
    } else {
        vvfColumns[0].swap(m_pafPreviewX);
        vvfColumns[1].swap(m_pafPreviewY);
    }
    FreePreviewArrays();
    m_lNumberRows = 0;
    long lRows = 0;
    // The same reading indexes the lines of the raw view.
    if (m_pCSVFile->ReadColumns(lSkip, pcFile, bSingleColumn ? std::vector<long>{0} : std::vector<long>{0, 1},
                                chbTreatAsOne->Checked(), lRows, vvfColumns, &m_oRawLineIndex) != 0) {
        lRows = 0;
        for (std::vector<double>& vfColumn : vvfColumns) vfColumn.clear();
        m_oRawLineIndex = SLineIndex();
    }
    m_sRawLinesFile = m_sFilePathAndName;
    ShowIndexedLines(lSkip + lRows);

    if (bSingleColumn) {
        m_pafPreviewY.swap(vvfColumns[0]);
        m_pafPreviewX.resize(static_cast<size_t>(lRows));
        for (long i = 0; i < lRows; ++i) m_pafPreviewX[static_cast<size_t>(i)] = static_cast<double>(i);
    } else {
        m_pafPreviewX.swap(vvfColumns[0]);
        m_pafPreviewY.swap(vvfColumns[1]);
    }
    m_lNumberRows = lRows;

    // The first wavelength alone tells nanometres from angstrom; row numbers are never converted.
    const CUnits oUnits;
    if (!bSingleColumn && lRows > 0 && chbNmAngstromConversion->Checked() &&
        oUnits.IsNanometer(m_pafPreviewX[0])) {
        oUnits.ConvertToAngstrom(m_pafPreviewX.data(), lRows);
    }

    FillPreviewGrid();
}

void TfrmImportConfig::FillPreviewGrid()
{
    // No rows: one empty row below the heading, so that the heading stays a fixed row.
    stgPreview->SetRowCount(m_lNumberRows == 0 ? 2 : ShownCount(m_lNumberRows) + 1);
    // The same count may now show other values.
    stgPreview->Invalidate();
}

AnsiString TfrmImportConfig::PreviewCell(int iCol, int iRow) const
{
    const size_t i = static_cast<size_t>(iRow - 1);
    if (iRow < 1 || iRow > m_lNumberRows || i >= m_pafPreviewX.size() || i >= m_pafPreviewY.size()) return "";
    switch (iCol) {
        case 0: return IntToStr(iRow);
        case 2: return FloatToStr(m_pafPreviewX[i]);
        case 4: return FloatToStr(m_pafPreviewY[i]);
        default: return "";
    }
}

void TfrmImportConfig::ShowRawData(const AnsiString& sFilePathAndName, long lNumberLines)
{
    // A reading of the file without values indexes its lines.
    CCSVFile oFile;
    long lRows = 0;
    std::vector<std::vector<double>> vvfNone;
    m_sRawLinesFile = sFilePathAndName;
    if (oFile.ReadColumns(0, sFilePathAndName.c_str(), {}, false, lRows, vvfNone, &m_oRawLineIndex) != 0)
        m_oRawLineIndex = SLineIndex();
    ShowIndexedLines(lNumberLines);
}

void TfrmImportConfig::ShowIndexedLines(long lNumberLines)
{
    m_lFirstCachedLine = 0;
    m_vsCachedLines.clear();
    const long lShown = std::max(0L, std::min(lNumberLines, m_oRawLineIndex.lNumberLines));
    lsbFileView->SetLineProvider(ShownCount(lShown), [this](int iLine) { return RawLine(iLine); });
}

AnsiString TfrmImportConfig::RawLine(int iLine)
{
    const long lLine = iLine;
    if (lLine < m_lFirstCachedLine || lLine >= m_lFirstCachedLine + static_cast<long>(m_vsCachedLines.size())) {
        // The lines around it in one reading, from an indexed line on: a list draws a screen
        // of lines at a time.
        m_lFirstCachedLine = lLine - lLine % CSV_LINE_INDEX_STEP;
        CCSVFile::ReadRawLines(m_sRawLinesFile.c_str(), m_oRawLineIndex, m_lFirstCachedLine, RAW_LINES_PER_READ,
                               m_vsCachedLines);
    }
    // A file that shrank since it was indexed has no text there any more.
    const size_t k = static_cast<size_t>(lLine - m_lFirstCachedLine);
    return k < m_vsCachedLines.size() ? m_vsCachedLines[k] : AnsiString();
}

void TfrmImportConfig::stgPreviewDrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState)
{
    TCanvas* pCanvas = stgPreview->Canvas();
    const bool bFixed = ACol < stgPreview->FixedCols() || ARow < stgPreview->FixedRows();
    pCanvas->Brush->Color = bFixed ? clBtnFace : clWindow;
    pCanvas->FillRect(Rect);
    pCanvas->Font->Color = clBlack;
    const AnsiString sText = stgPreview->Cells(ACol, ARow);
    const int iLeft = Rect.Left + (Rect.Right - Rect.Left - pCanvas->TextWidth(sText)) / 2;
    const int iTop = Rect.Top + (Rect.Bottom - Rect.Top - pCanvas->TextHeight(sText)) / 2;
    pCanvas->TextOut(iLeft, iTop, sText);
}

void TfrmImportConfig::LoadSettings()
{
    const TIniFile oIni(TombasilIniFileName());
    if (oIni.ReadBool(INI_SECTION, "UseDelimiters", true)) rabUseDelimiters->SetChecked(true);
    else rabFixedCol->SetChecked(true);
    chbSingleColumn->SetChecked(oIni.ReadBool(INI_SECTION, "SingleCol", false));
    chbNmAngstromConversion->SetChecked(oIni.ReadBool(INI_SECTION, "AutomNmAngstromConversion", true));
    edLinesToSkip->SetText(IntToStr(oIni.ReadInteger(INI_SECTION, "LinesToSkip", 0)));
    chbTab->SetChecked(oIni.ReadBool(INI_SECTION, "UseTab", true));
    chbSemicolon->SetChecked(oIni.ReadBool(INI_SECTION, "UseSem", true));
    chbComma->SetChecked(oIni.ReadBool(INI_SECTION, "UseComma", false));
    chbSpace->SetChecked(oIni.ReadBool(INI_SECTION, "UseSpace", false));
    chbOthers->SetChecked(oIni.ReadBool(INI_SECTION, "UseOther", false));
    edOthers->SetText(oIni.ReadString(INI_SECTION, "OtherString", ""));
    chbTreatAsOne->SetChecked(oIni.ReadBool(INI_SECTION, "TreatConsecutiveAsOne", false));
    edStartValue1->SetText(oIni.ReadString(INI_SECTION, "StartValue1", "0"));
    edWidthValue1->SetText(oIni.ReadString(INI_SECTION, "NumberCharValue1", "5"));
    edStartValue2->SetText(oIni.ReadString(INI_SECTION, "StartValue2", "5"));
    edWidthValue2->SetText(oIni.ReadString(INI_SECTION, "NumberCharValue2", "5"));
    EnableControl(chbOthers->Checked(), edOthers);
}

void TfrmImportConfig::SaveSettings()
{
    TIniFile oIni(TombasilIniFileName());
    oIni.WriteInteger(INI_SECTION, "LinesToSkip", StrToIntDef(edLinesToSkip->Text(), 0));
    oIni.WriteBool(INI_SECTION, "UseDelimiters", rabUseDelimiters->Checked());
    oIni.WriteBool(INI_SECTION, "SingleCol", chbSingleColumn->Checked());
    oIni.WriteBool(INI_SECTION, "AutomNmAngstromConversion", chbNmAngstromConversion->Checked());
    oIni.WriteBool(INI_SECTION, "UseTab", chbTab->Checked());
    oIni.WriteBool(INI_SECTION, "UseSem", chbSemicolon->Checked());
    oIni.WriteBool(INI_SECTION, "UseComma", chbComma->Checked());
    oIni.WriteBool(INI_SECTION, "UseSpace", chbSpace->Checked());
    oIni.WriteBool(INI_SECTION, "UseOther", chbOthers->Checked());
    oIni.WriteString(INI_SECTION, "OtherString", edOthers->Text());
    oIni.WriteBool(INI_SECTION, "TreatConsecutiveAsOne", chbTreatAsOne->Checked());
    oIni.WriteString(INI_SECTION, "StartValue1", IntToStr(StrToIntDef(edStartValue1->Text(), 0)));
    oIni.WriteString(INI_SECTION, "NumberCharValue1", IntToStr(StrToIntDef(edWidthValue1->Text(), 5)));
    oIni.WriteString(INI_SECTION, "StartValue2", IntToStr(StrToIntDef(edStartValue2->Text(), 5)));
    oIni.WriteString(INI_SECTION, "NumberCharValue2", IntToStr(StrToIntDef(edWidthValue2->Text(), 5)));
}
