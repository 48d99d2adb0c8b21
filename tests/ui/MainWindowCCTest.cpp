// The cross-correlation commands of the main window, driven through its menu: template,
// parameter files, the run with its questions, and the rows it leaves in the table.
#include <cstdlib>

#include <QPixmap>
#include <QWidget>

#include "analysis/CrossCorrelationClass.h"
#include "tests/ui/MainWindowSupport.h"
#include "ui/FormCC.h"
#include "ui/FormObjectCoordinates.h"
#include "ui/FormTimeStamp.h"

namespace {

const double JD = 2460166.38542;
const double C_KMS = 299792.458;

class MainWindowCCTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ProvideLineLists();
        Open();
        g_oCrossCorrelation.SetTemplateCorrection(0.0);
    }
    void TearDown() override
    {
        DeleteOwnDialogs();
        MainWindowTest::TearDown();
    }
    // The dialogs a test made for itself.
    static void DeleteOwnDialogs()
    {
        delete frmCC;
        frmCC = nullptr;
        delete frmTimeStamp;
        frmTimeStamp = nullptr;
        delete frmObjectCoordinates;
        frmObjectCoordinates = nullptr;
    }

    // Template lines at rest; the star's shifted by fVelocity km/s.
    void LoadTemplate(const std::vector<double>& vLines = {6540.0, 6562.8, 6585.0})
    {
        m_qsFiles.push_back(WriteSpectrum("Template.txt", 2000, 6500.0, 0.05, vLines));
        user::Choose(frmMain->mniOpenCCTemplate);
    }
    void LoadStar(double fVelocity, bool bWithTime = true)
    {
        std::vector<double> v;
        for (double f : {6540.0, 6562.8, 6585.0}) v.push_back(f * (1.0 + fVelocity / C_KMS));
        OpenSpectrum(WriteSpectrum("Star.txt", 2000, 6500.0, 0.05, v));
        if (bWithTime) TfrmMainProbe::ActiveSpectrum(frmMain)->SetObservationTime(JD);
    }
    void SetCoordinates()
    {
        TfrmMainProbe::Matrix(frmMain).SetObjectCoordinates(19, 30, 40, 15);
        TfrmMainProbe::Matrix(frmMain).SetGeographicCoordinates(-14, -47, 49, 55);
    }
    // As the parameter dialog leaves them, with the menu brought up to date.
    void GoodParameters() { SetParameters(6510.0, 6590.0, 4, 200, 0.1); }
    void SetParameters(double fFrom, double fTo, long k, long s, double fAccuracy)
    {
        g_oCrossCorrelation.SetParameters(fFrom, fTo, k, s, fAccuracy);
        TfrmMainProbe::UpdateControlStates(frmMain);
    }

    // "&New parameters" with the dialog's fields typed as given, the template correction
    // typed as 0 km/s, and OK; the import dialog still confirms.
    void NewParametersThroughTheDialog(const char* pcFrom, const char* pcTo, const char* pcPoints, const char* pcSpan,
                                       const char* pcAccuracy)
    {
        if (frmCC == nullptr) frmCC = new TfrmCC(nullptr);
        Application->SetModalPlayer([=](TForm* pForm) {
            m_vsModal.push_back(pForm->Caption());
            if (pForm == frmImportConfig) user::Click(frmImportConfig->btnOK);
            if (pForm != frmCC) return;
            user::Click(frmCC->rabInputOrlimbex);
            user::Type(frmCC->edOrlimbex, "0");
            user::Type(frmCC->edWavelengthFrom, pcFrom);
            user::Type(frmCC->edWavelengthTo, pcTo);
            user::Type(frmCC->edSupportingPoints, pcPoints);
            user::Type(frmCC->edCorrelationSpan, pcSpan);
            user::Type(frmCC->edResolution, pcAccuracy);
            user::Click(frmCC->btnOK);
        });
        user::Choose(frmMain->mniNewCCParams);
    }

    long Rows() const
    {
        long lRows = 0, lColumns = 0;
        TfrmMainProbe::Matrix(frmMain).GetDimension(lRows, lColumns);
        return lRows;
    }
    // The velocity of the row's cell of line key 0.
    double Key0Velocity(long lRow) const
    {
        const CMatrix& oMatrix = TfrmMainProbe::Matrix(frmMain);
        // Runs fill only the column of line key 0, the first.
        EXPECT_TRUE(oMatrix.IsLineIndexUsed(0));
        char ac[256] = {0};
        bool bRow = false, bValue = false;
        oMatrix.GetValueText(lRow, 0, ac, bRow, bValue);
        EXPECT_TRUE(bValue);
        return std::atof(ac);
    }
    double Topocentric() const
    {
        return static_cast<double>(TfrmMainProbe::Matrix(frmMain).CorrectRadialVelocity(0.0L, JD));
    }
};

TEST_F(MainWindowCCTest, MenuEnablingFollowsTemplateSpectrumAndParameters)
{
    EXPECT_TRUE(frmMain->mniOpenCCTemplate->Enabled());
    EXPECT_TRUE(frmMain->mniNewCCParams->Enabled());
    EXPECT_FALSE(frmMain->mniOpenCCParams->Enabled());
    EXPECT_FALSE(frmMain->mniRunCC->Enabled());
    LoadTemplate();
    EXPECT_TRUE(frmMain->mniOpenCCParams->Enabled());
    EXPECT_EQ(frmMain->pgcGraph->ActivePage(), frmMain->tbsCCTemplate);
    EXPECT_FALSE(frmMain->mniRunCC->Enabled());  // no spectrum active
    GoodParameters();
    LoadStar(0.0);
    EXPECT_TRUE(frmMain->mniSaveCCParams->Enabled());
    EXPECT_TRUE(frmMain->mniRunCC->Enabled());
    EXPECT_EQ(frmMain->mniRunCC->ShortCut(), ShortCut(VK_F5, 0));
}

// The parameters live in the program's one correlation object for its whole run, so an
// earlier test of this binary may have set them already: the check runs in a process of its
// own, started anew ("threadsafe" style), where nothing has set them.
using MainWindowCCDeathTest = MainWindowCCTest;

TEST_F(MainWindowCCDeathTest, RunStaysDisabledUntilParametersAreSetThenF5RunsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string sFailed;
            auto Check = [&sFailed](bool b, const char* pcWhat) {
                if (!b) sFailed += std::string("not so: ") + pcWhat + "\n";
            };
            Check(!g_oCrossCorrelation.AreParametersSet(), "a new process starts without parameters");
            LoadTemplate();
            LoadStar(10.0);
            SetCoordinates();
            Check(TfrmMainProbe::ActiveSpectrum(frmMain) != nullptr, "the star is active");
            Check(!frmMain->mniRunCC->Enabled(), "Run is disabled with template and spectrum but no parameters");
            Check(!frmMain->mniSaveCCParams->Enabled(), "Save parameters is disabled");
            user::PressShortCut(frmMain, ShortCut(VK_F5, 0));
            Check(Rows() == 0 && m_vMessages.empty(), "F5 does nothing while Run is disabled");

            NewParametersThroughTheDialog("6510", "6590", "4", "200", "0.1");
            Check(g_oCrossCorrelation.AreParametersSet(), "the dialog's OK sets the parameters");
            Check(frmMain->mniRunCC->Enabled(), "Run is enabled after New parameters");
            Check(frmMain->mniSaveCCParams->Enabled(), "Save parameters is enabled after New parameters");
            user::PressShortCut(frmMain, ShortCut(VK_F5, 0));
            Check(Rows() == 1, "F5 runs the correlation");
            Check(std::fabs(g_oCrossCorrelation.GetRadialVelocity() - 10.0) < 0.5, "the run finds the 10 km/s");
            std::fputs(sFailed.c_str(), stderr);
            std::exit(sFailed.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MainWindowCCTest, RunAddsCorrectedVelocityAtKey0AndDrawsTheFunction)
{
    LoadTemplate();
    LoadStar(10.0);
    SetCoordinates();
    GoodParameters();
    g_oCrossCorrelation.SetTemplateCorrection(2.5);
    user::Choose(frmMain->mniRunCC);
    ASSERT_EQ(Rows(), 1);
    const double fVcc = g_oCrossCorrelation.GetRadialVelocity();
    EXPECT_NEAR(fVcc, 10.0, 0.5);
    // v = c - t + v_cc: with c = -3, t = 2.5 and v_cc = 10 this is the 4.5 km/s of the example.
    EXPECT_NEAR(Key0Velocity(0), Topocentric() - 2.5 + fVcc, 0.006);  // the cell shows 2 decimals
    EXPECT_NEAR(TfrmMainProbe::Matrix(frmMain).GetJulianDate(0), JD, 1e-6);
    EXPECT_EQ(frmMain->pgcGraph->ActivePage(), frmMain->tbsCCFunction);
    EXPECT_GT(DrawnPixels(frmMain->imgCCFunction), 0);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_TRUE(m_vMessages.empty());
    g_oCrossCorrelation.SetTemplateCorrection(0.0);
}

TEST_F(MainWindowCCTest, SecondRunOfSameSpectrumReplacesItsRowOtherParametersAddOne)
{
    LoadTemplate();
    LoadStar(20.0);
    SetCoordinates();
    GoodParameters();
    user::Choose(frmMain->mniRunCC);
    user::Choose(frmMain->mniRunCC);
    EXPECT_EQ(Rows(), 1);
    SetParameters(6515.0, 6590.0, 4, 200, 0.1);
    user::Choose(frmMain->mniRunCC);
    EXPECT_EQ(Rows(), 2);
}

TEST_F(MainWindowCCTest, SecondTemplateIsUsedFromTheNextRun)
{
    LoadTemplate();
    LoadStar(0.0);
    SetCoordinates();
    GoodParameters();
    user::Choose(frmMain->mniRunCC);
    EXPECT_NEAR(g_oCrossCorrelation.GetRadialVelocity(), 0.0, 0.5);
    // A template whose lines lie 15 km/s to the red: the star now seems to approach.
    std::vector<double> v;
    for (double f : {6540.0, 6562.8, 6585.0}) v.push_back(f * (1.0 + 15.0 / C_KMS));
    LoadTemplate(v);
    EXPECT_GT(DrawnPixels(frmMain->imgCCTemplate), 0);
    user::Choose(frmMain->mniRunCC);
    EXPECT_NEAR(g_oCrossCorrelation.GetRadialVelocity(), -15.0, 0.5);
}

TEST_F(MainWindowCCTest, CancelledTemplateImportKeepsThePreviousTemplate)
{
    LoadTemplate();
    m_qbImportCancel.push_back(true);
    m_qsFiles.push_back(WriteSpectrum("Other.txt", 100, 6500.0, 0.05));
    user::Choose(frmMain->mniOpenCCTemplate);
    EXPECT_TRUE(frmMain->mniOpenCCParams->Enabled());
    EXPECT_EQ(AnsiString(Ini().ReadString("Paths", "CCTemplatePath", "")), AnsiString(m_sFolder));
}

TEST_F(MainWindowCCTest, RunWithoutTimeAsksAndDeclinedQuestionAddsNothing)
{
    LoadTemplate();
    LoadStar(0.0, false);
    SetCoordinates();
    GoodParameters();
    m_qiAnswers.push_back(IDCANCEL);
    user::Choose(frmMain->mniRunCC);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, AnsiString("No time stamp specified!"));
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// OK on the question opens the observation time dialog: a time given there is the run's, a
// cancelled dialog ends the run before any correlation.
TEST_F(MainWindowCCTest, RunWithoutTimeTakesTheTimeDialogsDateOrEndsWhenItIsCancelled)
{
    frmTimeStamp = new TfrmTimeStamp(nullptr);
    LoadTemplate();
    LoadStar(8.0, false);
    SetCoordinates();
    GoodParameters();
    bool bCancel = true;
    Application->SetModalPlayer([&](TForm* pForm) {
        m_vsModal.push_back(pForm->Caption());
        if (pForm != frmTimeStamp) return;
        if (bCancel) {
            user::Click(frmTimeStamp->btnCancel);
            return;
        }
        user::Click(frmTimeStamp->rabUseJulianDate);
        user::Type(frmTimeStamp->edJulianDate, "2460166.38542");
        user::Click(frmTimeStamp->btnOK);
    });
    for (bool b : {true, false}) {
        SCOPED_TRACE(b ? "time dialog cancelled" : "time typed");
        bCancel = b;
        m_vMessages.clear();
        m_vsModal.clear();
        user::Choose(frmMain->mniRunCC);
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sCaption, AnsiString("No time stamp specified!"));
        EXPECT_EQ(m_vsModal.size(), 1u) << "the time dialog, once";
        EXPECT_EQ(Screen->Cursor(), crDefault);
        if (b) {
            EXPECT_EQ(Rows(), 0);
            EXPECT_EQ(TfrmMainProbe::CCFunction(frmMain), nullptr);
        } else {
            ASSERT_EQ(Rows(), 1);
            EXPECT_NEAR(TfrmMainProbe::Matrix(frmMain).GetJulianDate(0), JD, 1e-6);
            EXPECT_NEAR(g_oCrossCorrelation.GetRadialVelocity(), 8.0, 0.5);
        }
    }
}

// The question cancelled, or OK and the coordinates dialog closed without coordinates: the
// observer is told that the run added nothing.
TEST_F(MainWindowCCTest, RunWithoutTargetCoordinatesAddsNoRowAndSaysWhy)
{
    frmObjectCoordinates = new TfrmObjectCoordinates(nullptr);
    LoadTemplate();
    LoadStar(0.0);
    GoodParameters();
    m_qiAnswers = {IDCANCEL, IDOK};  // the coordinates question, where the table area asks it
    for (const char* pcWay : {"question cancelled", "dialog closed"}) {
        SCOPED_TRACE(pcWay);
        m_vMessages.clear();
        user::Choose(frmMain->mniRunCC);
        ASSERT_EQ(m_vMessages.size(), 2u);
        EXPECT_EQ(m_vMessages[0].sCaption, AnsiString("No object coordinates specified!"));
        EXPECT_EQ(m_vMessages[1].sCaption, AnsiString("Warning!"));
        EXPECT_NE(m_vMessages[1].sText.find("nothing was added"), AnsiString::npos) << m_vMessages[1].sText;
        EXPECT_EQ(Rows(), 0);
        EXPECT_EQ(TfrmMainProbe::CCFunction(frmMain), nullptr);
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
    EXPECT_EQ(m_vsModal.back(), frmObjectCoordinates->Caption());
}

// Parameters a run refuses: the observer is told what is wrong; results and table stay.
TEST_F(MainWindowCCTest, RefusedParametersAreNamedAndChangeNothing)
{
    struct SCase {
        double fFrom, fTo;
        long k, s;
        double fAccuracy;
        const char* pcWord;
    };
    const SCase aCases[] = {
        {6590.0, 6510.0, 4, 200, 0.1, "wavelength range"},  // reversed
        {6550.0, 6550.0, 4, 200, 0.1, "wavelength range"},  // empty
        {7000.0, 7100.0, 4, 200, 0.1, "wavelength range"},  // outside
        {6510.0, 6590.0, 0, 200, 0.1, "supporting points"},
        {6510.0, 6590.0, 4, 0, 0.1, "resample"},            // zero span
        {6510.0, 6590.0, 4, 1000000, 0.1, "overlap"},
        {6510.0, 6590.0, 2000000000L, 10, 0.1, "memory"},
    };
    LoadTemplate();
    LoadStar(5.0);
    SetCoordinates();
    GoodParameters();
    user::Choose(frmMain->mniRunCC);
    ASSERT_EQ(Rows(), 1);
    const double fBefore = Key0Velocity(0);
    CSpectrum* pFunction = TfrmMainProbe::CCFunction(frmMain);
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pcWord);
        m_vMessages.clear();
        SetParameters(c.fFrom, c.fTo, c.k, c.s, c.fAccuracy);
        user::Choose(frmMain->mniRunCC);
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sCaption, AnsiString("Error!"));
        EXPECT_NE(std::string(m_vMessages[0].sText.c_str()).find(c.pcWord), std::string::npos) << m_vMessages[0].sText;
        EXPECT_EQ(Rows(), 1);
        EXPECT_EQ(Key0Velocity(0), fBefore);
        EXPECT_EQ(TfrmMainProbe::CCFunction(frmMain), pFunction);
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

// Templates that give no correlation: one without any line (a file imported with the wrong
// delimiters reads as a constant) and one with two samples at one wavelength. The observer is
// told so, and results and table stay.
TEST_F(MainWindowCCTest, TemplatesWithoutCorrelationAreNamedAndChangeNothing)
{
    LoadTemplate();
    LoadStar(5.0);
    SetCoordinates();
    GoodParameters();
    user::Choose(frmMain->mniRunCC);
    ASSERT_EQ(Rows(), 1);
    const double fBefore = Key0Velocity(0);
    CSpectrum* pFunction = TfrmMainProbe::CCFunction(frmMain);

    const std::string sFlat = WriteSpectrum("Flat.txt", 2000, 6500.0, 0.05, {});
    // The sample at 6550 A twice, inside the wavelength range.
    const std::string sTwice = m_sFolder + "/Twice.txt";
    {
        std::ifstream oIn(WriteSpectrum("Once.txt", 2000, 6500.0, 0.05, {6540.0, 6562.8, 6585.0}));
        std::ofstream oOut(sTwice);
        std::string sLine;
        for (int i = 0; std::getline(oIn, sLine); ++i) oOut << sLine << "\n" << (i == 1000 ? sLine + "\n" : "");
    }
    const struct {
        std::string sFile;
        const char* pcWord;
    } aCases[] = {{sFlat, "does not vary"}, {sTwice, "same wavelength"}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcWord);
        m_qsFiles.push_back(c.sFile);
        user::Choose(frmMain->mniOpenCCTemplate);
        m_vMessages.clear();
        user::Choose(frmMain->mniRunCC);
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sCaption, AnsiString("Error!"));
        EXPECT_NE(std::string(m_vMessages[0].sText.c_str()).find(c.pcWord), std::string::npos)
            << m_vMessages[0].sText;
        EXPECT_EQ(Rows(), 1);
        EXPECT_EQ(Key0Velocity(0), fBefore);
        EXPECT_EQ(TfrmMainProbe::CCFunction(frmMain), pFunction);
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

// An import of no rows (a file that cannot be read, an empty one) gives an empty template or
// spectrum: it is drawn as an empty page, and a run names what is missing.
TEST_F(MainWindowCCTest, ImportsOfNoRowsAreDrawnEmptyAndRefusedByARun)
{
    m_qsFiles.push_back(m_sFolder + "/missing.txt");
    user::Choose(frmMain->mniOpenCCTemplate);
    EXPECT_TRUE(frmMain->mniOpenCCParams->Enabled());  // a template, of no values
    EXPECT_EQ(frmMain->pgcGraph->ActivePage(), frmMain->tbsCCTemplate);
    LoadStar(0.0);
    SetCoordinates();
    GoodParameters();
    user::Choose(frmMain->mniRunCC);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_NE(std::string(m_vMessages[0].sText.c_str()).find("of the template"), std::string::npos)
        << m_vMessages[0].sText;

    LoadTemplate();
    std::fclose(std::fopen((m_sFolder + "/Empty.txt").c_str(), "w"));
    OpenSpectrum(m_sFolder + "/Empty.txt");
    ASSERT_NE(TfrmMainProbe::ActiveSpectrum(frmMain), nullptr);
    EXPECT_EQ(TfrmMainProbe::ActiveSpectrum(frmMain)->GetNumberValues(), 0);
    TfrmMainProbe::ActiveSpectrum(frmMain)->SetObservationTime(JD);
    m_vMessages.clear();
    user::Choose(frmMain->mniRunCC);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_NE(std::string(m_vMessages[0].sText.c_str()).find("of the spectrum"), std::string::npos)
        << m_vMessages[0].sText;
    EXPECT_EQ(Rows(), 0);
}

TEST_F(MainWindowCCTest, ParameterFilesRoundTripAndFailuresAreReported)
{
    LoadTemplate();
    SetParameters(6511.0, 6589.0, 3, 150, 0.2);
    m_qsFiles.push_back(m_sFolder + "/params.txt");
    user::Choose(frmMain->mniSaveCCParams);
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_EQ(AnsiString(Ini().ReadString("Paths", "CCParamsPath", "")), AnsiString(m_sFolder));

    // A save into a folder that does not exist.
    m_qsFiles.push_back(m_sFolder + "/missing/params.txt");
    user::Choose(frmMain->mniSaveCCParams);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, AnsiString("Error!"));
    EXPECT_NE(std::string(m_vMessages[0].sText.c_str()).find("missing/params.txt"), std::string::npos);
    EXPECT_EQ(AnsiString(Ini().ReadString("Paths", "CCParamsPath", "")), AnsiString(m_sFolder));

    g_oCrossCorrelation.SetParameters(6520.0, 6580.0, 2, 100, 0.5);
    // Missing and too short files: an error naming them, the parameters in force kept.
    ::mkdir((m_sFolder + "/other").c_str(), 0700);
    {
        std::ofstream oShort(m_sFolder + "/other/short.txt", std::ios::binary);
        oShort << "0123456789";
    }
    for (const std::string& sFile : {m_sFolder + "/other/none.txt", m_sFolder + "/other/short.txt"}) {
        m_vMessages.clear();
        m_qsFiles.push_back(sFile);
        user::Choose(frmMain->mniOpenCCParams);
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sCaption, AnsiString("Error!"));
        EXPECT_NE(std::string(m_vMessages[0].sText.c_str()).find(sFile), std::string::npos);
        double f1 = 0, f2 = 0, fA = 0;
        long k = 0, s = 0;
        g_oCrossCorrelation.GetParameters(f1, f2, k, s, fA);
        EXPECT_EQ(f1, 6520.0);
        EXPECT_EQ(f2, 6580.0);
        EXPECT_EQ(k, 2);
        EXPECT_EQ(s, 100);
        EXPECT_EQ(fA, 0.5);
        EXPECT_EQ(AnsiString(Ini().ReadString("Paths", "CCParamsPath", "")), AnsiString(m_sFolder));
    }

    m_vMessages.clear();
    m_qsFiles.push_back(m_sFolder + "/params.txt");
    user::Choose(frmMain->mniOpenCCParams);
    EXPECT_TRUE(m_vMessages.empty());
    double f1 = 0, f2 = 0, fA = 0;
    long k = 0, s = 0;
    g_oCrossCorrelation.GetParameters(f1, f2, k, s, fA);
    EXPECT_EQ(f1, 6511.0);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(s, 150);
}

// The three pages as the observer sees them after a run, written under the build folder.
TEST_F(MainWindowCCTest, ScreenshotsOfTheThreePages)
{
    LoadTemplate();
    LoadStar(30.0);
    SetCoordinates();
    GoodParameters();
    user::Choose(frmMain->mniRunCC);
    ASSERT_EQ(Rows(), 1);
    const struct {
        TTabSheet* pPage;
        const char* pcFile;
    } aPages[] = {{frmMain->tbsCCTemplate, "CCTemplate.png"},
                  {frmMain->tbsCCDetail, "CCDetail.png"},
                  {frmMain->tbsCCFunction, "CCFunction.png"}};
    for (const auto& p : aPages) {
        user::SelectPage(frmMain->pgcGraph, p.pPage->PageIndex());
        Application->ProcessMessages();
        const std::string sPicture = std::string(TEST_OUTPUT_DIR) + "/" + p.pcFile;
        std::remove(sPicture.c_str());
        ASSERT_TRUE(frmMain->Handle()->grab().save(QString::fromLocal8Bit(sPicture.c_str()), "PNG"));
        std::printf("main window picture: %s\n", sPicture.c_str());
    }
    EXPECT_GT(DrawnPixels(frmMain->imgCCTemplate), 0);
    EXPECT_GT(DrawnPixels(frmMain->imgCCDetail), 0);
    EXPECT_GT(DrawnPixels(frmMain->imgCCFunction), 0);
}

}  // namespace
