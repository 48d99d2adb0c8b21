// The frame of the main window: its controls and menus, the layout when it is resized, the
// life cycle (settings and line lists at the showing, settings and the table at the close),
// the status panels, the enabling of commands, the INI helpers and the Help menu.
#include "ui/FormMain.h"

#include <cmath>
#include <vector>

#include "analysis/CrossCorrelationClass.h"
#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/Placing.h"
#include "platform/forms/ShellApi.h"
#include "ui/FormHelp.h"
#include "ui/TombasilIni.h"

// Builds the main window in code and runs its life cycle. The constructor creates menus, popup
// menus, tool bar, control panel, graphics pages, status bars and file dialogs, then the spectrum
// container, and only then connects the handlers, so each Connect step finds its controls.
// FormShow restores window and slider settings from the INI file and loads the inertial and
// calibration line lists, falling back to their file commands on failure. FormClose writes the
// settings back, empties the spectra and asks until the table is saved. FormResize derives every
// page size from its panel, and UpdateControlStates enables commands from the fit, cross
// correlation and table.
TfrmMain* frmMain = nullptr;

namespace {

// Added after "Tombasil " to the caption only at the end of FormShow, so until the form is shown
// the caption set in the constructor carries no version.
const char* const VERSION_TEXT = "2.1.3";

// ---------------------------------------------------------------------------------------------
// The pictures of the four tool buttons: 24 x 24 on a background colour that the button
// keeps transparent.

const int GLYPH_SIZE = 24;
// Every glyph pixel that no drawing covers keeps this colour, so the drawings themselves must not
// use it or those pixels would turn transparent too.
const TColor GLYPH_BACKGROUND = RGB(255, 0, 255);

// Sizes the bitmap to 24 x 24 and fills all of it with the background colour, so each glyph starts
// from an empty picture; the canvas is returned with a solid brush in that colour, which
// DrawAddMeasurementGlyph then changes to white for its table.
TCanvas* StartGlyph(TBitmap* pGlyph)
{
    pGlyph->SetSize(GLYPH_SIZE, GLYPH_SIZE);
    TCanvas* pCanvas = pGlyph->Canvas();
    pCanvas->Brush->Color = GLYPH_BACKGROUND;
    pCanvas->Brush->Style = bsSolid;
    pCanvas->FillRect(Rect(0, 0, GLYPH_SIZE, GLYPH_SIZE));
    return pCanvas;
}

// A magnifying glass whose lens holds a plus (zoom in) or a minus.
void DrawMagnifierGlyph(TBitmap* pGlyph, bool bPlus)
{
    TCanvas* pCanvas = StartGlyph(pGlyph);
    const double fCentre = 9.5, fRadius = 7.0;
    std::vector<TPoint> vRing;
    // 33 points for i from 0 to 32, so the last point (angle 2 pi) repeats the first and the
    // polyline closes the ring.
    for (int i = 0; i <= 32; ++i) {
        const double a = 2.0 * M_PI * i / 32.0;
        // Each point is rounded to a whole pixel: at i = 0 the angle is 0, giving (9.5 + 7, 9.5) =
        // (16.5, 9.5), which lround takes to (17, 10).
        vRing.push_back(Point(static_cast<int>(std::lround(fCentre + fRadius * std::cos(a))),
                              static_cast<int>(std::lround(fCentre + fRadius * std::sin(a)))));
    }
    pCanvas->Pen->Color = RGB(40, 40, 40);
    pCanvas->Pen->Width = 2;
    pCanvas->Polyline(vRing);
    pCanvas->Pen->Width = 3;
    // The handle starts near the ring's lower right, where at 45 degrees the ring lies at about
    // 9.5 + 7 × 0.707 ≈ 14.5, and runs out to the bottom-right corner.
    pCanvas->MoveTo(15, 15);
    pCanvas->LineTo(22, 22);
    pCanvas->Pen->Width = 2;
    pCanvas->Pen->Color = RGB(0, 0, 176);
    // The horizontal stroke at y = 10 is drawn for both glyphs; the vertical stroke below crosses
    // it at (10, 10), so plus and minus differ only by that stroke.
    pCanvas->MoveTo(6, 10);
    pCanvas->LineTo(14, 10);
    if (bPlus) {
        pCanvas->MoveTo(10, 6);
        pCanvas->LineTo(10, 14);
    }
}

// A spectrum with an absorption line and the fitted profile over it in red.
void DrawFindLinesGlyph(TBitmap* pGlyph)
{
    TCanvas* pCanvas = StartGlyph(pGlyph);
    std::vector<TPoint> vData, vFit;
    for (int x = 1; x <= 22; ++x) {
        const double d = (x - 12) / 3.0;
        // A Gaussian dip y = 5 + 13 exp(-d²) with d = (x - 12) / 3: at x = 12 y is 18, at x = 9 or
        // 15 (d = ±1) y is 5 + 13 × 0.368 ≈ 9.8, rounded to 10, and far from the centre y nears 5;
        // as canvas y grows downwards, the largest y draws the line as a dip.
        const int y = static_cast<int>(std::lround(5 + 13 * std::exp(-d * d)));
        // Every third x is moved one pixel down to make the data line look noisy, while the fit
        // points keep the unshifted y, so the red curve runs smoothly over it.
        vData.push_back(Point(x, y + ((x % 3 == 0) ? 1 : 0)));
        // The fit covers only x from 6 to 18, where d runs from -2 to 2 and the dip lies.
        if (x >= 6 && x <= 18) vFit.push_back(Point(x, y));
    }
    pCanvas->Pen->Color = RGB(0, 0, 160);
    pCanvas->Pen->Width = 1;
    pCanvas->Polyline(vData);
    pCanvas->Pen->Color = RGB(208, 0, 0);
    pCanvas->Pen->Width = 2;
    pCanvas->Polyline(vFit);
}

// A table with a green plus: a measurement goes into the table.
void DrawAddMeasurementGlyph(TBitmap* pGlyph)
{
    TCanvas* pCanvas = StartGlyph(pGlyph);
    pCanvas->Brush->Color = clWhite;
    // The white table body, from (2, 3) to (17, 19), drawn before the rules so that they lie on
    // top of it.
    pCanvas->FillRect(Rect(2, 3, 17, 19));
    pCanvas->Pen->Color = RGB(64, 64, 64);
    pCanvas->Pen->Width = 1;
    // Horizontal rules at y = 3, 7, 11, 15 and 19: five lines, four rows.
    for (int y = 3; y <= 19; y += 4) {
        pCanvas->MoveTo(2, y);
        pCanvas->LineTo(18, y);
    }
    // Vertical rules at x = 2, 10 and 18: the two outer edges and one divider, so two columns.
    for (int x = 2; x <= 18; x += 8) {
        pCanvas->MoveTo(x, 3);
        pCanvas->LineTo(x, 20);
    }
    // The green plus lies over the table's lower right corner, its strokes crossing near (18, 17).
    pCanvas->Pen->Color = RGB(0, 144, 0);
    pCanvas->Pen->Width = 3;
    pCanvas->MoveTo(14, 17);
    pCanvas->LineTo(23, 17);
    pCanvas->MoveTo(18, 13);
    pCanvas->LineTo(18, 22);
}

// ---------------------------------------------------------------------------------------------

TMenuItem* AddItem(TComponent* pOwner, TMenuItem* pParent, const char* pcCaption, TShortCut iShortCut = 0)
{
    // Creates the item with pOwner as owner, sets its caption and shortcut (0, the default, for
    // none) and appends it as the last child of pParent, so items appear in the order of the
    // calls.
    TMenuItem* pItem = new TMenuItem(pOwner);
    pItem->SetCaption(pcCaption);
    pItem->SetShortCut(iShortCut);
    pParent->Add(pItem);
    return pItem;
}

void AddSeparator(TComponent* pOwner, TMenuItem* pParent)
{
    // A caption of "-" makes the item a separator line in the menu.
    AddItem(pOwner, pParent, "-");
}

TImageControl* NewFillingImage(TComponent* pOwner, TWinControl* pParent)
{
    // alClient makes the image fill what is left of its parent, so its size follows the panel that
    // FormResize sizes.
    TImageControl* pImage = new TImageControl(pOwner);
    pImage->SetParent(pParent);
    pImage->SetAlign(alClient);
    return pImage;
}

// A lowered panel on a page of the graphics, holding that page's image.
TPanel* NewPlotPanel(TComponent* pOwner, TWinControl* pParent)
{
    // Every plot panel starts at the same place and size, 640 x 180 at (11, 8) with tab order 0;
    // FormResize then gives all of them the spectrum panel's size.
    TPanel* pPanel = NewPlaced<TPanel>(pOwner, pParent, 11, 8, 640, 180, 0);
    pPanel->SetBevelOuter(bvLowered);
    return pPanel;
}

TTabSheet* NewPage(TComponent* pOwner, TPageControl* pPages, const char* pcCaption)
{
    // The sheet joins pPages as its last page, so pages appear in the order of the calls.
    TTabSheet* pPage = new TTabSheet(pOwner);
    pPage->SetPageControl(pPages);
    pPage->SetCaption(pcCaption);
    return pPage;
}

TStringGrid* NewGrid(TComponent* pOwner, TWinControl* pParent, int iLeft, int iTop, int iWidth, int iHeight)
{
    TStringGrid* pGrid = NewPlaced<TStringGrid>(pOwner, pParent, iLeft, iTop, iWidth, iHeight, 0);
    // Rows 18 pixels high, the same for every grid made through this helper.
    pGrid->SetDefaultRowHeight(18);
    return pGrid;
}

void AddStatusPanel(TStatusBar* pBar, int iWidth, const char* pcLabel = nullptr)
{
    // Panels are appended in call order, so a panel's index is the number of AddStatusPanel calls
    // made before it on that bar; the show methods below reach panels by exactly these indexes.
    TStatusPanel* pPanel = pBar->Panels()->Add();
    pPanel->SetWidth(iWidth);
    if (pcLabel != nullptr) {
        // A label panel: right-aligned text without a bevel.
        pPanel->SetText(pcLabel);
        pPanel->SetAlignment(taRightJustify);
        pPanel->SetBevel(pbNone);
    }
}

TStatusBar* NewStatusBar(TComponent* pOwner, TForm* pForm, int iTop, int iHeight, TPanel*& rpPanel)
{
    // The bar sits in its own bottom-aligned panel, handed back through rpPanel; 882 is the form's
    // width from the constructor, and the alignment then makes the panel follow the form's width.
    rpPanel = NewPlaced<TPanel>(pOwner, pForm, 0, iTop, 882, iHeight, 0);
    rpPanel->SetBevelOuter(bvNone);
    rpPanel->SetAlign(alBottom);
    TStatusBar* pBar = new TStatusBar(pOwner);
    pBar->SetParent(rpPanel);
    pBar->SetAlign(alClient);
    return pBar;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TfrmMain::TfrmMain(TComponent* AOwner)
    : TForm(AOwner),
      m_pActiveSpectrum(nullptr),
      m_pCCTemplate(nullptr),
      m_pCCFunction(nullptr),
      m_pCCDetail(nullptr),
      m_pSpectrumContainer(nullptr),
      m_oElementValues{},
      m_bLevelSliderActive(true),
      m_bWidthSliderActive(true),
      m_bSensitivitySliderActive(true),
      m_fLevel(0),
      m_fSensitivity(0),
      m_lWidth(0),
      m_bUpdatingControls(false)
{
    SetCaption("Tombasil");
    SetColor(clBtnFace);
    SetFont(TFont{"MS Sans Serif", 8});  // height -11 at 96 pixels per inch; not scaled with the screen's font
    // Initial bounds only; FormShow replaces each with the stored value when the INI file holds
    // one.
    SetBounds(125, 99, 882, 582);
    // The tool bar's right-most check boxes end at x = 368 + 140 = 508, which fits inside this
    // minimum width of 520.
    SetMinWidth(520);
    SetMinHeight(400);

    // The order matters: the popup menus exist before the control and graphics panels hand them to
    // the spectra list, grid and plot, and every control exists before the Connect calls below
    // attach handlers.
    CreateMenus();
    CreatePopupMenus();
    CreateToolBar();
    CreateControlPanel();
    CreateGraphicsPanel();
    CreateStatusBars();
    CreateFileDialogs();

    // A container exists from construction on; FormClose replaces it with an empty one and the
    // destructor deletes whichever is current.
    m_pSpectrumContainer = new CSpectrumContainer();

    ConnectFrameEvents();
    ConnectSpectrumCommands();
    ConnectLineCommands();
    ConnectTableCommands();
    ConnectOrbitCommands();
    ConnectCrossCorrelationCommands();

    // An exception that no command catches ends up in OnException below, which shows nothing.
    Application->OnException = MakeEvent(this, &TfrmMain::OnException);
}

TfrmMain::~TfrmMain()
{
    // The handler is detached first, so no exception during teardown is passed to a form being
    // destroyed.
    Application->OnException = nullptr;
    // The active spectrum pointer is only cleared, not deleted, as in FormClose; the container and
    // the three cross-correlation spectra are deleted, and those three may still be null, which
    // delete accepts.
    m_pActiveSpectrum = nullptr;
    delete m_pSpectrumContainer;
    delete m_pCCTemplate;
    delete m_pCCFunction;
    delete m_pCCDetail;
}

void TfrmMain::CreateMenus()
{
    menMain = new TMainMenu(this);
    TMenuItem* pRoot = menMain->Items();

    // Top-level menus appear in the order added: Project, Edit, Calibration, Settings, Gaussian
    // fit, Cross correlation, Analysis, Help.
    mniProject = AddItem(this, pRoot, "&Project");
    // F2 opens a spectrum; F3, F4 and F5 below open the cross-correlation template and parameters
    // and run it.
    mniLoadSpectrum = AddItem(this, mniProject, "O&pen spectrum ...", ShortCut(VK_F2, 0));
    AddSeparator(this, mniProject);
    mniLoadMatrix = AddItem(this, mniProject, "Open &project ...");
    mniSaveMatrix = AddItem(this, mniProject, "&Save project ...");
    mniClearMatrix = AddItem(this, mniProject, "&Close project");
    AddSeparator(this, mniProject);
    mniImportRadVelocities = AddItem(this, mniProject, "&Open measurements");
    mniDumpMatrix = AddItem(this, mniProject, "Save &measurements ...");
    mniExportResults = AddItem(this, mniProject, "Save &RV results");
    AddSeparator(this, mniProject);
    mniSaveAsBitmap = AddItem(this, mniProject, "Save chart as .&bmp ...");
    mniPrintSpectrum = AddItem(this, mniProject, "&Print spectrum");
    AddSeparator(this, mniProject);
    mniExit = AddItem(this, mniProject, "E&xit Tombasil (Alt+F4)");

    mniEdit = AddItem(this, pRoot, "&Edit");
    mniClearSingleRow = AddItem(this, mniEdit, "&Clear single row");
    Clearsinglecolumn1 = AddItem(this, mniEdit, "Clear single &column");
    CleartableofRV1 = AddItem(this, mniEdit, "&Clear table of RV");

    mniCalibration = AddItem(this, pRoot, "&Calibration");
    mniOpenCalibrationReference = AddItem(this, mniCalibration, "Open &calibration lines file");
    mniSaveSpectrum = AddItem(this, mniCalibration, "Sa&ve calibrated spectrum");
    mniClearReferences = AddItem(this, mniCalibration, "&Clear reference lines");

    mniSettings = AddItem(this, pRoot, "&Settings");
    mniTimeStamp2 = AddItem(this, mniSettings, "Observation &time ...");
    mniObjectCoordinates = AddItem(this, mniSettings, "&Object coordinates ...");
    mniObserverCoordinates = AddItem(this, mniSettings, "O&bserver coordinates ...");
    AddSeparator(this, mniSettings);
    mniMiscSettings = AddItem(this, mniSettings, "&Misc settings ...");

    mniCalculation = AddItem(this, pRoot, "&Gaussian fit");
    mniLoadInertialLineData = AddItem(this, mniCalculation, "&Open lines file ...");
    AddSeparator(this, mniCalculation);
    mniIsReferenceSpectrum = AddItem(this, mniCalculation, "Indicate as &reference spectrum");
    mniIsEmissionSpectrum = AddItem(this, mniCalculation, "Indicate as &emission spectrum");
    AddSeparator(this, mniCalculation);
    mniFindSpectralLines = AddItem(this, mniCalculation, "&Find spectral lines");
    mniAddToMatrix = AddItem(this, mniCalculation, "&Add to measurements");
    mniOptimizeFit = AddItem(this, mniCalculation, "&Optimize fit");

    mniCrossCorrelation = AddItem(this, pRoot, "C&ross correlation");
    mniOpenCCTemplate = AddItem(this, mniCrossCorrelation, "&Open template", ShortCut(VK_F3, 0));
    mniOpenCCParams = AddItem(this, mniCrossCorrelation, "O&pen parameters", ShortCut(VK_F4, 0));
    mniNewCCParams = AddItem(this, mniCrossCorrelation, "&New parameters");
    mniSaveCCParams = AddItem(this, mniCrossCorrelation, "Sa&ve parameters");
    AddSeparator(this, mniCrossCorrelation);
    mniRunCC = AddItem(this, mniCrossCorrelation, "R&un", ShortCut(VK_F5, 0));

    mniOrbitalElements = AddItem(this, pRoot, "&Analysis");
    mniCalculateElements = AddItem(this, mniOrbitalElements, "&Calculate elements");
    mniExportElements = AddItem(this, mniOrbitalElements, "E&xport elements");
    mniExportResiduals = AddItem(this, mniOrbitalElements, "&Export residuals");
    mniPDM = AddItem(this, mniOrbitalElements, "Estimate &period (PDM)");
    // Both start disabled; UpdateControlStates, called at the end of FormShow, then enables them
    // from the table and the state of the fit.
    mniCalculateElements->SetEnabled(false);
    mniExportElements->SetEnabled(false);

    mniHelp = AddItem(this, pRoot, "&Help");
    mniHandbookEnglish = AddItem(this, mniHelp, "&Manual (english)");
    mniHandbookGerman = AddItem(this, mniHelp, "&Handbuch (deutsch)");
    mniTutorialEnglish = AddItem(this, mniHelp, "&Reference (english)");
    mniTutorialGerman = AddItem(this, mniHelp, "R&eferenz (deutsch)");
    AddSeparator(this, mniHelp);
    mniAbout = AddItem(this, mniHelp, "&About Tombasil ...");
    // There are no English manuals yet.
    mniHandbookEnglish->SetEnabled(false);
    mniTutorialEnglish->SetEnabled(false);

    SetMenu(menMain);
}

void TfrmMain::CreatePopupMenus()
{
    popSpectra = new TPopupMenu(this);
    TMenuItem* pRoot = popSpectra->Items();
    mniRemove = AddItem(this, pRoot, "&Remove spectrum");
    cmniIsReferenceSpectrum = AddItem(this, pRoot, "&Indicate as reference");
    cmniIsEmissionSpectrum = AddItem(this, pRoot, "Indicate as emission spectrum");
    mniCalibrate = AddItem(this, pRoot, "Calibrate ...");
    mniIdentifyWithSpecial = AddItem(this, pRoot, "Identify with ");
    mniIdentifyWithAny = AddItem(this, pRoot, "Identify with ...");
    mniIdentifyInertialLine = AddItem(this, pRoot, "Identify inertial line ...");
    mniOptimizeLine = AddItem(this, pRoot, "Optimize &Fit");
    AddSeparator(this, pRoot);
    mniTimeStamp = AddItem(this, pRoot, "&Observation time ...");
    AddSeparator(this, pRoot);
    mniRemoveFromMatrix = AddItem(this, pRoot, "Remove from RV table");
    AddSeparator(this, pRoot);

    popMatrix = new TPopupMenu(this);
    pRoot = popMatrix->Items();
    mniRemoveEvaluation = AddItem(this, pRoot, "&Clear single row");
    mniRemoveSingleColumn = AddItem(this, pRoot, "Clear single &column");
    mniClearSingleCell = AddItem(this, pRoot, "Clear s&ingle cell");
    mniClearMatrix2 = AddItem(this, pRoot, "Clear table of &RV");
    mniSpecifyObjectCoordinates = AddItem(this, pRoot, "&Object coordinates ...");
    // This popup item stays hidden and disabled; the Settings menu's object coordinates item is
    // the one in use.
    mniSpecifyObjectCoordinates->SetVisible(false);
    mniSpecifyObjectCoordinates->SetEnabled(false);
}

void TfrmMain::CreateToolBar()
{
    pnlButtons = NewPlaced<TPanel>(this, this, 0, 0, 882, 41, 0);
    pnlButtons->SetBevelOuter(bvNone);
    pnlButtons->SetAlign(alTop);

    // References to the button members, so the loop stores each new button straight into its
    // member; tab orders 0 to 3 follow array order.
    struct SButton {
        TBitBtn*& rpButton;
        const char* pcHint;
    } const aButtons[] = {
        {btnZoomIn, "Zoom in"},
        {btnZoomOut, "Zoom out"},
        {btnGo, "Find spectral lines"},
        {btnAddMeasurement, "Add measurement"},
    };
    int iLeft = 4;
    int iTab = 0;
    for (const SButton& b : aButtons) {
        // Buttons are 41 x 41 at x = 4, 47, 90 and 133, each 43 to the right of the last, so the
        // fourth ends at 174, before the check boxes at 190.
        b.rpButton = NewPlaced<TBitBtn>(this, pnlButtons, iLeft, 0, 41, 41, iTab++);
        b.rpButton->SetHint(b.pcHint);
        b.rpButton->SetShowHint(true);
        iLeft += 43;
    }
    // The glyphs are drawn only after the loop, when the buttons and their bitmaps exist.
    DrawMagnifierGlyph(btnZoomIn->Glyph(), true);
    DrawMagnifierGlyph(btnZoomOut->Glyph(), false);
    DrawFindLinesGlyph(btnGo->Glyph());
    DrawAddMeasurementGlyph(btnAddMeasurement->Glyph());

    // Two columns of two check boxes, so that the bar fits the narrowest window.
    chbKeepYAxisFixed = NewCaptioned<TCheckBox>(this, pnlButtons, "keep Y axis scaling fixed", 190, 3, 172, 17, 4);
    // Checked by default; FormShow then reads the stored value, with true again as the default.
    chbKeepYAxisFixed->SetChecked(true);
    chbPhasePlot = NewCaptioned<TCheckBox>(this, pnlButtons, "Phase plot", 190, 21, 172, 17, 5);
    chbIsReferenceSpectrum = NewCaptioned<TCheckBox>(this, pnlButtons, "Reference spectrum", 368, 3, 140, 17, 6);
    chbIsEmissionSpectrum = NewCaptioned<TCheckBox>(this, pnlButtons, "Emission spectrum", 368, 21, 140, 17, 7);
}

void TfrmMain::CreateControlPanel()
{
    pnlControlling = NewPlaced<TPanel>(this, this, 0, 41, 882, 204, 1);
    pnlControlling->SetBevelOuter(bvNone);
    pnlControlling->SetAlign(alTop);

    // Line search: three vertical sliders (top = position 0) with their edits below.
    grbFittingParameters =
        NewCaptioned<TGroupBox>(this, pnlControlling, "  fitting parameters  ", 15, 4, 176, 194, 0);
    lblWidth = NewLabel(this, grbFittingParameters, "Width", 6, 20);
    lblSensitivity = NewLabel(this, grbFittingParameters, "Sensitivity", 58, 20);
    chbOptLevel = NewCaptioned<TCheckBox>(this, grbFittingParameters, "Opt. fit", 114, 18, 60, 17, 6);
    // Tab orders 0 to 3 put each slider before its edit: width slider 0, its edit 1, sensitivity
    // slider 2, its edit 3; the level controls take 6, 7 and 8.
    trbWidth = NewPlaced<TTrackBar>(this, grbFittingParameters, 6, 38, 26, 114, 0);
    trbSensitivity = NewPlaced<TTrackBar>(this, grbFittingParameters, 60, 38, 26, 114, 2);
    trbOptLevel = NewPlaced<TTrackBar>(this, grbFittingParameters, 122, 38, 26, 114, 7);
    for (TTrackBar* p : {trbWidth, trbSensitivity, trbOptLevel}) {
        p->SetOrientation(trVertical);
        p->SetTickMarks(tmBoth);
    }
    // The width runs 0 to 200 with a tick every 10 only until FormShow replaces the maximum
    // through SetMaxWidth, 20 by default.
    trbWidth->SetMax(200);
    trbWidth->SetFrequency(10);
    // Sensitivity runs 0 to 20 with a tick at each step.
    trbSensitivity->SetMax(20);
    trbSensitivity->SetFrequency(1);
    trbOptLevel->SetMax(100);
    trbOptLevel->SetFrequency(5);
    // The level slider starts disabled and without its thumb.
    trbOptLevel->SetEnabled(false);
    trbOptLevel->SetSliderVisible(false);
    lblMax = NewLabel(this, grbFittingParameters, "max", 33, 40);
    lblMin = NewLabel(this, grbFittingParameters, "min", 33, 136);
    lblMax2 = NewLabel(this, grbFittingParameters, "max", 87, 40);
    lblMin2 = NewLabel(this, grbFittingParameters, "min", 87, 136);
    edWidth = NewEdit(this, grbFittingParameters, "", 6, 160, 46, 21, 1);
    edSensitivity = NewEdit(this, grbFittingParameters, "", 60, 160, 46, 21, 3);
    edLevel = NewEdit(this, grbFittingParameters, "", 114, 160, 46, 21, 8);

    grbSpectraList = NewCaptioned<TGroupBox>(this, pnlControlling, "  loaded spectra  ", 206, 4, 96, 194, 1);
    lsbSpectra = NewPlaced<TListBox>(this, grbSpectraList, 6, 20, 84, 164, 0);
    // Several spectra can be selected at once, and the list opens the same popup menu as the
    // spectrum plot.
    lsbSpectra->SetMultiSelect(true);
    lsbSpectra->SetPopupMenu(popSpectra);

    pgcMisc = NewPlaced<TPageControl>(this, pnlControlling, 317, 4, 550, 194, 2);
    tbsSpectralLines = NewPage(this, pgcMisc, "Spectral lines");
    lsbSpectralLines = NewPlaced<TListBox>(this, tbsSpectralLines, 6, 6, 522, 150, 0);
    tbsMatrix = NewPage(this, pgcMisc, "Table of radial velocities");
    stgMatrix = NewGrid(this, tbsMatrix, 6, 6, 522, 150);
    // Eight columns and three rows, of which two rows are fixed headers and the first column a
    // fixed label column, so a fresh table shows one empty data row.
    stgMatrix->SetColCount(8);
    stgMatrix->SetRowCount(3);
    stgMatrix->SetFixedRows(2);
    stgMatrix->SetFixedCols(1);
    stgMatrix->SetDefaultColWidth(80);
    stgMatrix->SetColWidths(0, 96);
    // Without goEditing the cells cannot be typed into; the user can select ranges and resize
    // columns.
    stgMatrix->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing);
    stgMatrix->SetPopupMenu(popMatrix);
    tbsOrbitalElements = NewPage(this, pgcMisc, "Orbital elements");
    // Two 2 x 6 grids without scroll bars, the second 11 pixels right of the first (6 + 178 + 11 =
    // 195), a gap that FormResize keeps when it widens the second.
    stgOrbitalElements1 = NewGrid(this, tbsOrbitalElements, 6, 6, 178, 114);
    stgOrbitalElements2 = NewGrid(this, tbsOrbitalElements, 195, 6, 333, 114);
    for (TStringGrid* p : {stgOrbitalElements1, stgOrbitalElements2}) {
        p->SetColCount(2);
        p->SetRowCount(6);
        p->SetColWidths(0, 96);
        p->SetColWidths(1, 80);
        p->SetScrollBars(ssNone);
    }
    // The doubled ampersand shows one "&" in the tab instead of marking an accelerator key.
    tbsResiduals = NewPage(this, pgcMisc, "RV values && Residuals");
    stgResiduals = NewGrid(this, tbsResiduals, 6, 6, 522, 150);
    stgResiduals->SetColCount(4);
    const int aiResidualWidths[] = {50, 80, 80, 80};
    for (int i = 0; i < 4; ++i) stgResiduals->SetColWidths(i, aiResidualWidths[i]);
    // The table of radial velocities is the page shown first.
    pgcMisc->SetActivePage(tbsMatrix);
}

void TfrmMain::CreateGraphicsPanel()
{
    pnlGraphics = NewPlaced<TPanel>(this, this, 0, 245, 882, 270, 2);
    pnlGraphics->SetBevelOuter(bvNone);
    pnlGraphics->SetAlign(alClient);

    pgcGraph = NewPlaced<TPageControl>(this, pnlGraphics, 13, 10, 856, 242, 0);
    tbsSpectrum = NewPage(this, pgcGraph, " Spectrum ");
    pnlPlot = NewPlotPanel(this, tbsSpectrum);
    scbClipping = NewPlaced<TScrollBar>(this, pnlPlot, 0, 160, 640, 17, 0);
    // The scroll bar lies along the bottom of the plot panel, and the image created after it fills
    // what remains above; it is kept out of the tab order.
    scbClipping->SetAlign(alBottom);
    scbClipping->SetParams(475, 1, 1000);
    scbClipping->SetPageSize(50);
    scbClipping->SetSmallChange(10);
    scbClipping->SetLargeChange(100);
    scbClipping->SetTabStop(false);
    imgPlot = NewFillingImage(this, pnlPlot);
    // The plot opens the same popup menu as the spectra list.
    imgPlot->SetPopupMenu(popSpectra);

    // The other four pages each hold a plot panel with one filling image, with neither popup menu
    // nor scroll bar.
    tbsRVGraph = NewPage(this, pgcGraph, " Radial velocity graph ");
    pnlRVGraph = NewPlotPanel(this, tbsRVGraph);
    imgRVGraph = NewFillingImage(this, pnlRVGraph);
    tbsCCTemplate = NewPage(this, pgcGraph, " CC Template ");
    pnlCCTemplate = NewPlotPanel(this, tbsCCTemplate);
    imgCCTemplate = NewFillingImage(this, pnlCCTemplate);
    tbsCCDetail = NewPage(this, pgcGraph, " CC Detail ");
    pnlCCDetail = NewPlotPanel(this, tbsCCDetail);
    imgCCDetail = NewFillingImage(this, pnlCCDetail);
    tbsCCFunction = NewPage(this, pgcGraph, " CC Function ");
    pnlCCFunction = NewPlotPanel(this, tbsCCFunction);
    imgCCFunction = NewFillingImage(this, pnlCCFunction);
    pgcGraph->SetActivePage(tbsSpectrum);
}

void TfrmMain::CreateStatusBars()
{
    // Bottom-aligned panels stack by their position: the larger one goes to the bottom.
    stbProvideStateInformation = NewStatusBar(this, this, 900, 22, pnlStatusBar1);
    // Labels at indexes 0, 2, 5, 7 and 9, values at 1 (selected line), 3 and 4 (date and time), 6
    // and 8 (right ascension and declination) and 10 (inertial lines file).
    AddStatusPanel(stbProvideStateInformation, 100, "   wavelength");
    AddStatusPanel(stbProvideStateInformation, 60);
    AddStatusPanel(stbProvideStateInformation, 140, "observation time ");
    AddStatusPanel(stbProvideStateInformation, 75);
    AddStatusPanel(stbProvideStateInformation, 65);
    AddStatusPanel(stbProvideStateInformation, 50, "RA");
    AddStatusPanel(stbProvideStateInformation, 50);
    AddStatusPanel(stbProvideStateInformation, 50, "Decl.");
    AddStatusPanel(stbProvideStateInformation, 50);
    AddStatusPanel(stbProvideStateInformation, 110, "inertial lines file");
    AddStatusPanel(stbProvideStateInformation, 50);

    // Panel 1 holds the topocentric correction from ShowRVCorrection and panel 5 the calibration
    // file name from UpdateControlStates; panel 3 is an empty label panel.
    stbOrlimb = NewStatusBar(this, this, 1000, 23, pnlStatusBar2);
    AddStatusPanel(stbOrlimb, 140, "   Topocentric correction");
    AddStatusPanel(stbOrlimb, 100);
    AddStatusPanel(stbOrlimb, 60, "    km / s");
    AddStatusPanel(stbOrlimb, 50, "");
    AddStatusPanel(stbOrlimb, 120, "    Calibration lines file");
    AddStatusPanel(stbOrlimb, 50);
}

void TfrmMain::CreateFileDialogs()
{
    // Creates a dialog of whatever type the member points to, owned by the form; only save dialogs
    // get ofOverwritePrompt, so saving over an existing file asks first.
    auto NewDialog = [this](auto*& rpDialog, const char* pcTitle, const char* pcFilter, const char* pcExtension) {
        using TDialog = std::remove_reference_t<decltype(*rpDialog)>;
        rpDialog = new TDialog(this);
        rpDialog->SetTitle(pcTitle);
        rpDialog->SetFilter(pcFilter);
        rpDialog->SetDefaultExt(pcExtension);
        if (rpDialog->IsSaveDialog()) rpDialog->SetOptions(rpDialog->Options() | ofOverwritePrompt);
    };
    const char* const pcAll = "All files (*.*)|*.*";
    const char* const pcText = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
    const char* const pcMatrix = "Matrix files (*.mtx)|*.mtx|All files (*.*)|*.*";
    NewDialog(dlgOpenSpectrum, "Load spectrum", pcAll, "*.txt");
    NewDialog(dlgSaveBitmap, "Save spectrum as bitmap", "Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*", "*.bmp");
    NewDialog(dlgSaveSpectrum, "Export measurements to text file", pcText, "*.txt");
    NewDialog(dlgOpenInitialLinesFile, "", "", "*.txt");
    NewDialog(dlgOpenMatrix, "Load matrix", pcMatrix, "*.mtx");
    NewDialog(dlgSaveMatrix, "Save matrix", pcMatrix, "*.mtx");
    NewDialog(dlgDumpMatrix, "Export measurements to text file", pcText, "*.txt");
    NewDialog(dlgExportMatrix, "Export matrix", "text files (*.txt)|*.txt|All files (*.*)|*.*", "*.mtx");
    NewDialog(dlgExportElements, "Export orbital elements", pcText, "*.txt");
    NewDialog(dlgImportRVFile, "Import external RV values", "ASCII Text files (*.txt)|*.txt|All files (*.*)|*.*",
              "*.txt");
    NewDialog(dlgOpenTemplate, "Load template", pcAll, "*.txt");
    NewDialog(dlgOpenCCParams, "Load cross correlation parameter set", pcAll, "*.txt");
    NewDialog(dlgSaveCCParams, "Save cross correlation parameter set", pcText, "*.txt");
}

void TfrmMain::ConnectFrameEvents()
{
    // Only the frame, page change, Exit, About and manual handlers are connected here; the other
    // commands get theirs from the Connect calls after this one in the constructor.
    OnShow = MakeEvent(this, &TfrmMain::FormShow);
    OnClose = MakeEvent(this, &TfrmMain::FormClose);
    OnResize = MakeEvent(this, &TfrmMain::FormResize);
    pgcGraph->OnChange = MakeEvent(this, &TfrmMain::pgcGraphChange);
    mniExit->OnClick = MakeEvent(this, &TfrmMain::mniExitClick);
    mniAbout->OnClick = MakeEvent(this, &TfrmMain::mniAboutClick);
    mniHandbookGerman->OnClick = MakeEvent(this, &TfrmMain::mniHandbookGermanClick);
    mniTutorialGerman->OnClick = MakeEvent(this, &TfrmMain::mniTutorialGermanClick);
    mniHandbookEnglish->OnClick = MakeEvent(this, &TfrmMain::mniHandbookEnglishClick);
    mniTutorialEnglish->OnClick = MakeEvent(this, &TfrmMain::mniTutorialEnglishClick);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TfrmMain::FormShow(TObject*)
{
    {
        // The INI file lives in an inner block, so its object is gone before the line lists are
        // loaded and ReadIniString opens the file again.
        TIniFile oIni(GetIniFileName());
        // Each key falls back to the current value, so a missing key keeps the constructor's
        // bounds.
        SetTop(oIni.ReadInteger("FormSettings", "Top", Top()));
        SetLeft(oIni.ReadInteger("FormSettings", "Left", Left()));
        SetHeight(oIni.ReadInteger("FormSettings", "Height", Height()));
        SetWidth(oIni.ReadInteger("FormSettings", "Width", Width()));
        // The maximum first, so that a stored position beyond it is clamped.
        SetMaxWidth(oIni.ReadInteger("ExtremaDeterminationSettings", "MaxIntervallWidth", 20));
        trbSensitivity->SetPosition(oIni.ReadInteger("ExtremaDeterminationSettings", "Sensitivity", 0));
        // With no stored maximum the width slider runs 0 to 20 with a tick every 1, so a stored
        // IntervallWidth of 35 ends at 20.
        trbWidth->SetPosition(oIni.ReadInteger("ExtremaDeterminationSettings", "IntervallWidth", 0));
        chbKeepYAxisFixed->SetChecked(oIni.ReadBool("GraphicsSettings", "KeepYAxisFixed", true));
    }

    // A missing key gives LinesX.txt from ReadIniString, so the first start looks for that name
    // relative to the current folder.
    const AnsiString sInertialLinesFile = ReadIniString("Paths", "InertialLinesFilePath");
    if (m_oMatrix.LoadInertialLines(sInertialLinesFile.c_str())) {
        // The project file names the list its line keys refer to, as after the lines command.
        m_oMatrix.SetFileName(GetFileName(sInertialLinesFile).c_str());
    } else {
        Application->MessageBox("Inertial spectral lines file (e.g. LinesX.txt) not found!\n\rPlease select a different one.",
                                "Error!", MB_OK | MB_ICONEXCLAMATION);
        // The lines command lets the user pick another file; FormShow goes on afterwards whether
        // or not one was chosen.
        mniLoadInertialLineDataClick(this);
    }
    // Unlike the inertial path, a missing calibration path gets no file name default, only ".",
    // and its file name is shown by UpdateControlStates rather than here.
    if (!m_oCalibration.LoadInertialLines(ReadIniString("Paths", "CalibrationFilePath").c_str())) {
        Application->MessageBox("Calibration reference file (e.g. Neon.txt) not found!\n\rPlease select a different one.",
                                "Error!", MB_OK | MB_ICONEXCLAMATION);
        mniOpenCalibrationReferenceClick(this);
    }
    // The laboratory command may have chosen another file.
    stbProvideStateInformation->Panels()->Items(10)->SetText(GetFileName(ReadIniString("Paths", "InertialLinesFilePath")));

    SetCaption(AnsiString("Tombasil ") + VERSION_TEXT);
    // Commands are enabled only now, after the settings and both line lists are in place.
    UpdateControlStates();
}

void TfrmMain::WriteWindowSettings()
{
    TIniFile oIni(GetIniFileName());
    oIni.WriteInteger("FormSettings", "Top", Top());
    oIni.WriteInteger("FormSettings", "Left", Left());
    oIni.WriteInteger("FormSettings", "Height", Height());
    oIni.WriteInteger("FormSettings", "Width", Width());
    // Writes the same keys FormShow reads, including the slider's current maximum, so the next
    // start restores both the range and the position within it.
    oIni.WriteInteger("ExtremaDeterminationSettings", "IntervallWidth", trbWidth->Position());
    oIni.WriteInteger("ExtremaDeterminationSettings", "MaxIntervallWidth", trbWidth->Max());
    oIni.WriteInteger("ExtremaDeterminationSettings", "Sensitivity", trbSensitivity->Position());
    oIni.WriteBool("GraphicsSettings", "KeepYAxisFixed", chbKeepYAxisFixed->Checked());
}

void TfrmMain::FormClose(TObject*, TCloseAction&)
{
    WriteWindowSettings();

    // The active spectrum pointer is cleared before its container is deleted, and an empty
    // container replaces it, so the form still holds a valid container after closing.
    m_pActiveSpectrum = nullptr;
    delete m_pSpectrumContainer;
    m_pSpectrumContainer = new CSpectrumContainer();
    // The list of spectra is emptied to match the new container.
    lsbSpectra->Clear();

    // The observer who wants the table saved is asked again until it is saved or given up.
    try {
        // AskToSaveMatrix is called until it returns true; an exception from it leaves the loop
        // and is swallowed, so FormClose returns normally.
        while (!AskToSaveMatrix()) {
        }
    } catch (Exception&) {
    }
}

void TfrmMain::FormResize(TObject*)
{
    // Sizes follow the enclosing panels: with pnlGraphics at 882 x 270 the graph pages become 856
    // x 242 and the spectrum panel 826 x 188.
    pgcGraph->SetWidth(pnlGraphics->Width() - 26);
    pgcGraph->SetHeight(pnlGraphics->Height() - 28);
    pnlPlot->SetWidth(pgcGraph->Width() - 30);
    pnlPlot->SetHeight(pgcGraph->Height() - 54);
    // The side pages take the width left after the two group boxes and 60 pixels of margins: 882 -
    // 176 - 96 - 60 = 550, the width they are created with.
    pgcMisc->SetWidth(pnlControlling->Width() - grbFittingParameters->Width() - grbSpectraList->Width() - 60);
    // The table and lines list stay 28 narrower than their pages: 522 at 550.
    stgMatrix->SetWidth(pgcMisc->Width() - 28);
    lsbSpectralLines->SetWidth(pgcMisc->Width() - 28);
    // Keeps the 11-pixel gap between the two elements grids: 522 - 178 - 11 = 333, their starting
    // width.
    stgOrbitalElements2->SetWidth(stgMatrix->Width() - stgOrbitalElements1->Width() - 11);
    stgResiduals->SetWidth(stgMatrix->Width());
    // The other four plot panels copy the spectrum panel's size, so all five graph pages match.
    for (TPanel* p : {pnlRVGraph, pnlCCTemplate, pnlCCDetail, pnlCCFunction}) {
        p->SetWidth(pnlPlot->Width());
        p->SetHeight(pnlPlot->Height());
    }

    // Each plot that holds data is redrawn at its new size; the radial velocity curve and the CC
    // detail only when their page is the active one.
    if (m_pActiveSpectrum != nullptr) RedrawActiveSpectrum();
    if (m_pCCTemplate != nullptr) DrawSpectrum(m_pCCTemplate, imgCCTemplate, true, true);
    if (m_pCCFunction != nullptr) DrawSpectrum(m_pCCFunction, imgCCFunction, true, true);
    if (pgcGraph->ActivePage() == tbsRVGraph) {
        // On the radial velocity page the command states are refreshed before the curve is drawn.
        UpdateControlStates();
        DrawRVCurve();
    }
    if (pgcGraph->ActivePage() == tbsCCDetail && m_pCCDetail != nullptr) DrawSpectrum(m_pCCDetail, imgCCDetail, true, true);
}

void TfrmMain::pgcGraphChange(TObject* Sender)
{
    // A page change redraws as a resize does, so the page brought to the front gets the curve or
    // detail that FormResize draws only for the active page.
    FormResize(Sender);
}

// Installed as the application's exception handler by the constructor and detached by the
// destructor; it does nothing with the exception it is given.
void TfrmMain::OnException(TObject*, Exception*)
{
    // The command ends where it failed, without a message.
}

// ---------------------------------------------------------------------------------------------
// Status panels

AnsiString TfrmMain::FormatSelectedLine(double c1, double c2, bool bIsDouble, const char* pcNearestName,
                                        double fNearestWavelength)
{
    // A double line shows both centres, e.g. c1 = 6562.81 and c2 = 6563.4 give "
    // 6562.810/6563.400"; %7.3f pads shorter values to seven characters.
    AnsiString sText = bIsDouble ? Format(" %7.3f/%7.3f", c1, c2) : Format(" %7.3f", c1);
    // With a name, e.g. "Fe" at 5270.4, the text gains ";Fe (5270.400)".
    if (pcNearestName != nullptr) sText += AnsiString(";") + pcNearestName + Format(" (%7.3f)", fNearestWavelength);
    return sText;
}

void TfrmMain::ShowSelectedLineInfo()
{
    // With no active spectrum the panel keeps its text; with a spectrum but no selected line
    // (index below 0) it is emptied.
    if (m_pActiveSpectrum == nullptr) return;
    TStatusPanel* pPanel = stbProvideStateInformation->Panels()->Items(1);
    const long s = m_pActiveSpectrum->GetSelectedSpectralLine();
    if (s < 0) {
        pPanel->SetText("");
        return;
    }
    const double c1 = m_pActiveSpectrum->GetSpectralLineCenter1(s);
    bool bIsDouble = false;
    // GetSpectralLineCenter2 sets bIsDouble through its reference, which decides between one
    // centre and two in the text.
    const double c2 = m_pActiveSpectrum->GetSpectralLineCenter2(s, bIsDouble);
    // An identified line names the nearest laboratory line, even when it was identified
    // with another one.
    long lIndex = 0;
    double fWavelength = 0;
    char acName[CInertialLines::NAME_SIZE] = "";
    // && calls GetNearestSpectralLine first, which fills fWavelength and acName, and only then
    // checks that the line is identified at all (index 0 or more); both must hold for a name to
    // show.
    const bool bNamed = m_oMatrix.GetNearestSpectralLine(c1, lIndex, fWavelength, acName) &&
                        m_pActiveSpectrum->GetInertialLineIndex(s) >= 0;
    pPanel->SetText(FormatSelectedLine(c1, c2, bIsDouble, bNamed ? acName : nullptr, fWavelength));
}

void TfrmMain::ShowObservationTime()
{
    double fJulianDate = 0;
    if (m_pActiveSpectrum != nullptr && m_pActiveSpectrum->GetObservationTime(fJulianDate)) {
        // The Julian date is converted to calendar fields; panel 3 gets day.month.year, panel 4
        // hours:minutes.
        const SCalendarDate oDate = m_oJulianDate.JulianDateToCalendar(fJulianDate);
        stbProvideStateInformation->Panels()->Items(3)->SetText(
            Format("%02.0f.%02d.%4d", static_cast<double>(oDate.m_fDay), static_cast<int>(oDate.m_lMonth),
                   static_cast<int>(oDate.m_lYear)));
        // Whole minutes: 59.7 minutes show as 60.
        stbProvideStateInformation->Panels()->Items(4)->SetText(
            Format("%02.0f:%02.0f", static_cast<double>(oDate.m_fHours), static_cast<double>(oDate.m_fMinutes)));
        // The correction depends on the time, so it is refreshed together with it.
        ShowRVCorrection();
    } else {
        // Without an active spectrum or without a time, the date, time and correction panels are
        // all emptied.
        stbProvideStateInformation->Panels()->Items(3)->SetText("");
        stbProvideStateInformation->Panels()->Items(4)->SetText("");
        stbOrlimb->Panels()->Items(1)->SetText("");
    }
}

void TfrmMain::ShowObjectCoordinates()
{
    // The correction needs the coordinates too, so it is refreshed or emptied together with them.
    if (m_oMatrix.AreObjectCoordinatesSet()) {
        double fRightAscensionHours, fRightAscensionMinutes, fDeclinationDegrees, fDeclinationMinutes;
        m_oMatrix.GetObjectCoordinates(fRightAscensionHours, fRightAscensionMinutes, fDeclinationDegrees,
                                       fDeclinationMinutes);
        // Right ascension as hours and minutes, e.g. 5 and 35.4 give " 5h35'".
        stbProvideStateInformation->Panels()->Items(6)->SetText(
            Format("%2.0fh%02.0f'", fRightAscensionHours, fRightAscensionMinutes));
        // 0xB0 is the degree sign of the 8-bit texts.
        stbProvideStateInformation->Panels()->Items(8)->SetText(
            Format("%3.0f\xB0%02.0f'", fDeclinationDegrees, fDeclinationMinutes));
        ShowRVCorrection();
    } else {
        stbProvideStateInformation->Panels()->Items(6)->SetText("");
        stbProvideStateInformation->Panels()->Items(8)->SetText("");
        stbOrlimb->Panels()->Items(1)->SetText("");
    }
}

void TfrmMain::ShowRVCorrection()
{
    double fJulianDate = 0;
    if (m_pActiveSpectrum != nullptr && m_pActiveSpectrum->GetObservationTime(fJulianDate) &&
        m_oMatrix.AreObjectCoordinatesSet()) {
        // The correction alone: that of a velocity of 0 km/s.
        const long double fCorrection = m_oMatrix.CorrectRadialVelocity(0.0L, fJulianDate);
        stbOrlimb->Panels()->Items(1)->SetText(Format("%6.2f", static_cast<double>(fCorrection)));
    } else {
        stbOrlimb->Panels()->Items(1)->SetText("");
    }
}

void TfrmMain::ShowInertialLinesFileName()
{
    char acFileName[CInertialLines::NAME_SIZE] = "";
    // The name is the one FormShow gives the table after a successful load of the inertial lines.
    m_oMatrix.GetFileName(acFileName);
    stbProvideStateInformation->Panels()->Items(10)->SetText(acFileName);
}

void TfrmMain::UpdateControlStates()
{
    const bool bOptimized = m_oOrbitalElements.IsOptimized();
    mniExportElements->SetEnabled(bOptimized);
    mniExportResiduals->SetEnabled(bOptimized);
    chbPhasePlot->SetEnabled(bOptimized);

    const bool bParametersSet = g_oCrossCorrelation.AreParametersSet();
    // Running the cross correlation needs parameters, an active spectrum and a template together;
    // opening parameters needs only a template.
    mniRunCC->SetEnabled(bParametersSet && m_pActiveSpectrum != nullptr && m_pCCTemplate != nullptr);
    mniSaveCCParams->SetEnabled(bParametersSet);
    mniOpenCCParams->SetEnabled(m_pCCTemplate != nullptr);

    CMeasuredDataArray oData;
    // The data points are counted on a copy of the fit's data; period search needs more than 10,
    // so 11 points enable it.
    const long lDataPoints = m_oOrbitalElements.CopyDataArray(oData).GetArraySize();
    mniPDM->SetEnabled(lDataPoints > 10);

    // Offered also where no row holds a velocity (spectra added with no line identified) or a
    // closed project left the fit configured: the command then tells that there is nothing to fit.
    long lRows = 0, lColumns = 0;
    m_oMatrix.GetDimension(lRows, lColumns);
    mniCalculateElements->SetEnabled(lRows >= 1 || m_oOrbitalElements.GetNumberParameters() > 0);

    UpdateResidualsGrid();
    UpdateSpectrumKindControls();

    // The calibration file name is read from the INI file again on each call, so the panel shows
    // whatever path is stored now.
    stbOrlimb->Panels()->Items(5)->SetText(GetFileName(ReadIniString("Paths", "CalibrationFilePath")));
}

void TfrmMain::SetMaxWidth(int n)
{
    trbWidth->SetMax(n);
    // The tick spacing is a twentieth of the range by integer division: 20 gives 1, 200 gives 10,
    // and any maximum below 20 gives 0.
    trbWidth->SetFrequency(n / 20);
}

// ---------------------------------------------------------------------------------------------
// INI file

AnsiString TfrmMain::GetIniFileName() const
{
    // Every INI read and write in this file goes through this one name.
    return TombasilIniFileName();
}

AnsiString TfrmMain::ReadIniString(const AnsiString& sSection, const AnsiString& sKey) const
{
    // A missing key reads as "."; only the inertial lines path turns that into LinesX.txt, so
    // every other key passes "." on to its caller.
    AnsiString sValue = TIniFile(GetIniFileName()).ReadString(sSection, sKey, ".");
    if (sKey == "InertialLinesFilePath" && sValue == ".") sValue = "LinesX.txt";
    return sValue;
}

void TfrmMain::WriteIniString(const AnsiString& sSection, const AnsiString& sKey, const AnsiString& sValue)
{
    // Opens the INI file for this one write; each call opens it anew.
    TIniFile(GetIniFileName()).WriteString(sSection, sKey, sValue);
}

// ---------------------------------------------------------------------------------------------
// Help

void TfrmMain::mniExitClick(TObject*)
{
    // Close raises the form's close, which runs FormClose: settings are written and the table save
    // is asked for.
    Close();
}

void TfrmMain::mniAboutClick(TObject*)
{
    // Shown modally, so the main window waits until the help form is closed.
    frmHelp->ShowModal();
}

// The manuals are looked up in the current folder; a missing one gives no message.
void TfrmMain::mniHandbookGermanClick(TObject*)
{
    // The fifth argument, ".", is the working folder, and the file opens in whatever program the
    // shell has for .pdf files.
    ShellExecute(this, "open", "Tombasil-Handbuch.pdf", "", ".", SW_SHOW);
}

void TfrmMain::mniTutorialGermanClick(TObject*)
{
    ShellExecute(this, "open", "Tombasil-Referenz.pdf", "", ".", SW_SHOW);
}

void TfrmMain::mniHandbookEnglishClick(TObject*)
{
    // The English items are disabled in CreateMenus, so this handler stays connected but cannot be
    // reached from the menu while they are.
    ShellExecute(this, "open", "Tombasil-Manual.pdf", "", ".", SW_SHOW);
}

void TfrmMain::mniTutorialEnglishClick(TObject*)
{
    ShellExecute(this, "open", "Tombasil-Reference.pdf", "", ".", SW_SHOW);
}
