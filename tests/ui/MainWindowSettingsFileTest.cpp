// The main window and its dialogs with a settings file that cannot be written: start-up, each
// dialog's OK and each command that stores a setting still take effect, later reads see the
// new values, and the observer is told once.
#include <sys/stat.h>

#include "DemoRoad.h"

namespace {

// The demo road's dialogs and observer, with a settings file that has no write bits.
class ReadOnlySettingsFile : public DemoRoad {
protected:
    // The setting is written while the file still has its write bits, and only then are they
    // removed. The file therefore holds a known value that start-up's clearing of the check mark
    // must try to rewrite.
    void SetUp() override
    {
        DemoRoad::SetUp();
        // Start-up clears the check mark, whose click handler stores it.
        Ini().WriteBool("GraphicsSettings", "KeepYAxisFixed", false);
        m_sIni = m_sFolder + "/Tombasil.ini";
        ::chmod(m_sIni.c_str(), 0444);
    }

    // The write bits are given back before the base teardown runs.
    void TearDown() override
    {
        ::chmod(m_sIni.c_str(), 0644);
        DemoRoad::TearDown();
    }

    // The file's raw bytes, compared before and after the session to show that no write reached
    // it; a file that cannot be opened gives an empty string.
    std::string FileContent() const
    {
        std::ifstream oFile(m_sIni, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    }

    std::string m_sIni;
};

// Each step acts as the observer would and checks the effect at once. The message count is checked
// only at start and end, so a single warning must cover every refused write.
TEST_F(ReadOnlySettingsFile, EveryCommandTakesEffectAndTheObserverIsToldOnce)
{
    // Taken before the window opens, so any byte written from start-up onward shows in the final
    // comparison.
    const std::string sBefore = FileContent();
    TfrmMain* f = Open();
    // Start-up's write was refused and told, and start-up ran to its end: both line lists,
    // the status panels, the caption.
    EXPECT_FALSE(f->chbKeepYAxisFixed->Checked());
    // The one message is start-up's refused write of the cleared check mark.
    EXPECT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(Panel(f->stbProvideStateInformation, 10), "LinesX.txt");
    EXPECT_GT(TfrmMainProbe::Calibration(f).GetNumberSpectralLines(), 0);
    EXPECT_EQ(f->Caption().substr(0, 9), "Tombasil ");
    // 400 samples from 6540.0 in steps of 0.1, so the wavelengths run from 6540.0 to 6579.9.
    OpenSpectrum(WriteSpectrum("star.txt", 400, 6540.0, 0.1));
    ASSERT_NE(TfrmMainProbe::ActiveSpectrum(f), nullptr);
    // The first wavelength before calibration, 6540.0; it appears only in the calibration step's
    // failure text.
    const double fFirstX = [&] {
        double x[400], y[400];
        TfrmMainProbe::ActiveSpectrum(f)->GetValues(400, x, y);
        return x[0];
    }();

    struct SStep {
        const char* pcWhat;
        std::function<void()> fnAct;     // the observer's command
        std::function<void()> fnCheck;   // it took effect and later reads see it
    };
    // The steps run in order on the same window; the time and calibration steps need the spectrum
    // opened above.
    const SStep aSteps[] = {
        {"keep Y axis fixed",
         [&] { user::Click(f->chbKeepYAxisFixed); },
         [&] {
             EXPECT_EQ(Ini().ReadBool("GraphicsSettings", "KeepYAxisFixed", true), f->chbKeepYAxisFixed->Checked());
         }},
        {"observation time",
         [&] {
             // Queued before the menu command so the dialog finds it; the final check shows that
             // OK also closed the dialog.
             m_qfnPlay.push_back([](TForm*) {
                 user::Click(frmTimeStamp->rabUseJulianDate);
                 user::Type(frmTimeStamp->edJulianDate, "2460166.38542");
                 user::Click(frmTimeStamp->btnOK);
                 EXPECT_FALSE(frmTimeStamp->Visible());
             });
             user::Choose(f->mniTimeStamp);
         },
         [&] {
             double fJulianDate = 0;
             ASSERT_TRUE(TfrmMainProbe::ActiveSpectrum(f)->GetObservationTime(fJulianDate));
             // Exact equality: the typed Julian date must reach the spectrum unrounded, and
             // choosing the Julian-date radio is stored under Settings.
             EXPECT_DOUBLE_EQ(fJulianDate, 2460166.38542);
             EXPECT_TRUE(Ini().ReadBool("Settings", "UseJulianDate", false));
         }},
        {"observer coordinates",
         [&] {
             m_qfnPlay.push_back([](TForm*) {
                 user::Type(frmSettings->edLongitudeDegree, "-14");
                 user::Type(frmSettings->edLongitudeMinutes, "-47");
                 user::Type(frmSettings->edLatitudeDegree, "49");
                 user::Type(frmSettings->edLatitudeMinutes, "55");
                 user::Click(frmSettings->btkOK);
                 EXPECT_FALSE(frmSettings->Visible());
             });
             user::Choose(f->mniObserverCoordinates);
         },
         [&] {
             // Each read's default differs from the expected value (9.0 against -14, 0.2 against
             // 0.35, 2 against 1), so a missing key cannot pass.
             EXPECT_DOUBLE_EQ(Ini().ReadFloat("GeographicCoordinates", "LongDeg", 9.0), -14.0);
             EXPECT_DOUBLE_EQ(Ini().ReadFloat("GeographicCoordinates", "LatMin", 0.0), 55.0);
             EXPECT_TRUE(TfrmMainProbe::Matrix(f).AreGeographicCoordinatesSet());
             // The dialog shows the session's values the next time.
             m_qfnPlay.push_back([](TForm*) {
                 EXPECT_EQ(frmSettings->edLatitudeDegree->Text(), "49");
                 user::Click(frmSettings->btnCancel);
             });
             user::Choose(f->mniObserverCoordinates);
         }},
        {"misc settings",
         [&] {
             m_qfnPlay.push_back([](TForm*) {
                 user::Type(frmMiscSettings->edTimeThreshold, "0.35");
                 user::Type(frmMiscSettings->edMaxWidth, "40");
                 user::Click(frmMiscSettings->btkOK);
                 EXPECT_FALSE(frmMiscSettings->Visible());
             });
             user::Choose(f->mniMiscSettings);
         },
         [&] {
             EXPECT_DOUBLE_EQ(Ini().ReadFloat("Settings", "TimeThreshold", 0.2), 0.35);
             // The typed maximum width becomes the width slider's maximum.
             EXPECT_EQ(f->trbWidth->Max(), 40);
         }},
        {"calibration",
         [&] {
             // The three points lie on one line with slope 5: 6540 gives 6000, 6560 gives 6100 (20
             // x 5 = 100 more), and 6579.9 gives 6199.5 (39.9 x 5 = 199.5 more). An order-1 fit
             // therefore maps the first sample exactly to 6000.
             CCalibration& oCalibration = TfrmMainProbe::Calibration(f);
             oCalibration.ClearCalibrationPoints();
             oCalibration.AddCalibrationPoint(6540.0, 6000.0);
             oCalibration.AddCalibrationPoint(6560.0, 6100.0);
             oCalibration.AddCalibrationPoint(6579.9, 6199.5);
             m_qfnPlay.push_back([](TForm*) {
                 user::Click(frmCalibration->rabPolynomialRegression);
                 user::Type(frmCalibration->edOrder, "1");
                 user::Click(frmCalibration->btnCalibrate);
                 user::Click(frmCalibration->btnOK);
                 EXPECT_FALSE(frmCalibration->Visible());
             });
             user::Choose(f->mniCalibrate);
         },
         [&] {
             EXPECT_EQ(Ini().ReadInteger("Calibration", "PolynomialRegressionOrder", 2), 1);
             double x[400], y[400];
             TfrmMainProbe::ActiveSpectrum(f)->GetValues(400, x, y);
             EXPECT_NEAR(x[0], 6000.0, 1e-6) << "the calibration is kept after OK (was " << fFirstX << ")";
         }},
    };
    for (const SStep& s : aSteps) {
        // Names the step in any failure raised by its act or its check.
        SCOPED_TRACE(s.pcWhat);
        s.fnAct();
        s.fnCheck();
    }
    // After five steps that each store a setting, there is still only the one message.
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, "Warning!");
    EXPECT_EQ(m_vMessages[0].sText, "The settings cannot be saved to " + m_sIni +
                                        ": Permission denied.\nThey are kept until the program ends.");

    // The window closes as always; nothing reached the file.
    f->Close();
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(Ini().ReadInteger("FormSettings", "Width", 0), f->Width());
    EXPECT_EQ(FileContent(), sBefore);
    EXPECT_EQ(m_vMessages.size(), 1u);
}

}  // namespace
