// The Orlimbex window driven as a user would, headless: start-up from the registry, the two
// date modes, the calculation with its reading order and defaults, errors shown in a message
// box, the settings written at close, and the manual.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <Qt>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <climits>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ConfigFolder.h"
#include "platform/forms/Registry.h"
#include "platform/forms/UserInput.h"
#include "tool/MainForm.h"
#include "tool/RegistrySettingsClass.h"
#include "tests/MemoryLimit.h"

namespace {

// One call of the message box as the answerer receives it. Tests compare the text and the flags;
// the caption is kept but no test here checks it.
struct SMessage {
    AnsiString sText;
    AnsiString sCaption;
    int iFlags;
};

// Each test gets the per-test config folder of ConfigFolderTest, a decimal point as separator, and
// recorders in place of the message box and the document opener. The window made by Open belongs
// to the fixture and is deleted in TearDown.
class MainFormTest : public ConfigFolderTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so XDG_CONFIG_HOME already points at the empty test folder
        // before the application or any window can read the registry.
        ConfigFolderTest::SetUp();
        Application->Initialize();
        // The machine's separator is saved for TearDown and replaced by '.', so expected texts
        // such as "16.76" do not depend on the locale. The separator tests set it again per case.
        m_cOldSeparator = sys::GetDecimalSeparator();
        sys::SetDecimalSeparator('.');
        // Every message box is answered at once with IDOK and recorded, so no test waits on a
        // dialog and each test can count and read the messages. The previous answerer is kept so
        // TearDown can put it back.
        m_fnOldAnswerer = Application->SetMessageBoxAnswerer([this](const AnsiString& sText, const AnsiString& sCaption,
                                                                    int iFlags) {
            m_vMessages.push_back(SMessage{sText, sCaption, iFlags});
            return IDOK;
        });
        // A document to be opened is only recorded by path, so clicking Help never starts a viewer
        // during the tests.
        m_fnOldOpener = Application->SetDocumentOpener([this](const AnsiString& sPath) { m_vOpened.push_back(sPath); });
    }
    void TearDown() override
    {
        // TearDown undoes SetUp in reverse order. The window goes first, while the recorders and
        // the test folder are still installed; the base TearDown, which restores XDG_CONFIG_HOME,
        // comes last.
        delete m_pForm;
        m_pForm = nullptr;
        Application->SetMessageBoxAnswerer(m_fnOldAnswerer);
        Application->SetDocumentOpener(m_fnOldOpener);
        sys::SetDecimalSeparator(m_cOldSeparator);
        ConfigFolderTest::TearDown();
    }

    // A new window, shown as at start-up; an exception of its OnShow goes to the application
    // as the message loop sends it there.
    TfrmMainForm* Open()
    {
        // Any earlier window is deleted first, so a test can call Open twice. The second window
        // reads the registry anew, as the close-and-reopen test needs.
        delete m_pForm;
        m_pForm = new TfrmMainForm(nullptr);
        // Show runs the window's OnShow. Its exception is passed to Application->HandleException,
        // whose message lands in m_vMessages through the answerer; the wrong-type test relies on
        // this and expects exactly one message with the window visible.
        try {
            m_pForm->Show();
        } catch (...) {
            Application->HandleException(m_pForm);
        }
        return m_pForm;
    }

    // Observer, star and velocity of one calculation; the date is set by the caller.
    void TypePositions(const char* pcLongitude, const char* pcLatitude, const char* pcRightAscensionHours,
                       const char* pcRightAscensionMinutes, const char* pcDeclinationDegrees,
                       const char* pcDeclinationMinutes, const char* pcVelocity)
    {
        // Both minute fields of the observer are always "0", so only the degrees differ between
        // the examples.
        user::Type(m_pForm->edLongitudeDegree, pcLongitude);
        user::Type(m_pForm->edLongitudeMinutes, "0");
        user::Type(m_pForm->edLatitudeDegree, pcLatitude);
        user::Type(m_pForm->edLatitudeMinutes, "0");
        user::Type(m_pForm->edRightAscensionHours, pcRightAscensionHours);
        user::Type(m_pForm->edRightAscensionMinutes, pcRightAscensionMinutes);
        user::Type(m_pForm->edDeclinationDegrees, pcDeclinationDegrees);
        user::Type(m_pForm->edDeclinationMinutes, pcDeclinationMinutes);
        user::Type(m_pForm->edRadialVelocity, pcVelocity);
    }

    // The Julian date 2453600.5 (2005-08-18, 0 h UT), observer 9/52, star 0 h/0 deg.
    void TypeEpochExample(const char* pcVelocity)
    {
        // The mode is clicked before typing because the Julian edit is enabled only in Julian
        // mode, as the date-mode test checks.
        user::Click(m_pForm->rabUseJulianDate);
        user::Type(m_pForm->edJulianDate, "2453600.5");
        TypePositions("9", "52", "0", "0", "0", "0", pcVelocity);
    }

    // The civil date 2004-03-01 20:00, observer 10/54, star 6 h 45 min / -16 deg -43'.
    void TypeCivilExample()
    {
        // Civil mode is chosen first, since the civil-date edits are disabled in Julian mode.
        user::Click(m_pForm->rabUseCivilDate);
        user::Type(m_pForm->edCivilDateDays, "1");
        user::Type(m_pForm->edCivilDateMonth, "3");
        user::Type(m_pForm->edCivilDateYear, "2004");
        user::Type(m_pForm->edCivilDateHours, "20");
        user::Type(m_pForm->edCivilDateMinutes, "0");
        TypePositions("10", "54", "6", "45", "-16", "-43", "0");
    }

    // Returns the text of the result edit. When a calculation fails, that text stays as it was,
    // which the conversion-error tests compare against.
    AnsiString Calculate()
    {
        user::Click(m_pForm->btnCalculate);
        return m_pForm->edResultingVelocity->Text();
    }

    // Checks the enabled flag and the colour together: an enabled edit is clWindow and a disabled
    // one is clBtnFace. pcName tells a failure which edit it is about.
    static void ExpectEnabled(const TEdit* pEdit, bool bEnabled, const char* pcName)
    {
        EXPECT_EQ(pEdit->Enabled(), bEnabled) << pcName;
        EXPECT_EQ(pEdit->Color(), bEnabled ? clWindow : clBtnFace) << pcName;
    }

    // Owned here: replaced by Open and deleted in TearDown, so a test never deletes the window
    // itself.
    TfrmMainForm* m_pForm = nullptr;
    // Tests clear this between steps whenever they count the messages of one step.
    std::vector<SMessage> m_vMessages;
    std::vector<AnsiString> m_vOpened;

private:
    // Overwritten in SetUp by the machine's separator; the '.' here matters only before that.
    char m_cOldSeparator = '.';
    TMessageBoxAnswerer m_fnOldAnswerer;
    TDocumentOpener m_fnOldOpener;
};

}  // namespace

TEST_F(MainFormTest, FirstRunWithAnEmptyRegistryShowsTheDefaults)
{
    // Taken before the window opens, because an empty registry makes the civil-date fields start
    // at today's day, month and year.
    const TDate oToday = Today();
    TfrmMainForm* f = Open();
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_EQ(f->Caption(), "Topocentric correction of spectroscopic radial velocities");

    // Four zones with MET at index 1 as the default. The offset edit shows "1" and is disabled
    // because a named zone is selected.
    ASSERT_EQ(f->cobTimeZone->Items()->Count(), 4);
    const char* const apcZones[] = {"UT", "MET", "MEST", "Other"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f->cobTimeZone->Items()->Strings(i), apcZones[i]);
    EXPECT_EQ(f->cobTimeZone->ItemIndex(), 1);
    EXPECT_EQ(f->edTimeZone->Text(), "1");
    ExpectEnabled(f->edTimeZone, false, "edTimeZone");

    EXPECT_EQ(f->edLongitudeDegree->Text(), "9");
    EXPECT_EQ(f->edLongitudeMinutes->Text(), "0");
    EXPECT_EQ(f->edLatitudeDegree->Text(), "52");
    EXPECT_EQ(f->edLatitudeMinutes->Text(), "0");

    EXPECT_TRUE(f->rabUseCivilDate->Checked());
    EXPECT_FALSE(f->rabUseJulianDate->Checked());
    ExpectEnabled(f->edJulianDate, false, "edJulianDate");
    ExpectEnabled(f->edCivilDateDays, true, "edCivilDateDays");
    EXPECT_TRUE(f->cobTimeZone->Enabled());

    EXPECT_EQ(f->edCivilDateDays->Text(), IntToStr(oToday.Day));
    EXPECT_EQ(f->edCivilDateMonth->Text(), IntToStr(oToday.Month));
    EXPECT_EQ(f->edCivilDateYear->Text(), IntToStr(oToday.Year));
    EXPECT_EQ(f->edCivilDateHours->Text(), "20");
    EXPECT_EQ(f->edCivilDateMinutes->Text(), "0");
    EXPECT_EQ(f->edRadialVelocity->Text(), "0");
    EXPECT_EQ(f->edResultingVelocity->Text(), "");
    ExpectEnabled(f->edResultingVelocity, false, "edResultingVelocity");
    // Showing the window only reads the registry, so the store file must still be absent
    // afterwards.
    EXPECT_FALSE(StoreExists()) << "showing the window wrote to the registry";
}

TEST_F(MainFormTest, TheTwoDateModesEnableTheirOwnFields)
{
    TfrmMainForm* f = Open();
    TEdit* const apCivil[] = {f->edCivilDateDays, f->edCivilDateMonth, f->edCivilDateYear, f->edCivilDateHours,
                              f->edCivilDateMinutes};

    // "Other" is picked and an offset typed before switching modes. That way the test sees that
    // Julian mode keeps "-4", while the return to civil mode writes the zone index 3 over it.
    user::Pick(f->cobTimeZone, 3);
    user::Type(f->edTimeZone, "-4");
    user::Click(f->rabUseJulianDate);
    EXPECT_FALSE(f->rabUseCivilDate->Checked());
    ExpectEnabled(f->edJulianDate, true, "edJulianDate");
    for (TEdit* p : apCivil) ExpectEnabled(p, false, "a civil-date edit");
    ExpectEnabled(f->edTimeZone, false, "edTimeZone");
    EXPECT_FALSE(f->cobTimeZone->Enabled());
    EXPECT_EQ(f->edTimeZone->Text(), "-4") << "the Julian mode leaves the offset alone";

    user::Click(f->rabUseCivilDate);
    ExpectEnabled(f->edJulianDate, false, "edJulianDate");
    for (TEdit* p : apCivil) ExpectEnabled(p, true, "a civil-date edit");
    EXPECT_TRUE(f->cobTimeZone->Enabled());
    ExpectEnabled(f->edTimeZone, true, "edTimeZone of \"Other\"");
    EXPECT_EQ(f->edTimeZone->Text(), "3") << "the civil mode shows the zone index again";

    // A named zone again shows its own index, here 2, and disables the offset edit.
    user::Pick(f->cobTimeZone, 2);
    EXPECT_EQ(f->edTimeZone->Text(), "2");
    ExpectEnabled(f->edTimeZone, false, "edTimeZone of \"MEST\"");
}

// The Julian date is universal time, so the selected zone changes nothing.
class MainFormZoneTest : public MainFormTest, public ::testing::WithParamInterface<int> {};

// The parameter is the zone index 0 to 3; for "Other" (3) the offset 5 is typed as well. JD
// 2453600.5 is written back as 18 August 2005, 0:00, in every zone.
TEST_P(MainFormZoneTest, AJulianDateGivesTheCivilDateAndTheCorrectionWhateverTheZone)
{
    TfrmMainForm* f = Open();
    user::Pick(f->cobTimeZone, GetParam());
    if (GetParam() == 3) user::Type(f->edTimeZone, "5");
    TypeEpochExample("0");
    EXPECT_EQ(Calculate(), "16.76");
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_EQ(f->edCivilDateDays->Text(), "18");
    EXPECT_EQ(f->edCivilDateMonth->Text(), "8");
    EXPECT_EQ(f->edCivilDateYear->Text(), "2005");
    EXPECT_EQ(f->edCivilDateHours->Text(), "0");
    EXPECT_EQ(f->edCivilDateMinutes->Text(), "0");
}

// One run for each of the four entries of cobTimeZone.
INSTANTIATE_TEST_SUITE_P(EveryZone, MainFormZoneTest, ::testing::Values(0, 1, 2, 3));

TEST_F(MainFormTest, ACivilDateInTheSelectedZoneGivesTheCorrection)
{
    TfrmMainForm* f = Open();
    user::Pick(f->cobTimeZone, 1);  // MET: 20 h local is 19 h UT
    TypeCivilExample();
    EXPECT_EQ(Calculate(), "-19.22");

    // The same instant typed in "Other" as UT+1, and as 19 h in UT.
    user::Pick(f->cobTimeZone, 3);
    user::Type(f->edTimeZone, "1");
    EXPECT_EQ(Calculate(), "-19.22");
    user::Pick(f->cobTimeZone, 0);
    user::Type(f->edCivilDateHours, "19");
    EXPECT_EQ(Calculate(), "-19.22");
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(MainFormTest, AStoredZoneIndexOfThreeShowsOtherWithTheIndexAsOffset)
{
    // DefTimeZone 3 selects "Other". OtherTimeZone is given 7 so that the test can see 3, not 7,
    // land in the offset edit.
    CRegistrySettings::WriteIntegerSetting("Settings", "DefTimeZone", 3);
    CRegistrySettings::WriteIntegerSetting("Settings", "OtherTimeZone", 7);
    TfrmMainForm* f = Open();
    EXPECT_EQ(f->cobTimeZone->ItemIndex(), 3);
    EXPECT_EQ(f->cobTimeZone->Text(), "Other");
    EXPECT_EQ(f->edTimeZone->Text(), "3") << "the zone index replaces the stored offset";
    ExpectEnabled(f->edTimeZone, true, "edTimeZone");
}

TEST_F(MainFormTest, AStoredZoneIndexOutOfRangeSelectsNoZoneAndUsesMinusOne)
{
    // Index 9 lies outside the four zones: nothing is selected, the offset edit reads -1 and stays
    // disabled.
    CRegistrySettings::WriteIntegerSetting("Settings", "DefTimeZone", 9);
    TfrmMainForm* f = Open();
    EXPECT_EQ(f->cobTimeZone->ItemIndex(), -1);
    EXPECT_EQ(f->edTimeZone->Text(), "-1");
    ExpectEnabled(f->edTimeZone, false, "edTimeZone");

    // 20 h at UT-1 is 21 h UT: the same as 21 h typed in UT, not as 20 h in UT.
    TypeCivilExample();
    // Three results compared: no zone at 20 h, UT at 20 h, and UT at 21 h. Without the EXPECT_NE,
    // an hour that changed nothing would let the equality pass vacuously.
    const AnsiString sNoZone = Calculate();
    user::Pick(f->cobTimeZone, 0);
    const AnsiString sTwentyUT = Calculate();
    user::Type(f->edCivilDateHours, "21");
    const AnsiString sTwentyOneUT = Calculate();
    EXPECT_EQ(sNoZone, sTwentyOneUT);
    EXPECT_NE(sNoZone, sTwentyUT) << "the hour makes no visible difference; the test shows nothing";
    EXPECT_TRUE(m_vMessages.empty());
}

// One case of the separator test: the separator set for the application and the velocity typed
// with a point or a comma.
struct SSeparatorCase {
    char cSeparator;
    const char* pcVelocity;
    // Must be unique and a valid test name, since the name generator of the instantiation returns
    // it as it is.
    const char* pcName;  // of the test: the separator and the mark typed
};

// Printed in place of the bytes of the record, which hold a pointer.
void PrintTo(const SSeparatorCase& c, std::ostream* pStream)
{
    *pStream << "separator " << c.cSeparator << " velocity " << c.pcVelocity;
}

// Runs the Julian example once per SSeparatorCase.
class MainFormSeparatorTest : public MainFormTest, public ::testing::WithParamInterface<SSeparatorCase> {};

TEST_P(MainFormSeparatorTest, TheVelocityIsReadWithEitherDecimalMark)
{
    // Set before Open, overriding the '.' from SetUp for this case only; TearDown restores the
    // machine's separator.
    sys::SetDecimalSeparator(GetParam().cSeparator);
    Open();
    TypeEpochExample(GetParam().pcVelocity);
    // 12.5 plus the epoch correction of about 16.757 gives 29.257, shown rounded as "29.26".
    EXPECT_EQ(Calculate(), "29.26") << "12.5 + 16.757, with a point whatever the separator";
    // gtest evaluates the streamed text only when the check fails, so m_vMessages[0] is read only
    // if a message exists.
    EXPECT_TRUE(m_vMessages.empty()) << m_vMessages[0].sText;
}

// Both marks are typed under both separators. The last argument names each run after its pcName
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Marks, MainFormSeparatorTest,
                         ::testing::Values(SSeparatorCase{'.', "12,5", "PointSeparatorCommaTyped"},
                                           SSeparatorCase{'.', "12.5", "PointSeparatorPointTyped"},
                                           SSeparatorCase{',', "12.5", "CommaSeparatorPointTyped"},
                                           SSeparatorCase{',', "12,5", "CommaSeparatorCommaTyped"}),
                         [](const ::testing::TestParamInfo<SSeparatorCase>& oInfo) { return oInfo.param.pcName; });

// The velocity with more digits than a double holds: read as the nearest extended real, as
// the correction computes, its result may round to other decimals than through a double.
TEST_F(MainFormTest, TheVelocityIsReadAsTheNearestExtendedRealNotThroughADouble)
{
    // The epoch example, computed as the window computes it.
    const auto Corrected = [](astro::Extended fVelocity) {
        // The Julian example with its date given as civil 18 August 2005, 0:00.
        // CorrectRadialVelocity changes its argument in place, and that changed value is returned;
        // Corrected(0) therefore yields the correction alone.
        orlimbex::CRVCorrection oCorrection;
        oCorrection.SetCivilDateTime(18, 8, 2005, 0, 0, 0);
        oCorrection.SetGeographicCoordinates(9, 52);
        oCorrection.SetObjectCoordinates(0, 0, 0, 0);
        oCorrection.CorrectRadialVelocity(fVelocity);
        return fVelocity;
    };
    // Two decimals, fixed, made from the long double itself, so no rounding through a double
    // enters the expected text.
    const auto Shown = [](astro::Extended fVelocity) {
        char acText[64];
        const auto oEnd = std::to_chars(acText, acText + sizeof acText, fVelocity, std::chars_format::fixed, 2);
        return AnsiString(acText, oEnd.ptr);
    };
    // A text a few extended steps beside a boundary of the shown decimals, where its nearest
    // double lies on the boundary's other side.
    const astro::Extended fCorrection = Corrected(0);
    AnsiString sVelocity, sWant;
    // The boundaries 1000.005, 1000.015 and onwards, up to 100 of them, are the half-way points
    // between two shown results. The search stops at the first text whose reading differs; the
    // break leaves only the inner loop, and the empty() check ends the outer one.
    for (int k = 0; k < 100 && sVelocity.empty(); ++k) {
        const astro::Extended fBoundary = 1000.005L + k / 100.0L;
        for (const astro::Extended fToward : {+HUGE_VALL, -HUGE_VALL}) {
            astro::Extended fVelocity = fBoundary - fCorrection;
            // Eight extended steps are tiny next to a double step. Near 983 an extended step is
            // 2^-54, about 5.6e-17, so eight steps are about 4.4e-16. Half a double step there is
            // 2^-44, about 5.7e-14, so rounding to a double can carry the value across the
            // boundary.
            for (int i = 0; i < 8; ++i) fVelocity = std::nextafter(fVelocity, fToward);
            char acText[64];
            // 25 significant digits keep the extended value exactly enough that StrToExtended
            // reads it back as the same number.
            std::snprintf(acText, sizeof acText, "%.25Lg", fVelocity);
            // The same text is read as an extended and through StrToFloat; the first pair of shown
            // results that differ fixes the case.
            const AnsiString sExtended = Shown(Corrected(StrToExtended(acText)));
            if (sExtended != Shown(Corrected(StrToFloat(acText)))) {
                sVelocity = acText;
                sWant = sExtended;
                break;
            }
        }
    }
    ASSERT_FALSE(sVelocity.empty()) << "no text whose double and extended results differ";
    // A double round-trips with 17 significant digits. Here the text holds 25, plus the point and
    // the integer part, so it has more digits than a double keeps.
    EXPECT_GT(sVelocity.size(), 18u) << "more digits than a double holds";

    Open();
    TypeEpochExample(sVelocity.c_str());
    // The window must show the extended result, so it does not read the velocity through a double.
    EXPECT_EQ(Calculate(), sWant) << "velocity " << sVelocity;
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(MainFormTest, TheDateWrittenBackFromAJulianDateShowsFromItsStart)
{
    TfrmMainForm* f = Open();
    TypeEpochExample("0");
    // 0.7873456 of a day past noon leaves a minute with many decimals, so the written-back minutes
    // text outgrows its edit.
    user::Type(f->edJulianDate, "2453601.2873456");
    Calculate();
    ASSERT_TRUE(m_vMessages.empty());
    EXPECT_GT(f->edCivilDateMinutes->Text().size(), 10u) << f->edCivilDateMinutes->Text();
    for (TEdit* pEdit : {f->edCivilDateDays, f->edCivilDateMonth, f->edCivilDateYear, f->edCivilDateHours,
                         f->edCivilDateMinutes}) {
        // Handle returns the Qt widget. The cast checks that it is a line edit before its cursor
        // is read; a cursor at 0 means the start of the text is what shows.
        const QLineEdit* pLine = qobject_cast<const QLineEdit*>(pEdit->Handle());
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(pLine->cursorPosition(), 0) << pEdit->Text();
    }
}

TEST_F(MainFormTest, TheResultIsPaddedToFiveCharactersWithTwoDecimals)
{
    // The correction of the epoch example, so that a typed velocity gives a chosen result.
    orlimbex::CRVCorrection oCorrection;
    // The same epoch correction as the window computes, kept as an extended value.
    oCorrection.SetCivilDateTime(18, 8, 2005, 0, 0, 0);
    oCorrection.SetGeographicCoordinates(9, 52);
    oCorrection.SetObjectCoordinates(0, 0, 0, 0);
    astro::Extended fCorrection = 0;
    oCorrection.CorrectRadialVelocity(fCorrection);

    const struct {
        double fResult;
        const char* pcShown;
    } aCases[] = {{1.5, " 1.50"}, {-3.1, "-3.10"}, {123.456, "123.46"}, {-0.004, "-0.00"}, {123456.789, "123456.79"}};
    Open();
    TypeEpochExample("0");
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcShown);
        // Each typed velocity is the wanted result minus the correction, with nine decimals, so
        // the window's result lands on c.fResult.
        user::Type(m_pForm->edRadialVelocity, Format("%.9f", c.fResult - static_cast<double>(fCorrection)));
        EXPECT_EQ(Calculate(), c.pcShown);
    }
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(MainFormTest, YearAndMonthThatAreNoIntegersTakeTheirDefaults)
{
    TfrmMainForm* f = Open();
    TypeCivilExample();
    // Year 2005 and month 1 stand for the defaults here. The text then replaced by "20x5" and an
    // empty month must give the same result.
    user::Type(f->edCivilDateYear, "2005");
    user::Type(f->edCivilDateMonth, "1");
    const AnsiString sDefaults = Calculate();
    user::Type(f->edCivilDateYear, "20x5");
    user::Type(f->edCivilDateMonth, "");
    EXPECT_EQ(Calculate(), sDefaults);
    user::Type(f->edCivilDateYear, "2004");
    // This makes sure the year matters at all; otherwise the comparison above would prove nothing.
    EXPECT_NE(Calculate(), sDefaults) << "the year makes no visible difference; the test shows nothing";
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(MainFormTest, ANonNumberShowsTheConversionErrorAndKeepsTheResult)
{
    TfrmMainForm* f = Open();
    TypeEpochExample("0");
    ASSERT_EQ(Calculate(), "16.76");

    const struct {
        TEdit* pEdit;
        const char* pcName;
    } aFields[] = {{f->edRadialVelocity, "velocity"},       {f->edDeclinationMinutes, "declination minutes"},
                   {f->edRightAscensionHours, "right ascension"}, {f->edLongitudeMinutes, "longitude minutes"},
                   {f->edLatitudeDegree, "latitude"}};
    for (const auto& c : aFields) {
        SCOPED_TRACE(c.pcName);
        const AnsiString sOld = c.pEdit->Text();
        m_vMessages.clear();
        // JD 2453601.75 is 1.25 days after the epoch: 19 August, 6:00 UT. Day and hour show
        // whether the date was written back before the bad field was read.
        user::Type(f->edJulianDate, "2453601.75");
        user::Type(c.pEdit, "abc");
        // The calculation fails and the result edit still holds the earlier "16.76".
        EXPECT_EQ(Calculate(), "16.76") << "the result edit keeps its text";
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sText, "'abc' is not a valid floating point value");
        EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONSTOP);
        EXPECT_EQ(f->edCivilDateDays->Text(), "19") << "the date was converted before the failing field";
        EXPECT_EQ(f->edCivilDateHours->Text(), "6");
        // Each field gets its old text back, so the next case fails only on its own field.
        user::Type(c.pEdit, sOld);
    }

    // An empty Julian date fails before anything is changed.
    m_vMessages.clear();
    user::Type(f->edJulianDate, "");
    // SetText stands in for typing, since this edit is disabled in Julian mode. It tells whether
    // the date was written back before the Julian date failed.
    f->edCivilDateDays->SetText("not touched");  // disabled in this mode: no typing
    EXPECT_EQ(Calculate(), "16.76");
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "'' is not a valid floating point value");
    EXPECT_EQ(f->edCivilDateDays->Text(), "not touched");
}

// Two fields that are no numbers: the one read first is the one reported.
TEST_F(MainFormTest, OfTwoBadFieldsTheOneReadFirstIsReported)
{
    TfrmMainForm* f = Open();
    TypeCivilExample();
    const struct {
        TEdit* pFirst;
        TEdit* pSecond;
        const char* pcName;
    } aPairs[] = {{f->edCivilDateMinutes, f->edCivilDateHours, "minutes before hours"},
                  {f->edCivilDateHours, f->edCivilDateDays, "hours before day"},
                  {f->edCivilDateDays, f->edLongitudeDegree, "day before longitude"},
                  {f->edLongitudeDegree, f->edLongitudeMinutes, "longitude degrees before minutes"},
                  {f->edLongitudeMinutes, f->edLatitudeDegree, "longitude before latitude"},
                  {f->edLatitudeDegree, f->edLatitudeMinutes, "latitude degrees before minutes"},
                  {f->edLatitudeMinutes, f->edDeclinationMinutes, "observer before star"},
                  {f->edDeclinationMinutes, f->edDeclinationDegrees, "declination minutes before degrees"},
                  {f->edDeclinationDegrees, f->edRightAscensionMinutes, "declination before right ascension"},
                  {f->edRightAscensionMinutes, f->edRightAscensionHours, "right ascension minutes before hours"},
                  {f->edRightAscensionHours, f->edRadialVelocity, "star before velocity"}};
    for (const auto& c : aPairs) {
        SCOPED_TRACE(c.pcName);
        const AnsiString sFirst = c.pFirst->Text();
        const AnsiString sSecond = c.pSecond->Text();
        m_vMessages.clear();
        // Both fields are made bad in one step, and only the message of the first one read may
        // appear. Both are restored afterwards.
        user::Type(c.pFirst, "first");
        user::Type(c.pSecond, "second");
        Calculate();
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sText, "'first' is not a valid floating point value");
        user::Type(c.pFirst, sFirst);
        user::Type(c.pSecond, sSecond);
    }
}

TEST_F(MainFormTest, ADayThatIsNoNumberRaisesTheConversionError)
{
    TfrmMainForm* f = Open();
    TypeCivilExample();
    user::Type(f->edCivilDateDays, "first");
    // No calculation has run yet in this window, so the result edit stays empty.
    EXPECT_EQ(Calculate(), "");
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "'first' is not a valid floating point value");
}

TEST_F(MainFormTest, ClosingWritesTheSevenValuesAndReopeningReadsThemBack)
{
    TfrmMainForm* f = Open();
    user::Pick(f->cobTimeZone, 3);
    user::Type(f->edTimeZone, "-5");
    user::Click(f->rabUseJulianDate);
    // Typed with a comma, stored and shown again with a point as -13.5.
    user::Type(f->edLongitudeDegree, "-13,5");  // normalised to the point
    user::Type(f->edLongitudeMinutes, "-20");
    user::Type(f->edLatitudeDegree, "48");
    user::Type(f->edLatitudeMinutes, "7.25");
    // The velocity is not among the seven values, so the reopened window shows "0" again.
    user::Type(f->edRadialVelocity, "42");  // not kept
    user::Click(f->btnQuit);
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_FALSE(f->Visible());

    // Each read gets a default that differs from the expected value, so a value missing from the
    // store fails the check.
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "DefTimeZone", 1), 3);
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "OtherTimeZone", 0), -5);
    EXPECT_TRUE(CRegistrySettings::ReadBoolSetting("Settings", "UseJulianDate", false));
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LongDeg", 9), -13.5);
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LongMin", 0), -20);
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LatDeg", 52), 48);
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LatMin", 0), 7.25);

    // Open deletes the closed window and builds a new one, which reads the values just written.
    f = Open();
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_EQ(f->cobTimeZone->ItemIndex(), 3);
    EXPECT_TRUE(f->rabUseJulianDate->Checked());
    EXPECT_FALSE(f->rabUseCivilDate->Checked());
    ExpectEnabled(f->edJulianDate, true, "edJulianDate");
    ExpectEnabled(f->edCivilDateYear, false, "edCivilDateYear");
    EXPECT_FALSE(f->cobTimeZone->Enabled());
    EXPECT_EQ(f->edLongitudeDegree->Text(), "-13.5");
    EXPECT_EQ(f->edLongitudeMinutes->Text(), "-20");
    EXPECT_EQ(f->edLatitudeDegree->Text(), "48");
    EXPECT_EQ(f->edLatitudeMinutes->Text(), "7.25");
    EXPECT_EQ(f->edRadialVelocity->Text(), "0");

    // The close box writes the same way; an offset that is no integer is stored as 1.
    user::Click(f->rabUseCivilDate);
    // An offset that is no integer is written as 1 and ends no close. The civil mode clicked just
    // before stores UseJulianDate as false.
    user::Type(f->edTimeZone, "two");
    user::CloseBox(f);
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "OtherTimeZone", 0), 1);
    EXPECT_FALSE(CRegistrySettings::ReadBoolSetting("Settings", "UseJulianDate", true));
}

TEST_F(MainFormTest, ACoordinateThatIsNoNumberKeepsTheWindowOpenAndTheEarlierValuesWritten)
{
    TfrmMainForm* f = Open();
    user::Pick(f->cobTimeZone, 2);
    user::Type(f->edLongitudeMinutes, "30");
    // The values are written in order and stop at the first bad one. The zone and the longitude
    // minutes are stored; both latitude values are not.
    user::Type(f->edLatitudeDegree, "north");
    user::Click(f->btnQuit);
    EXPECT_TRUE(f->Visible());
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "'north' is not a valid floating point value");
    EXPECT_EQ(CRegistrySettings::ReadIntegerSetting("Settings", "DefTimeZone", 1), 2);
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LongMin", 0), 30);
    EXPECT_FALSE(CRegistrySettings::SettingExists("GeographicCoordinates", "LatDeg"));
    EXPECT_FALSE(CRegistrySettings::SettingExists("GeographicCoordinates", "LatMin"));

    // With the latitude fixed, the close box closes the window and writes the new value.
    user::Type(f->edLatitudeDegree, "51");
    user::CloseBox(f);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LatDeg", 52), 51);
}

TEST_F(MainFormTest, ASettingsStoreThatCannotBeWrittenIsReportedAndTheWindowClosesAllTheSame)
{
    // Both ways of closing are tried, each with a window of its own.
    for (const bool bCloseBox : {false, true}) {
        SCOPED_TRACE(bCloseBox ? "close box" : "Quit");
        TfrmMainForm* f = Open();
        // The settings folder would lie below a file: no folder can be made there, not even
        // by the superuser.
        const std::string sBlocked = m_sConfig + "/not-a-folder";
        // A plain file inside the test folder. Pointing XDG_CONFIG_HOME at it puts the store's
        // folder under a file, which fails with "Not a directory".
        std::ofstream(sBlocked) << "x";
        ::setenv("XDG_CONFIG_HOME", sBlocked.c_str(), 1);
        // Cleared each turn, so the count below belongs to this close alone.
        m_vMessages.clear();
        if (bCloseBox) user::CloseBox(f);
        else user::Click(f->btnQuit);
        ::setenv("XDG_CONFIG_HOME", m_sConfig.c_str(), 1);
        // Restored before the checks, so a failing assertion does not leave the next turn or
        // TearDown pointed at the file.
        ASSERT_EQ(m_vMessages.size(), 1u) << "one message, not one per value";
        EXPECT_EQ(m_vMessages[0].sText, "Failed to open key 'Software\\Orlimbex\\Settings'\nNot a directory");
        EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONSTOP);
        EXPECT_FALSE(f->Visible()) << "the window closes after the message";
    }
}

// Any other failure of the store at close (here: no memory left to save it) is shown the
// same way, and the window closes all the same.
TEST_F(MainFormTest, AStoreThatRunsOutOfMemoryAtCloseIsReportedAndTheWindowClosesAllTheSame)
{
    // GTEST_SKIP ends the test here, before any store is written.
    if (UNDER_SANITIZERS) GTEST_SKIP() << "the sanitizers map memory of their own, which the limit would refuse";
#ifdef __GLIBC__
    // Large blocks straight from the system and back to it when freed, so that no free room
    // left inside the process serves the save under the limit.
    ::mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
    // A store of 6 MiB (one value of 2 MiB), read in full at start-up; its save needs more.
    std::string sStore = "; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n\"Padding\"=hex:00";
    // The header plus "00" and then 2^21 - 1 further ",00" gives a value of 2^21 bytes, 2 MiB. At
    // three characters a byte the text comes close to 6 MiB, reserved at once.
    sStore.reserve(6 << 20);
    for (int i = 1; i < (2 << 20); ++i) sStore += ",00";
    sStore += '\n';
    // The store lies in a folder below the config folder. The part before the last '/' is made
    // first, so the file can be written there.
    const std::string sFile = TRegistry::StoreFileName();
    ::mkdir(sFile.substr(0, sFile.rfind('/')).c_str(), 0700);
    std::ofstream(sFile, std::ios::binary) << sStore;
    // The 6 MiB buffer is let go before the memory limit is set.
    sStore = std::string();

    TfrmMainForm* f = Open();
    ASSERT_TRUE(m_vMessages.empty());
    {
        // Held only inside this block. The 4 MiB limit is less than the save needs, and IsSet
        // confirms that it took effect before Quit is clicked.
        const CMemoryLimit oLimit(4 << 20);
        ASSERT_TRUE(oLimit.IsSet());
        user::Click(f->btnQuit);
    }
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "Out of memory");
    EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONSTOP);
    EXPECT_FALSE(f->Visible()) << "the window closes after the message";
}

TEST_F(MainFormTest, ARegistryValueOfTheWrongTypeIsShownAndEndsTheStartUp)
{
    TRegistry oRegistry;
    ASSERT_TRUE(oRegistry.OpenKey("Software\\Orlimbex\\GeographicCoordinates", true));
    // A float setting written as an integer, so reading it back as a double fails during start-up.
    oRegistry.WriteInteger("LongDeg", 9);  // a double stored as REG_DWORD
    oRegistry.CloseKey();

    TfrmMainForm* f = Open();
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "Invalid data type for 'LongDeg'");
    EXPECT_TRUE(f->Visible()) << "the window appears all the same";
    // The zone is set from the registry default, while the civil radio, longitude 10 and year 2004
    // are neither the registry defaults nor today's date. Start-up therefore stopped at LongDeg.
    EXPECT_EQ(f->cobTimeZone->ItemIndex(), 1) << "the steps before ran";
    EXPECT_FALSE(f->rabUseCivilDate->Checked()) << "the steps after were skipped";
    EXPECT_EQ(f->edLongitudeDegree->Text(), "10");
    EXPECT_EQ(f->edCivilDateYear->Text(), "2004");
}

TEST_F(MainFormTest, HelpOpensTheManualOfTheCurrentFolderAndIsSilentWithoutIt)
{
    char acOld[PATH_MAX];
    ASSERT_NE(::getcwd(acOld, sizeof acOld), nullptr);
    // The working folder is the empty test folder, so at first no manual can be found there.
    ASSERT_EQ(::chdir(m_sConfig.c_str()), 0);
    TfrmMainForm* f = Open();
    user::Click(f->btnHelp);
    EXPECT_TRUE(m_vOpened.empty());
    EXPECT_TRUE(m_vMessages.empty()) << "a missing manual gives no message";

    // A one-line file is enough: Help looks only for the name, and the opener is recorded, not
    // run.
    std::ofstream(m_sConfig + "/Orlimbex.pdf") << "%PDF-1.4\n";
    user::Click(f->btnHelp);
    ASSERT_EQ(m_vOpened.size(), 1u);
    EXPECT_EQ(m_vOpened[0], m_sConfig + "/Orlimbex.pdf");
    EXPECT_TRUE(m_vMessages.empty());
    // The old working folder is restored so later tests resolve paths as before.
    ASSERT_EQ(::chdir(acOld), 0);
}

TEST_F(MainFormTest, ScreenshotAfterACalculation)
{
    TfrmMainForm* f = Open();
    const QIcon oIcon = f->Handle()->windowIcon();
    ASSERT_FALSE(oIcon.isNull()) << "the window has its icon";
    const std::string sIconFile = std::string(TEST_OUTPUT_DIR) + "/Orlimbex-icon.png";
    ASSERT_TRUE(oIcon.pixmap(48, 48).save(QString::fromLocal8Bit(sIconFile.c_str()), "PNG"));
    // The bottom-left pixel of the 48 x 48 icon must be fully transparent.
    EXPECT_EQ(qAlpha(oIcon.pixmap(48, 48).toImage().pixel(0, 47)), 0) << "round corners";
    user::Pick(f->cobTimeZone, 1);
    TypeCivilExample();
    ASSERT_EQ(Calculate(), "-19.22");
    // Pending events are handled before the grab, so the picture shows the calculated result.
    Application->ProcessMessages();
    const std::string sFile = std::string(TEST_OUTPUT_DIR) + "/Orlimbex.png";
    // An older picture is removed, so a failed save leaves no stale file behind.
    std::remove(sFile.c_str());
    const QPixmap oPicture = f->Handle()->grab();
    // The grabbed window must be exactly 521 x 402 pixels.
    EXPECT_EQ(oPicture.width(), 521);
    EXPECT_EQ(oPicture.height(), 402);
    ASSERT_TRUE(oPicture.save(QString::fromLocal8Bit(sFile.c_str()), "PNG"));
    std::printf("window picture: %s\n", sFile.c_str());
}

TEST_F(MainFormTest, TheTabOrderRunsThroughTheGroupsInTheirOrder)
{
    TfrmMainForm* f = Open();
    const std::vector<TWinControl*> vWant = {
        f->rabUseCivilDate,       f->rabUseJulianDate,        f->edCivilDateDays,      f->edCivilDateMonth,
        f->edCivilDateYear,       f->edCivilDateHours,        f->edCivilDateMinutes,   f->edJulianDate,
        f->edTimeZone,            f->cobTimeZone,             f->edRadialVelocity,     f->edLongitudeDegree,
        f->edLongitudeMinutes,    f->edLatitudeDegree,        f->edLatitudeMinutes,    f->edRightAscensionHours,
        f->edRightAscensionMinutes, f->edDeclinationDegrees,  f->edDeclinationMinutes, f->btnCalculate,
        f->btnQuit,               f->edResultingVelocity,     f->btnHelp};
    // The window's focus chain, one turn from the first control, as far as it holds controls of ours.
    std::vector<TWinControl*> vChain;
    // The walk starts at the first wanted control and follows nextInFocusChain until it returns
    // there or the chain ends. Widgets that are not in vWant are passed over, and each control is
    // taken only once.
    QWidget* const pStart = vWant[0]->Handle();
    QWidget* w = pStart;
    do {
        const auto it = std::find_if(vWant.begin(), vWant.end(), [w](TWinControl* p) { return p->Handle() == w; });
        if (it != vWant.end() && std::find(vChain.begin(), vChain.end(), *it) == vChain.end()) vChain.push_back(*it);
        w = w->nextInFocusChain();
    } while (w != nullptr && w != pStart);
    ASSERT_EQ(vChain.size(), vWant.size());
    for (size_t i = 0; i < vWant.size(); ++i) {
        // The index in vWant of the control found at place i, so a failure names which control
        // sits there.
        const size_t uAt = static_cast<size_t>(std::find(vWant.begin(), vWant.end(), vChain[i]) - vWant.begin());
        EXPECT_EQ(vChain[i], vWant[i]) << "place " << i << " holds control " << uAt;
    }
}
