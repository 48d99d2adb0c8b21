/*
 * A dialog that sets the search grid of the orbit fit: for P, T0, e, omega, a1 sin i and gamma it
 * holds a lower limit, an upper limit, a step count and a "use" check box. GridRows ties each grid
 * row to its member fields, so FillGrid and ReadGrid share one mapping, and CheckBoxOfRow follows
 * the same row order. FormShow backs up the limits, loads step counts and three limit pairs from
 * the settings file, lets the fit set limits from its data, and fills the grid. OK reads the grid
 * into the limits and the fit, stores the settings and runs Optimize and Refine, putting the fit
 * back as it was on any failure. FormClose puts back every limit except the period.
 */
#include "ui/FormOrbitalElementRange.h"

#include <cmath>

#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/Placing.h"
#include "ui/FormMain.h"
#include "ui/TombasilIni.h"

TfrmOrbitalElementRange* frmOrbitalElementRange = nullptr;

namespace {

const char* const INI_SECTION = "OrbitalElementsRange";

// Grid layout: five columns (element, lower, upper, steps, use) and a row per element.
const int GRID_COLUMNS = 5;
// The header row plus one row for each of the six elements; CheckBoxOfRow answers rows 1 to 6.
const int GRID_ROWS = 7;
// The narrow last column only has to hold a 14-pixel check box.
const int COLUMN_WIDTHS[GRID_COLUMNS] = {80, 80, 80, 80, 28};
const int ROW_HEIGHT = 18;
// The cells of this column are never edited (stgRangeSelectCell) and are covered by the check
// boxes.
const int USE_COLUMN = 4;

// Margins of the window and the size of its buttons.
const int MARGIN = 8;
const int BUTTON_WIDTH = 75;
const int BUTTON_HEIGHT = 25;
const int BUTTON_GAP = 8;

// The thrown error only ends the reading; the message the observer sees is the OK handler's.
class EInvalidRange : public Exception {
public:
    using Exception::Exception;
};

// A step cell: its number truncated toward zero. A number beyond the integers is no step
// count at all.
long StepsFromText(const AnsiString& sText)
{
    const double fSteps = StringToFloat(sText);
    // The test is written as a negated range so that a NaN fails it too. Examples: "1e10" throws,
    // "3.9" gives 3, and "-0.5" gives 0, which ReadGrid then refuses as a step count.
    if (!(fSteps > -2147483649.0 && fSteps < 2147483648.0)) throw EInvalidRange("Number of steps out of range");
    return static_cast<long>(std::trunc(fSteps));
}

// Sets the hourglass and brings the remembered cursor back however the fit ends.
class CHourGlass {
public:
    // The cursor is saved on construction and restored in the destructor, so it comes back even
    // when an exception leaves the scope. Copying is deleted so the restore happens exactly once.
    CHourGlass() : m_eOldCursor(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~CHourGlass() { Screen->SetCursor(m_eOldCursor); }
    CHourGlass(const CHourGlass&) = delete;
    CHourGlass& operator=(const CHourGlass&) = delete;

private:
    TCursor m_eOldCursor;
};

}  // namespace

// m_bFirstShow starts true and is passed to GetDataRanges on each showing until a showing finds
// data.
TfrmOrbitalElementRange::TfrmOrbitalElementRange(TComponent* AOwner)
    : TForm(AOwner),
      m_pOrbitalElements(nullptr),
      m_oLowerLimits(),
      m_oUpperLimits(),
      m_oLowerLimitsBackup(),
      m_oUpperLimitsBackup(),
      m_lStepsP(0),
      m_lStepsT0(0),
      m_lStepsE(0),
      m_lStepsOmega(0),
      m_lStepsGamma(0),
      m_lStepsA1SinI(0),
      m_bFirstShow(true)
{
    SetCaption("Determine orbital elements");
    SetColor(clBtnFace);
    SetPosition(poScreenCenter);
    SetFont(TFont{"MS Sans Serif", 8});
    // CreateControls builds the grid, the check boxes and the buttons and sizes the window; the
    // form's handlers are wired after it.
    CreateControls();
    OnShow = MakeEvent(this, &TfrmOrbitalElementRange::FormShow);
    OnClose = MakeEvent(this, &TfrmOrbitalElementRange::FormClose);
}

void TfrmOrbitalElementRange::CreateControls()
{
    stgRange = NewPlaced<TStringGrid>(this, this, MARGIN, MARGIN, 360, 140, 0);
    stgRange->SetColCount(GRID_COLUMNS);
    stgRange->SetRowCount(GRID_ROWS);
    stgRange->SetFixedCols(1);
    stgRange->SetFixedRows(1);
    stgRange->SetDefaultColWidth(80);
    stgRange->SetDefaultRowHeight(ROW_HEIGHT);
    for (int c = 0; c < GRID_COLUMNS; ++c) stgRange->SetColWidths(c, COLUMN_WIDTHS[c]);
    stgRange->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goEditing |
                         goTabs);
    stgRange->SetScrollBars(ssNone);
    // Every cell is painted by stgRangeDrawCell.
    stgRange->SetDefaultDrawing(false);
    // The grid shows every cell: the columns and rows with their lines, inside its frame.
    const TRect oInside = stgRange->ClientRect();
    int iCellsWidth = 0;
    for (int c = 0; c < GRID_COLUMNS; ++c) iCellsWidth += COLUMN_WIDTHS[c] + 1;
    const int iCellsHeight = GRID_ROWS * (ROW_HEIGHT + 1);
    stgRange->SetBounds(MARGIN, MARGIN, iCellsWidth + stgRange->Width() - oInside.Width(),
                        iCellsHeight + stgRange->Height() - oInside.Height());

    // The order gives tab orders 1 to 6 in the row order of CheckBoxOfRow; the grid has 0 and the
    // buttons 7 to 9.
    TCheckBox** const appCheckBoxes[] = {&chbOptimizeP,     &chbOptimizeT0,     &chbOptimizeE,
                                         &chbOptimizeOmega, &chbOptimizeA1SinI, &chbOptimizeGamma};
    int iTabOrder = 1;
    for (TCheckBox** ppCheckBox : appCheckBoxes) {
        *ppCheckBox = NewPlaced<TCheckBox>(this, this, 0, 0, 14, 14, iTabOrder++);
        (*ppCheckBox)->SetColor(clBtnFace);
        (*ppCheckBox)->SetChecked(true);
        (*ppCheckBox)->OnClick = MakeEvent(this, &TfrmOrbitalElementRange::chbOptimizeClick);
    }
    PlaceCheckBoxes();

    // The buttons sit 12 pixels below the grid, and the window is sized to end just past them.
    const int iButtonTop = stgRange->Top() + stgRange->Height() + 12;
    btnRestoreDefaults =
        NewCaptioned<TBitBtn>(this, this, "&Defaults", MARGIN, iButtonTop, BUTTON_WIDTH, BUTTON_HEIGHT, 7);
    btnOK = NewCaptioned<TBitBtn>(this, this, "&OK", MARGIN + BUTTON_WIDTH + BUTTON_GAP, iButtonTop, BUTTON_WIDTH,
                                  BUTTON_HEIGHT, 8);
    btnCancel = NewCaptioned<TBitBtn>(this, this, "&Cancel", MARGIN + 2 * (BUTTON_WIDTH + BUTTON_GAP), iButtonTop,
                                      BUTTON_WIDTH, BUTTON_HEIGHT, 9);
    SetBounds(0, 0, stgRange->Left() + stgRange->Width() + MARGIN, iButtonTop + BUTTON_HEIGHT + MARGIN + 4);

    stgRange->OnDrawCell = MakeEvent(this, &TfrmOrbitalElementRange::stgRangeDrawCell);
    stgRange->OnSelectCell = MakeEvent(this, &TfrmOrbitalElementRange::stgRangeSelectCell);
    btnOK->OnClick = MakeEvent(this, &TfrmOrbitalElementRange::btnOKClick);
    btnCancel->OnClick = MakeEvent(this, &TfrmOrbitalElementRange::btnCancelClick);
    btnRestoreDefaults->OnClick = MakeEvent(this, &TfrmOrbitalElementRange::btnRestoreDefaultsClick);
}

// Rows 1 to 6 in the order of GridRows. The header row and any other row give nullptr, so callers
// must check or stay within 1 to 6.
TCheckBox* TfrmOrbitalElementRange::CheckBoxOfRow(int iRow) const
{
    switch (iRow) {
        case 1: return chbOptimizeP;
        case 2: return chbOptimizeT0;
        case 3: return chbOptimizeE;
        case 4: return chbOptimizeOmega;
        case 5: return chbOptimizeA1SinI;
        case 6: return chbOptimizeGamma;
        default: return nullptr;
    }
}

void TfrmOrbitalElementRange::PlaceCheckBoxes()
{
    const TRect oInside = stgRange->ClientRect();
    for (int r = 1; r < GRID_ROWS; ++r) {
        const TRect oCell = stgRange->CellRect(USE_COLUMN, r);
        // A cell that CellRect reports with no width gets no box placed.
        if (oCell.Width() <= 0) continue;
        TCheckBox* pCheckBox = CheckBoxOfRow(r);
        // CellRect is in the grid's client coordinates. Adding the grid's position and its client
        // offset moves the rectangle into form coordinates, and the box is then centred in it.
        const int iLeft = stgRange->Left() + oInside.Left + oCell.Left + (oCell.Width() - pCheckBox->Width()) / 2;
        const int iTop = stgRange->Top() + oInside.Top + oCell.Top + (oCell.Height() - pCheckBox->Height()) / 2;
        pCheckBox->SetBounds(iLeft, iTop, pCheckBox->Width(), pCheckBox->Height());
        // The box is brought to the front so it sits above the grid cell it covers.
        pCheckBox->BringToFront();
    }
}

void TfrmOrbitalElementRange::SetOrbitalElements(COrbitalElements* pOrbitalElements)
{
    // This pointer is not owned. While it is null, OK and Defaults do nothing, and FormShow leaves
    // the limits to the settings file.
    m_pOrbitalElements = pOrbitalElements;
}

// ---------------------------------------------------------------------------------------------
// Settings

void TfrmOrbitalElementRange::ReadSettings()
{
    // Only the e, omega and a1 sin i limits come from the file, each falling back to its current
    // value; P, T0 and gamma limits are not read here. Every step count falls back to 10.
    const TIniFile oIni(TombasilIniFileName());
    m_oLowerLimits.fE = oIni.ReadFloat(INI_SECTION, "OrbElemEMin", m_oLowerLimits.fE);
    m_oLowerLimits.fOmega = oIni.ReadFloat(INI_SECTION, "OrbElemOmegaMin", m_oLowerLimits.fOmega);
    m_oLowerLimits.fA1SinI = oIni.ReadFloat(INI_SECTION, "OrbElemA1SinIMin", m_oLowerLimits.fA1SinI);
    m_oUpperLimits.fE = oIni.ReadFloat(INI_SECTION, "OrbElemEMax", m_oUpperLimits.fE);
    m_oUpperLimits.fOmega = oIni.ReadFloat(INI_SECTION, "OrbElemOmegaMax", m_oUpperLimits.fOmega);
    m_oUpperLimits.fA1SinI = oIni.ReadFloat(INI_SECTION, "OrbElemA1SinIMax", m_oUpperLimits.fA1SinI);
    m_lStepsP = oIni.ReadInteger(INI_SECTION, "OrbElemPSteps", 10);
    m_lStepsT0 = oIni.ReadInteger(INI_SECTION, "OrbElemT0Steps", 10);
    m_lStepsE = oIni.ReadInteger(INI_SECTION, "OrbElemESteps", 10);
    m_lStepsOmega = oIni.ReadInteger(INI_SECTION, "OrbElemOmegaSteps", 10);
    m_lStepsA1SinI = oIni.ReadInteger(INI_SECTION, "OrbElemA1SinISteps", 10);
    m_lStepsGamma = oIni.ReadInteger(INI_SECTION, "OrbElemGammaSteps", 10);
}

void TfrmOrbitalElementRange::WriteSettings()
{
    // This mirrors ReadSettings: P, T0 and gamma limits are not stored, and the step counts are
    // narrowed to int.
    TIniFile oIni(TombasilIniFileName());
    oIni.WriteFloat(INI_SECTION, "OrbElemEMin", m_oLowerLimits.fE);
    oIni.WriteFloat(INI_SECTION, "OrbElemOmegaMin", m_oLowerLimits.fOmega);
    oIni.WriteFloat(INI_SECTION, "OrbElemA1SinIMin", m_oLowerLimits.fA1SinI);
    oIni.WriteFloat(INI_SECTION, "OrbElemEMax", m_oUpperLimits.fE);
    oIni.WriteFloat(INI_SECTION, "OrbElemOmegaMax", m_oUpperLimits.fOmega);
    oIni.WriteFloat(INI_SECTION, "OrbElemA1SinIMax", m_oUpperLimits.fA1SinI);
    oIni.WriteInteger(INI_SECTION, "OrbElemPSteps", static_cast<int>(m_lStepsP));
    oIni.WriteInteger(INI_SECTION, "OrbElemT0Steps", static_cast<int>(m_lStepsT0));
    oIni.WriteInteger(INI_SECTION, "OrbElemESteps", static_cast<int>(m_lStepsE));
    oIni.WriteInteger(INI_SECTION, "OrbElemOmegaSteps", static_cast<int>(m_lStepsOmega));
    oIni.WriteInteger(INI_SECTION, "OrbElemA1SinISteps", static_cast<int>(m_lStepsA1SinI));
    oIni.WriteInteger(INI_SECTION, "OrbElemGammaSteps", static_cast<int>(m_lStepsGamma));
}

// ---------------------------------------------------------------------------------------------
// The grid

void TfrmOrbitalElementRange::FillGridHeaders()
{
    stgRange->SetCells(0, 0, "Orbital element");
    stgRange->SetCells(1, 0, "Lower limit");
    stgRange->SetCells(2, 0, "Upper limit");
    stgRange->SetCells(3, 0, "Number of steps");
    stgRange->SetCells(4, 0, "Use");
    // The row order here matches GridRows and CheckBoxOfRow.
    stgRange->SetCells(0, 1, "P");
    stgRange->SetCells(0, 2, "T0");
    stgRange->SetCells(0, 3, "e");
    stgRange->SetCells(0, 4, "w");  // omega in the Symbol font
    stgRange->SetCells(0, 5, "a1 sin i");
    stgRange->SetCells(0, 6, "g");  // gamma in the Symbol font
}

// The pointers refer to this dialog's own members and are rebuilt on each call. The array index is
// also the element index passed to SetParameter.
std::array<TfrmOrbitalElementRange::SGridRow, 6> TfrmOrbitalElementRange::GridRows()
{
    return {{
        {&m_oLowerLimits.fP, &m_oUpperLimits.fP, &m_lStepsP, ffFixed, 7},
        {&m_oLowerLimits.fT0, &m_oUpperLimits.fT0, &m_lStepsT0, ffFixed, 12},
        {&m_oLowerLimits.fE, &m_oUpperLimits.fE, &m_lStepsE, ffFixed, 5},
        {&m_oLowerLimits.fOmega, &m_oUpperLimits.fOmega, &m_lStepsOmega, ffFixed, 6},
        {&m_oLowerLimits.fA1SinI, &m_oUpperLimits.fA1SinI, &m_lStepsA1SinI, ffExponent, 3},
        {&m_oLowerLimits.fGamma, &m_oUpperLimits.fGamma, &m_lStepsGamma, ffFixed, 5},
    }};
}

void TfrmOrbitalElementRange::FillGrid()
{
    const std::array<SGridRow, 6> aoRows = GridRows();
    for (int i = 0; i < 6; ++i) {
        const SGridRow& oRow = aoRows[i];
        const int iRow = i + 1;
        // With ffFixed the last argument is the number of decimals, so a P of 12.3456 shows as
        // "12.35". The ffExponent row shows a1 sin i with three significant digits.
        stgRange->SetCells(1, iRow, FloatToStrF(*oRow.pfLower, oRow.eFormat, oRow.iPrecision, 2));
        stgRange->SetCells(2, iRow, FloatToStrF(*oRow.pfUpper, oRow.eFormat, oRow.iPrecision, 2));
        stgRange->SetCells(3, iRow, IntToStr(*oRow.plSteps));
    }
}

// The limits are overwritten row by row as they parse, so a throw in a later row leaves the
// earlier rows already changed. The caller's backup and FormClose deal with that.
void TfrmOrbitalElementRange::ReadGrid()
{
    const std::array<SGridRow, 6> aoRows = GridRows();
    for (int i = 0; i < 6; ++i) {
        const int iRow = i + 1;
        *aoRows[i].pfLower = StringToFloat(stgRange->Cells(1, iRow));
        *aoRows[i].pfUpper = StringToFloat(stgRange->Cells(2, iRow));
        *aoRows[i].plSteps = StepsFromText(stgRange->Cells(3, iRow));
    }
    // An element that is not searched stays at its lower limit.
    for (int i = 0; i < 6; ++i) {
        // An element left unchecked becomes a single point: its upper limit equals its lower one
        // and it gets 1 step. Because this runs before the step check, an unchecked row holding 0
        // steps still passes.
        if (IsElementOptimized(i + 1)) continue;
        *aoRows[i].pfUpper = *aoRows[i].pfLower;
        *aoRows[i].plSteps = 1;
    }
    // Element indexes 0 .. 5 are P, T0, e, omega (degrees), a1 sin i, gamma.
    for (int i = 0; i < 6; ++i)
        m_pOrbitalElements->SetParameter(static_cast<char>(i), false, *aoRows[i].plSteps, *aoRows[i].pfLower,
                                         *aoRows[i].pfLower, *aoRows[i].pfUpper);
    // These checks run after SetParameter has already changed the fit, which is why btnOKClick
    // restores its copy of the fit on a throw.
    for (const SGridRow& oRow : aoRows)
        if (*oRow.plSteps <= 0) throw EInvalidRange("Number of steps out of range");
    // Each limit set is checked on its own; nothing here compares a lower limit with its upper
    // one.
    if (!m_pOrbitalElements->CheckRange(m_oLowerLimits) || !m_pOrbitalElements->CheckRange(m_oUpperLimits))
        throw EInvalidRange("Orbital element out of range");
}

bool TfrmOrbitalElementRange::IsElementOptimized(int iRow) const
{
    // The header row counts as searched, so its cells are never greyed or locked.
    if (iRow == 0) return true;
    const TCheckBox* pCheckBox = CheckBoxOfRow(iRow);
    return pCheckBox != nullptr && pCheckBox->Checked();
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TfrmOrbitalElementRange::FormShow(TObject*)
{
    // The backup is taken before the settings file and the fit change the limits, so FormClose can
    // return to it.
    m_oLowerLimitsBackup = m_oLowerLimits;
    m_oUpperLimitsBackup = m_oUpperLimits;
    ReadSettings();
    if (m_pOrbitalElements != nullptr) {
        // The flag is passed while no showing has yet found data.
        m_pOrbitalElements->GetDataRanges(m_oLowerLimits, m_oUpperLimits, m_bFirstShow);
        // Without any data there is no period interval to derive; the first data will give it.
        if (m_pOrbitalElements->GetDataArray().GetArraySize() > 0) m_bFirstShow = false;
    }
    FillGridHeaders();
    FillGrid();
    PlaceCheckBoxes();
    // The boxes take the window colour so they blend with the white cells that stgRangeDrawCell
    // paints behind them.
    for (int r = 1; r < GRID_ROWS; ++r) CheckBoxOfRow(r)->SetColor(clWindow);
}

void TfrmOrbitalElementRange::FormClose(TObject*, TCloseAction&)
{
    // The period interval is the one thing kept from the last reading of the grid.
    const double fLowerP = m_oLowerLimits.fP;
    const double fUpperP = m_oUpperLimits.fP;
    m_oLowerLimits = m_oLowerLimitsBackup;
    m_oUpperLimits = m_oUpperLimitsBackup;
    m_oLowerLimits.fP = fLowerP;
    m_oUpperLimits.fP = fUpperP;
}

void TfrmOrbitalElementRange::btnOKClick(TObject*)
{
    // Without a fit the dialog simply stays open.
    if (m_pOrbitalElements == nullptr) return;
    m_oLowerLimitsBackup = m_oLowerLimits;
    m_oUpperLimitsBackup = m_oUpperLimits;
    // An OK that finds no orbit leaves the fit as it was: reading the grid and the search
    // change its parameters, and a fit found before stays in force, so the residuals and
    // the curve must go on being computed from its elements (not, say, from a period of 0).
    const COrbitalElements oFitBefore = *m_pOrbitalElements;
    try {
        ReadGrid();
    } catch (const Exception&) {
        *m_pOrbitalElements = oFitBefore;
        Application->MessageBox("Invalid data for orbital element intervals\n\r(string not a number/out of range)",
                                "Invalid data", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    {
        // The scope ends before the main window redraws, so the normal cursor is back by then.
        CHourGlass oHourGlass;
        // The settings are written before the search runs, so they stay stored even when the
        // search throws.
        WriteSettings();
        try {
            m_pOrbitalElements->SetNumberParameters(NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);
            m_pOrbitalElements->Optimize();
            m_pOrbitalElements->Refine();
        } catch (...) {
            *m_pOrbitalElements = oFitBefore;
            // After a failed search the fit is restored and the exception goes on to the caller;
            // the dialog stays open.
            throw;
        }
    }
    // The main window shows the new elements and curve only after a search that succeeded.
    if (frmMain != nullptr) {
        frmMain->ShowOrbitalElements();
        frmMain->DrawRVCurve();
    }
    Close();
}

void TfrmOrbitalElementRange::btnCancelClick(TObject*) { Close(); }

void TfrmOrbitalElementRange::btnRestoreDefaultsClick(TObject*)
{
    if (m_pOrbitalElements == nullptr) return;
    // The fit gives its default ranges only from two measurements on; with fewer, e, omega
    // and a1 sin i keep what they have.
    if (m_pOrbitalElements->GetDataArray().GetArraySize() > 1)
        m_pOrbitalElements->GetDefaultRanges(m_oLowerLimits, m_oUpperLimits);
    // The data ranges are applied after the defaults. FillGrid then overwrites any limits typed
    // but not yet read; step counts come back from the members unchanged.
    m_pOrbitalElements->GetDataRanges(m_oLowerLimits, m_oUpperLimits, false);
    FillGrid();
}

void TfrmOrbitalElementRange::stgRangeSelectCell(TObject*, int ACol, int ARow, bool&)
{
    // Editing is switched back on at every selection and then off again for the Use column and for
    // the upper limit and steps of an unsearched row. The lower limit stays editable, because it
    // is the value that is fixed.
    stgRange->SetOptions(stgRange->Options() | goEditing);
    if (ACol == USE_COLUMN || ((ACol == 2 || ACol == 3) && !IsElementOptimized(ARow)))
        stgRange->SetOptions(stgRange->Options() & ~static_cast<TGridOptions>(goEditing));
}

void TfrmOrbitalElementRange::stgRangeDrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState)
{
    TCanvas* pCanvas = stgRange->Canvas();
    pCanvas->Brush->Style = bsSolid;
    pCanvas->Brush->Color = (ACol == 0 || ARow == 0) ? clBtnFace : clWindow;
    pCanvas->FillRect(Rect);
    if (ACol == 0 && (ARow == 4 || ARow == 6)) pCanvas->Font->Name = "Symbol";
    const bool bGrey = (ACol == 2 || ACol == 3) && !IsElementOptimized(ARow);
    // The same cells that stgRangeSelectCell locks are drawn grey.
    pCanvas->Font->Color = bGrey ? RGB(128, 128, 128) : clBlack;
    const AnsiString& sText = stgRange->Cells(ACol, ARow);
    // Centred; a text larger than the cell starts left of it (integer halves toward zero).
    const int iLeft = Rect.Left + (Rect.Width() - pCanvas->TextWidth(sText)) / 2;
    const int iTop = Rect.Top + (Rect.Height() - pCanvas->TextHeight(sText)) / 2;
    pCanvas->TextOut(iLeft, iTop, sText);
}

// The repaint lets the grey cells follow the check box at once.
void TfrmOrbitalElementRange::chbOptimizeClick(TObject*) { stgRange->Repaint(); }
