// The main window of Tombasil: it owns the observer's working data (the loaded spectra, the
// table of radial velocities, the calibration, the orbit fit and the cross-correlation
// spectra), carries every menu command and shows the state in two status bars.
//
// The class's code is split by area: FormMain.cpp (frame: controls, layout, life cycle,
// status panels, enabling, INI helpers, help), FormMainSpectra.cpp (spectrum commands),
// FormMainTable.cpp (table and line-list commands), and one file per further area.
#pragma once

#include <vector>

#include "analysis/CalibrationClass.h"
#include "analysis/MatrixClass.h"
#include "analysis/OrbitalElementsClass.h"
#include "analysis/SpectrumClass.h"
#include "analysis/SpectrumContainerClass.h"
#include "foundation/astronomy/JulianDateClass.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ComCtrls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Grids.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"

// Tests reach the private state through this one friend.
struct TfrmMainProbe;

class TfrmMain : public TForm {
public:
    // --- Tool bar ---
    TPanel* pnlButtons;
    TBitBtn* btnZoomIn;
    TBitBtn* btnZoomOut;
    TBitBtn* btnGo;
    TBitBtn* btnAddMeasurement;
    TCheckBox* chbKeepYAxisFixed;
    TCheckBox* chbIsReferenceSpectrum;
    TCheckBox* chbIsEmissionSpectrum;
    TCheckBox* chbPhasePlot;

    // --- Control panel ---
    TPanel* pnlControlling;
    TGroupBox* grbFittingParameters;
    TLabel* lblWidth;
    TLabel* lblSensitivity;
    TLabel* lblMax;
    TLabel* lblMax2;
    TLabel* lblMin;
    TLabel* lblMin2;
    TTrackBar* trbWidth;
    TTrackBar* trbSensitivity;
    TTrackBar* trbOptLevel;
    TCheckBox* chbOptLevel;
    TEdit* edWidth;
    TEdit* edSensitivity;
    TEdit* edLevel;
    TGroupBox* grbSpectraList;
    TListBox* lsbSpectra;
    TPageControl* pgcMisc;
    TTabSheet* tbsSpectralLines;
    TListBox* lsbSpectralLines;
    TTabSheet* tbsMatrix;
    TStringGrid* stgMatrix;
    TTabSheet* tbsOrbitalElements;
    TStringGrid* stgOrbitalElements1;
    TStringGrid* stgOrbitalElements2;
    TTabSheet* tbsResiduals;
    TStringGrid* stgResiduals;

    // --- Graphics panel ---
    TPanel* pnlGraphics;
    TPageControl* pgcGraph;
    TTabSheet* tbsSpectrum;
    TPanel* pnlPlot;
    TImageControl* imgPlot;
    TScrollBar* scbClipping;
    TTabSheet* tbsRVGraph;
    TPanel* pnlRVGraph;
    TImageControl* imgRVGraph;
    TTabSheet* tbsCCTemplate;
    TPanel* pnlCCTemplate;
    TImageControl* imgCCTemplate;
    TTabSheet* tbsCCDetail;
    TPanel* pnlCCDetail;
    TImageControl* imgCCDetail;
    TTabSheet* tbsCCFunction;
    TPanel* pnlCCFunction;
    TImageControl* imgCCFunction;

    // --- Status bars ---
    TPanel* pnlStatusBar1;
    TStatusBar* stbProvideStateInformation;
    TPanel* pnlStatusBar2;
    TStatusBar* stbOrlimb;

    // --- Main menu ---
    TMainMenu* menMain;
    TMenuItem* mniProject;
    TMenuItem* mniLoadSpectrum;
    TMenuItem* mniLoadMatrix;
    TMenuItem* mniSaveMatrix;
    TMenuItem* mniClearMatrix;
    TMenuItem* mniImportRadVelocities;
    TMenuItem* mniDumpMatrix;
    TMenuItem* mniExportResults;
    TMenuItem* mniSaveAsBitmap;
    TMenuItem* mniPrintSpectrum;
    TMenuItem* mniExit;
    TMenuItem* mniEdit;
    TMenuItem* mniClearSingleRow;
    TMenuItem* Clearsinglecolumn1;
    TMenuItem* CleartableofRV1;
    TMenuItem* mniCalibration;
    TMenuItem* mniOpenCalibrationReference;
    TMenuItem* mniSaveSpectrum;
    TMenuItem* mniClearReferences;
    TMenuItem* mniSettings;
    TMenuItem* mniTimeStamp2;
    TMenuItem* mniObjectCoordinates;
    TMenuItem* mniObserverCoordinates;
    TMenuItem* mniMiscSettings;
    TMenuItem* mniCalculation;
    TMenuItem* mniLoadInertialLineData;
    TMenuItem* mniIsReferenceSpectrum;
    TMenuItem* mniIsEmissionSpectrum;
    TMenuItem* mniFindSpectralLines;
    TMenuItem* mniAddToMatrix;
    TMenuItem* mniOptimizeFit;
    TMenuItem* mniCrossCorrelation;
    TMenuItem* mniOpenCCTemplate;
    TMenuItem* mniOpenCCParams;
    TMenuItem* mniNewCCParams;
    TMenuItem* mniSaveCCParams;
    TMenuItem* mniRunCC;
    TMenuItem* mniOrbitalElements;
    TMenuItem* mniCalculateElements;
    TMenuItem* mniExportElements;
    TMenuItem* mniExportResiduals;
    TMenuItem* mniPDM;
    TMenuItem* mniHelp;
    TMenuItem* mniHandbookEnglish;
    TMenuItem* mniHandbookGerman;
    TMenuItem* mniTutorialEnglish;
    TMenuItem* mniTutorialGerman;
    TMenuItem* mniAbout;

    // --- Pop-up menu of the spectrum list and the plot ---
    TPopupMenu* popSpectra;
    TMenuItem* mniRemove;
    TMenuItem* cmniIsReferenceSpectrum;
    TMenuItem* cmniIsEmissionSpectrum;
    TMenuItem* mniCalibrate;
    TMenuItem* mniIdentifyWithSpecial;
    TMenuItem* mniIdentifyWithAny;
    TMenuItem* mniIdentifyInertialLine;
    TMenuItem* mniOptimizeLine;
    TMenuItem* mniTimeStamp;
    TMenuItem* mniRemoveFromMatrix;

    // --- Pop-up menu of the table ---
    TPopupMenu* popMatrix;
    TMenuItem* mniRemoveEvaluation;
    TMenuItem* mniRemoveSingleColumn;
    TMenuItem* mniClearSingleCell;
    TMenuItem* mniClearMatrix2;
    TMenuItem* mniSpecifyObjectCoordinates;

    // --- File dialogs ---
    TOpenDialog* dlgOpenSpectrum;
    TSaveDialog* dlgSaveBitmap;
    TSaveDialog* dlgSaveSpectrum;
    TOpenDialog* dlgOpenInitialLinesFile;
    TOpenDialog* dlgOpenMatrix;
    TSaveDialog* dlgSaveMatrix;
    TSaveDialog* dlgDumpMatrix;
    TSaveDialog* dlgExportMatrix;
    TSaveDialog* dlgExportElements;
    TOpenDialog* dlgImportRVFile;
    TOpenDialog* dlgOpenTemplate;
    TOpenDialog* dlgOpenCCParams;
    TSaveDialog* dlgSaveCCParams;

    explicit TfrmMain(TComponent* AOwner);
    ~TfrmMain() override;

    // --- Event handlers: window life cycle and help ---
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void pgcGraphChange(TObject* Sender);
    void mniExitClick(TObject* Sender);
    void mniAboutClick(TObject* Sender);
    void mniHandbookGermanClick(TObject* Sender);
    void mniTutorialGermanClick(TObject* Sender);
    void mniHandbookEnglishClick(TObject* Sender);
    void mniTutorialEnglishClick(TObject* Sender);
    // The application's exception event: every exception that escapes a command ends up
    // here and is dropped.
    void OnException(TObject* Sender, Exception* E);

    // --- Spectrum commands ---
    void mniLoadSpectrumClick(TObject* Sender);
    void lsbSpectraClick(TObject* Sender);
    void mniRemoveClick(TObject* Sender);
    void mniIsReferenceSpectrumClick(TObject* Sender);
    void mniIsEmissionSpectrumClick(TObject* Sender);
    void chbIsReferenceSpectrumClick(TObject* Sender);
    void chbIsEmissionSpectrumClick(TObject* Sender);
    void btnZoomInClick(TObject* Sender);
    void btnZoomOutClick(TObject* Sender);
    void scbClippingChange(TObject* Sender);
    void chbKeepYAxisFixedClick(TObject* Sender);
    void mniPrintSpectrumClick(TObject* Sender);
    void mniSaveAsBitmapClick(TObject* Sender);
    void mniClearReferencesClick(TObject* Sender);

    // --- Line search and line commands ---
    void mniFindSpectralLinesClick(TObject* Sender);
    void imgPlotMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void popSpectraPopup(TObject* Sender);
    void mniIdentifyWithSpecialClick(TObject* Sender);
    void mniIdentifyWithAnyClick(TObject* Sender);
    void mniOptimizeLineClick(TObject* Sender);
    void chbOptLevelClick(TObject* Sender);
    void trbOptLevelEnter(TObject* Sender);
    void edLevelEnter(TObject* Sender);
    void edLevelExit(TObject* Sender);
    void trbWidthChange(TObject* Sender);
    void edWidthChange(TObject* Sender);
    void trbWidthEnter(TObject* Sender);
    void edWidthEnter(TObject* Sender);
    void trbSensitivityChange(TObject* Sender);
    void edSensitivityExit(TObject* Sender);
    void trbSensitivityEnter(TObject* Sender);
    void edSensitivityEnter(TObject* Sender);
    void mniTimeStampClick(TObject* Sender);
    void mniMiscSettingsClick(TObject* Sender);
    void mniIdentifyInertialLineClick(TObject* Sender);
    void mniCalibrateClick(TObject* Sender);
    void mniSaveSpectrumClick(TObject* Sender);

    // --- Table commands ---
    void btnAddMeasurementClick(TObject* Sender);
    void mniRemoveEvaluationClick(TObject* Sender);
    void mniRemoveSingleColumnClick(TObject* Sender);
    void mniClearSingleCellClick(TObject* Sender);
    void mniClearMatrixClick(TObject* Sender);
    void mniRemoveFromMatrixClick(TObject* Sender);
    void mniLoadInertialLineDataClick(TObject* Sender);
    void mniOpenCalibrationReferenceClick(TObject* Sender);
    void mniLoadMatrixClick(TObject* Sender);
    void mniSaveMatrixClick(TObject* Sender);
    void mniDumpMatrixClick(TObject* Sender);
    void mniExportResultsClick(TObject* Sender);
    void mniObjectCoordinatesClick(TObject* Sender);
    void mniObserverCoordinatesClick(TObject* Sender);
    void stgMatrixDrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);

    // --- Orbit, residual and period commands ---
    void mniCalculateElementsClick(TObject* Sender);
    void mniExportElementsClick(TObject* Sender);
    void mniExportResidualsClick(TObject* Sender);
    void mniPDMClick(TObject* Sender);
    void mniImportRadVelocitiesClick(TObject* Sender);
    void chbPhasePlotClick(TObject* Sender);

    // --- Cross-correlation commands ---
    void mniOpenCCTemplateClick(TObject* Sender);
    void mniOpenCCParamsClick(TObject* Sender);
    void mniNewCCParamsClick(TObject* Sender);
    void mniSaveCCParamsClick(TObject* Sender);
    void mniRunCCClick(TObject* Sender);

    // --- Operations the dialogs call back ---
    // The largest line-search width: the maximum of the width slider (kept when n is below
    // its minimum 0) with a tick every n / 20 positions.
    void SetMaxWidth(int n);
    // Draws a spectrum on an image; bReload first copies its samples into the graph of the
    // spectrum itself (bOwnGraph) or of the active spectrum.
    void DrawSpectrum(CSpectrum* pSpectrum, TImage* pImage, bool bOwnGraph, bool bReload);
    // Fills both element grids from the orbit fit.
    void ShowOrbitalElements();
    // Draws the orbit's data and model curve on imgRVGraph.
    void DrawRVCurve();

    // The orbit fit that the orbital element range dialog configures and runs, and the
    // elements shown after its last fit.
    COrbitalElements& OrbitalElements() { return m_oOrbitalElements; }
    const SOrbitalElements& ElementValues() const { return m_oElementValues; }

private:
    friend struct TfrmMainProbe;

    // Building the window (FormMain.cpp).
    void CreateMenus();
    void CreatePopupMenus();
    void CreateToolBar();
    void CreateControlPanel();
    void CreateGraphicsPanel();
    void CreateStatusBars();
    void CreateFileDialogs();
    // Each area connects its own controls to its handlers.
    void ConnectFrameEvents();
    void ConnectSpectrumCommands();
    void ConnectLineCommands();
    void ConnectTableCommands();
    void ConnectOrbitCommands();
    void ConnectCrossCorrelationCommands();

    // Status panels.
    void ShowSelectedLineInfo();
    // The text of the selected line: its centre or both centres, and the name and wavelength
    // of the nearest laboratory line when one is given.
    static AnsiString FormatSelectedLine(double c1, double c2, bool bIsDouble, const char* pcNearestName,
                                         double fNearestWavelength);
    void ShowObservationTime();
    void ShowObjectCoordinates();
    void ShowRVCorrection();
    void ShowInertialLinesFileName();
    // Enables commands from the state of the working objects.
    void UpdateControlStates();

    // The INI file next to the program, and its [Paths] strings ("." when absent; an
    // InertialLinesFilePath of "." reads as "LinesX.txt").
    AnsiString GetIniFileName() const;
    AnsiString ReadIniString(const AnsiString& sSection, const AnsiString& sKey) const;
    void WriteIniString(const AnsiString& sSection, const AnsiString& sKey, const AnsiString& sValue);
    // The INI writes of the window's close; refused ones stay in force until the program ends.
    void WriteWindowSettings();

    // Spectrum area (FormMainSpectra.cpp).
    void RedrawActiveSpectrum();
    // The spectrum's samples into two arrays that always have an address, also for a spectrum
    // without samples; the number of samples.
    static long CopySamples(const CSpectrum* pSpectrum, std::vector<double>& afX, std::vector<double>& afY);
    void SetSpectrumKind(bool bReference, bool bEmission);
    void UpdateSpectrumKindControls();
    // The picture of the chart on the shown page of pgcGraph; nullptr for none.
    TBitmap* GetActiveChartBitmap();
    // A failed print or bitmap save is told with its reason.
    void ShowChartError(const AnsiString& sWhat, const Exception& e);

    // Line area (FormMainLines.cpp).
    void UpdateSpectralLineList();
    // The search width and sensitivity from the sliders; false when a slider's range is empty.
    bool GetSearchParameters(long& lWidth, double& fSensitivity) const;
    // The fit level m_fLevel on the active spectrum, redrawn when edLevel's text changed.
    void ShowLevel();

    // Table area (FormMainTable.cpp).
    void UpdateMatrixGrid();
    // Asks for missing target coordinates and takes missing observer coordinates from the
    // INI file; false when the target's coordinates are still not set.
    bool EnsureCoordinates();
    // EnsureCoordinates for a command that adds a row: without the target's coordinates it
    // tells the observer that nothing was added, and gives false.
    bool EnsureCoordinatesForRow();
    // Offers to save an unsaved table. False when the observer chose to save and the save
    // was cancelled or failed: the caller then keeps the table.
    bool AskToSaveMatrix();
    // The save dialog and the project file; true when the table was written.
    bool SaveMatrix();

    // Orbit area (FormMainOrbit.cpp).
    void UpdateResidualsGrid();
    // Writes m_oElementValues into both element grids.
    void ShowElementValues();

    CSpectrum* m_pActiveSpectrum;  // shown on imgPlot, one of the container's; not owned
    CSpectrum* m_pCCTemplate;      // cross-correlation template; owned
    CSpectrum* m_pCCFunction;      // correlation function of the last run; owned
    CSpectrum* m_pCCDetail;        // cut spectrum of the last run; owned
    CSpectrumContainer* m_pSpectrumContainer;  // the loaded spectra in the order of lsbSpectra; owned
    CJulianDate m_oJulianDate;
    CMatrix m_oMatrix;  // table of radial velocities, coordinates, laboratory lines
    CCalibration m_oCalibration;
    COrbitalElements m_oOrbitalElements;
    SOrbitalElements m_oElementValues;  // the elements last shown
    bool m_bLevelSliderActive;          // trbOptLevel (true) or edLevel drives the fit level
    bool m_bWidthSliderActive;
    bool m_bSensitivitySliderActive;
    AnsiString m_sLastLevelText;
    double m_fLevel;        // fit level in slider units
    double m_fSensitivity;  // value of edSensitivity
    long m_lWidth;          // value of edWidth
    bool m_bUpdatingControls;  // the spectrum-kind controls are being written
};

extern TfrmMain* frmMain;
