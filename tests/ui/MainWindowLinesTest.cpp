// The line commands of the main window through its controls: the sliders of the search, the
// line search, clicks on lines, the pop-up menu, identification and the export of the
// calibrated spectrum.
#include <QPixmap>
#include <QWidget>

#include "MainWindowSupport.h"
#include "ui/FormCalibrate.h"
#include "ui/FormInertialLineSelect.h"
#include "ui/FormMiscSettings.h"
#include "ui/FormTimeStamp.h"
#include "ui/SliderValuesBrokerClass.h"

namespace {

TEST(SliderValuesBroker, MapsPositionsLinearlyOrLogarithmicallyAndRefusesScalesItCannotSpan)
{
    // Mode 0 is linear and goes on beyond p2: 5..25 at 15 onto 12..52 gives 12 + 10·40/20 = 32,
    // and 0..20 at 21 onto 2..42 gives 44. Mode 1 is geometric, y1·(y2/y1)^((p−p1)/(p2−p1)): 0..20
    // at 10 onto 0.001..1 gives 0.001·1000^0.5 = 0.0316228, at 21 it gives 1000^0.05 = 1.41254.
    // Refused are a zero or falling scale in mode 1, an empty position range in either mode, and
    // mode 2.
    struct {
        long p1, p2, p;
        double y1, y2;
        char cMode;
        bool bOk;
        double fExpected;  // the out value; 99 (its start) when refused
    } const aCases[] = {
        {0, 20, 0, 2, 42, 0, true, 2},
        {0, 20, 20, 2, 42, 0, true, 42},
        {0, 20, 21, 2, 42, 0, true, 44},
        {5, 25, 15, 12, 52, 0, true, 32},
        {0, 20, 0, 0.001, 1.0, 1, true, 0.001},
        {0, 20, 20, 0.001, 1.0, 1, true, 1.0},
        {0, 20, 10, 0.001, 1.0, 1, true, 0.0316228},
        {0, 20, 21, 0.001, 1.0, 1, true, 1.41254},
        {0, 20, 10, 0.5, 0.5, 1, true, 0.5},
        {0, 20, 10, 0.0, 1.0, 1, false, 99},
        {0, 20, 10, 1.0, 0.5, 1, false, 99},
        {7, 7, 7, 1.0, 2.0, 0, false, 99},
        {7, 7, 7, 1.0, 2.0, 1, false, 99},
        {0, 20, 10, 1.0, 2.0, 2, false, 99},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(testing::Message() << c.p1 << ".." << c.p2 << " at " << c.p << " mode " << int(c.cMode));
        CSliderValuesBroker oBroker;
        // Starts at 99, so a refusal can be seen to leave the value untouched.
        double fValue = 99;
        EXPECT_EQ(oBroker.GetValue(c.p1, c.p2, c.p, c.y1, c.y2, c.cMode, fValue), c.bOk);
        // A relative tolerance of 1e-5 of the expected value.
        EXPECT_NEAR(fValue, c.fExpected, 1e-5 * std::fabs(c.fExpected));
    }
}

class MainWindowLines : public MainWindowTest {
protected:
    // After the base set-up, creates the four dialogs the line commands open; the player answers
    // the import dialog itself and every other dialog with the next queued function.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frmTimeStamp = new TfrmTimeStamp(nullptr);
        frmCalibration = new TfrmCalibration(nullptr);
        frmInertialLineSelect = new TfrmInertialLineSelect(nullptr);
        frmMiscSettings = new TfrmMiscSettings(nullptr);
        // The import dialog's OK, and for the other dialogs what the test queued.
        Application->SetModalPlayer([this](TForm* pForm) {
            m_vsModal.push_back(pForm->Caption());
            if (pForm == frmImportConfig) {
                user::Click(frmImportConfig->btnOK);
                return;
            }
            // With the queue empty the dialog is left as it is; each queued function answers
            // exactly one dialog, in the order the dialogs open.
            if (m_qfnPlay.empty()) return;
            auto fn = m_qfnPlay.front();
            m_qfnPlay.pop_front();
            fn(pForm);
        });
        ProvideLineLists();
    }

    // Each global dialog pointer is reset to null after deletion, so no later test reaches a freed
    // dialog.
    void TearDown() override
    {
        MainWindowTest::TearDown();
        delete frmTimeStamp;
        frmTimeStamp = nullptr;
        delete frmCalibration;
        frmCalibration = nullptr;
        delete frmInertialLineSelect;
        frmInertialLineSelect = nullptr;
        delete frmMiscSettings;
        frmMiscSettings = nullptr;
    }

    // A star spectrum with Hα and He I, its lines found with the width and sensitivity
    // sliders half way.
    CSpectrum* OpenWithLines(TfrmMain* f)
    {
        // 3000 samples from 6500 in steps of 0.1 reach 6799.9, so both lines, at 6562.8 and
        // 6678.15, lie inside.
        OpenSpectrum(WriteSpectrum("star.txt", 3000, 6500.0, 0.1, {6562.8, 6678.15}));
        // Half way on both sliders: width position 10 of 20 gives a search width of 24.
        user::Move(f->trbWidth, 10);
        user::Move(f->trbSensitivity, 10);
        user::Click(f->btnGo);
        return TfrmMainProbe::ActiveSpectrum(f);
    }

    // A pixel of the plot over line i (the middle row).
    static int PixelOf(TfrmMain* f, long i)
    {
        CSpectrum* p = TfrmMainProbe::ActiveSpectrum(f);
        // Scans the middle row from left to right and returns the first column over line i; a line
        // off the plot fails the test and yields 0.
        for (int x = 0; x < f->imgPlot->Width(); ++x)
            if (p->GetSpectralLineAt(x, f->imgPlot->Height() / 2) == i) return x;
        ADD_FAILURE() << "line " << i << " not on the plot";
        return 0;
    }

    // Dialog answers queued by a test, taken front first by the modal player.
    std::deque<std::function<void(TForm*)>> m_qfnPlay;
};

TEST_F(MainWindowLines, TheSlidersMapToTheSearchWidthAndSensitivity)
{
    TfrmMain* f = Open();
    ASSERT_EQ(f->trbWidth->Max(), 20);
    struct {
        int iWidthPosition, iSensitivityPosition;
        long lWidth;
        double fSensitivity;
        const char* pcWidthText;
    } const aCases[] = {{10, 10, 24, 0.0446684, "10"}, {0, 20, 44, 0.00141254, "20"}, {20, 0, 4, 1.41254, "0"}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.lWidth);
        user::Move(f->trbWidth, c.iWidthPosition);
        user::Move(f->trbSensitivity, c.iSensitivityPosition);
        EXPECT_EQ(f->edWidth->Text(), c.pcWidthText);
        long lWidth = 0;
        double fSensitivity = 0;
        ASSERT_TRUE(TfrmMainProbe::GetSearchParameters(f, lWidth, fSensitivity));
        EXPECT_EQ(lWidth, c.lWidth);
        EXPECT_NEAR(fSensitivity, c.fSensitivity, 1e-5 * c.fSensitivity);
    }
}

TEST_F(MainWindowLines, AnEmptyWidthRangeIsReportedAndNothingIsSearched)
{
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 3000, 6500.0, 0.1));
    user::Move(f->trbSensitivity, 10);
    // A maximum of 0 leaves the width slider no range, so the search stops with the message before
    // touching the spectrum.
    f->SetMaxWidth(0);
    user::Click(f->btnGo);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "Invalid range for sensitivity or width slider!");
    EXPECT_EQ(m_vMessages[0].sCaption, "Fatal error!");
    EXPECT_EQ(m_vMessages[0].iFlags, MB_OK);
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f)->GetSpectralLineCount(), 0);
}

TEST_F(MainWindowLines, TheWidthEditMovesItsSliderAtOnceTheSensitivityEditOnLeavingIt)
{
    TfrmMain* f = Open();
    user::Type(f->edWidth, "7");
    // The typed 7 puts the slider at 20 − 7 = 13 at once; "x" reads as 5, giving 15.
    EXPECT_EQ(f->trbWidth->Position(), 13);
    EXPECT_EQ(f->edWidth->Text(), "7");
    user::Type(f->edWidth, "x");
    EXPECT_EQ(f->trbWidth->Position(), 15) << "a text that is no number reads as 5";

    user::Move(f->trbSensitivity, 0);
    user::Type(f->edSensitivity, "7.6");
    // The sensitivity edit is applied only when the focus leaves it: 20 − 7.6 = 12.4 lands on 12,
    // and the typed text is kept.
    EXPECT_EQ(f->trbSensitivity->Position(), 0);
    user::Focus(f->trbSensitivity);
    EXPECT_EQ(f->trbSensitivity->Position(), 12);
    EXPECT_EQ(f->edSensitivity->Text(), "7.6");
    // The slider drives the edit again once it has the focus.
    user::Move(f->trbSensitivity, 15);
    // Position 15 shows 20 − 15 = 5.
    EXPECT_EQ(f->edSensitivity->Text(), "5");
}

TEST_F(MainWindowLines, TheMiscSettingsMaxWidthBecomesTheWidthSlidersMaximum)
{
    TfrmMain* f = Open();
    struct {
        const char* pcTyped;
        bool bOK;
        int iMax;  // of the width slider afterwards
        long lTopWidth;  // the search width with the slider at its top
    } const aCases[] = {
        {"50", true, 50, 104},
        {"30", false, 50, 104},   // Cancel keeps the slider
        {"abc", true, 20, 44},    // no integer: 20
        {"7.5", true, 20, 44},    // no separator normalisation: no integer either
        {"100", true, 100, 204},
    };
    // The top width is 2·maximum + 4, so 50 gives 104, 20 gives 44 and 100 gives 204, and the
    // frequency is maximum/20; iShown is the maximum the next dialog must offer, kept through the
    // cancelled case.
    int iShown = f->trbWidth->Max();
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcTyped);
        AnsiString sOffered;
        // Captures by reference; the function runs inside user::Choose, while c and sOffered still
        // exist.
        m_qfnPlay.push_back([&](TForm*) {
            sOffered = frmMiscSettings->edMaxWidth->Text();
            user::Type(frmMiscSettings->edMaxWidth, c.pcTyped);
            user::Click(c.bOK ? frmMiscSettings->btkOK : frmMiscSettings->btnCancel);
        });
        user::Choose(f->mniMiscSettings);
        EXPECT_EQ(sOffered, IntToStr(iShown)) << "the dialog offers the slider's maximum";
        EXPECT_EQ(f->trbWidth->Max(), c.iMax);
        EXPECT_EQ(f->trbWidth->Frequency(), c.iMax / 20);
        // Moving to 1 first makes position 0 a real move, so the edit shows the top value.
        user::Move(f->trbWidth, 1);
        user::Move(f->trbWidth, 0);
        EXPECT_EQ(f->edWidth->Text(), IntToStr(c.iMax));
        long lWidth = 0;
        double fSensitivity = 0;
        ASSERT_TRUE(TfrmMainProbe::GetSearchParameters(f, lWidth, fSensitivity));
        EXPECT_EQ(lWidth, c.lTopWidth);
        iShown = c.iMax;
    }
    // The window keeps the maximum for the next start.
    f->Close();
    // The last accepted maximum, 100, is the one stored on closing.
    EXPECT_EQ(Ini().ReadInteger("ExtremaDeterminationSettings", "MaxIntervallWidth", 0), 100);
}

TEST_F(MainWindowLines, TheSearchFindsTheLinesUnderTheHourglassAndRedraws)
{
    TfrmMain* f = Open();
    CSpectrum* p = OpenWithLines(f);
    // Both lines are found, each within 0.05 of its place, and the cursor is back to the default
    // after the search.
    ASSERT_EQ(p->GetSpectralLineCount(), 2);
    EXPECT_NEAR(p->GetSpectralLineCenter(0), 6562.8, 0.05);
    EXPECT_NEAR(p->GetSpectralLineCenter(1), 6678.15, 0.05);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(f->lsbSpectralLines->Items()->Count(), 0) << "nothing identified yet";
}

TEST_F(MainWindowLines, ARightClickSelectsAndKeepsALineALeftClickToggles)
{
    TfrmMain* f = Open();
    CSpectrum* p = OpenWithLines(f);
    ASSERT_EQ(p->GetSpectralLineCount(), 2);
    const int x = PixelOf(f, 0);
    const int y = f->imgPlot->Height() / 2;
    struct {
        TMouseButton eButton;
        bool bSelected;
    } const aClicks[] = {{mbRight, true}, {mbRight, true}, {mbLeft, false}, {mbLeft, true}, {mbMiddle, true}};
    for (const auto& c : aClicks) {
        user::MouseUp(f->imgPlot, c.eButton, x, y);
        EXPECT_EQ(p->IsSpectralLineSelected(0), c.bSelected) << c.eButton;
    }
    EXPECT_NE(Panel(f->stbProvideStateInformation, 1), "");
    // The right click opened the menu on the line under the pointer.
    EXPECT_EQ(f->mniIdentifyWithSpecial->Caption().substr(0, 14), "Identify with ");
    // The caption goes on past "Identify with ", which is 14 characters.
    EXPECT_GT(f->mniIdentifyWithSpecial->Caption().size(), 14u) << "names the nearest laboratory line";
    // Beside the lines nothing changes.
    user::MouseUp(f->imgPlot, mbLeft, 2, 2);
    EXPECT_TRUE(p->IsSpectralLineSelected(0));
}

TEST_F(MainWindowLines, ThePopupMenuOffersWhatFitsTheSpectrum)
{
    TfrmMain* f = Open();
    CSpectrum* p = OpenWithLines(f);
    ASSERT_GT(p->GetSpectralLineCount(), 0);
    p->ToggleSpectralLineSelection(0);
    struct {
        bool bReference, bCalibrationPoint, bOptLevel;
        bool bIdentify, bOptimize, bInertial, bCalibrate;
    } const aCases[] = {
        {true, false, false, false, false, true, false},
        {true, true, true, false, false, true, false},
        {false, false, false, true, false, false, false},
        {false, true, true, true, true, false, true},
    };
    // For a reference spectrum the laboratory item shows and identifying is off; otherwise
    // identifying is on, optimizing the line also needs the fit level checked, and calibrating
    // needs a calibration point.
    for (const auto& c : aCases) {
        SCOPED_TRACE(testing::Message() << "reference " << c.bReference << " point " << c.bCalibrationPoint);
        if (c.bReference) p->SetReferenceFlag();
        else p->ResetReferenceFlag();
        TfrmMainProbe::Calibration(f).ClearCalibrationPoints();
        if (c.bCalibrationPoint) TfrmMainProbe::Calibration(f).AddCalibrationPoint(100, 5400.562);
        // A click toggles, so the box is clicked only when it differs from the case.
        if (f->chbOptLevel->Checked() != c.bOptLevel) user::Click(f->chbOptLevel);
        f->popSpectra->Popup(0, 0);
        EXPECT_EQ(f->mniIdentifyWithSpecial->Enabled(), c.bIdentify);
        EXPECT_EQ(f->mniIdentifyWithAny->Enabled(), c.bIdentify);
        EXPECT_EQ(f->mniOptimizeLine->Enabled(), c.bOptimize);
        EXPECT_EQ(f->mniIdentifyInertialLine->Visible(), c.bInertial);
        EXPECT_EQ(f->mniCalibrate->Visible(), c.bCalibrate);
        EXPECT_TRUE(f->mniTimeStamp->Enabled());
        EXPECT_TRUE(f->mniRemove->Visible());
        EXPECT_FALSE(f->mniRemoveFromMatrix->Visible());
    }
}

TEST_F(MainWindowLines, ALineIdentifiedWithHaIsListedWithItsLaboratoryWavelength)
{
    std::ofstream("Lab.txt") << "Ha;6562.817\nHe I;6678.15\n";
    TfrmMain* f = Open();
    ASSERT_TRUE(TfrmMainProbe::Matrix(f).LoadInertialLines("Lab.txt"));
    CSpectrum* p = OpenWithLines(f);
    ASSERT_EQ(p->GetSpectralLineCount(), 2);
    user::MouseUp(f->imgPlot, mbRight, PixelOf(f, 0), f->imgPlot->Height() / 2);
    EXPECT_EQ(f->mniIdentifyWithSpecial->Caption(), "Identify with Ha (6562.817)");
    user::Choose(f->mniIdentifyWithSpecial);
    ASSERT_EQ(f->lsbSpectralLines->Items()->Count(), 1);
    EXPECT_EQ(f->lsbSpectralLines->Items()->Strings(0), "Ha(6562.82nm)");

    // Any line of the list through the selection dialog: its second row.
    user::MouseUp(f->imgPlot, mbLeft, PixelOf(f, 0), f->imgPlot->Height() / 2);
    user::MouseUp(f->imgPlot, mbLeft, PixelOf(f, 1), f->imgPlot->Height() / 2);
    m_qfnPlay.push_back([](TForm*) {
        // Cell (0, 2) holds He I, the second line of Lab.txt.
        user::ClickCell(frmInertialLineSelect->stgInertialLines, 0, 2);
        user::Click(frmInertialLineSelect->btkOK);
    });
    user::Choose(f->mniIdentifyWithAny);
    ASSERT_EQ(f->lsbSpectralLines->Items()->Count(), 2);
    EXPECT_EQ(f->lsbSpectralLines->Items()->Strings(1), "He I(6678.15nm)");
}

TEST_F(MainWindowLines, TheCalibratedSpectrumIsExportedOneSampleALine)
{
    std::ofstream("three.txt") << "6562.8;1\n6562.9;0.5\n6563.0;0.25\n";
    TfrmMain* f = Open();
    OpenSpectrum(m_sFolder + "/three.txt");
    ::mkdir((m_sFolder + "/out").c_str(), 0700);
    m_qsFiles.push_back(m_sFolder + "/out/export.txt");
    user::Choose(f->mniSaveSpectrum);
    std::ifstream oIn(m_sFolder + "/out/export.txt", std::ios::binary);
    const std::string sText((std::istreambuf_iterator<char>(oIn)), std::istreambuf_iterator<char>());
    // Six decimals, ';' between wavelength and value, and CRLF after each sample.
    EXPECT_EQ(sText, "6562.800000;1.000000\r\n6562.900000;0.500000\r\n6563.000000;0.250000\r\n");
    // The folder of a successful export becomes the remembered spectra path.
    EXPECT_EQ(Ini().ReadString("Paths", "SpectraPath", ""), m_sFolder + "/out");
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(MainWindowLines, AnExportThatCannotBeWrittenIsReportedAndTheFolderIsNotRemembered)
{
    std::ofstream("three.txt") << "6562.8;1\n6562.9;0.5\n6563.0;0.25\n";
    TfrmMain* f = Open();
    OpenSpectrum(m_sFolder + "/three.txt");
    // Read first, so that the failed save can be shown to leave it alone.
    const AnsiString sBefore = Ini().ReadString("Paths", "SpectraPath", "");
    const std::string sFile = m_sFolder + "/missing/export.txt";
    m_qsFiles.push_back(sFile);
    user::Choose(f->mniSaveSpectrum);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, "Error!");
    // The error names the file that could not be written.
    EXPECT_NE(m_vMessages[0].sText.find(sFile), std::string::npos);
    EXPECT_EQ(Ini().ReadString("Paths", "SpectraPath", ""), sBefore);
}

TEST_F(MainWindowLines, ScreenshotWithFoundLinesAndASelectedLine)
{
    TfrmMain* f = Open();
    CSpectrum* p = OpenWithLines(f);
    ASSERT_EQ(p->GetSpectralLineCount(), 2);
    user::MouseUp(f->imgPlot, mbLeft, PixelOf(f, 0), f->imgPlot->Height() / 2);
    // The fit level at position 30 appears in the picture along with the selected line.
    user::Click(f->chbOptLevel);
    user::Move(f->trbOptLevel, 30);
    Application->ProcessMessages();
    const QPixmap oPicture = f->Handle()->grab();
    ASSERT_TRUE(oPicture.save(QString::fromLocal8Bit((std::string(TEST_OUTPUT_DIR) + "/MainWindow-Lines.png").c_str()),
                              "PNG"));
}

}  // namespace

namespace {

// The fit level: the check box shows and enables its slider and edit; the edit, once left,
// moves the slider to the typed level.
TEST_F(MainWindowLines, TheLevelEditMovesTheSliderAndOptFitStillEnablesTheLevelAfterwards)
{
    TfrmMain* f = Open();
    CSpectrum* p = OpenWithLines(f);
    ASSERT_GT(p->GetSpectralLineCount(), 0);
    // Before the box is first checked the slider is off, yet the edit already takes input.
    EXPECT_FALSE(f->trbOptLevel->Enabled());
    EXPECT_TRUE(f->edLevel->Enabled());

    // A level typed before "Opt. fit" was ever checked.
    user::Focus(f->edLevel);
    user::Type(f->edLevel, "30.4");
    user::Focus(f->trbWidth);
    // Leaving the edit applies it: 100 − 30.4 = 69.6 lands on 70.
    EXPECT_EQ(f->trbOptLevel->Position(), 70);

    user::Click(f->chbOptLevel);
    ASSERT_TRUE(f->chbOptLevel->Checked());
    EXPECT_TRUE(f->trbOptLevel->Enabled()) << "the check box must not lock the level slider";
    EXPECT_TRUE(f->trbOptLevel->SliderVisible());
    EXPECT_TRUE(f->edLevel->Enabled());

    // The slider drives the edit again once it has the focus.
    user::Focus(f->trbOptLevel);
    user::Move(f->trbOptLevel, 60);
    // Position 60 shows 100 − 60 = 40.
    EXPECT_EQ(f->edLevel->Text(), "40");
    user::Click(f->chbOptLevel);
    // Unchecking turns off both the slider and the edit.
    EXPECT_FALSE(f->trbOptLevel->Enabled());
    EXPECT_FALSE(f->edLevel->Enabled());
}

}  // namespace

namespace {

// A typed number far beyond the slider's range puts the slider at the nearer end.
TEST_F(MainWindowLines, ATypedNumberBeyondTheRangeMovesTheSliderToItsNearerEnd)
{
    TfrmMain* f = Open();
    // Checked so that the level edit is enabled.
    user::Click(f->chbOptLevel);
    struct {
        const char* pcText;
        int iWidth, iSensitivity, iLevel;  // positions; maximum 20, 20 and 100
    } const aCases[] = {
        {"-1e10", 20, 20, 100}, {"1e10", 0, 0, 0}, {"-2147483600", 20, 20, 100}, {"25", 0, 0, 75}, {"-3", 20, 20, 100},
    };
    // Each position is the maximum minus the typed value, held inside the range: "25" gives width
    // 0 and level 75, "-3" gives 23 and 103, held at 20 and 100, and the huge values go to the
    // nearer end.
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcText);
        user::Move(f->trbWidth, 10);
        user::Type(f->edWidth, c.pcText);
        // A width that is no integer reads as 5.
        EXPECT_EQ(f->trbWidth->Position(), std::strchr(c.pcText, 'e') != nullptr ? 15 : c.iWidth);
        user::Move(f->trbSensitivity, 10);
        user::Type(f->edSensitivity, c.pcText);
        // Moving the focus to the level edit applies the sensitivity edit.
        user::Focus(f->edLevel);
        EXPECT_EQ(f->trbSensitivity->Position(), c.iSensitivity);
        // Focusing the slider before moving it lets the move set the edit; focusing away after
        // typing applies the level.
        user::Focus(f->trbOptLevel);
        user::Move(f->trbOptLevel, 50);
        user::Type(f->edLevel, c.pcText);
        user::Focus(f->trbWidth);
        EXPECT_EQ(f->trbOptLevel->Position(), c.iLevel);
    }
}

}  // namespace

namespace {

// The largest width an int holds, typed into "Max width": the search width still follows
// the slider, and the search runs.
TEST_F(MainWindowLines, TheLargestTypedMaximumWidthStillMapsToAPositiveSearchWidth)
{
    TfrmMain* f = Open();
    OpenSpectrum(WriteSpectrum("star.txt", 300, 6500.0, 0.1));
    m_qfnPlay.push_back([](TForm*) {
        user::Type(frmMiscSettings->edMaxWidth, "2147483647");
        user::Click(frmMiscSettings->btkOK);
    });
    user::Choose(f->mniMiscSettings);
    // The slider takes the typed maximum unchanged.
    ASSERT_EQ(f->trbWidth->Max(), 2147483647);
    for (const int iPosition : {0, 1, 2147483647}) {
        SCOPED_TRACE(iPosition);
        user::Move(f->trbWidth, iPosition);
        long lWidth = 0;
        double fSensitivity = 0;
        ASSERT_TRUE(TfrmMainProbe::GetSearchParameters(f, lWidth, fSensitivity));
        // The width 2·(maximum − position) + 4 is 4294967298 at position 0, beyond an int, and 4
        // at the top.
        EXPECT_EQ(lWidth, 2 * (2147483647L - iPosition) + 4);
    }
    // At position 1 the width is 4294967296; the search runs without a message and finds no line.
    user::Move(f->trbWidth, 1);
    user::Click(f->btnGo);
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(f)->GetSpectralLineCount(), 0);
    EXPECT_TRUE(m_vMessages.empty());
}

}  // namespace

namespace {

int RedPixels(TImageControl* pImage)
{
    // Counts strongly red pixels: red above 200, green and blue below 80.
    TBitmap* pBitmap = pImage->Bitmap();
    int n = 0;
    for (int y = 0; y < pBitmap->Height(); ++y)
        for (int x = 0; x < pBitmap->Width(); ++x) {
            const TColor c = pBitmap->GetPixel(x, y);
            if (GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80) ++n;
        }
    return n;
}

// The level line is drawn while "Opt. fit" is checked and goes with its check mark, also
// when the level itself stays the same.
TEST_F(MainWindowLines, TheLevelLineComesAndGoesWithOptFit)
{
    TfrmMain* f = Open();
    OpenWithLines(f);
    // No level line before "Opt. fit" is first checked.
    EXPECT_EQ(RedPixels(f->imgPlot), 0);
    // Four clicks check and uncheck twice with the level unchanged; red must show exactly while
    // the box is checked.
    for (const bool bChecked : {true, false, true, false}) {
        SCOPED_TRACE(bChecked);
        user::Click(f->chbOptLevel);
        ASSERT_EQ(f->chbOptLevel->Checked(), bChecked);
        EXPECT_EQ(RedPixels(f->imgPlot) > 0, bChecked);
    }
}

}  // namespace
