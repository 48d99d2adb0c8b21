// The cross-correlation parameter dialog driven as the observer would: the two ways to the
// template correction, the date and zone controls, the zone list of every showing, the
// parameters shown and stored in the program's correlation object, and bad numbers.
#include <cmath>
#include <memory>

#include "OwnSettingsFileTest.h"
#include "analysis/CrossCorrelationClass.h"
#include "foundation/astronomy/RVCorrectionClass.h"
#include "ui/FormCC.h"

namespace {

// The five values g_oCrossCorrelation.GetParameters fills, in its argument order. The tests match
// them to the edits: wavelength from and to, edSupportingPoints as lPoints, edCorrelationSpan as
// lSpan and edResolution as fAccuracy.
struct SParameters {
    double fFrom, fTo;
    long lPoints, lSpan;
    double fAccuracy;
};

SParameters StoredParameters()
{
    // Value-initialised, so every field starts at zero before the call writes it.
    SParameters o{};
    // g_oCrossCorrelation is one object for the whole process. What one test stores is still there
    // in the next, so each test seeds or reads it itself.
    g_oCrossCorrelation.GetParameters(o.fFrom, o.fTo, o.lPoints, o.lSpan, o.fAccuracy);
    return o;
}

// The correction that the computation of the correction itself gives for these inputs.
double CorrectionFor(astro::Extended fJulianDate, double fLongitude, double fLatitude, double fRightAscensionHours,
                     double fRightAscensionMinutes, double fDeclinationDegrees, double fDeclinationMinutes)
{
    // The expected correction comes from CRVCorrection directly, with the same coordinates and
    // moment the dialog is given.
    CRVCorrection oCorrection;
    oCorrection.SetObjectCoordinates(fRightAscensionHours, fRightAscensionMinutes, fDeclinationDegrees,
                                     fDeclinationMinutes);
    oCorrection.SetGeographicCoordinates(fLongitude, fLatitude);
    oCorrection.SetJulianDate(fJulianDate);
    // Correcting a velocity of zero leaves only the correction itself, which is the value the
    // dialog is expected to store as the template correction.
    astro::Extended fVelocity = 0;
    oCorrection.CorrectRadialVelocity(fVelocity);
    return static_cast<double>(fVelocity);
}

// Each test gets its own TfrmCC. It is created after the base SetUp has set the settings file up,
// and destroyed before the base TearDown undoes it. Within one test the same dialog is shown
// several times, so typed texts can carry over from one showing to the next.
class CCDialogTest : public OwnSettingsFileTest {
protected:
    void SetUp() override
    {
        OwnSettingsFileTest::SetUp();
        m_pDialog.reset(new TfrmCC(nullptr));
    }
    void TearDown() override
    {
        m_pDialog.reset();
        OwnSettingsFileTest::TearDown();
    }

    // Enabled state and colour are checked as a pair: enabled means clWindow, disabled means
    // clBtnFace. pcName labels a failure with the edit it concerns.
    static void ExpectEnabled(const TEdit* pEdit, bool bEnabled, const char* pcName)
    {
        EXPECT_EQ(pEdit->Enabled(), bEnabled) << pcName;
        EXPECT_EQ(pEdit->Color(), bEnabled ? clWindow : clBtnFace) << pcName;
    }
    // All five civil-date edits (day, month, year, hours, minutes) are expected to share one
    // state.
    void ExpectCivilDateEnabled(bool bEnabled)
    {
        TfrmCC* f = m_pDialog.get();
        for (TEdit* p : {f->edCivilDateDays, f->edCivilDateMonth, f->edCivilDateYear, f->edCivilDateHours,
                         f->edCivilDateMinutes})
            ExpectEnabled(p, bEnabled, "a civil-date edit");
    }
    // All four target-coordinate edits are expected to share one state.
    void ExpectCoordinatesEnabled(bool bEnabled)
    {
        TfrmCC* f = m_pDialog.get();
        for (TEdit* p : {f->edRightAscensionHours, f->edRightAscensionMinutes, f->edDeclinationDegrees,
                         f->edDeclinationMinutes})
            ExpectEnabled(p, bEnabled, "a coordinate edit");
    }
    // The target's coordinates and the template's civil observation time, MET.
    void TypeObservation()
    {
        TfrmCC* f = m_pDialog.get();
        // Right ascension 6 h 45 min and declination -16 degrees -43 minutes are the values later
        // given to CorrectionFor as 6, 45, -16, -43. Both parts of the declination are typed
        // negative.
        user::Type(f->edRightAscensionHours, "6");
        user::Type(f->edRightAscensionMinutes, "45");
        user::Type(f->edDeclinationDegrees, "-16");
        user::Type(f->edDeclinationMinutes, "-43");
        user::Type(f->edCivilDateDays, "1");
        user::Type(f->edCivilDateMonth, "1");
        user::Type(f->edCivilDateYear, "2006");
        user::Type(f->edCivilDateHours, "0");
        user::Type(f->edCivilDateMinutes, "0");
        // Index 1 of the zone list UT, MET, MEST, Other is MET.
        user::Pick(f->cobTimeZone, 1);
    }

    std::unique_ptr<TfrmCC> m_pDialog;
};

}  // namespace

TEST_F(CCDialogTest, AFreshDialogShowsTheDesignParametersAndShowsStoredOnesBack)
{
    // The defaults can only be seen before anything has stored parameters in the process-wide
    // object. An earlier test that pressed OK makes this one meaningless, so it is skipped
    // instead.
    if (g_oCrossCorrelation.AreParametersSet()) GTEST_SKIP() << "needs a process whose parameters were never set";
    TfrmCC* f = m_pDialog.get();
    // Nothing fills the zone list at construction; it is first filled when the dialog is shown.
    EXPECT_EQ(f->cobTimeZone->Items()->Count(), 0) << "the zone list waits for the first showing";
    const TDate oToday = Today();
    Play(f, [&]() {
        EXPECT_EQ(f->Caption(), "Cross correlation parameters");
        EXPECT_TRUE(f->rabUseObservationParameters->Checked());
        EXPECT_TRUE(f->rabUseCivilDate->Checked());
        EXPECT_EQ(f->cobTimeZone->ItemIndex(), 1);
        EXPECT_EQ(f->edTimeZone->Text(), "1");
        ExpectEnabled(f->edTimeZone, false, "edTimeZone");
        ExpectEnabled(f->edJulianDate, false, "edJulianDate");
        ExpectEnabled(f->edOrlimbex, false, "edOrlimbex");
        ExpectCivilDateEnabled(true);
        ExpectCoordinatesEnabled(true);
        EXPECT_EQ(f->edCivilDateDays->Text(), IntToStr(oToday.Day));
        EXPECT_EQ(f->edCivilDateMonth->Text(), IntToStr(oToday.Month));
        EXPECT_EQ(f->edCivilDateYear->Text(), IntToStr(oToday.Year));
        EXPECT_EQ(f->edWavelengthFrom->Text(), "6050");
        EXPECT_EQ(f->edWavelengthTo->Text(), "6650");
        EXPECT_EQ(f->edSupportingPoints->Text(), "2");
        EXPECT_EQ(f->edCorrelationSpan->Text(), "30");
        EXPECT_EQ(f->edResolution->Text(), "0.01");
        EXPECT_EQ(f->edOrlimbex->Text(), "0");
        EXPECT_TRUE(f->btnOK->Focused());
        user::Click(f->btnOK);
    });
    // OK with the untouched design values stores exactly them.
    ASSERT_TRUE(g_oCrossCorrelation.AreParametersSet());
    const SParameters o = StoredParameters();
    EXPECT_EQ(o.fFrom, 6050.0);
    EXPECT_EQ(o.fTo, 6650.0);
    EXPECT_EQ(o.lPoints, 2);
    EXPECT_EQ(o.lSpan, 30);
    EXPECT_EQ(o.fAccuracy, 0.01);

    // Shown back in the locale's numbers.
    sys::SetDecimalSeparator(',');
    // This text is overwritten at the next showing by the stored accuracy. Only that accuracy has
    // a fractional part, so only its text shows the comma.
    f->edResolution->SetText("7");
    Play(f, [&]() {
        EXPECT_EQ(f->edWavelengthFrom->Text(), "6050");
        EXPECT_EQ(f->edWavelengthTo->Text(), "6650");
        EXPECT_EQ(f->edSupportingPoints->Text(), "2");
        EXPECT_EQ(f->edCorrelationSpan->Text(), "30");
        EXPECT_EQ(f->edResolution->Text(), "0,01");
        user::Click(f->btnCancel);
    });
}

TEST_F(CCDialogTest, TheZoneListIsRebuiltFromTheSettingsAtEveryShowing)
{
    TfrmCC* f = m_pDialog.get();
    TIniFile oIni = Ini();
    // DefTimeZone 3 selects "Other", and OtherTimeZone 5 is the offset kept for it. Both are
    // written before any showing.
    oIni.WriteInteger("Settings", "DefTimeZone", 3);
    oIni.WriteInteger("Settings", "OtherTimeZone", 5);
    // Three showings prove the list is rebuilt each time: a list that was only appended to would
    // grow past four items.
    for (int iShowing = 0; iShowing < 3; ++iShowing) {
        SCOPED_TRACE(iShowing);
        Play(f, [&]() {
            ASSERT_EQ(f->cobTimeZone->Items()->Count(), 4);
            const char* const apcZones[] = {"UT", "MET", "MEST", "Other"};
            for (int i = 0; i < 4; ++i) EXPECT_EQ(f->cobTimeZone->Items()->Strings(i), apcZones[i]);
            EXPECT_EQ(f->cobTimeZone->ItemIndex(), 3);
            // The first showing switches to the civil date, which shows the zone index; later
            // ones find it on and keep the stored offset.
            EXPECT_EQ(f->edTimeZone->Text(), iShowing == 0 ? "3" : "5");
            ExpectEnabled(f->edTimeZone, true, "edTimeZone of \"Other\"");
            // Picking a named zone puts its index into edTimeZone and makes the edit read-only
            // again.
            user::Pick(f->cobTimeZone, 2);
            EXPECT_EQ(f->edTimeZone->Text(), "2");
            ExpectEnabled(f->edTimeZone, false, "edTimeZone of \"MEST\"");
            user::Click(f->btnCancel);
        });
    }
}

TEST_F(CCDialogTest, TheTwoModesAndTheTwoDateModesEnableTheirOwnFields)
{
    TfrmCC* f = m_pDialog.get();
    Play(f, [&]() {
        user::Click(f->rabUseJulianDate);
        ExpectEnabled(f->edJulianDate, true, "edJulianDate");
        ExpectCivilDateEnabled(false);
        ExpectEnabled(f->edTimeZone, false, "edTimeZone");
        EXPECT_FALSE(f->cobTimeZone->Enabled());

        // The typed correction takes over. The date and coordinate edits turn off, but the two
        // date radio buttons stay enabled, so the date mode can still be changed.
        user::Click(f->rabInputOrlimbex);
        EXPECT_FALSE(f->rabUseObservationParameters->Checked());
        ExpectEnabled(f->edOrlimbex, true, "edOrlimbex");
        ExpectEnabled(f->edJulianDate, false, "edJulianDate");
        ExpectCivilDateEnabled(false);
        ExpectCoordinatesEnabled(false);
        ExpectEnabled(f->edTimeZone, false, "edTimeZone");
        EXPECT_FALSE(f->cobTimeZone->Enabled());
        EXPECT_TRUE(f->rabUseCivilDate->Enabled());
        EXPECT_TRUE(f->rabUseJulianDate->Enabled());

        // Back to the observation: the date mode chosen before comes back.
        user::Click(f->rabUseObservationParameters);
        ExpectEnabled(f->edOrlimbex, false, "edOrlimbex");
        ExpectCoordinatesEnabled(true);
        ExpectEnabled(f->edJulianDate, true, "edJulianDate");
        ExpectCivilDateEnabled(false);

        user::Click(f->rabUseCivilDate);
        ExpectEnabled(f->edJulianDate, false, "edJulianDate");
        ExpectCivilDateEnabled(true);
        EXPECT_TRUE(f->cobTimeZone->Enabled());

        // The dialog is left in typed-correction mode on purpose, so the next showing can prove it
        // resets to the observation mode.
        user::Click(f->rabInputOrlimbex);
        user::Click(f->btnCancel);
    });
    // Every showing starts with the observation again.
    Play(f, [&]() {
        EXPECT_TRUE(f->rabUseObservationParameters->Checked());
        EXPECT_FALSE(f->rabInputOrlimbex->Checked());
        ExpectEnabled(f->edOrlimbex, false, "edOrlimbex");
        ExpectCoordinatesEnabled(true);
        ExpectCivilDateEnabled(true);
        user::Click(f->btnCancel);
    });
}

TEST_F(CCDialogTest, ATypedCorrectionIsStoredWithTheParametersAndNeverShownBack)
{
    TfrmCC* f = m_pDialog.get();
    Play(f, [&]() {
        user::Click(f->rabInputOrlimbex);
        // Both comma and point are accepted as typed here ("2,5", "6500,5", "0.1"). Each is read
        // as the decimal number it shows.
        user::Type(f->edOrlimbex, "2,5");
        user::Type(f->edWavelengthFrom, "6500,5");
        user::Type(f->edWavelengthTo, "6600");
        user::Type(f->edSupportingPoints, "4");
        user::Type(f->edCorrelationSpan, "50");
        user::Type(f->edResolution, "0.1");
        user::Click(f->btnOK);
        EXPECT_FALSE(f->Visible());
    });
    EXPECT_EQ(g_oCrossCorrelation.GetTemplateCorrection(), 2.5);
    const SParameters o = StoredParameters();
    EXPECT_EQ(o.fFrom, 6500.5);
    EXPECT_EQ(o.fTo, 6600.0);
    EXPECT_EQ(o.lPoints, 4);
    EXPECT_EQ(o.lSpan, 50);
    EXPECT_EQ(o.fAccuracy, 0.1);
    EXPECT_TRUE(m_vsExceptions.empty());

    // A different stored correction is set so the next showing can reveal whether edOrlimbex is
    // refilled from the object; it is not.
    g_oCrossCorrelation.SetTemplateCorrection(-1.0);
    Play(f, [&]() {
        EXPECT_EQ(f->edOrlimbex->Text(), "2,5") << "the typed text stays, the stored value is not shown";
        // The stored wavelength is shown back with a point, not with the comma that was typed.
        EXPECT_EQ(f->edWavelengthFrom->Text(), "6500.5");
        EXPECT_EQ(f->edResolution->Text(), "0.1");
        user::Click(f->btnCancel);
    });
    // Cancel stores nothing, so the correction set just before survives.
    EXPECT_EQ(g_oCrossCorrelation.GetTemplateCorrection(), -1.0);
}

TEST_F(CCDialogTest, TheComputedCorrectionIsThatOfTheTemplatesObservation)
{
    TfrmCC* f = m_pDialog.get();
    TIniFile oIni = Ini();
    oIni.WriteFloat("GeographicCoordinates", "LongDeg", -9);
    oIni.WriteFloat("GeographicCoordinates", "LongMin", 30);  // added as it stands: -8.5 degrees
    oIni.WriteFloat("GeographicCoordinates", "LatDeg", 48);
    oIni.WriteFloat("GeographicCoordinates", "LatMin", 15);
    // 1 January 2006, 0 h MET.
    const astro::Extended fJulianDate =
        CJulianDate().CalendarToJulianDate(2006, 1, 1, 0, 0) - static_cast<astro::Extended>(1) / 24;
    // Longitude -8.5 and latitude 48.25 follow from the settings just written, with degrees and
    // minutes added.
    const double fWant = CorrectionFor(fJulianDate, -8.5, 48.25, 6, 45, -16, -43);
    // If the minutes were subtracted instead, the longitude would be -9.5. This guard makes sure
    // that mix-up would change the result by more than the tolerance.
    ASSERT_GT(std::fabs(fWant - CorrectionFor(fJulianDate, -9.5, 48.25, 6, 45, -16, -43)), 1e-6)
        << "the longitude must matter for this test";

    Play(f, [&]() {
        TypeObservation();
        user::Click(f->btnOK);
    });
    EXPECT_NEAR(g_oCrossCorrelation.GetTemplateCorrection(), fWant, 1e-9);
    EXPECT_EQ(f->edJulianDate->Text(), "") << "nothing is written into the Julian date";

    // The same moment typed as a Julian date, whatever the zone says.
    g_oCrossCorrelation.SetTemplateCorrection(0.0);
    Play(f, [&]() {
        user::Click(f->rabUseJulianDate);
        // 2453736.5 is 0 h UT on 1 January 2006. One hour less, 2453736.4583333333, is 0 h MET,
        // the same moment as the civil date above. It is typed with a comma.
        user::Type(f->edJulianDate, "2453736,4583333333");
        user::Click(f->btnOK);
    });
    // The tolerance is looser than for the civil date because the typed Julian date is cut to ten
    // decimals.
    EXPECT_NEAR(g_oCrossCorrelation.GetTemplateCorrection(), fWant, 1e-6);
    EXPECT_TRUE(m_vsExceptions.empty());
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(CCDialogTest, OtherTimeZoneOffsetsAndFallBacksOfTheCivilDate)
{
    TfrmCC* f = m_pDialog.get();
    // Month and year that are no integers fall back to 1 and 2006, an offset to 0.
    const astro::Extended fJulianDate = CJulianDate().CalendarToJulianDate(2006, 1, 1, 0, 0);
    Play(f, [&]() {
        TypeObservation();
        // These two texts replace what TypeObservation typed, so the fallbacks of 1 and 2006 give
        // back the very same date.
        user::Type(f->edCivilDateMonth, "Jan");
        user::Type(f->edCivilDateYear, "");
        user::Pick(f->cobTimeZone, 3);
        user::Type(f->edTimeZone, "5.5");
        user::Click(f->btnOK);
    });
    // The zone offset "5.5" falls back to 0, so the moment is 0 h UT with no hour subtracted. This
    // test writes no geographic coordinates, and the expected correction uses longitude 9 and
    // latitude 52.
    EXPECT_NEAR(g_oCrossCorrelation.GetTemplateCorrection(), CorrectionFor(fJulianDate, 9, 52, 6, 45, -16, -43),
                1e-9);

    // "Other" with -5: universal time is the clock time plus 5 hours.
    Play(f, [&]() {
        TypeObservation();
        user::Pick(f->cobTimeZone, 3);
        user::Type(f->edTimeZone, "-5");
        user::Click(f->btnOK);
    });
    EXPECT_NEAR(g_oCrossCorrelation.GetTemplateCorrection(),
                CorrectionFor(fJulianDate + static_cast<astro::Extended>(5) / 24, 9, 52, 6, 45, -16, -43), 1e-9);
}

namespace {

// A field that is no number ends the OK where it stands, without a message.
struct SBadField {
    const char* pcName;
    // A pointer to the TfrmCC member lets one test body type the bad text into whichever edit the
    // case names.
    TEdit* TfrmCC::*pEdit;
    const char* pcText;
    bool bTypedMode;
    bool bJulianMode;
    bool bCorrectionStored;  // the correction is stored before the parameters are read
};

}  // namespace

// The fixture of CCDialogTest, run once per SBadField case.
class CCDialogBadFieldTest : public CCDialogTest, public ::testing::WithParamInterface<SBadField> {};

TEST_P(CCDialogBadFieldTest, StoresNothingAfterTheBadFieldAndStaysOpen)
{
    const SBadField& c = GetParam();
    TfrmCC* f = m_pDialog.get();
    // Marker values that no valid input here produces. Any later difference shows that something
    // was stored.
    g_oCrossCorrelation.SetParameters(1, 2, 3, 4, 5);
    g_oCrossCorrelation.SetTemplateCorrection(-77.0);
    Play(f, [&]() {
        // The first showing displays the seeded parameters, so the object, not the design values,
        // fills the edits.
        EXPECT_EQ(f->edWavelengthFrom->Text(), "1");
        EXPECT_EQ(f->edResolution->Text(), "5");
        TypeObservation();
        if (c.bTypedMode) user::Click(f->rabInputOrlimbex);
        if (c.bJulianMode) {
            user::Click(f->rabUseJulianDate);
            user::Type(f->edJulianDate, "2453736.5");
        }
        // A valid accuracy is typed first. If the parameters were stored despite the bad field,
        // fAccuracy would read 0.05 instead of 5. For the Accuracy case the next line replaces it
        // with the bad text.
        user::Type(f->edResolution, "0.05");
        user::Type(f->*c.pEdit, c.pcText);
        user::Click(f->btnOK);
        EXPECT_TRUE(f->Visible());
        user::Click(f->btnCancel);
    });
    // The bad field raises one exception, which reaches Application->OnException. No message box
    // appears, and the dialog stays open until Cancel.
    EXPECT_EQ(m_vsExceptions.size(), 1u);
    EXPECT_TRUE(m_vMessages.empty());
    // Only the cases whose bad field is read after the correction change it away from -77.
    EXPECT_EQ(g_oCrossCorrelation.GetTemplateCorrection() != -77.0, c.bCorrectionStored);
    const SParameters o = StoredParameters();
    EXPECT_EQ(o.fFrom, 1.0);
    EXPECT_EQ(o.lSpan, 4);
    EXPECT_EQ(o.fAccuracy, 5.0);
}

// The cases are named by pcName. The empty typed correction, the declination, the day and the
// Julian date fail before any correction is stored. The accuracy and the first wavelength fail
// after it.
INSTANTIATE_TEST_SUITE_P(
    Fields, CCDialogBadFieldTest,
    ::testing::Values(SBadField{"EmptyTypedCorrection", &TfrmCC::edOrlimbex, "", true, false, false},
                      SBadField{"Declination", &TfrmCC::edDeclinationMinutes, "x", false, false, false},
                      SBadField{"Day", &TfrmCC::edCivilDateDays, "", false, false, false},
                      SBadField{"JulianDate", &TfrmCC::edJulianDate, "24537x", false, true, false},
                      SBadField{"Accuracy", &TfrmCC::edResolution, "abc", false, false, true},
                      SBadField{"WavelengthFrom", &TfrmCC::edWavelengthFrom, "6o50", true, false, true}),
    [](const ::testing::TestParamInfo<SBadField>& i) { return std::string(i.param.pcName); });

TEST_F(CCDialogTest, IntegerFieldsThatAreNoIntegersAreStoredAsZeroAndNothingIsRangeChecked)
{
    TfrmCC* f = m_pDialog.get();
    Play(f, [&]() {
        user::Click(f->rabInputOrlimbex);
        // Integer fields holding "2.5" and "x" are both stored as 0, as asserted below.
        user::Type(f->edSupportingPoints, "2.5");
        user::Type(f->edCorrelationSpan, "x");
        // A range whose lower end lies above its upper end, a negative wavelength and a zero
        // accuracy are all accepted without a message.
        user::Type(f->edWavelengthFrom, "7000");
        user::Type(f->edWavelengthTo, "-10");
        user::Type(f->edResolution, "0");
        user::Click(f->btnOK);
        EXPECT_FALSE(f->Visible());
    });
    const SParameters o = StoredParameters();
    EXPECT_EQ(o.lPoints, 0);
    EXPECT_EQ(o.lSpan, 0);
    EXPECT_EQ(o.fFrom, 7000.0);
    EXPECT_EQ(o.fTo, -10.0);
    EXPECT_EQ(o.fAccuracy, 0.0);
    EXPECT_TRUE(g_oCrossCorrelation.AreParametersSet());
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(CCDialogTest, CancelLeavesTheCorrelationObjectAndKeepsTheTypedTexts)
{
    TfrmCC* f = m_pDialog.get();
    // Known values are stored so that Cancel can be shown to leave them untouched.
    g_oCrossCorrelation.SetParameters(6000, 6100, 3, 20, 0.5);
    g_oCrossCorrelation.SetTemplateCorrection(1.25);
    Play(f, [&]() {
        user::Click(f->rabInputOrlimbex);
        user::Type(f->edOrlimbex, "9");
        user::Type(f->edWavelengthFrom, "5000");
        user::Click(f->btnCancel);
    });
    EXPECT_EQ(g_oCrossCorrelation.GetTemplateCorrection(), 1.25);
    EXPECT_EQ(StoredParameters().fFrom, 6000.0);
    // The typed texts stay in the edits after Cancel because the same dialog object is shown
    // again.
    EXPECT_EQ(f->edOrlimbex->Text(), "9");
    EXPECT_EQ(f->edWavelengthFrom->Text(), "5000");

    // The close box is a Cancel as well.
    Play(f, [&]() {
        user::Type(f->edWavelengthTo, "9999");
        user::CloseBox(f);
    });
    EXPECT_EQ(StoredParameters().fTo, 6100.0);
    // Neither OK nor Cancel writes the settings file, so it never comes into being.
    EXPECT_FALSE(IniExists()) << "the dialog writes no setting";
}

TEST_F(CCDialogTest, Screenshot)
{
    TfrmCC* f = m_pDialog.get();
    Play(f, [&]() {
        // Two pictures are saved: the dialog as first shown, and again after switching to the
        // typed correction, which enables edOrlimbex and disables the coordinates.
        SavePicture(f, "FormCC.png");
        user::Click(f->rabInputOrlimbex);
        SavePicture(f, "FormCC-typed.png");
        user::Click(f->btnCancel);
    });
}
