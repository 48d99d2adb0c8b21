// A spectrum without samples (an import whose rows were all skipped) under every command that
// reaches it: the menus, the tool bar, the plot and its pop-up menu, the correlation, the
// dialogs. None may end the program, and the table measured before must stay as it was.
#include <functional>
#include <utility>

#include "DemoRoad.h"
#include "analysis/CrossCorrelationClass.h"
#include "ui/FormCC.h"
#include "ui/FormConfigurePDM.h"
#include "ui/FormOrbitalElementRange.h"

namespace {

// The star's observation time, set before its row is added; after every command the first row must
// still report exactly this date.
const double JD_STAR = 2460166.38542;

// The dialogs of the demo road and the three more that the sweep reaches, each filled as an
// observer would; the dialogs not named here are closed untouched.
class MainWindowEmptySpectrum : public DemoRoad {
protected:
    // Runs the base set-up, then creates the three extra dialogs and installs the player that
    // answers the import, time stamp and calibration dialogs and records every caption in
    // m_vsModal.
    void SetUp() override
    {
        DemoRoad::SetUp();
        frmCC = new TfrmCC(nullptr);
        frmOrbitalElementRange = new TfrmOrbitalElementRange(nullptr);
        frmConfigurePDM = new TfrmConfigurePDM(nullptr);
        Application->SetModalPlayer([this](TForm* pForm) {
            m_vsModal.push_back(pForm->Caption());
            if (pForm == frmImportConfig) {
                // The text is read only when the dialog appears, so a caller sets m_sLinesToSkip
                // just before the import it means and resets it after, as OpenEmptySpectrum and
                // the template command do.
                user::Type(frmImportConfig->edLinesToSkip, m_sLinesToSkip);
                user::Click(frmImportConfig->btnOK);
            } else if (pForm == frmTimeStamp) {
                // Choosing the Julian date input gives the spectrum an observation time from the
                // typed value.
                user::Click(frmTimeStamp->rabUseJulianDate);
                user::Type(frmTimeStamp->edJulianDate, "2460167.5");
                user::Click(frmTimeStamp->btnOK);
            } else if (pForm == frmCalibration) {
                // Calibrate comes before OK, so the dialog works on the calibration points the
                // test gave the window.
                user::Click(frmCalibration->btnCalibrate);
                user::Click(frmCalibration->btnOK);
            }
        });
    }

    void TearDown() override
    {
        DemoRoad::TearDown();
        DeleteDialog(frmCC);
        DeleteDialog(frmOrbitalElementRange);
        DeleteDialog(frmConfigurePDM);
    }

    long Rows() const
    {
        long lRows = 0, lColumns = 0;
        TfrmMainProbe::Matrix(frmMain).GetDimension(lRows, lColumns);
        return lRows;
    }

    // Opens the three-line file with more lines skipped than it has: no samples.
    void OpenEmptySpectrum()
    {
        // Three samples; with five lines skipped on import none remain, so GetNumberValues of the
        // new spectrum is zero.
        std::ofstream("three.txt") << "6562.8;1\n6562.9;0.5\n6563.0;0.25\n";
        m_sLinesToSkip = "5";
        OpenSpectrum(m_sFolder + "/three.txt");
        // Back to zero so that later imports keep every row.
        m_sLinesToSkip = "0";
    }

    // The checks on menu items follow this call, so they see the items as the pop-up sets them for
    // the active spectrum.
    void Popup() { frmMain->popSpectra->Popup(0, 0); }

    static std::string ReadFile(const std::string& sPath)
    {
        // Binary mode keeps the bytes as written, so an empty export compares equal to an empty
        // string.
        std::ifstream oIn(sPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string& sPath) { return ::access(sPath.c_str(), F_OK) == 0; }

    AnsiString m_sLinesToSkip = "0";
};

TEST_F(MainWindowEmptySpectrum, NoCommandOnASpectrumWithoutSamplesEndsTheProgramOrLosesTheTable)
{
    TfrmMain* f = Open();
    CMatrix& oMatrix = TfrmMainProbe::Matrix(f);
    oMatrix.SetObjectCoordinates(19, 30, 40, 15);
    oMatrix.SetGeographicCoordinates(-14, -47, 49, 55);

    // The table's row: a star with its first line identified.
    OpenSpectrum(WriteSpectrum("star.txt", 2000, 6500.0, 0.1, {6540.0, 6562.8, 6585.0}));
    CSpectrum* pStar = TfrmMainProbe::ActiveSpectrum(f);
    ASSERT_NE(pStar, nullptr);
    // Lines are found directly on the spectrum, not through the sliders, so the row exists without
    // the commands under test.
    pStar->FindSpectralLines(20, 0.2);
    ASSERT_GT(pStar->GetSpectralLineCount(), 0);
    long lIndex = -1;
    double fWavelength = 0.0;
    char acName[CInertialLines::NAME_SIZE] = {0};
    ASSERT_TRUE(oMatrix.GetNearestSpectralLine(pStar->GetSpectralLineCenter(0), lIndex, fWavelength, acName));
    pStar->SetSpectralLineIdentification(0, lIndex, fWavelength, acName);
    pStar->SetObservationTime(JD_STAR);
    user::Choose(f->mniAddToMatrix);
    ASSERT_EQ(Rows(), 1);
    // Cell (0, 2) holds the star's date and (1, 2) its velocity; every command's check compares
    // against these copies.
    const AnsiString sDate = f->stgMatrix->Cells(0, 2), sVelocity = f->stgMatrix->Cells(1, 2);
    ASSERT_FALSE(sVelocity.empty());

    OpenEmptySpectrum();
    CSpectrum* pEmpty = TfrmMainProbe::ActiveSpectrum(f);
    // A new spectrum becomes active instead of the star, and it holds no samples.
    ASSERT_NE(pEmpty, pStar);
    ASSERT_EQ(pEmpty->GetNumberValues(), 0);
    // Points of a calibration, so that the pop-up menu offers "Calibrate ...".
    CCalibration& oCalibration = TfrmMainProbe::Calibration(f);
    // Four points, each wavelength 6000 plus the pixel, so pixel 400 maps to 6400; with points
    // present the pop-up offers calibration, which the "calibrate" command asserts.
    for (double fPixel : {100.0, 400.0, 700.0, 1000.0}) oCalibration.AddCalibrationPoint(fPixel, 6000.0 + fPixel);

    // Exceptions that a command lets escape are dropped by the window: they are counted here.
    int iExceptions = 0;
    // The counter is checked and reset after every command, so an exception is charged to the
    // command named in the trace.
    Application->OnException = [&](TObject*, Exception*) { ++iExceptions; };
    const std::string sExport = m_sFolder + "/empty-export.txt";
    // The print command swaps this printer in; its document count shows that a print job was
    // started.
    TTestPrinter oPrinter(false);

    // The commands run in this order and lean on each other: the parameters saved to cc.txt are
    // opened later, the empty spectrum's row added here is removed near the end, and the star
    // stays item 0 of the spectra list with the empty spectrum as item 1.
    const std::vector<std::pair<const char*, std::function<void()>>> aCommands = {
        {"left and right click on the plot",
         [&] {
             // The middle of the plot, where a spectrum without samples has no line to hit.
             user::MouseUp(f->imgPlot, mbLeft, f->imgPlot->Width() / 2, f->imgPlot->Height() / 2);
             user::MouseUp(f->imgPlot, mbRight, f->imgPlot->Width() / 2, f->imgPlot->Height() / 2);
         }},
        {"find spectral lines",
         [&] {
             // Both the Go button and the menu run the search; neither may find a line.
             user::Click(f->btnGo);
             user::Choose(f->mniFindSpectralLines);
             EXPECT_EQ(pEmpty->GetSpectralLineCount(), 0);
         }},
        {"zoom in and out, scroll",
         [&] {
             user::Click(f->btnZoomIn);
             user::Click(f->btnZoomOut);
             user::Scroll(f->scbClipping, 200);
             user::Scroll(f->scbClipping, 0);
         }},
        {"keep y axis scaling fixed off and on",
         [&] {
             user::Click(f->chbKeepYAxisFixed);
             user::Click(f->chbKeepYAxisFixed);
         }},
        {"fit level shown, moved and hidden",
         [&] {
             user::Click(f->chbOptLevel);
             user::Move(f->trbOptLevel, 30);
             user::Type(f->edLevel, "40");
             user::Focus(f->trbOptLevel);
             user::Click(f->chbOptLevel);
         }},
        {"optimize fit", [&] {
             user::Choose(f->mniOptimizeFit);
             Popup();
             user::Choose(f->mniOptimizeLine);
         }},
        {"identify: nothing to identify without a line",
         [&] {
             Popup();
             // With no lines both identify items are disabled and the laboratory item hidden;
             // choosing them anyway must change nothing.
             EXPECT_FALSE(f->mniIdentifyWithSpecial->Enabled());
             EXPECT_FALSE(f->mniIdentifyWithAny->Enabled());
             EXPECT_FALSE(f->mniIdentifyInertialLine->Visible());
             user::Choose(f->mniIdentifyWithSpecial);
             user::Choose(f->mniIdentifyWithAny);
         }},
        {"observation time, pop-up and menu",
         [&] {
             Popup();
             // Both items open the time stamp dialog, which the player answers with a Julian date,
             // so afterwards the spectrum has an observation time.
             user::Choose(f->mniTimeStamp);
             user::Choose(f->mniTimeStamp2);
             double fJulianDate = 0.0;
             EXPECT_TRUE(pEmpty->GetObservationTime(fJulianDate));
         }},
        {"indicate as reference and as emission spectrum",
         [&] {
             user::Choose(f->mniIsReferenceSpectrum);
             Popup();
             user::Choose(f->cmniIsReferenceSpectrum);
             user::Click(f->chbIsEmissionSpectrum);
             Popup();
             user::Choose(f->cmniIsEmissionSpectrum);
             // Each flag is switched twice, once by menu or check box and once by pop-up, so both
             // must end false.
             EXPECT_FALSE(pEmpty->IsReferenceSpectrum());
             EXPECT_FALSE(pEmpty->IsEmissionSpectrum());
         }},
        {"calibrate", [&] {
             Popup();
             // Visible because calibration points exist; the assertion makes sure the command is
             // really reached.
             ASSERT_TRUE(f->mniCalibrate->Visible());
             user::Choose(f->mniCalibrate);
             EXPECT_EQ(pEmpty->GetNumberValues(), 0);
         }},
        {"save calibrated spectrum",
         [&] {
             m_qsFiles.push_back(sExport);
             user::Choose(f->mniSaveSpectrum);
             EXPECT_TRUE(Exists(sExport));
             // The file is written even without samples, and it is empty.
             EXPECT_EQ(ReadFile(sExport), "") << "no samples, no lines";
         }},
        {"misc settings", [&] { user::Choose(f->mniMiscSettings); }},
        {"add measurement, button and menu",
         [&] {
             user::Click(f->btnAddMeasurement);
             user::Choose(f->mniAddToMatrix);
             // Two rows after both the button and the menu: the star's and a single one for the
             // empty spectrum.
             EXPECT_EQ(Rows(), 2) << "the empty spectrum's row, without a cell";
         }},
        {"correlation parameters: new and saved",
         [&] {
             // As the parameter dialog leaves them; it is closed untouched here.
             g_oCrossCorrelation.SetParameters(6510.0, 6590.0, 4, 200, 0.1);
             // The queue of names is replaced by a single one, so the save cannot take a name left
             // from an earlier command.
             user::Choose(f->mniNewCCParams);
             m_qsFiles = {AnsiString(m_sFolder + "/cc.txt")};
             user::Choose(f->mniSaveCCParams);
             EXPECT_TRUE(g_oCrossCorrelation.AreParametersSet());
         }},
        {"the spectrum of a correlation",
         [&] {
             // A template with samples; with the empty spectrum still active, the run must refuse
             // with one message about the spectrum.
             m_qsFiles.push_back(WriteSpectrum("Template.txt", 2000, 6500.0, 0.05, {6540.0, 6562.8, 6585.0}));
             user::Choose(f->mniOpenCCTemplate);
             m_qsFiles.push_back(m_sFolder + "/cc.txt");
             user::Choose(f->mniOpenCCParams);
             ASSERT_TRUE(f->mniRunCC->Enabled());
             m_vMessages.clear();
             user::Choose(f->mniRunCC);
             ASSERT_EQ(m_vMessages.size(), 1u) << "the run tells why it cannot correlate";
             EXPECT_NE(m_vMessages[0].sText.find("of the spectrum"), AnsiString::npos) << m_vMessages[0].sText;
         }},
        {"the template of a correlation",
         [&] {
             // Now the template is the sampleless import and the star is active, so the message
             // must be about the template.
             m_sLinesToSkip = "5";
             m_qsFiles.push_back(m_sFolder + "/three.txt");
             user::Choose(f->mniOpenCCTemplate);
             m_sLinesToSkip = "0";
             user::ClickItem(f->lsbSpectra, 0);  // the star correlated with it
             m_vMessages.clear();
             user::PressShortCut(f, f->mniRunCC->ShortCut());
             ASSERT_EQ(m_vMessages.size(), 1u) << "the run tells why it cannot correlate";
             EXPECT_NE(m_vMessages[0].sText.find("template"), AnsiString::npos) << m_vMessages[0].sText;
             // Makes the empty spectrum active again for the commands that follow.
             user::ClickItem(f->lsbSpectra, 1);
             ASSERT_EQ(TfrmMainProbe::ActiveSpectrum(f), pEmpty);
         }},
        {"every page of the graphics, and a resize",
         [&] {
             // Visits every graph page, returns to the first, then redraws at a smaller window
             // size.
             for (int i = 0; i < f->pgcGraph->PageCount(); ++i) user::SelectPage(f->pgcGraph, i);
             user::SelectPage(f->pgcGraph, 0);
             user::ResizeWindow(f, 700, 500);
         }},
        {"save chart as bitmap and print",
         [&] {
             m_qsFiles.push_back(m_sFolder + "/chart.bmp");
             user::Choose(f->mniSaveAsBitmap);
             EXPECT_TRUE(Exists(m_sFolder + "/chart.bmp"));
             // The window's printer is put back right after the print, before the checks.
             TPrinter* pOld = SetPrinter(&oPrinter);
             user::Choose(f->mniPrintSpectrum);
             SetPrinter(pOld);
             EXPECT_EQ(oPrinter.m_iDocuments, 1);
         }},
        {"object and observer coordinates",
         [&] {
             user::Choose(f->mniObjectCoordinates);
             user::Choose(f->mniObserverCoordinates);
         }},
        {"calculate elements and the period search",
         [&] {
             // These open the dialogs created in SetUp, which the player closes untouched.
             user::Choose(f->mniCalculateElements);
             user::Choose(f->mniPDM);
         }},
        {"save project, measurements and RV results",
         [&] {
             m_qsFiles = {AnsiString(m_sFolder + "/p.mtx")};
             user::Choose(f->mniSaveMatrix);
             m_qsFiles = {AnsiString(m_sFolder + "/dump.txt")};
             user::Choose(f->mniDumpMatrix);
             m_qsFiles = {AnsiString(m_sFolder + "/rv.txt")};
             user::Choose(f->mniExportResults);
             EXPECT_TRUE(Exists(m_sFolder + "/p.mtx") && Exists(m_sFolder + "/dump.txt") && Exists(m_sFolder + "/rv.txt"));
         }},
        {"clear reference lines", [&] { user::Choose(f->mniClearReferences); }},
        {"activate the star, then the spectrum without samples",
         [&] {
             user::ClickItem(f->lsbSpectra, 0);
             user::ClickItem(f->lsbSpectra, 1);
             EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), pEmpty);
         }},
        {"remove from RV table",
         [&] {
             Popup();
             // Visible because the empty spectrum has a row in the table.
             ASSERT_TRUE(f->mniRemoveFromMatrix->Visible());
             user::Choose(f->mniRemoveFromMatrix);
             // The empty spectrum's row goes and the star's stays; the spectrum leaves the list as
             // well.
             EXPECT_EQ(Rows(), 1);
             EXPECT_EQ(f->lsbSpectra->Items()->Count(), 1) << "the selected spectrum is unloaded";
         }},
        {"remove spectrum",
         [&] {
             // A fresh sampleless spectrum takes item 1; removing it must leave the star active.
             OpenEmptySpectrum();
             user::ClickItem(f->lsbSpectra, 1);
             Popup();
             user::Choose(f->mniRemove);
             EXPECT_EQ(f->lsbSpectra->Items()->Count(), 1);
             EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f), pStar);
         }},
    };
    // Each command runs under its name in the trace; then no exception may have escaped, and the
    // star's row must still be first and unchanged.
    for (const auto& oCommand : aCommands) {
        SCOPED_TRACE(oCommand.first);
        oCommand.second();
        EXPECT_EQ(iExceptions, 0);
        iExceptions = 0;
        // The star's row is the first, as it was.
        ASSERT_GE(Rows(), 1);
        EXPECT_EQ(oMatrix.GetJulianDate(0), JD_STAR);
        EXPECT_EQ(f->stgMatrix->Cells(0, 2), sDate);
        EXPECT_EQ(f->stgMatrix->Cells(1, 2), sVelocity);
    }
}

}  // namespace
