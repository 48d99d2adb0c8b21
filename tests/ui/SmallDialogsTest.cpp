// The five small dialogs driven as a user would, headless: observer coordinates and the
// time threshold in the settings file, the target's coordinates in the table, the period
// search's settings, the About picture; what a text that is no number stores and what not;
// pictures of each dialog as shown.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/UtilsClass.h"
#include "platform/forms/IniFiles.h"
#include "platform/forms/UserInput.h"
#include "ui/AboutPicture.h"
#include "ui/FormConfigurePDM.h"
#include "ui/FormHelp.h"
#include "ui/FormMain.h"
#include "ui/FormMiscSettings.h"
#include "ui/FormObjectCoordinates.h"
#include "ui/FormSettings.h"
#include "ui/TombasilIni.h"

namespace {

// A settings file of the test's own, the point as decimal separator, and the application's
// exception handling as the main window has it: an exception that reaches it is dropped
// (here noted).
class SmallDialogsTest : public ::testing::Test {
protected:
    // Each test gets a settings file named after its suite and test, removed first so that it
    // starts from nothing. The separator is set to the point, exceptions are noted, and every
    // message box is answered OK without showing. Application->Initialize() comes first so that
    // the setters below act on a ready application.
    void SetUp() override
    {
        Application->Initialize();
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string sName = std::string(pInfo->test_suite_name()) + "-" + pInfo->name();
        // Names of parameterised gtest tests hold '/', which the path would take for a folder.
        for (char& c : sName)
            if (c == '/') c = '_';
        m_sIniFile = std::string(TEST_OUTPUT_DIR) + "/" + sName + ".ini";
        // With the file gone, IniExists() stays false until a dialog writes; the Cancel and
        // close-box checks rely on this.
        std::remove(m_sIniFile.c_str());
        SetTombasilIniFileName(m_sIniFile);
        // The old separator is kept for TearDown. Tests switch to ',' partway through, and without
        // the restore the next test would read and show numbers under the comma.
        m_cOldSeparator = sys::GetDecimalSeparator();
        sys::SetDecimalSeparator('.');
        CatchExceptions();
        // Text, caption and flags go into three vectors at the same index, so m_vMessages[0],
        // m_vCaptions[0] and m_viFlags[0] belong to one box. IDOK is the only answer given.
        Application->SetMessageBoxAnswerer([this](const AnsiString& sText, const AnsiString& sCaption, int iFlags) {
            m_vMessages.push_back(sText);
            m_vCaptions.push_back(sCaption);
            m_viFlags.push_back(iFlags);
            return IDOK;
        });
    }
    // Undoes every global change SetUp made. The player, the answerer and the handler capture this
    // fixture or a test's locals, and a later test must not call them once these are gone.
    void TearDown() override
    {
        Application->SetModalPlayer(nullptr);
        Application->SetMessageBoxAnswerer(nullptr);
        Application->OnException = nullptr;
        sys::SetDecimalSeparator(m_cOldSeparator);
        // The empty name is handed back, since the name is global and outlives this test's file.
        SetTombasilIniFileName("");
    }

    // Notes the exceptions that reach the application (again after a main window installed
    // its own handler).
    void CatchExceptions()
    {
        // The exception is only noted, never rethrown, so a test counts m_vExceptions instead of
        // catching: one entry per failed OK.
        Application->OnException = [this](TObject*, Exception* E) { m_vExceptions.push_back(E->Message); };
    }

    // Shows the dialog modally with fnPlay in the user's place.
    static void Play(TForm* pForm, const std::function<void(TForm*)>& fnPlay)
    {
        // The player is installed only for this ShowModal and cleared right after, so no later
        // showing calls an fnPlay whose captured locals are gone.
        Application->SetModalPlayer(fnPlay);
        pForm->ShowModal();
        Application->SetModalPlayer(nullptr);
    }

    // Checks the file on disk with stat, whatever it holds.
    bool IniExists() const
    {
        struct stat oStat {};
        return ::stat(m_sIniFile.c_str(), &oStat) == 0;
    }
    // A new TIniFile on the test's file for each call.
    TIniFile Ini() const { return TIniFile(m_sIniFile); }

    // Path of this test's settings file, built in SetUp.
    std::string m_sIniFile;
    std::vector<AnsiString> m_vExceptions;
    // One entry per message box, kept in step with m_vCaptions and m_viFlags. It is never cleared
    // by the fixture, so a test that expects no box may check it once at the end.
    std::vector<AnsiString> m_vMessages;
    std::vector<AnsiString> m_vCaptions;
    std::vector<int> m_viFlags;

private:
    // Separator in force before SetUp, restored by TearDown.
    char m_cOldSeparator = '.';
};

// ---------------------------------------------------------------------------------------------
// Observer coordinates

class ObserverCoordinatesTest : public SmallDialogsTest {
protected:
    // The base SetUp runs first, so the dialog is built with the test's settings file and the
    // point already in place.
    void SetUp() override
    {
        SmallDialogsTest::SetUp();
        m_pForm = new TfrmSettings(nullptr);
    }
    void TearDown() override
    {
        // The dialog goes before the base TearDown clears the global settings name.
        delete m_pForm;
        SmallDialogsTest::TearDown();
    }
    // Index 0 to 3 gives longitude degrees, longitude minutes, latitude degrees and latitude
    // minutes, the order of COORDINATE_KEYS. No range check: only 0 to 3 are valid.
    TEdit* Edit(int i) const
    {
        TEdit* const apEdits[] = {m_pForm->edLongitudeDegree, m_pForm->edLongitudeMinutes, m_pForm->edLatitudeDegree,
                                  m_pForm->edLatitudeMinutes};
        return apEdits[i];
    }
    // The four texts the dialog shows when it opens; closed with Cancel.
    std::vector<AnsiString> Shown()
    {
        // The texts are read inside the player, while the dialog is modal and after its showing
        // has filled the edits.
        std::vector<AnsiString> vTexts;
        Play(m_pForm, [&](TForm*) {
            for (int i = 0; i < 4; ++i) vTexts.push_back(Edit(i)->Text());
            user::Click(m_pForm->btnCancel);
        });
        return vTexts;
    }
    // -999 as the default marks a key that is absent or unreadable; no test stores that value.
    double Stored(const char* pcKey) const { return Ini().ReadFloat("GeographicCoordinates", pcKey, -999.0); }

    TfrmSettings* m_pForm = nullptr;
};

// Same order as Edit(i), so index i pairs an edit with its key in the file.
const char* const COORDINATE_KEYS[] = {"LongDeg", "LongMin", "LatDeg", "LatMin"};

// A fresh file shows 9, 0, 52, 0. A typed "11" followed by the close box still leaves the file
// unwritten.
TEST_F(ObserverCoordinatesTest, AFreshSettingsFileShowsTheDefaultsAndCancelWritesNothing)
{
    EXPECT_EQ(m_pForm->Caption(), "Observer coordinates");
    EXPECT_EQ(m_pForm->Position(), poDesktopCenter);
    EXPECT_EQ(Shown(), (std::vector<AnsiString>{"9", "0", "52", "0"}));
    Play(m_pForm, [&](TForm*) {
        user::Type(m_pForm->edLongitudeDegree, "11");
        user::CloseBox(m_pForm);
    });
    EXPECT_FALSE(IniExists()) << "neither Cancel nor the close box writes";
    EXPECT_TRUE(m_vExceptions.empty());
}

// "10,5" is read as 10.5 and "1e1" as 10. After LatDeg is overwritten on disk to 48.125, the next
// showing shows that value rather than the -33 last typed, and 10 shows as "10".
TEST_F(ObserverCoordinatesTest, OKStoresTheTypedValuesWithACommaTakenAsThePoint)
{
    Play(m_pForm, [&](TForm*) {
        user::Type(m_pForm->edLongitudeDegree, "10,5");
        user::Type(m_pForm->edLongitudeMinutes, "-12.25");
        user::Type(m_pForm->edLatitudeDegree, "-33");
        user::Type(m_pForm->edLatitudeMinutes, "1e1");
        user::Click(m_pForm->btkOK);
        EXPECT_FALSE(m_pForm->Visible()) << "OK closes the dialog";
    });
    EXPECT_TRUE(m_vExceptions.empty());
    EXPECT_DOUBLE_EQ(Stored("LongDeg"), 10.5);
    EXPECT_DOUBLE_EQ(Stored("LongMin"), -12.25);
    EXPECT_DOUBLE_EQ(Stored("LatDeg"), -33.0);
    EXPECT_DOUBLE_EQ(Stored("LatMin"), 10.0);
    // The next showing reads the file again, whatever the edits held.
    Ini().WriteString("GeographicCoordinates", "LatDeg", "48.125");
    EXPECT_EQ(Shown(), (std::vector<AnsiString>{"10.5", "-12.25", "48.125", "10"}));
}

// Under ',' the stored "7,75" reads as 7.75, while "0.1" and "abc" fall back to the defaults 52
// and 0.
TEST_F(ObserverCoordinatesTest, StoredValuesShowWithTheLocalesSeparatorAndUnreadableOnesAsDefaults)
{
    Ini().WriteString("GeographicCoordinates", "LongDeg", "7,75");
    Ini().WriteString("GeographicCoordinates", "LongMin", "abc");
    Ini().WriteString("GeographicCoordinates", "LatDeg", "0.1");
    sys::SetDecimalSeparator(',');
    EXPECT_EQ(Shown(), (std::vector<AnsiString>{"7,75", "0", "52", "0"}))
        << "a value written under the point reads as the default under the comma";
}

// A text that is no number ends OK where it stands: the keys before it are written, it and
// the ones after are not, and the window stays open without a message.
TEST_F(ObserverCoordinatesTest, ATextThatIsNoNumberStoresOnlyTheKeysBeforeIt)
{
    // For each position iBad, all four keys are reset to 1.0 and the edits get "2", with "12a" in
    // the bad one. For iBad = 2, LongDeg and LongMin become 2 while LatDeg and LatMin stay 1.
    for (int iBad = 0; iBad < 4; ++iBad) {
        SCOPED_TRACE(COORDINATE_KEYS[iBad]);
        // The file from the previous round is removed so its 2s cannot pass for this round's
        // writes.
        std::remove(m_sIniFile.c_str());
        for (const char* pcKey : COORDINATE_KEYS) Ini().WriteFloat("GeographicCoordinates", pcKey, 1.0);
        // Cleared each round, so the expected single exception belongs to this OK click.
        m_vExceptions.clear();
        bool bOpenAfterOK = false;
        Play(m_pForm, [&](TForm*) {
            for (int i = 0; i < 4; ++i) user::Type(Edit(i), i == iBad ? "12a" : "2");
            user::Click(m_pForm->btkOK);
            // Read right after the click, inside the player, while ShowModal is still running.
            bOpenAfterOK = m_pForm->Visible();
        });
        EXPECT_TRUE(bOpenAfterOK);
        EXPECT_EQ(m_vExceptions.size(), 1u);
        EXPECT_TRUE(m_vMessages.empty());
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(Stored(COORDINATE_KEYS[i]), i < iBad ? 2.0 : 1.0) << COORDINATE_KEYS[i];
    }
}

// ---------------------------------------------------------------------------------------------
// Object coordinates

class ObjectCoordinatesTest : public SmallDialogsTest {
protected:
    // The base SetUp runs first so the dialog is built under the test's settings.
    void SetUp() override
    {
        SmallDialogsTest::SetUp();
        m_pForm = new TfrmObjectCoordinates(nullptr);
    }
    void TearDown() override
    {
        delete m_pForm;
        SmallDialogsTest::TearDown();
    }
    // Index 0 to 3 gives right ascension hours and minutes, then declination degrees and minutes,
    // the order Target() returns.
    TEdit* Edit(int i) const
    {
        TEdit* const apEdits[] = {m_pForm->edRightAscensionHours, m_pForm->edRightAscensionMinutes,
                                  m_pForm->edDeclinationDegrees, m_pForm->edDeclinationMinutes};
        return apEdits[i];
    }
    // Shows the dialog on the table; fnPlay acts after the texts on opening are noted.
    std::vector<AnsiString> Show(const std::function<void()>& fnPlay)
    {
        // The table is set before each showing: the death test below shows that showing without
        // one ends the program. fnPlay runs after the texts are noted, so they are what the
        // showing put into the edits.
        std::vector<AnsiString> vTexts;
        m_pForm->SetMatrix(&m_oMatrix);
        Play(m_pForm, [&](TForm*) {
            for (int i = 0; i < 4; ++i) vTexts.push_back(Edit(i)->Text());
            fnPlay();
        });
        return vTexts;
    }
    void TypeAll(const char* a, const char* b, const char* c, const char* d)
    {
        user::Type(Edit(0), a);
        user::Type(Edit(1), b);
        user::Type(Edit(2), c);
        user::Type(Edit(3), d);
    }
    // The target in GetObjectCoordinates order, comparable with the texts from Edit(0) to Edit(3).
    std::vector<double> Target() const
    {
        double a = 0, b = 0, c = 0, d = 0;
        m_oMatrix.GetObjectCoordinates(a, b, c, d);
        return {a, b, c, d};
    }

    TfrmObjectCoordinates* m_pForm = nullptr;
    // The form holds only this table's address. The table is a member, so it outlives the form,
    // which TearDown deletes.
    CMatrix m_oMatrix;
};

// An unset target shows "0" four times. Cancel leaves the typed texts in the edits, and the next
// showing of the still unset table shows them as they were. OK then sets 5, 3.5, -7 and -30, with
// the comma read as the point.
TEST_F(ObjectCoordinatesTest, AnUnsetTargetShowsTheLastTypedTextsAndOKSetsIt)
{
    EXPECT_EQ(m_pForm->Caption(), "Object coordinates");
    EXPECT_EQ(m_pForm->grbCoordinatesOfTargetObject->Caption(), " Coordinates of target object ");
    EXPECT_EQ(m_pForm->Position(), poDesktopCenter);
    EXPECT_EQ(Show([&] {
                  TypeAll("5", "3,5", "-7", "-30");
                  user::Click(m_pForm->btnCancel);
              }),
              (std::vector<AnsiString>{"0", "0", "0", "0"}));
    EXPECT_FALSE(m_oMatrix.AreObjectCoordinatesSet()) << "Cancel leaves the table alone";

    EXPECT_EQ(Show([&] { user::Click(m_pForm->btkOK); }), (std::vector<AnsiString>{"5", "3,5", "-7", "-30"}));
    EXPECT_TRUE(m_vExceptions.empty());
    ASSERT_TRUE(m_oMatrix.AreObjectCoordinatesSet());
    EXPECT_EQ(Target(), (std::vector<double>{5.0, 3.5, -7.0, -30.0}));
}

TEST_F(ObjectCoordinatesTest, ASetTargetIsShownInTheGeneralNumberFormat)
{
    m_oMatrix.SetObjectCoordinates(18.0, 36.9, 38.0, 47.0125);
    // A set target replaces whatever the edit held when the dialog shows.
    user::Type(m_pForm->edRightAscensionHours, "1");  // replaced by the table's values
    // 18.0 shows as "18" and 47.0125 with all its digits. Under ',' 36.9 shows as "36,9", and OK
    // reads the same four values back.
    EXPECT_EQ(Show([&] { user::CloseBox(m_pForm); }), (std::vector<AnsiString>{"18", "36.9", "38", "47.0125"}));
    sys::SetDecimalSeparator(',');
    EXPECT_EQ(Show([&] { user::Click(m_pForm->btkOK); }), (std::vector<AnsiString>{"18", "36,9", "38", "47,0125"}));
    EXPECT_EQ(Target(), (std::vector<double>{18.0, 36.9, 38.0, 47.0125})) << "the shown texts read back the same";
}

// One empty edit per round. Unlike the observer dialog, nothing is stored even from the edits
// before the bad one: the target stays 1, 2, 3, 4.
TEST_F(ObjectCoordinatesTest, ATextThatIsNoNumberStoresNothingAndKeepsTheWindowOpen)
{
    m_oMatrix.SetObjectCoordinates(1.0, 2.0, 3.0, 4.0);
    for (int iBad = 0; iBad < 4; ++iBad) {
        SCOPED_TRACE(iBad);
        m_vExceptions.clear();
        bool bOpenAfterOK = false;
        Show([&] {
            for (int i = 0; i < 4; ++i) user::Type(Edit(i), i == iBad ? "" : "9");
            user::Click(m_pForm->btkOK);
            bOpenAfterOK = m_pForm->Visible();
        });
        EXPECT_TRUE(bOpenAfterOK);
        EXPECT_EQ(m_vExceptions.size(), 1u);
        EXPECT_EQ(Target(), (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    }
    // Checked once, after all four rounds, since m_vMessages is not cleared between them.
    EXPECT_TRUE(m_vMessages.empty());
}

using ObjectCoordinatesDeathTest = SmallDialogsTest;

TEST_F(ObjectCoordinatesDeathTest, ShowingWithoutATableEndsTheProgram)
{
    // The threadsafe style runs the death test in a freshly started copy of the test program
    // instead of a plain fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // FormShow is called directly on a form that never got SetMatrix. The child must exit with
    // code 3, and its stderr must match the assertion text.
    EXPECT_EXIT(
        {
            TfrmObjectCoordinates oForm(nullptr);
            oForm.FormShow(&oForm);
        },
        testing::ExitedWithCode(3), "Assertion failed: m_pMatrix != NULL, file FormObjectCoordinates.cpp");
}

// ---------------------------------------------------------------------------------------------
// Time threshold and largest width

class MiscSettingsTest : public SmallDialogsTest {
protected:
    // The main window is created as the global frmMain before the dialog. CatchExceptions runs
    // again because the main window installs its own exception handler.
    void SetUp() override
    {
        SmallDialogsTest::SetUp();
        frmMain = new TfrmMain(nullptr);
        CatchExceptions();
        m_pForm = new TfrmMiscSettings(nullptr);
    }
    void TearDown() override
    {
        // The dialog is deleted before the main window, and the global is reset to null so that no
        // later test sees a deleted window.
        delete m_pForm;
        delete frmMain;
        frmMain = nullptr;
        SmallDialogsTest::TearDown();
    }
    // Shows the dialog with the width; fnPlay acts after the threshold on opening is noted.
    AnsiString Show(int iMaxWidth, const std::function<void()>& fnPlay)
    {
        AnsiString sThreshold;
        m_pForm->SetMaxWidth(iMaxWidth);
        Play(m_pForm, [&](TForm*) {
            sThreshold = m_pForm->edTimeThreshold->Text();
            fnPlay();
        });
        return sThreshold;
    }
    // -1 as the default marks a threshold absent or unreadable.
    double StoredThreshold() const { return Ini().ReadFloat("Settings", "TimeThreshold", -1.0); }

    TfrmMiscSettings* m_pForm = nullptr;
};

// A fresh file shows "0.2" and the given width 45, and Cancel writes nothing. A stored "abc" also
// shows "0.2", and a long stored value shows with all its digits.
TEST_F(MiscSettingsTest, ShowsTheStoredThresholdAndTheGivenWidth)
{
    EXPECT_EQ(m_pForm->Caption(), "Time threshold & Max. width");
    EXPECT_EQ(Show(45, [&] {
                  EXPECT_EQ(m_pForm->edMaxWidth->Text(), "45");
                  user::Click(m_pForm->btnCancel);
              }),
              "0.2");
    EXPECT_FALSE(IniExists());
    Ini().WriteString("Settings", "TimeThreshold", "abc");
    EXPECT_EQ(Show(20, [&] { user::CloseBox(m_pForm); }), "0.2") << "an unreadable value reads as the default";
    Ini().WriteString("Settings", "TimeThreshold", "0.0416666666666667");
    EXPECT_EQ(Show(20, [&] { user::CloseBox(m_pForm); }), "0.0416666666666667");
}

// "0,35" is stored as 0.35, and the next showing shows "0.35" with the point.
TEST_F(MiscSettingsTest, OKStoresTheThresholdWithItsCommaNormalised)
{
    Show(20, [&] {
        user::Type(m_pForm->edTimeThreshold, "0,35");
        user::Click(m_pForm->btkOK);
        EXPECT_FALSE(m_pForm->Visible());
    });
    EXPECT_TRUE(m_vExceptions.empty());
    EXPECT_DOUBLE_EQ(StoredThreshold(), 0.35);
    EXPECT_EQ(Show(20, [&] { user::CloseBox(m_pForm); }), "0.35");
}

TEST_F(MiscSettingsTest, AThresholdThatIsNoNumberStoresNothingAndKeepsTheWindowOpen)
{
    Ini().WriteFloat("Settings", "TimeThreshold", 0.5);
    bool bOpenAfterOK = false;
    Show(20, [&] {
        user::Type(m_pForm->edTimeThreshold, "half a day");
        user::Type(m_pForm->edMaxWidth, "33");
        user::Click(m_pForm->btkOK);
        bOpenAfterOK = m_pForm->Visible();
    });
    EXPECT_TRUE(bOpenAfterOK);
    EXPECT_EQ(m_vExceptions.size(), 1u);
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_DOUBLE_EQ(StoredThreshold(), 0.5);
}

// ---------------------------------------------------------------------------------------------
// Period search settings

class ConfigurePDMTest : public SmallDialogsTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the dialog is built under the test's settings.
        SmallDialogsTest::SetUp();
        m_pForm = new TfrmConfigurePDM(nullptr);
    }
    void TearDown() override
    {
        delete m_pForm;
        SmallDialogsTest::TearDown();
    }
    TfrmConfigurePDM* m_pForm = nullptr;
};

TEST_F(ConfigurePDMTest, ShowsTheGivenValuesWithThePointsForDisplayOnly)
{
    // The caption is the form's own name.
    EXPECT_EQ(m_pForm->Caption(), "frmConfigurePDM");
    // SetData(31, 10, 20.0, 300.5): 20.0 shows as "20". The point count is disabled and greyed
    // with clBtnFace, shown but not editable.
    m_pForm->SetData(31, 10, 20.0, 300.5);
    EXPECT_EQ(m_pForm->edNumberDataPoints->Text(), "31");
    EXPECT_EQ(m_pForm->edNumberBins->Text(), "10");
    EXPECT_EQ(m_pForm->edPeriodFrom->Text(), "20");
    EXPECT_EQ(m_pForm->edPeriodTo->Text(), "300.5");
    EXPECT_FALSE(m_pForm->edNumberDataPoints->Enabled());
    EXPECT_EQ(m_pForm->edNumberDataPoints->Color(), clBtnFace);
    sys::SetDecimalSeparator(',');
    m_pForm->SetData(12, 4, 0.75, 1.5);
    EXPECT_EQ(m_pForm->edPeriodFrom->Text(), "0,75");
    EXPECT_EQ(m_pForm->edPeriodTo->Text(), "1,5");
}

// IsCancelled is true before any showing, and the last showing decides it: OK gives false, and the
// close box or Cancel gives true.
TEST_F(ConfigurePDMTest, OnlyOKMakesTheShowingAccepted)
{
    EXPECT_TRUE(m_pForm->IsCancelled()) << "before any showing";
    Play(m_pForm, [&](TForm*) { user::Click(m_pForm->btnOK); });
    EXPECT_FALSE(m_pForm->IsCancelled());
    Play(m_pForm, [&](TForm*) { user::CloseBox(m_pForm); });
    EXPECT_TRUE(m_pForm->IsCancelled()) << "the close box counts as Cancel";
    Play(m_pForm, [&](TForm*) { user::Click(m_pForm->btnOK); });
    Play(m_pForm, [&](TForm*) { user::Click(m_pForm->btnCancel); });
    EXPECT_TRUE(m_pForm->IsCancelled());
    EXPECT_FALSE(m_pForm->Visible());
}

TEST_F(ConfigurePDMTest, GetDataGivesTheTypedValuesAndFiveBinsForATextThatIsNoInteger)
{
    // Each case pairs the typed bin count with what GetData must return.
    struct SCase {
        const char* pcBins;
        long lBins;
    };
    // The bin count passes the decimal-separator normaliser, so "7,0" becomes "7.0": no integer.
    const SCase aCases[] = {{"12", 12}, {"", 5}, {"abc", 5}, {"7,0", 5}, {" 8", 8}, {"0", 0}, {"-3", -3}};
    // SetData once; each round then types over the bins and both periods.
    m_pForm->SetData(30, 10, 1.0, 2.0);
    for (const SCase& oCase : aCases) {
        SCOPED_TRACE(oCase.pcBins);
        Play(m_pForm, [&](TForm*) {
            user::Type(m_pForm->edNumberBins, oCase.pcBins);
            user::Type(m_pForm->edPeriodFrom, "2,5");
            user::Type(m_pForm->edPeriodTo, "1e2");
            user::Click(m_pForm->btnOK);
        });
        ASSERT_FALSE(m_pForm->IsCancelled());
        // Preset to -99, a value no case expects, so a GetData that left lBins alone fails every
        // case. " 8" gives 8, and "0" and "-3" pass unchanged with no range check.
        long lBins = -99;
        double fFrom = 0, fTo = 0;
        m_pForm->GetData(lBins, fFrom, fTo);
        EXPECT_EQ(lBins, oCase.lBins);
        // "2,5" reads as 2.5 and "1e2" as 100 in every round.
        EXPECT_DOUBLE_EQ(fFrom, 2.5);
        EXPECT_DOUBLE_EQ(fTo, 100.0);
    }
}

TEST_F(ConfigurePDMTest, APeriodThatIsNoNumberRaisesTheConversionErrorToTheCaller)
{
    // GetData is called without showing the dialog, so the error reaches the test itself rather
    // than the application's handler.
    m_pForm->SetData(30, 10, 20.0, 300.0);
    long lBins = 0;
    double fFrom = 0, fTo = 0;
    user::Type(m_pForm->edPeriodFrom, "twenty");
    EXPECT_THROW(m_pForm->GetData(lBins, fFrom, fTo), EConvertError);
    user::Type(m_pForm->edPeriodFrom, "20");
    // Nor is a period beyond the numbers: the search never gets an endless range.
    for (const char* pcTo : {"", "1e400", "inf", "nan"}) {
        SCOPED_TRACE(pcTo);
        user::Type(m_pForm->edPeriodTo, pcTo);
        EXPECT_THROW(m_pForm->GetData(lBins, fFrom, fTo), EConvertError);
    }
}

// A range of more than 10^7 trial periods (steps of 0.01 days: more than 100,000 days) would
// keep the window busy for hours or for good: OK refuses it with a message and leaves the
// dialog open with the fields as typed.
TEST_F(ConfigurePDMTest, OKRefusesARangeOfMoreThanTenMillionTrials)
{
    // Each case pairs typed limits with whether OK accepts them. One trial costs 0.01 days, so the
    // width may be at most 100000 days.
    struct SCase {
        const char* pcFrom;
        const char* pcTo;
        bool bAccepted;
    };
    // 20 to 300 is 28000 trials. 20 to 100020 is a width of 100000, exactly 10^7 trials. 0.5 to
    // 100001.5 is a width of 100001. The width from -1e308 to 1e308 overflows double. 300 to 20
    // gives a negative width, which is accepted.
    const SCase aCases[] = {
        {"20", "300", true},
        {"1", "1e300", false},
        {"20", "100020", true},          // exactly 10^7 steps
        {"20", "100020.01", false},      // one step more
        {"0,5", "100001,5", false},      // read with the comma as the point
        {"-1e308", "1e308", false},      // a width beyond the numbers
        {"300", "20", true},             // reversed: only the lower limit is tried
    };
    m_pForm->SetData(30, 10, 20.0, 300.0);
    for (const SCase& oCase : aCases) {
        SCOPED_TRACE(std::string(oCase.pcFrom) + " .. " + oCase.pcTo);
        // Cleared per case so that index 0 is this case's message box.
        m_vMessages.clear();
        m_vCaptions.clear();
        m_viFlags.clear();
        bool bOpenAfterOK = false;
        AnsiString sFrom, sTo;
        Play(m_pForm, [&](TForm*) {
            user::Type(m_pForm->edPeriodFrom, oCase.pcFrom);
            user::Type(m_pForm->edPeriodTo, oCase.pcTo);
            user::Click(m_pForm->btnOK);
            bOpenAfterOK = m_pForm->Visible();
            sFrom = m_pForm->edPeriodFrom->Text();
            sTo = m_pForm->edPeriodTo->Text();
            // A refused OK leaves the window open, so the close box ends the showing and
            // IsCancelled becomes true. An accepted OK has already closed it.
            if (bOpenAfterOK) user::CloseBox(m_pForm);
        });
        EXPECT_EQ(m_pForm->IsCancelled(), !oCase.bAccepted);
        EXPECT_EQ(bOpenAfterOK, !oCase.bAccepted);
        EXPECT_EQ(sFrom, oCase.pcFrom) << "the fields stay for a correction";
        EXPECT_EQ(sTo, oCase.pcTo);
        if (oCase.bAccepted) {
            EXPECT_TRUE(m_vMessages.empty());
            continue;
        }
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vCaptions[0], "Error!");
        EXPECT_EQ(m_viFlags[0], MB_OK | MB_ICONEXCLAMATION);
        const std::string sText = m_vMessages[0];
        double fFrom = 0, fTo = 0;
        // The expected numbers go through the same normaliser and FloatToStr, so the message must
        // quote the limits as read: "0,5" appears as 0.5.
        ASSERT_TRUE(TryStrToFloat(NormalizeDecimalSeparator(oCase.pcFrom), fFrom));
        ASSERT_TRUE(TryStrToFloat(NormalizeDecimalSeparator(oCase.pcTo), fTo));
        EXPECT_NE(sText.find("from " + FloatToStr(fFrom) + " to " + FloatToStr(fTo) + " days"), std::string::npos)
            << sText;
        // The text must name both the trial limit and the day limit.
        EXPECT_NE(sText.find("10000000"), std::string::npos) << sText;
        EXPECT_NE(sText.find("at most 100000 days"), std::string::npos) << sText;
    }
    EXPECT_TRUE(m_vExceptions.empty());
}

// ---------------------------------------------------------------------------------------------
// About

TEST_F(SmallDialogsTest, AboutShowsTheProgramsPictureFillingTheWindowAboveTheButton)
{
    TfrmHelp oForm(nullptr);
    EXPECT_EQ(oForm.Caption(), "About Tombasil");
    EXPECT_EQ(oForm.Position(), poDesktopCenter);
    bool bOpenBeforeOK = false;
    QImage oShot;
    // ProcessMessages inside the player lets the shown dialog lay out and paint before the grab;
    // without it the picture could be blank.
    Play(&oForm, [&](TForm*) {
        Application->ProcessMessages();
        oShot = oForm.Image1->Handle()->grab().toImage();
        bOpenBeforeOK = oForm.Visible();
        user::Click(oForm.btnOK);
    });
    EXPECT_TRUE(bOpenBeforeOK);
    EXPECT_FALSE(oForm.Visible());
    // The About window's expected size in pixels.
    EXPECT_EQ(oForm.Width(), 616);
    EXPECT_EQ(oForm.Height(), 493);

    // The picture fills the panel, which fills the window above the button panel.
    EXPECT_EQ(oForm.pnlTop->Width(), 616);
    // The top panel's bottom edge meets the button panel's top, leaving no gap.
    EXPECT_EQ(oForm.pnlTop->Top() + oForm.pnlTop->Height(), oForm.pnlBottom->Top());
    EXPECT_EQ(oForm.Image1->Width(), oForm.pnlTop->ClientRect().Width());
    EXPECT_EQ(oForm.Image1->Height(), oForm.pnlTop->ClientRect().Height());
    EXPECT_TRUE(oForm.Image1->Stretch());

    // The decoded picture, shown with many colours (not an empty or one-colour panel).
    TBitmap* pPicture = oForm.Image1->Bitmap();
    // The bitmap has the same size as the image control.
    EXPECT_EQ(pPicture->Width(), oForm.Image1->Width());
    EXPECT_EQ(pPicture->Height(), oForm.Image1->Height());
    ASSERT_FALSE(oShot.isNull());
    std::set<QRgb> oColours;
    // Every seventh pixel in each direction is sampled. More than 500 distinct colours rules out
    // an empty or one-colour panel.
    for (int y = 0; y < oShot.height(); y += 7)
        for (int x = 0; x < oShot.width(); x += 7) oColours.insert(oShot.pixel(x, y));
    EXPECT_GT(oColours.size(), 500u);
}

TEST_F(SmallDialogsTest, TheProgramCarriesTheCommittedAboutPicture)
{
    // The picture file in the source tree, next to the data folder.
    std::ifstream oFile(std::string(PROJECT_DATA_DIR) + "/../ui/about/About.jpg", std::ios::binary);
    ASSERT_TRUE(oFile.good());
    const std::vector<unsigned char> vFile((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    const std::vector<unsigned char> vCarried(g_aucAboutPicture, g_aucAboutPicture + g_uAboutPictureSize);
    // Vector equality compares sizes first, then each byte; the message gives both sizes when they
    // differ.
    EXPECT_TRUE(vCarried == vFile) << "the program holds " << vCarried.size() << " bytes, the file " << vFile.size();
}

// ---------------------------------------------------------------------------------------------
// Layout and pictures

// Every control lies inside its parent (below a group box's caption), and no two controls of
// one parent overlap; aligned panels are laid out by their parent.
void ExpectNothingOverlaps(const TWinControl* pParent, const std::string& sPath)
{
    // Only visible controls are checked. Aligned controls skip the bounds and overlap checks but
    // are still searched for their own children.
    std::vector<const TControl*> vPlaced;
    for (int i = 0; i < pParent->ControlCount(); ++i) {
        const TControl* p = pParent->Controls(i);
        if (!p->Visible()) continue;
        // A child is named by its caption, or by its index when it has none, joined to its
        // parent's path so a failure points to it.
        const std::string sName = sPath + "/" + (p->Caption().empty() ? std::to_string(i) : p->Caption());
        if (p->Align() == alNone) {
            // Inside a group box the first 16 pixels are kept free for its caption.
            const int iTop = dynamic_cast<const TGroupBox*>(pParent) != nullptr ? 16 : 0;
            EXPECT_GE(p->Left(), 0) << sName;
            EXPECT_GE(p->Top(), iTop) << sName;
            EXPECT_LE(p->Left() + p->Width(), pParent->Width()) << sName;
            EXPECT_LE(p->Top() + p->Height(), pParent->Height()) << sName;
            for (const TControl* q : vPlaced) {
                // Two rectangles are apart when one lies wholly left of, right of, above or below
                // the other. Touching edges count as apart: with q at left 0 and width 10, p at
                // left 10 is apart.
                const bool bApart = p->Left() >= q->Left() + q->Width() || q->Left() >= p->Left() + p->Width() ||
                                    p->Top() >= q->Top() + q->Height() || q->Top() >= p->Top() + p->Height();
                EXPECT_TRUE(bApart) << sName << " overlaps " << q->Caption();
            }
            vPlaced.push_back(p);
        }
        // Each visible child that can hold controls is checked the same way, aligned or not.
        if (const TWinControl* w = dynamic_cast<const TWinControl*>(p)) ExpectNothingOverlaps(w, sName);
    }
}

// The Tab key runs through the fields from top to bottom, then to OK and Cancel.
void ExpectTabOrder(const std::vector<TWinControl*>& vWant, const char* pcDialog)
{
    // Walks Qt's focus chain from the first wanted widget until it returns there or ends. Wanted
    // controls are noted in the order met; other widgets and repeats are skipped. vWant must not
    // be empty.
    std::vector<TWinControl*> vChain;
    QWidget* const pStart = vWant[0]->Handle();
    QWidget* w = pStart;
    do {
        for (TWinControl* p : vWant)
            if (p->Handle() == w && std::find(vChain.begin(), vChain.end(), p) == vChain.end()) vChain.push_back(p);
        w = w->nextInFocusChain();
    } while (w != nullptr && w != pStart);
    // Equality means every wanted control is in the chain, in this order, counted from the first.
    EXPECT_EQ(vChain, vWant) << pcDialog;
}

// The About dialog is left out: it has only its OK button.
TEST_F(SmallDialogsTest, TheTabKeyRunsThroughTheFieldsThenOKAndCancel)
{
    TfrmSettings oSettings(nullptr);
    ExpectTabOrder({oSettings.edLongitudeDegree, oSettings.edLongitudeMinutes, oSettings.edLatitudeDegree,
                    oSettings.edLatitudeMinutes, oSettings.btkOK, oSettings.btnCancel},
                   "observer coordinates");
    TfrmObjectCoordinates oObject(nullptr);
    ExpectTabOrder({oObject.edRightAscensionHours, oObject.edRightAscensionMinutes, oObject.edDeclinationDegrees,
                    oObject.edDeclinationMinutes, oObject.btkOK, oObject.btnCancel},
                   "object coordinates");
    TfrmMiscSettings oMisc(nullptr);
    ExpectTabOrder({oMisc.edTimeThreshold, oMisc.edMaxWidth, oMisc.btkOK, oMisc.btnCancel}, "misc settings");
    TfrmConfigurePDM oPDM(nullptr);
    ExpectTabOrder({oPDM.edNumberBins, oPDM.edPeriodFrom, oPDM.edPeriodTo, oPDM.btnOK, oPDM.btnCancel},
                   "period search");
}

TEST_F(SmallDialogsTest, PicturesOfEachDialogAsShown)
{
    // As in the misc settings fixture, a main window exists while the dialogs are built.
    frmMain = new TfrmMain(nullptr);
    CMatrix oMatrix;
    oMatrix.SetObjectCoordinates(18.0, 36.9, 38.0, 47.0);
    TfrmSettings oSettings(nullptr);
    TfrmObjectCoordinates oObject(nullptr);
    oObject.SetMatrix(&oMatrix);
    TfrmMiscSettings oMisc(nullptr);
    oMisc.SetMaxWidth(20);
    TfrmConfigurePDM oPDM(nullptr);
    oPDM.SetData(31, 10, 20.0, 300.0);
    TfrmHelp oHelp(nullptr);
    // Each dialog is paired with the name used for its failure path and its picture file.
    const std::pair<TForm*, const char*> aDialogs[] = {{&oSettings, "ObserverCoordinates"},
                                                      {&oObject, "ObjectCoordinates"},
                                                      {&oMisc, "MiscSettings"},
                                                      {&oPDM, "ConfigurePDM"},
                                                      {&oHelp, "About"}};
    const std::string sFolder = std::string(TEST_OUTPUT_DIR) + "/dialogs";
    ::mkdir(sFolder.c_str(), 0755);
    for (const auto& oDialog : aDialogs) {
        SCOPED_TRACE(oDialog.second);
        // The layout is checked before showing, from the sizes the forms were built with.
        ExpectNothingOverlaps(oDialog.first, oDialog.second);
        const std::string sFile = sFolder + "/" + oDialog.second + ".png";
        // The old picture is removed first, so a failed save leaves no stale file behind.
        std::remove(sFile.c_str());
        QPixmap oPicture;
        Play(oDialog.first, [&](TForm* pForm) {
            // Painting happens before the grab, and the close box then ends the showing.
            Application->ProcessMessages();
            oPicture = pForm->Handle()->grab();
            user::CloseBox(pForm);
        });
        // The grab must have the form's own size.
        EXPECT_EQ(oPicture.width(), oDialog.first->Width());
        EXPECT_EQ(oPicture.height(), oDialog.first->Height());
        ASSERT_TRUE(oPicture.save(QString::fromStdString(sFile), "PNG"));
        // The path is printed so the pictures can be found after the run.
        std::printf("dialog picture: %s\n", sFile.c_str());
    }
    // The global main window is deleted and reset to null, as in the misc settings fixture's
    // TearDown.
    delete frmMain;
    frmMain = nullptr;
}

}  // namespace
