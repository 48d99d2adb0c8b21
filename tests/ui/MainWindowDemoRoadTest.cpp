// The whole road of a measurement on the demo data, through the main window alone: the neon
// lamp calibrates the pixel scale, and the H-alpha line of star spectra gives the velocities
// of the demo orbit.
#include <QPixmap>
#include <QWidget>

#include "DemoRoad.h"

namespace {

constexpr double SPEED_OF_LIGHT = 299792.458;  // km/s

TEST_F(DemoRoad, TheLampCalibratesAndHalphaGivesTheOrbitVelocity)
{
    Open();
    ASSERT_TRUE(CalibrateWithDemoLamp());
    EXPECT_EQ(m_lLampLines, 26) << "every lamp line, and nothing else";
    EnterDemoCoordinates();

    for (int iNumber = 1; iNumber <= DEMO_STARS; ++iNumber) {
        SCOPED_TRACE(StarFile(iNumber));
        const SDemoSpectrum oTruth = DemoSpectrum(iNumber);
        const SDemoStar o = MeasureDemoStar(iNumber);
        ASSERT_TRUE(o.bMeasured);
        EXPECT_NEAR(o.fJulianDate, oTruth.fJulianDate, 1e-9);
        // The calibration dialog's fit of the lamp lines: well below a hundredth of an angstrom.
        EXPECT_LT(std::strtod(o.sStandardDeviation.c_str(), nullptr), 0.01) << o.sStandardDeviation;

        // The centre the status bar shows, as an uncorrected velocity: that at the observer.
        const double fLaboratory = DemoValue("HalphaLaboratory");
        const double fShown = std::strtod(o.sSelectedLineText.c_str(), nullptr);
        EXPECT_NEAR(fShown, o.fCenter, 0.0005) << o.sSelectedLineText;
        EXPECT_NE(o.sSelectedLineText.find("H-alpha"), std::string::npos) << o.sSelectedLineText;
        EXPECT_NEAR((fShown - fLaboratory) / fLaboratory * SPEED_OF_LIGHT, oTruth.fObservedVelocity, 1.0);

        // The window's topocentric correction is the demo's.
        EXPECT_NEAR(std::strtod(o.sCorrectionText.c_str(), nullptr), oTruth.fCorrection, 0.006) << o.sCorrectionText;

        // The table's corrected velocity follows the orbit.
        const AnsiString sVelocity = AddToMeasurements();
        ASSERT_FALSE(sVelocity.empty());
        EXPECT_NEAR(std::strtod(sVelocity.c_str(), nullptr), oTruth.fOrbitVelocity, 1.0)
            << "the table shows " << sVelocity;
    }
    EXPECT_TRUE(m_vMessages.empty()) << m_vMessages.front().sText;
    long lRows = 0, lColumns = 0;
    TfrmMainProbe::Matrix(frmMain).GetDimension(lRows, lColumns);
    EXPECT_EQ(lRows, DEMO_STARS);
    EXPECT_EQ(lColumns, 1) << "H-alpha alone";

    // The last star with its identified H-alpha, as the observer sees it: with the table, and
    // with the list of its identified lines.
    for (int iPage : {1, 0}) {
        user::SelectPage(frmMain->pgcMisc, iPage);
        Application->ProcessMessages();
        const QPixmap oPicture = frmMain->Handle()->grab();
        const std::string sName = iPage == 1 ? "/MainWindow-DemoRoad.png" : "/MainWindow-DemoRoad-Lines.png";
        ASSERT_TRUE(oPicture.save(QString::fromLocal8Bit((std::string(TEST_OUTPUT_DIR) + sName).c_str()), "PNG"));
    }
    ASSERT_EQ(frmMain->lsbSpectralLines->Items()->Count(), 1);
    EXPECT_EQ(frmMain->lsbSpectralLines->Items()->Strings(0), "H-alpha(6562.82nm)");
}

}  // namespace
