// The orbital element range dialog driven as the observer would: the grid of the first
// showing, Defaults, elements left out of the search, the reading of the cells and its
// message, the settings, and a fit whose elements reach the main window.
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>

#include "OwnSettingsFileTest.h"
#include "RangeSearchSupport.h"
#include "ui/FormMain.h"
#include "ui/FormOrbitalElementRange.h"

namespace {

// The text must match exactly, including the "\n\r" order, because ExpectInvalidDataMessage
// compares it with EXPECT_EQ.
const char* const INVALID_DATA_TEXT = "Invalid data for orbital element intervals\n\r(string not a number/out of range)";

// Twelve measurements, 3.5 days apart from JD 2451000, on the true orbit.
CMeasuredDataArray Measurements()
{
    // The times run from 2451000 to 2451000 + 3.5 × 11 = 2451038.5, a span of 38.5 days, which are
    // the values the grid's P and T0 cells show. Each velocity is the model's radial velocity for
    // TrueOrbit at that time.
    COrbitalElements oModel;
    double afTimes[12], afVelocities[12];
    for (int i = 0; i < 12; ++i) {
        afTimes[i] = 2451000.0 + 3.5 * i;
        afVelocities[i] = oModel.GetRadialVelocity(afTimes[i], TrueOrbit());
    }
    CMeasuredDataArray oData;
    oData.SetData(afTimes, afVelocities, 12);
    return oData;
}

class OrbitalElementRangeTest : public OwnSettingsFileTest {
protected:
    void SetUp() override
    {
        // The main window installs itself as the exception handler; the test's own comes after.
        Application->Initialize();
        frmMain = new TfrmMain(nullptr);
        OwnSettingsFileTest::SetUp();
        // The dialog is given the main window's fit object, so a fit run from the dialog changes
        // what the main window shows.
        m_pDialog.reset(new TfrmOrbitalElementRange(nullptr));
        Fit().SetDataArray(Measurements());
        m_pDialog->SetOrbitalElements(&Fit());
    }
    void TearDown() override
    {
        // The dialog is released before frmMain, because it holds a pointer to the fit object
        // owned by frmMain. The global is set to null so nothing later sees a deleted window.
        m_pDialog.reset();
        delete frmMain;
        frmMain = nullptr;
        OwnSettingsFileTest::TearDown();
    }

    // Returns a reference, not a copy: checks on Fit() see the state the dialog changed.
    COrbitalElements& Fit() { return frmMain->OrbitalElements(); }
    TStringGrid* Grid() const { return m_pDialog->stgRange; }
    AnsiString Cell(int iCol, int iRow) const { return Grid()->Cells(iCol, iRow); }

    // Types the lower limit, upper limit and step count into columns 1 to 3 of one element row.
    // Rows 1 to 6 are P, T0, e, w, a1 sin i and g.
    void TypeRow(int iRow, const char* pcLower, const char* pcUpper, const char* pcSteps)
    {
        TypeRangeRow(Grid(), iRow, pcLower, pcUpper, pcSteps);
    }
    void TypeSearchAroundTheOrbit() { ::TypeSearchAroundTheOrbit(Grid()); }

    // Two steps for every element: the quickest accepted search.
    void TypeQuickSearch()
    {
        TypeRow(1, "5", "20", "2");
        TypeRow(2, "2451000", "2451010", "2");
        TypeRow(3, "0", "0.5", "2");
        TypeRow(4, "0", "360", "2");
        // a1 sin i stays at or above 100. 1e6 to 1e7 also brackets nothing in particular; it only
        // passes the range check.
        TypeRow(5, "1e6", "1e7", "2");
        TypeRow(6, "0", "30", "2");
    }

    void ExpectInvalidDataMessage()
    {
        // Exactly one message box is expected, so a second, unrelated message also fails the test.
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sText, INVALID_DATA_TEXT);
        EXPECT_EQ(m_vMessages[0].sCaption, "Invalid data");
        EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONEXCLAMATION);
    }

    std::unique_ptr<TfrmOrbitalElementRange> m_pDialog;
};

}  // namespace

TEST_F(OrbitalElementRangeTest, FirstShowingOnAFreshInstallationAsksForLimitsBeforeAnyFit)
{
    Play(m_pDialog.get(), [&]() {
        EXPECT_EQ(m_pDialog->Caption(), "Determine orbital elements");
        const char* const apcHeaders[] = {"Orbital element", "Lower limit", "Upper limit", "Number of steps", "Use"};
        for (int c = 0; c < 5; ++c) EXPECT_EQ(Cell(c, 0), apcHeaders[c]);
        const char* const apcElements[] = {"P", "T0", "e", "w", "a1 sin i", "g"};
        for (int r = 1; r <= 6; ++r) EXPECT_EQ(Cell(0, r), apcElements[r - 1]);

        // P over the data's time span, T0 and gamma over the data, the rest zero.
        EXPECT_EQ(Cell(1, 1), "0.50");
        // The upper limit 38.50 equals the span of Measurements (11 × 3.5 days), and T0's limits
        // are the first and last times.
        EXPECT_EQ(Cell(2, 1), "38.50");
        EXPECT_EQ(Cell(1, 2), "2451000.00");
        EXPECT_EQ(Cell(2, 2), "2451038.50");
        EXPECT_EQ(Cell(1, 3), "0.00");
        EXPECT_EQ(Cell(2, 3), "0.00");
        EXPECT_EQ(Cell(1, 4), "0.00");
        EXPECT_EQ(Cell(2, 4), "0.00");
        EXPECT_EQ(Cell(1, 5), "0.00E+00");
        EXPECT_EQ(Cell(2, 5), "0.00E+00");
        // Gamma's limits are checked against the lowest and highest measured velocity. The
        // tolerance of 0.005 matches the two decimals the cells show.
        const CMeasuredDataArray oData = Measurements();
        double fMinimum = oData.GetY(0), fMaximum = oData.GetY(0);
        for (long i = 1; i < oData.GetArraySize(); ++i) {
            fMinimum = std::min(fMinimum, oData.GetY(i));
            fMaximum = std::max(fMaximum, oData.GetY(i));
        }
        EXPECT_NEAR(StrToFloat(Cell(1, 6)), fMinimum, 0.005);
        EXPECT_NEAR(StrToFloat(Cell(2, 6)), fMaximum, 0.005);
        for (int r = 1; r <= 6; ++r) EXPECT_EQ(Cell(3, r), "10") << "row " << r;

        for (TCheckBox* p : {m_pDialog->chbOptimizeP, m_pDialog->chbOptimizeT0, m_pDialog->chbOptimizeE,
                             m_pDialog->chbOptimizeOmega, m_pDialog->chbOptimizeA1SinI, m_pDialog->chbOptimizeGamma}) {
            EXPECT_TRUE(p->Checked());
            EXPECT_EQ(p->Color(), clWindow);
        }

        // a1 sin i below 100: refused, and nothing runs or is stored.
        user::Click(m_pDialog->btnOK);
        ExpectInvalidDataMessage();
        EXPECT_TRUE(m_pDialog->Visible());
        EXPECT_FALSE(Fit().IsOptimized());
        EXPECT_FALSE(IniExists());
        EXPECT_EQ(Screen->Cursor(), crDefault);
        user::Click(m_pDialog->btnCancel);
    });
    EXPECT_FALSE(m_pDialog->Visible());
}

TEST_F(OrbitalElementRangeTest, DefaultsGiveTheDefaultRangesAndUndoTypedCells)
{
    Play(m_pDialog.get(), [&]() {
        TypeRow(1, "3", "30", "5");
        TypeRow(3, "0.2", "0.4", "7");
        // Defaults resets e to 0 to 0.9, w to 0 to 360, a1 sin i to 1e3 to 1e10, and T0 to the
        // data span. It also restores P and the step counts the dialog held before typing.
        user::Click(m_pDialog->btnRestoreDefaults);
        EXPECT_EQ(Cell(1, 3), "0.00");
        EXPECT_EQ(Cell(2, 3), "0.90");
        EXPECT_EQ(Cell(1, 4), "0.00");
        EXPECT_EQ(Cell(2, 4), "360.00");
        EXPECT_EQ(Cell(1, 5), "1.00E+03");
        EXPECT_EQ(Cell(2, 5), "1.00E+10");
        EXPECT_EQ(Cell(1, 2), "2451000.00");
        EXPECT_EQ(Cell(2, 2), "2451038.50");
        // The typed period and step counts go back to what the dialog holds.
        EXPECT_EQ(Cell(1, 1), "0.50");
        EXPECT_EQ(Cell(2, 1), "38.50");
        EXPECT_EQ(Cell(3, 1), "10");
        EXPECT_EQ(Cell(3, 3), "10");
        user::Click(m_pDialog->btnCancel);
    });
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(OrbitalElementRangeTest, DefaultsWithASingleMeasurementKeepTheProgramRunning)
{
    CMeasuredDataArray oOne;
    const double fTime = 2451000.0, fVelocity = 12.0;
    // One measurement gives a zero time span. T0 and gamma take that single time and velocity, and
    // e's upper limit stays 0.00.
    oOne.SetData(&fTime, &fVelocity, 1);
    Fit().SetDataArray(oOne);
    Play(m_pDialog.get(), [&]() {
        user::Click(m_pDialog->btnRestoreDefaults);
        EXPECT_EQ(Cell(1, 2), "2451000.00");
        EXPECT_EQ(Cell(1, 6), "12.00");
        EXPECT_EQ(Cell(2, 3), "0.00") << "no default ranges from one measurement";
        user::Click(m_pDialog->btnCancel);
    });
}

TEST_F(OrbitalElementRangeTest, AnUncheckedElementIsGreyCannotBeEditedAndStaysAtItsLowerLimit)
{
    Play(m_pDialog.get(), [&]() {
        TypeSearchAroundTheOrbit();
        TypeRow(3, "0.3", "0.6", "4");
        user::Click(m_pDialog->chbOptimizeE);
        EXPECT_FALSE(m_pDialog->chbOptimizeE->Checked());

        // Upper limit and steps of e take no typing; its lower limit still does.
        user::TypeInCell(Grid(), 2, 3, "0.9");
        user::TypeInCell(Grid(), 3, 3, "3");
        EXPECT_EQ(Cell(2, 3), "0.6");
        EXPECT_EQ(Cell(3, 3), "4");
        user::TypeInCell(Grid(), 1, 3, "0.3");
        EXPECT_EQ(Cell(1, 3), "0.3");
        user::TypeInCell(Grid(), 4, 1, "x");
        EXPECT_EQ(Cell(4, 1), "") << "the Use column is never edited";

        // The grey text of the two cells, black elsewhere.
        const QImage oShot = Grid()->Handle()->grab().toImage();
        const TRect oInside = Grid()->ClientRect();
        // Returns the smallest green value over a cell's pixels, which is the darkest ink drawn
        // there. CellRect is offset by the client-area origin to find the cell in the grabbed
        // image.
        auto Darkest = [&](int iCol, int iRow) {
            const TRect r = Grid()->CellRect(iCol, iRow);
            int iDarkest = 255;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    iDarkest = std::min(iDarkest, QColor(oShot.pixel(oInside.Left + x, oInside.Top + y)).green());
            return iDarkest;
        };
        // Editable text is near black (below 64). The two locked cells of e are drawn grey, with
        // the darkest pixel between 100 and 140.
        EXPECT_LT(Darkest(1, 3), 64);
        EXPECT_GE(Darkest(2, 3), 100);
        EXPECT_LE(Darkest(2, 3), 140);
        EXPECT_GE(Darkest(3, 3), 100);
        EXPECT_LT(Darkest(2, 4), 64);

        user::Click(m_pDialog->btnOK);
        EXPECT_FALSE(m_pDialog->Visible());
    });
    EXPECT_TRUE(m_vMessages.empty());
    ASSERT_TRUE(Fit().IsOptimized());
    // An unchecked element is searched from its lower limit to itself: e is fixed at 0.3. The
    // settings store a maximum of 0.3 and a single step.
    EXPECT_EQ(frmMain->ElementValues().fE, 0.3) << "e searched from 0.3 to 0.3";
    EXPECT_EQ(Ini().ReadFloat("OrbitalElementsRange", "OrbElemEMax", -1), 0.3);
    EXPECT_EQ(Ini().ReadInteger("OrbitalElementsRange", "OrbElemESteps", -1), 1);
}

namespace {

// One cell typed over an accepted search: accepted or refused with the message.
struct SCellCase {
    const char* pcName;
    int iCol, iRow;
    const char* pcText;
    bool bAccepted;
};

}  // namespace

// Each SCellCase runs TheCellDecidesWhetherTheFitRuns once, over the accepted TypeQuickSearch
// values.
class OrbitalElementRangeCellTest : public OrbitalElementRangeTest, public ::testing::WithParamInterface<SCellCase> {};

TEST_P(OrbitalElementRangeCellTest, TheCellDecidesWhetherTheFitRuns)
{
    const SCellCase& c = GetParam();
    Play(m_pDialog.get(), [&]() {
        TypeQuickSearch();
        user::TypeInCell(Grid(), c.iCol, c.iRow, c.pcText);
        user::Click(m_pDialog->btnOK);
        // The dialog stays open exactly when the reading is refused. It is then cancelled so the
        // showing ends.
        EXPECT_EQ(m_pDialog->Visible(), !c.bAccepted);
        if (m_pDialog->Visible()) user::Click(m_pDialog->btnCancel);
    });
    EXPECT_EQ(Fit().IsOptimized(), c.bAccepted);
    // Settings are written only for an accepted reading. A refused one leaves no file, just like
    // the fit.
    EXPECT_EQ(IniExists(), c.bAccepted);
    if (c.bAccepted) EXPECT_TRUE(m_vMessages.empty());
    else ExpectInvalidDataMessage();
    EXPECT_TRUE(m_vsExceptions.empty());
}

// Step counts are truncated, so 0.9 fails as 0. A value of 360 for w is accepted but 400 is not.
// An eccentricity of 1.0, a gamma of 10000, a1 sin i below 100, a negative period and an empty or
// non-numeric cell are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cells, OrbitalElementRangeCellTest,
    ::testing::Values(SCellCase{"StepsTruncated", 3, 1, "2.9", true},    // 2.9 steps are 2
                      SCellCase{"StepsComma", 3, 1, "2,9", true},        // the comma is the decimal mark
                      SCellCase{"StepsBelowOne", 3, 1, "0.9", false},     // truncated to 0
                      SCellCase{"StepsZero", 3, 2, "0", false},
                      SCellCase{"StepsNegative", 3, 6, "-3", false},
                      SCellCase{"StepsHuge", 3, 6, "1e30", false},        // no integer at all
                      SCellCase{"NotANumber", 1, 4, "abc", false},
                      SCellCase{"EmptyCell", 2, 2, "", false},
                      SCellCase{"OmegaAbove360", 2, 4, "400", false},
                      SCellCase{"OmegaAt360", 2, 4, "360", true},
                      SCellCase{"EccentricityOne", 2, 3, "1.0", false},
                      SCellCase{"GammaAt10000", 2, 6, "10000", false},
                      SCellCase{"A1SinIBelow100", 1, 5, "99", false},
                      SCellCase{"NegativePeriod", 1, 1, "-1", false}),
    [](const ::testing::TestParamInfo<SCellCase>& i) { return std::string(i.param.pcName); });

TEST_F(OrbitalElementRangeTest, StepCountsAreReadTruncatedAndStored)
{
    Play(m_pDialog.get(), [&]() {
        TypeQuickSearch();
        user::TypeInCell(Grid(), 3, 1, "2.9");
        user::TypeInCell(Grid(), 3, 5, "3.99");
        user::Click(m_pDialog->btnOK);
    });
    const TIniFile oIni = Ini();
    // 2.9 is stored as 2 steps and 3.99 as 3 steps. The limits read back are the ones
    // TypeQuickSearch typed.
    EXPECT_EQ(oIni.ReadInteger("OrbitalElementsRange", "OrbElemPSteps", -1), 2);
    EXPECT_EQ(oIni.ReadInteger("OrbitalElementsRange", "OrbElemA1SinISteps", -1), 3);
    EXPECT_EQ(oIni.ReadFloat("OrbitalElementsRange", "OrbElemEMin", -1), 0.0);
    EXPECT_EQ(oIni.ReadFloat("OrbitalElementsRange", "OrbElemEMax", -1), 0.5);
    EXPECT_EQ(oIni.ReadFloat("OrbitalElementsRange", "OrbElemOmegaMax", -1), 360.0);
    EXPECT_EQ(oIni.ReadFloat("OrbitalElementsRange", "OrbElemA1SinIMin", -1), 1e6);
    EXPECT_EQ(oIni.ReadFloat("OrbitalElementsRange", "OrbElemA1SinIMax", -1), 1e7);
}

TEST_F(OrbitalElementRangeTest, AFitFindsTheOrbitAndShowsItInTheMainWindow)
{
    Play(m_pDialog.get(), [&]() {
        TypeSearchAroundTheOrbit();
        user::Click(m_pDialog->btnOK);
        EXPECT_FALSE(m_pDialog->Visible()) << "a successful fit closes the dialog";
    });
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_TRUE(m_vsExceptions.empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    ASSERT_TRUE(Fit().IsOptimized());
    // The fit is of a single-component orbit, with that many parameters.
    EXPECT_EQ(Fit().GetNumberParameters(), NUMBER_ORBITALS_ELEMENTS_ONE_COMPONENT);

    // The main window shows the elements of the fit.
    const SOrbitalElements& o = frmMain->ElementValues();
    const SOrbitalElements oTrue = TrueOrbit();
    EXPECT_NEAR(o.fP, oTrue.fP, 0.01);
    EXPECT_NEAR(o.fE, oTrue.fE, 0.01);
    EXPECT_NEAR(o.fOmega, oTrue.fOmega, 1.0);
    EXPECT_NEAR(o.fA1SinI, oTrue.fA1SinI, 0.02e6);
    EXPECT_NEAR(o.fGamma, oTrue.fGamma, 0.1);
    // T0 is compared modulo the period. For example, a fitted T0 exactly one period after the true
    // one gives a remainder of 0 and passes.
    EXPECT_NEAR(std::remainder(o.fT0 - oTrue.fT0, oTrue.fP), 0.0, 0.02);
    EXPECT_LT(o.fRMS, 0.2);

    // Steps and limits are stored; the period interval stays for the next showing, T0 and
    // gamma follow the data.
    EXPECT_EQ(Ini().ReadInteger("OrbitalElementsRange", "OrbElemPSteps", -1), 4);
    EXPECT_EQ(Ini().ReadInteger("OrbitalElementsRange", "OrbElemOmegaSteps", -1), 8);
    Play(m_pDialog.get(), [&]() {
        // The next showing keeps P at 9 to 11 with 4 steps. T0 returns to the data span
        // (2451000.00 to 2451038.50) instead of the typed values.
        EXPECT_EQ(Cell(1, 1), "9.00");
        EXPECT_EQ(Cell(2, 1), "11.00");
        EXPECT_EQ(Cell(3, 1), "4");
        EXPECT_EQ(Cell(1, 2), "2451000.00");
        EXPECT_EQ(Cell(2, 2), "2451038.50");
        EXPECT_EQ(Cell(1, 3), "0.10");
        EXPECT_EQ(Cell(2, 5), "1.00E+07");
        user::Click(m_pDialog->btnCancel);
    });
}

TEST_F(OrbitalElementRangeTest, CancelForgetsTypedLimitsAndSteps)
{
    Play(m_pDialog.get(), [&]() {
        TypeQuickSearch();
        user::Click(m_pDialog->btnOK);
    });
    ASSERT_TRUE(Fit().IsOptimized());
    // The second showing types new values and cancels. The third must show the values of the first
    // OK: e from 0 to 0.5 in 2 steps, and P from 5 with 2 steps.
    Play(m_pDialog.get(), [&]() {
        TypeRow(3, "0.2", "0.4", "7");
        TypeRow(1, "6", "8", "3");
        user::Click(m_pDialog->btnCancel);
    });
    Play(m_pDialog.get(), [&]() {
        EXPECT_EQ(Cell(1, 3), "0.00");
        EXPECT_EQ(Cell(2, 3), "0.50");
        EXPECT_EQ(Cell(3, 3), "2");
        EXPECT_EQ(Cell(1, 1), "5.00") << "the period of the last reading";
        EXPECT_EQ(Cell(3, 1), "2");
        user::CloseBox(m_pDialog.get());
    });
}

TEST_F(OrbitalElementRangeTest, ARefusedReadingKeepsThePeriodItRead)
{
    // The reading is refused because w's upper limit is 400. The next showing keeps the 7 to 9
    // period typed here, but w's limits and P's step count return to their earlier values, 0.00
    // and 10.
    Play(m_pDialog.get(), [&]() {
        TypeQuickSearch();
        TypeRow(1, "7", "9", "2");
        user::TypeInCell(Grid(), 2, 4, "400");
        user::Click(m_pDialog->btnOK);
        ExpectInvalidDataMessage();
        user::Click(m_pDialog->btnCancel);
    });
    Play(m_pDialog.get(), [&]() {
        EXPECT_EQ(Cell(1, 1), "7.00");
        EXPECT_EQ(Cell(2, 1), "9.00");
        EXPECT_EQ(Cell(2, 4), "0.00") << "the other limits are back";
        EXPECT_EQ(Cell(3, 1), "10");
        user::Click(m_pDialog->btnCancel);
    });
}

TEST_F(OrbitalElementRangeTest, AFitThatFailsBringsTheCursorBackAndKeepsTheDialogOpen)
{
    Play(m_pDialog.get(), [&]() {
        TypeQuickSearch();
        // A period of 0 passes the range check, so the failure comes from the fit itself. Exactly
        // one exception is recorded, no message box appears, the cursor is restored and the dialog
        // stays open.
        user::TypeInCell(Grid(), 1, 1, "0");  // a period of 0 passes the ranges but has no orbit
        user::Click(m_pDialog->btnOK);
        EXPECT_TRUE(m_pDialog->Visible());
        EXPECT_EQ(Screen->Cursor(), crDefault);
        user::Click(m_pDialog->btnCancel);
    });
    EXPECT_EQ(m_vsExceptions.size(), 1u);
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(OrbitalElementRangeTest, ARefusedSettingsWriteStillRunsTheFit)
{
    // The settings path points into a folder that does not exist, so writing the settings is
    // refused.
    const std::string sIni = m_sIniFile + ".no-such-folder/Tombasil.ini";
    SetTombasilIniFileName(sIni);
    Play(m_pDialog.get(), [&]() {
        TypeQuickSearch();
        user::Click(m_pDialog->btnOK);
        EXPECT_FALSE(m_pDialog->Visible());
    });
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_TRUE(m_vsExceptions.empty());
    EXPECT_TRUE(Fit().IsOptimized());
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, "Warning!");
    // The warning's text must name the settings path that could not be written.
    EXPECT_NE(m_vMessages[0].sText.find(sIni), AnsiString::npos);
    // The next showing starts from the values of this session.
    EXPECT_EQ(TIniFile(sIni).ReadInteger("OrbitalElementsRange", "OrbElemPSteps", 10), 2);
}

TEST_F(OrbitalElementRangeTest, Screenshot)
{
    Play(m_pDialog.get(), [&]() {
        user::Click(m_pDialog->btnRestoreDefaults);
        // Omega is unchecked before the picture so the screenshot shows the grey cells of an
        // excluded element.
        user::Click(m_pDialog->chbOptimizeOmega);
        SavePicture(m_pDialog.get(), "FormOrbitalElementRange.png");
        user::Click(m_pDialog->btnCancel);
    });
}
