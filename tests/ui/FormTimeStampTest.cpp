// The observation-time dialog as the observer uses it: the first showing, the civil date in
// a zone and the Julian date, the offsets of "Other", what is kept in the settings file,
// the result of OK, Cancel and the close box, and fields that are no numbers.
#include <gtest/gtest.h>

#include "OwnSettingsFileTest.h"
#include "foundation/astronomy/JulianDateClass.h"
#include "ui/FormTimeStamp.h"

namespace {

// The dialog is not created in SetUp: a test can write settings first and then call Create.
class TimeStampTest : public OwnSettingsFileTest {
protected:
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so a test that never calls Create still tears down
        // cleanly.
        delete m_pDialog;
        OwnSettingsFileTest::TearDown();
    }

    // The dialog as the program builds it at start-up (after the settings are in place).
    TfrmTimeStamp* Create()
    {
        m_pDialog = new TfrmTimeStamp(nullptr);
        return m_pDialog;
    }

    // One showing played by fnPlay; answers GetJulianDate's result and date (NaN untouched).
    bool Show(const std::function<void(TfrmTimeStamp*)>& fnPlay, double& fJulianDate)
    {
        // fnPlay is captured by reference, which is valid because Play returns first. The tests
        // expect fJulianDate to change only when GetJulianDate returns true.
        Play(m_pDialog, [this, &fnPlay]() { fnPlay(m_pDialog); });
        return m_pDialog->GetJulianDate(fJulianDate);
    }

    void TypeCivilDate(const char* pcDay, const char* pcMonth, const char* pcYear, const char* pcHours,
                       const char* pcMinutes)
    {
        user::Type(m_pDialog->edCivilDateDays, pcDay);
        user::Type(m_pDialog->edCivilDateMonth, pcMonth);
        user::Type(m_pDialog->edCivilDateYear, pcYear);
        user::Type(m_pDialog->edCivilDateHours, pcHours);
        user::Type(m_pDialog->edCivilDateMinutes, pcMinutes);
    }

    // An enabled edit has the window colour and a disabled one the button-face colour. This checks
    // that the look follows the state.
    static void ExpectEnabled(const TEdit* pEdit, bool bEnabled, const char* pcName)
    {
        EXPECT_EQ(pEdit->Enabled(), bEnabled) << pcName;
        EXPECT_EQ(pEdit->Color(), bEnabled ? clWindow : clBtnFace) << pcName;
    }

    TfrmTimeStamp* m_pDialog = nullptr;
};

// 2006-01-01 0:00 UT.
const double JD_2006_01_01 = 2453736.5;

}  // namespace

TEST_F(TimeStampTest, FirstShowingWithoutSettingsOffersTodayInMETInTheCivilMode)
{
    // Today is read before the dialog is built, so both see the same date unless midnight falls in
    // between.
    const TDate oToday = Today();
    TfrmTimeStamp* f = Create();
    EXPECT_EQ(f->Caption(), "Observation time");
    EXPECT_EQ(f->Position(), poDesktopCenter);
    double fJulianDate = -1;
    // Even before any showing, GetJulianDate returns false.
    EXPECT_FALSE(f->GetJulianDate(fJulianDate)) << "nothing accepted before the first showing";

    bool bChecked = false;
    Show(
        [&](TfrmTimeStamp* d) {
            bChecked = true;
            EXPECT_EQ(d->grbDateAndTime->Caption(), "  Date and time  ");
            ASSERT_EQ(d->cobTimeZone->Items()->Count(), 4);
            const char* const apcZones[] = {"UT", "MET", "MEST", "Other"};
            for (int i = 0; i < 4; ++i) EXPECT_EQ(d->cobTimeZone->Items()->Strings(i), apcZones[i]);
            // Index 1 is MET. edTimeZone shows "1" and is disabled because only "Other" takes a
            // typed offset.
            EXPECT_EQ(d->cobTimeZone->ItemIndex(), 1);
            EXPECT_EQ(d->edTimeZone->Text(), "1");
            ExpectEnabled(d->edTimeZone, false, "edTimeZone");
            EXPECT_TRUE(d->cobTimeZone->Enabled());
            EXPECT_TRUE(d->rabUseCivilDate->Checked());
            EXPECT_FALSE(d->rabUseJulianDate->Checked());
            ExpectEnabled(d->edJulianDate, false, "edJulianDate");
            ExpectEnabled(d->edCivilDateDays, true, "edCivilDateDays");
            ExpectEnabled(d->edCivilDateMinutes, true, "edCivilDateMinutes");
            EXPECT_EQ(d->edJulianDate->Text(), "");
            EXPECT_EQ(d->edCivilDateDays->Text(), IntToStr(oToday.Day));
            EXPECT_EQ(d->edCivilDateMonth->Text(), IntToStr(oToday.Month));
            EXPECT_EQ(d->edCivilDateYear->Text(), IntToStr(oToday.Year));
            EXPECT_EQ(d->edCivilDateHours->Text(), "0");
            EXPECT_EQ(d->edCivilDateMinutes->Text(), "0");
            EXPECT_TRUE(d->btnOK->Focused());
        },
        fJulianDate);
    EXPECT_TRUE(bChecked);
    // The showing ends without OK and is counted like the close box. fJulianDate keeps its -1.
    EXPECT_FALSE(f->GetJulianDate(fJulianDate)) << "closed by the close box";
    EXPECT_EQ(fJulianDate, -1) << "the out-parameter is left alone";
    EXPECT_FALSE(IniExists()) << "only OK writes the settings";
}

TEST_F(TimeStampTest, ACivilDateInMETGivesItsJulianDateInUniversalTime)
{
    Create();
    double fJulianDate = 0;
    ASSERT_TRUE(Show(
        [&](TfrmTimeStamp* d) {
            TypeCivilDate("1", "1", "2006", "0", "0");
            user::Click(d->btnOK);
        },
        fJulianDate));
    // MET is UT + 1. Midnight MET on 1 January 2006 is therefore 23:00 UT the day before:
    // 2453736.5 − 1/24 = 2453736.458333.
    EXPECT_NEAR(fJulianDate, JD_2006_01_01 - 1.0 / 24.0, 1e-9);
    EXPECT_EQ(m_pDialog->edJulianDate->Text(), "  2453736.45833") << "%15.5f: two blanks before 13 characters";
    EXPECT_FALSE(m_pDialog->Visible());
    EXPECT_TRUE(m_vsExceptions.empty());

    const TIniFile oIni = Ini();
    // OK stores zone index 1 (MET), OtherTimeZone 1 since no offset was typed, and "0" for civil
    // mode.
    EXPECT_EQ(oIni.ReadInteger("Settings", "DefTimeZone", -1), 1);
    EXPECT_EQ(oIni.ReadInteger("Settings", "OtherTimeZone", -1), 1);
    EXPECT_EQ(oIni.ReadString("Settings", "UseJulianDate", ""), "0");
}

TEST_F(TimeStampTest, TheJulianDateEditShowsAPointWhateverTheDecimalSeparator)
{
    // With a comma as the decimal separator, the typed day "1,5" is read as 1.5, which is noon.
    // With zone UT this gives 2453737.0, yet the edit still shows a point.
    sys::SetDecimalSeparator(',');
    Create();
    double fJulianDate = 0;
    ASSERT_TRUE(Show(
        [&](TfrmTimeStamp* d) {
            TypeCivilDate("1,5", "1", "2006", "0", "0");  // noon, typed with the comma
            user::Pick(d->cobTimeZone, 0);
            user::Click(d->btnOK);
        },
        fJulianDate));
    EXPECT_NEAR(fJulianDate, JD_2006_01_01 + 0.5, 1e-9);
    EXPECT_EQ(m_pDialog->edJulianDate->Text(), "  2453737.00000");
}

// The offset of the zone "Other": local time = UT + offset, whole hours only.
struct SOffsetCase {
    const char* pcOffset;
    double fHoursToUT;      // added to the typed clock time to give UT
    int iStoredOffset;      // OtherTimeZone after OK
    const char* pcWhy;
};

class TimeStampOffsetTest : public TimeStampTest, public ::testing::WithParamInterface<SOffsetCase> {};

TEST_P(TimeStampOffsetTest, TheOffsetOfOtherShiftsTheClockTimeToUniversalTime)
{
    const SOffsetCase& c = GetParam();
    Create();
    double fJulianDate = 0;
    ASSERT_TRUE(Show(
        [&](TfrmTimeStamp* d) {
            // Choosing "Other" (index 3) first puts the index "3" into the offset edit and enables
            // it. The typed offset then replaces it.
            user::Pick(d->cobTimeZone, 3);
            EXPECT_EQ(d->edTimeZone->Text(), "3") << "choosing Other shows its index";
            ExpectEnabled(d->edTimeZone, true, "edTimeZone of Other");
            TypeCivilDate("1", "1", "2006", "10", "30");
            user::Type(d->edTimeZone, c.pcOffset);
            user::Click(d->btnOK);
        },
        fJulianDate))
        << c.pcWhy;
    // 10:30 is 10.5 hours. For "-5", UT is 15.5 hours, so the result is JD_2006_01_01 + 15.5/24.
    EXPECT_NEAR(fJulianDate, JD_2006_01_01 + (10.5 + c.fHoursToUT) / 24.0, 1e-9) << c.pcWhy;
    const TIniFile oIni = Ini();
    EXPECT_EQ(oIni.ReadInteger("Settings", "DefTimeZone", -1), 3);
    EXPECT_EQ(oIni.ReadInteger("Settings", "OtherTimeZone", -1), c.iStoredOffset) << c.pcWhy;
}

// An offset that is not a whole number, or an empty one, is applied as 0 but stored as 1.
INSTANTIATE_TEST_SUITE_P(
    Offsets, TimeStampOffsetTest,
    ::testing::Values(SOffsetCase{"-5", 5, -5, "UT-5: UT is the clock time plus 5 hours"},
                      SOffsetCase{"2", -2, 2, "UT+2"},
                      SOffsetCase{"5.5", 0, 1, "no whole number: computed with 0, stored as 1"},
                      SOffsetCase{"", 0, 1, "empty: computed with 0, stored as 1"}));

TEST_F(TimeStampTest, MonthAndYearThatAreNoIntegersTakeJanuaryAnd2006)
{
    Create();
    double fJulianDate = 0;
    ASSERT_TRUE(Show(
        [&](TfrmTimeStamp* d) {
            user::Pick(d->cobTimeZone, 0);
            // "Jan" for the month and an empty year are not integers, so January and 2006 are
            // used. With UT and 0:00 this gives exactly JD_2006_01_01.
            TypeCivilDate("1", "Jan", "", "0", "0");
            user::Click(d->btnOK);
        },
        fJulianDate));
    EXPECT_NEAR(fJulianDate, JD_2006_01_01, 1e-9);
    EXPECT_TRUE(m_vsExceptions.empty());
}

TEST_F(TimeStampTest, TheJulianModeTakesTheTypedDateAndStillStoresTheZone)
{
    Create();
    double fJulianDate = 0;
    ASSERT_TRUE(Show(
        [&](TfrmTimeStamp* d) {
            user::Pick(d->cobTimeZone, 3);
            user::Type(d->edTimeZone, "-4");
            user::Click(d->rabUseJulianDate);
            EXPECT_FALSE(d->rabUseCivilDate->Checked());
            ExpectEnabled(d->edJulianDate, true, "edJulianDate");
            ExpectEnabled(d->edCivilDateDays, false, "edCivilDateDays");
            ExpectEnabled(d->edCivilDateYear, false, "edCivilDateYear");
            ExpectEnabled(d->edTimeZone, false, "edTimeZone");
            EXPECT_FALSE(d->cobTimeZone->Enabled());
            EXPECT_EQ(d->edTimeZone->Text(), "-4") << "the Julian mode leaves the offset alone";
            // The comma is accepted in the Julian date: "2450000,25" yields 2450000.25.
            user::Type(d->edJulianDate, "2450000,25");  // normalised to the point
            user::Click(d->btnOK);
        },
        fJulianDate));
    EXPECT_EQ(fJulianDate, 2450000.25);
    const TIniFile oIni = Ini();
    EXPECT_EQ(oIni.ReadInteger("Settings", "DefTimeZone", -1), 3);
    // The Julian mode still stores the zone index 3 and the typed offset -4. The fallback 0 keeps
    // a missing key from passing.
    EXPECT_EQ(oIni.ReadInteger("Settings", "OtherTimeZone", 0), -4);
    EXPECT_TRUE(oIni.ReadBool("Settings", "UseJulianDate", false));

    // The next showing opens in the Julian mode with the date of last time.
    Show(
        [&](TfrmTimeStamp* d) {
            EXPECT_TRUE(d->rabUseJulianDate->Checked());
            EXPECT_FALSE(d->rabUseCivilDate->Checked());
            ExpectEnabled(d->edJulianDate, true, "edJulianDate");
            ExpectEnabled(d->edTimeZone, false, "edTimeZone");
            EXPECT_FALSE(d->cobTimeZone->Enabled());
            // The edit offers the text as typed last time, comma included. The offset edit shows
            // the index "3", not -4.
            EXPECT_EQ(d->edJulianDate->Text(), "2450000,25");
            EXPECT_EQ(d->edTimeZone->Text(), "3") << "the civil mode was off, so the zone index came back";
        },
        fJulianDate);
}

TEST_F(TimeStampTest, OnlyOKOfTheCurrentShowingCounts)
{
    Create();
    double fJulianDate = 0;
    ASSERT_TRUE(Show([](TfrmTimeStamp* d) { user::Click(d->btnOK); }, fJulianDate));

    // After each earlier OK, these three endings must give false, leave fJulianDate at -1 and hide
    // the dialog. This also covers a showing that ends while the dialog is still open.
    const struct {
        const char* pcHow;
        std::function<void(TfrmTimeStamp*)> fnClose;
    } aCloses[] = {{"close box", [](TfrmTimeStamp* d) { user::CloseBox(d); }},
                   {"Cancel", [](TfrmTimeStamp* d) { user::Click(d->btnCancel); }},
                   {"left open", [](TfrmTimeStamp*) {}}};
    for (const auto& c : aCloses) {
        SCOPED_TRACE(c.pcHow);
        ASSERT_TRUE(Show([](TfrmTimeStamp* d) { user::Click(d->btnOK); }, fJulianDate));
        fJulianDate = -1;
        EXPECT_FALSE(Show(c.fnClose, fJulianDate));
        EXPECT_EQ(fJulianDate, -1);
        EXPECT_FALSE(m_pDialog->Visible());
    }
}

TEST_F(TimeStampTest, TheStoredOffsetShowsOnlyAfterAShowingThatEndedInTheCivilMode)
{
    {
        // The block scope destroys oIni before Create, so the dialog reads settings that are
        // already in place: zone index 3 ("Other") and offset 5.
        TIniFile oIni = Ini();
        oIni.WriteInteger("Settings", "DefTimeZone", 3);
        oIni.WriteInteger("Settings", "OtherTimeZone", 5);
    }
    Create();
    double fJulianDate = 0;
    Show(
        [&](TfrmTimeStamp* d) {
            EXPECT_EQ(d->cobTimeZone->Text(), "Other");
            // The first showing shows the index "3", not the stored 5. After a Cancel in civil
            // mode, the second showing shows 5 and the day typed before.
            EXPECT_EQ(d->edTimeZone->Text(), "3") << "checking the civil mode re-applies the zone list";
            ExpectEnabled(d->edTimeZone, true, "edTimeZone");
            user::Type(d->edCivilDateDays, "17");
            user::Click(d->btnCancel);
        },
        fJulianDate);
    Show(
        [&](TfrmTimeStamp* d) {
            EXPECT_EQ(d->edTimeZone->Text(), "5") << "the civil mode was still on";
            EXPECT_EQ(d->edCivilDateDays->Text(), "17") << "the date typed last time is offered again";
        },
        fJulianDate);
    // Cancel writes nothing, so the stored offset is still the 5 written before the showing.
    EXPECT_EQ(Ini().ReadInteger("Settings", "OtherTimeZone", 0), 5) << "Cancel wrote nothing";
}

TEST_F(TimeStampTest, AFieldThatIsNoNumberKeepsTheDialogOpenAndStoresNothing)
{
    Create();
    const struct {
        bool bJulian;
        TEdit* TfrmTimeStamp::*pEdit;
        const char* pcName;
    } aFields[] = {{false, &TfrmTimeStamp::edCivilDateDays, "day"},
                   {false, &TfrmTimeStamp::edCivilDateHours, "hours"},
                   {false, &TfrmTimeStamp::edCivilDateMinutes, "minutes"},
                   {true, &TfrmTimeStamp::edJulianDate, "Julian date"}};
    for (const auto& c : aFields) {
        SCOPED_TRACE(c.pcName);
        // The exception list is cleared on each pass so the count of 1 belongs to this field only.
        m_vsExceptions.clear();
        double fJulianDate = -1;
        EXPECT_FALSE(Show(
            [&](TfrmTimeStamp* d) {
                user::Click(c.bJulian ? d->rabUseJulianDate : d->rabUseCivilDate);
                user::Pick(d->cobTimeZone, 2);
                // The pointer to member picks which edit gets the text. After the checks the edit
                // is corrected to "1", but OK is not pressed again, so the showing still yields
                // false and stores nothing.
                user::Type(d->*c.pEdit, "x1");
                user::Click(d->btnOK);
                EXPECT_TRUE(d->Visible()) << "the dialog stays open";
                ASSERT_EQ(m_vsExceptions.size(), 1u);
                EXPECT_EQ(m_vsExceptions[0], "'x1' is not a valid floating point value");
                user::Type(d->*c.pEdit, "1");
            },
            fJulianDate));
        EXPECT_EQ(fJulianDate, -1);
        EXPECT_FALSE(IniExists());
    }
}

TEST_F(TimeStampTest, ScreenshotAsShown)
{
    Create();
    double fJulianDate = 0;
    ASSERT_TRUE(Show(
        [&](TfrmTimeStamp* d) {
            // After the first showing's OK with zone Other, 31.12.2006 22:45 and offset -10, the
            // second showing's picture has a Julian date to show. The third picture is in the
            // Julian mode with the civil date and zone disabled.
            user::Pick(d->cobTimeZone, 3);
            TypeCivilDate("31", "12", "2006", "22", "45");
            user::Type(d->edTimeZone, "-10");
            user::Click(d->btnOK);
        },
        fJulianDate));
    // Shown again: the Julian date of last time fills its edit.
    Show([&](TfrmTimeStamp* d) { SavePicture(d, "FormTimeStamp.png"); }, fJulianDate);
    // In the Julian-date mode the civil date and the zone are disabled, and look it.
    Show([&](TfrmTimeStamp* d) {
        user::Click(d->rabUseJulianDate);
        EXPECT_FALSE(d->cobTimeZone->Enabled());
        SavePicture(d, "FormTimeStamp-julian.png");
    }, fJulianDate);
}
