// The calibration dialog on a spectrum and its calibration points: the grid of points,
// the choice of method, "Calibrate" pressed again and again from the same start, OK
// keeping and Cancel or the close box undoing the result, the settings, and the warning
// of a lowered order.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OwnSettingsFileTest.h"
#include "analysis/CalibrationClass.h"
#include "analysis/SpectrumClass.h"
#include "ui/FormCalibrate.h"
#include "ui/FormMain.h"

namespace {

// Number of samples in the spectrum. Wavelengths, Intensities and Expected each read or calibrate
// exactly this many values, so it must match what SetUp hands to SetValues.
const long SAMPLES = 200;

// Fixture with one main window, one calibration dialog, a 200-sample spectrum and a calibration of
// four points. The base class supplies IniExists, Ini, the collected m_vMessages and
// m_vsExceptions, Play and SavePicture used below.
class CalibrationTest : public OwnSettingsFileTest {
protected:
    void SetUp() override
    {
        // The main window installs itself as the exception handler; the test's own comes after.
        Application->Initialize();
        m_pMain = new TfrmMain(nullptr);
        // The global frmMain points at this window for the whole test. TearDown clears it before
        // deleting the window, so it never refers to a destroyed form.
        frmMain = m_pMain;
        OwnSettingsFileTest::SetUp();
        // The dialog is created only after the base SetUp has run.
        m_pDialog = new TfrmCalibration(nullptr);
        m_pSpectrum = new CSpectrum(&m_oImage);
        // Pixel positions, with a fraction, so that "exactly restored" means something.
        for (long i = 0; i < SAMPLES; i++) {
            // Sample 0 sits at 0.123456789 and sample 199 at 199.123456789, so EXPECT_EQ on a
            // restored vector catches the smallest change in the last bits.
            m_vfPixels.push_back(i + 0.123456789);
            // An absorption dip of depth 0.5 and width 3 pixels, centred on pixel 80. It is 1 −
            // 0.5 = 0.5 at pixel 80, about 0.697 at pixel 83, and close to 1 far away. The tests
            // check that Cancel leaves these intensities untouched.
            m_vfIntensity.push_back(1.0 - 0.5 * std::exp(-0.5 * std::pow((i - 80) / 3.0, 2)));
        }
        // The pixel positions go in as x and the dip as y, so every calibration below acts on
        // these x values.
        m_pSpectrum->SetValues(SAMPLES, m_vfPixels.data(), m_vfIntensity.data());
        // A lamp whose lines sit on a slightly curved scale.
        const double afX[] = {20.5, 70.25, 120.0, 180.75};
        // Each λ comes from Scale. For example, 20.5 gives 5800 + 30.75 + 0.42025 = 5831.17025,
        // and 70.25 gives 5910.3100625, the text the grid test expects in row 2.
        for (double fX : afX) m_oCalibration.AddCalibrationPoint(fX, Scale(fX));
    }
    void TearDown() override
    {
        // The dialog and the spectrum go first, while the main window still exists; the base
        // TearDown runs last.
        delete m_pDialog;
        delete m_pSpectrum;
        frmMain = nullptr;
        delete m_pMain;
        OwnSettingsFileTest::TearDown();
    }

    // A quadratic lamp scale. An order-1 fit leaves residuals (standard deviation about 2.89),
    // while order 2 goes through every point, which the fields show as 0.00000.
    static double Scale(double fX) { return 5800.0 + 1.5 * fX + 0.001 * fX * fX; }

    // One use as the main window makes it: SetData, then a showing played by fnPlay.
    void Use(const std::function<void(TfrmCalibration*)>& fnPlay)
    {
        // SetData runs at every use, so each showing takes the calibration and the spectrum as
        // they stand at that moment, including values kept by an earlier OK.
        m_pDialog->SetData(&m_oCalibration, m_pSpectrum);
        Play(m_pDialog, [this, &fnPlay]() { fnPlay(m_pDialog); });
    }

    std::vector<double> Wavelengths() const
    {
        // GetValues fills wavelengths and intensities together, so each helper reads both and
        // returns one.
        std::vector<double> vfX(SAMPLES), vfY(SAMPLES);
        m_pSpectrum->GetValues(SAMPLES, vfX.data(), vfY.data());
        return vfX;
    }
    std::vector<double> Intensities() const
    {
        std::vector<double> vfX(SAMPLES), vfY(SAMPLES);
        m_pSpectrum->GetValues(SAMPLES, vfX.data(), vfY.data());
        return vfY;
    }

    // The pixels calibrated by a calibration of its own with the same points in a mode.
    std::vector<double> Expected(unsigned char cMode) const
    {
        // A separate CCalibration keeps the reference free of the dialog's state; only the points
        // are copied from the fixture's calibration.
        CCalibration oCalibration;
        for (long i = 0; i < m_oCalibration.GetCalibrationPointCount(); i++) {
            double fX, fLambda;
            m_oCalibration.GetCalibrationPoint(static_cast<unsigned long>(i), fX, fLambda);
            oCalibration.AddCalibrationPoint(fX, fLambda);
        }
        // The tests pair mode 0 with order 1, mode 1 with order 2, and mode 4 with sampling-point
        // calibration.
        oCalibration.SetCalibrationMode(cMode);
        bool bReduced = false;
        // Whether the order was lowered is not looked at; only the calibrated positions serve as
        // the reference.
        oCalibration.Fit(bReduced);
        // A copy of the original pixel positions is calibrated, not the spectrum's current values.
        // This is what lets the tests prove that each press of Calibrate starts from the values of
        // the opening.
        std::vector<double> vfX = m_vfPixels;
        oCalibration.CalibrateValues(SAMPLES, vfX.data());
        return vfX;
    }

    void SelectPolynomial(TfrmCalibration* d, const char* pcOrder)
    {
        // The radio button comes first because the order field is disabled under sampling-point
        // calibration, as the settings test checks.
        user::Click(d->rabPolynomialRegression);
        user::Type(d->edOrder, pcOrder);
    }

    TfrmMain* m_pMain = nullptr;
    TfrmCalibration* m_pDialog = nullptr;
    // Passed to the spectrum at construction; as a member it is destroyed only after TearDown has
    // deleted the spectrum.
    TImage m_oImage{600, 300};
    CSpectrum* m_pSpectrum = nullptr;
    CCalibration m_oCalibration;
    std::vector<double> m_vfPixels;
    std::vector<double> m_vfIntensity;
};

}  // namespace

TEST_F(CalibrationTest, FirstShowingListsThePointsAndTakesTheDefaultMethod)
{
    // Checked before SetData and before any showing: the form's design values.
    EXPECT_EQ(m_pDialog->Caption(), "Calibration");
    EXPECT_EQ(m_pDialog->Width(), 317);
    EXPECT_EQ(m_pDialog->Height(), 347);
    Use([](TfrmCalibration* d) {
        EXPECT_EQ(d->pnlBottom->Height(), 57);
        EXPECT_EQ(d->grbSamplingPoints->Caption(), " Sampling points ");
        EXPECT_TRUE(d->rabPolynomialRegression->Checked());
        EXPECT_FALSE(d->rabSamplingPointCalibration->Checked());
        EXPECT_EQ(d->edOrder->Text(), "2");
        EXPECT_TRUE(d->edOrder->Enabled());
        EXPECT_EQ(d->udbOrder->Min(), 1);
        EXPECT_EQ(d->udbOrder->Max(), 4);
        EXPECT_FALSE(d->edStandardDeviation->Enabled());
        EXPECT_EQ(d->edStandardDeviation->Color(), clBtnFace);
        EXPECT_FALSE(d->edMaxSingleDeviation->Enabled());

        const TStringGrid* g = d->stgSamplingPoints;
        // The heading row plus one row per calibration point: 1 + 4 = 5.
        ASSERT_EQ(g->RowCount(), 5);
        EXPECT_EQ(g->ColCount(), 2);
        EXPECT_EQ(g->FixedRows(), 1);
        EXPECT_EQ(g->FixedCols(), 0);
        // At least the design widths, and the texts of a wide detector fit.
        EXPECT_GE(g->ColWidths(0), 47);
        EXPECT_GE(g->ColWidths(1), 56);
        // Each column must hold its widest text plus 4 pixels, measured with the grid's own
        // canvas.
        EXPECT_GE(g->ColWidths(0), g->Canvas()->TextWidth("4095.750") + 4);
        EXPECT_GE(g->ColWidths(1), g->Canvas()->TextWidth("6165.6245") + 4);
        // Printed so the widths chosen on this platform appear in the test log.
        std::printf("column widths %d and %d\n", g->ColWidths(0), g->ColWidths(1));
        EXPECT_EQ(g->Cells(0, 0), "Line");
        EXPECT_EQ(g->Cells(1, 0), "Lambda");
        // Line positions are right-aligned in eight characters with three decimals: 20.5 becomes "
        // 20.500" and 180.75 becomes " 180.750".
        EXPECT_EQ(g->Cells(0, 1), "  20.500");
        // Lambda cells take FloatToStr's shortest form, here 5831.17025.
        EXPECT_EQ(g->Cells(1, 1), FloatToStr(Scale(20.5)));
        EXPECT_EQ(g->Cells(0, 4), " 180.750");
        EXPECT_EQ(g->Cells(1, 2), "5910.3100625") << "70.25 on the lamp's scale, shortest form";
    });
    EXPECT_EQ(Wavelengths(), m_vfPixels) << "closing without OK and without a calibration changes nothing";
    // Showing and closing without OK writes no settings file.
    EXPECT_FALSE(IniExists());
}

TEST_F(CalibrationTest, EachCalibrationStartsFromTheValuesOfTheOpeningAndCancelRestoresThemExactly)
{
    std::vector<double> vfAfterFirst, vfAfterSecond;
    AnsiString sDeviation1, sDeviation2, sMaximum2;
    Use([&](TfrmCalibration* d) {
        // First press: a straight line.
        SelectPolynomial(d, "1");
        user::Click(d->btnCalibrate);
        vfAfterFirst = Wavelengths();
        sDeviation1 = d->edStandardDeviation->Text();
        // Second press in the same showing, now with order 2; it is compared with a fit made from
        // the original pixels, not from the first press's result.
        SelectPolynomial(d, "2");
        user::Click(d->btnCalibrate);
        vfAfterSecond = Wavelengths();
        sDeviation2 = d->edStandardDeviation->Text();
        sMaximum2 = d->edMaxSingleDeviation->Text();
        user::Click(d->btnCancel);
    });
    // Four points are enough for both orders, so no warning appears.
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_EQ(vfAfterFirst, Expected(0)) << "a straight line through the points";
    EXPECT_EQ(vfAfterSecond, Expected(1)) << "order 2 from the pixels, not from the first result";
    EXPECT_EQ(Wavelengths(), m_vfPixels) << "Cancel gives the wavelengths back bit for bit";
    EXPECT_EQ(Intensities(), m_vfIntensity);

    // The fields show the standard deviation of the residuals (the root of their mean square)
    // and the largest one, "%10.5f".
    double fMeanSquare, fMaximum;
    // The fixture's calibration is fitted again in mode 0 to obtain reference numbers. Cancel has
    // already run, so this no longer touches the spectrum.
    m_oCalibration.SetCalibrationMode(0);
    bool bReduced;
    m_oCalibration.Fit(bReduced);
    ASSERT_TRUE(m_oCalibration.GetDeviations(fMeanSquare, fMaximum));
    // The mean square is 8.35772, and √8.35772 ≈ 2.89097. The field shows this in "%10.5f": ten
    // characters, hence three leading blanks.
    EXPECT_NEAR(fMeanSquare, 8.35772, 1e-5);
    EXPECT_EQ(sDeviation1, "   2.89097") << "the root of the mean square";
    EXPECT_EQ(sDeviation1.size(), 10u);
    EXPECT_NE(sDeviation1, sDeviation2);
    EXPECT_EQ(sDeviation2, "   0.00000") << "order 2 fits the curved scale";
    EXPECT_EQ(sMaximum2, "   0.00000");
    EXPECT_FALSE(IniExists()) << "Cancel stores nothing";
}

TEST_F(CalibrationTest, OKKeepsTheLastCalibrationAndStoresTheMethod)
{
    Use([&](TfrmCalibration* d) {
        SelectPolynomial(d, "1");
        user::Click(d->btnCalibrate);
        // One step up on the arrows turns order 1 into 2, the text checked next.
        user::Step(d->udbOrder, true);
        EXPECT_EQ(d->edOrder->Text(), "2");
        user::Click(d->btnCalibrate);
        user::Click(d->btnOK);
    });
    // The spectrum keeps the second press's order-2 result, computed from the original pixels.
    EXPECT_EQ(Wavelengths(), Expected(1));
    EXPECT_FALSE(m_pDialog->Visible());
    const TIniFile oIni = Ini();
    // Both keys go under "Calibration"; the method flag is written as "1".
    EXPECT_EQ(oIni.ReadInteger("Calibration", "PolynomialRegressionOrder", -1), 2);
    EXPECT_EQ(oIni.ReadString("Calibration", "UsePolynomialRegression", ""), "1");

    // The next use starts from the kept values; the close box undoes only its own work.
    const std::vector<double> vfKept = Wavelengths();
    // This use starts from vfKept. Sampling points change the values, and the close box must bring
    // back vfKept, not the original pixels.
    Use([&](TfrmCalibration* d) {
        user::Click(d->rabSamplingPointCalibration);
        user::Click(d->btnCalibrate);
        EXPECT_NE(Wavelengths(), vfKept);
        user::CloseBox(d);
    });
    EXPECT_EQ(Wavelengths(), vfKept);
}

TEST_F(CalibrationTest, OKWithoutACalibrationLeavesTheSpectrumAndStoresTheSettings)
{
    Use([&](TfrmCalibration* d) {
        user::Click(d->rabSamplingPointCalibration);
        // Sampling-point mode disables the order field and greys it to the button face colour.
        EXPECT_FALSE(d->edOrder->Enabled());
        EXPECT_EQ(d->edOrder->Color(), clBtnFace);
        user::Click(d->btnOK);
    });
    EXPECT_EQ(Wavelengths(), m_vfPixels);
    const TIniFile oIni = Ini();
    // The order field keeps its default of 2, and it is stored even though this method does not
    // use it.
    EXPECT_EQ(oIni.ReadInteger("Calibration", "PolynomialRegressionOrder", -1), 2);
    EXPECT_FALSE(oIni.ReadBool("Calibration", "UsePolynomialRegression", true));

    // Read back at the next showing.
    Use([&](TfrmCalibration* d) {
        // The next showing reads the stored method back into the radio buttons.
        EXPECT_TRUE(d->rabSamplingPointCalibration->Checked());
        EXPECT_FALSE(d->rabPolynomialRegression->Checked());
        EXPECT_FALSE(d->edOrder->Enabled());
        // Sampling points: straight segments between the points, no deviations.
        user::Click(d->btnCalibrate);
        // Sampling-point calibration gives no residuals, so both fields stay empty.
        EXPECT_EQ(d->edStandardDeviation->Text(), "");
        EXPECT_EQ(d->edMaxSingleDeviation->Text(), "");
        user::Click(d->btnOK);
    });
    // Mode 4, the tests' sampling-point reference.
    EXPECT_EQ(Wavelengths(), Expected(4));
}

TEST_F(CalibrationTest, AnOrderOutsideOneToFourCalibratesWithOrderTwoAndIsStoredAsTyped)
{
    const struct {
        const char* pcOrder;
        int iStored;
    } aCases[] = {{"5", 5}, {"0", 0}, {"two", 2}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcOrder);
        // Each case starts from the pixel positions again, because the previous case's OK kept its
        // calibration in the spectrum.
        m_pSpectrum->SetValues(SAMPLES, m_vfPixels.data(), m_vfIntensity.data());
        Use([&](TfrmCalibration* d) {
            SelectPolynomial(d, c.pcOrder);
            user::Click(d->btnCalibrate);
            user::Click(d->btnOK);
        });
        // Every case fits with order 2, the Expected(1) reference.
        EXPECT_EQ(Wavelengths(), Expected(1));
        EXPECT_EQ(Ini().ReadInteger("Calibration", "PolynomialRegressionOrder", -1), c.iStored);
        // An order out of range is not a lowered order, so no warning box appears.
        EXPECT_TRUE(m_vMessages.empty());
    }
}

TEST_F(CalibrationTest, TooFewPointsForTheOrderWarnAndFitAStraightLine)
{
    // Two points only, too few for order 3.
    m_oCalibration.ClearCalibrationPoints();
    m_oCalibration.AddCalibrationPoint(20, 5000);
    m_oCalibration.AddCalibrationPoint(120, 5200);
    Use([&](TfrmCalibration* d) {
        SelectPolynomial(d, "3");
        user::Click(d->btnCalibrate);
        user::Click(d->btnOK);
    });
    // Exactly one warning box, with the text, caption and flags checked below.
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText,
              "Too less sampling points for fitting in this mode!\n\rPolynomial fit order has been reduced!");
    EXPECT_EQ(m_vMessages[0].sCaption, "Warning!");
    EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONWARNING);
    const std::vector<double> vfX = Wavelengths();
    // Samples 0, 37, 74, 111, 148 and 185 are checked against the line through (20, 5000) and
    // (120, 5200), whose slope is 200 / 100 = 2. Sample 37, at 37.123456789, gives 5000 + 2 ×
    // 17.123456789 = 5034.246913578.
    for (long i = 0; i < SAMPLES; i += 37)
        EXPECT_NEAR(vfX[i], 5000 + 2.0 * (m_vfPixels[i] - 20), 1e-6) << "sample " << i;
}

TEST_F(CalibrationTest, OnePointChangesNothingAndShowsNoDeviations)
{
    // A polynomial fitted before, still in force in the calibration.
    Use([&](TfrmCalibration* d) {
        // Order 1 with four points leaves residuals, so the deviation field is filled and a fit
        // now exists.
        SelectPolynomial(d, "1");
        user::Click(d->btnCalibrate);
        EXPECT_NE(d->edStandardDeviation->Text(), "");
        user::Click(d->btnOK);
    });
    // The spectrum and the point list are reset, while the earlier fit stays in the calibration.
    m_pSpectrum->SetValues(SAMPLES, m_vfPixels.data(), m_vfIntensity.data());
    m_oCalibration.ClearCalibrationPoints();
    m_oCalibration.AddCalibrationPoint(50, 6000);
    // Messages from the first use are dropped, so the count below covers only the one-point use.
    m_vMessages.clear();
    Use([&](TfrmCalibration* d) {
        user::Click(d->btnCalibrate);
        EXPECT_EQ(d->edStandardDeviation->Text(), "") << "no fit was made for one point";
        EXPECT_EQ(d->edMaxSingleDeviation->Text(), "");
        user::Click(d->btnOK);
    });
    EXPECT_EQ(m_vMessages.size(), 1u) << "the order was lowered";
    // With one point the spectrum keeps its pixel positions, not the earlier polynomial.
    EXPECT_EQ(Wavelengths(), m_vfPixels);
    EXPECT_TRUE(m_vsExceptions.empty());
}

TEST_F(CalibrationTest, DeleteRemovesTheSelectedPointAndTheLastLeavesOneEmptyRow)
{
    Use([&](TfrmCalibration* d) {
        TStringGrid* g = d->stgSamplingPoints;
        // Column 1, row 2 selects the second point, the one at 70.25.
        user::ClickCell(g, 1, 2);
        user::Click(d->btnDelete);
        EXPECT_EQ(m_oCalibration.GetCalibrationPointCount(), 3);
        // The heading plus three points.
        ASSERT_EQ(g->RowCount(), 4);
        EXPECT_EQ(g->Cells(0, 2), " 120.000") << "70.25 is gone";
        EXPECT_EQ(Wavelengths(), m_vfPixels) << "the spectrum waits for the next calibration";
        for (int i = 0; i < 3; i++) {
            // Row 1 is selected each time, so the three remaining points go from the top.
            user::ClickCell(g, 0, 1);
            user::Click(d->btnDelete);
        }
        EXPECT_EQ(m_oCalibration.GetCalibrationPointCount(), 0);
        // With no points the grid still keeps the heading and one empty row.
        ASSERT_EQ(g->RowCount(), 2);
        EXPECT_EQ(g->Cells(0, 0), "Line");
        EXPECT_EQ(g->Cells(1, 0), "Lambda");
        EXPECT_EQ(g->Cells(0, 1), "");
        EXPECT_EQ(g->Cells(1, 1), "");
        // A Delete with no points must not raise; m_vsExceptions is checked after the use.
        user::Click(d->btnDelete);  // nothing left to delete
        // Calibrate with no points produces no deviations either.
        user::Click(d->btnCalibrate);
        EXPECT_EQ(d->edStandardDeviation->Text(), "");
        user::Click(d->btnCancel);
    });
    // Deletions act on the calibration itself; Cancel restores only the spectrum.
    EXPECT_EQ(m_oCalibration.GetCalibrationPointCount(), 0) << "deletions stay after Cancel";
    EXPECT_EQ(Wavelengths(), m_vfPixels);
    EXPECT_TRUE(m_vsExceptions.empty());
}

TEST_F(CalibrationTest, ScreenshotAsShown)
{
    // Positions of a wide detector, so that the grid shows its longest numbers.
    m_oCalibration.ClearCalibrationPoints();
    // Twelve positions up to 7000 on the linear scale 5400.562 + 0.5·x, long enough to widen both
    // grid columns.
    const double afX[] = {102.5, 517.25, 1024.0, 1530.125, 2011.875, 2047.5, 3500.0, 4095.75, 4500.0, 5000.0, 6000.0, 7000.0};
    for (double fX : afX) m_oCalibration.AddCalibrationPoint(fX, 5400.562 + 0.5 * fX);
    Use([&](TfrmCalibration* d) {
        SelectPolynomial(d, "3");
        user::Click(d->btnCalibrate);
        // Row 2 is selected so the picture shows a selection.
        user::ClickCell(d->stgSamplingPoints, 0, 2);
        SavePicture(d, "FormCalibrate.png");
    });
}
