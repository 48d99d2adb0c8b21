// The orbit commands of the main window driven as the observer would: imported velocities,
// the fit through the range dialog, the element grids and their export, the residuals, the
// velocity curve over time and phase, and the period search with its dialog.
#include <QPixmap>
#include <QWidget>
#include <QString>

#include "MainWindowSupport.h"
#include "RangeSearchSupport.h"
#include "tests/FileSizeLimit.h"
#include "ui/FormConfigurePDM.h"
#include "ui/FormOrbitalElementRange.h"

#include <cstring>
#include <functional>
#include <sstream>

namespace {

std::string ReadFile(const std::string& sPath)
{
    std::ifstream oIn(sPath, std::ios::binary);
    std::stringstream oText;
    oText << oIn.rdbuf();
    return oText.str();
}

class MainWindowOrbitTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frmOrbitalElementRange = new TfrmOrbitalElementRange(nullptr);
        frmConfigurePDM = new TfrmConfigurePDM(nullptr);
        // Each dialog does what the test queued for it; the range dialog searches around
        // the true orbit unless told otherwise.
        Application->SetModalPlayer([this](TForm* pForm) {
            m_vsModal.push_back(pForm->Caption());
            if (pForm == frmOrbitalElementRange) {
                TypeSearchAroundTheOrbit();
                user::Click(frmOrbitalElementRange->btnOK);
            } else if (pForm == frmConfigurePDM && m_fnPDMDialog) {
                m_fnPDMDialog();
            } else if (pForm == frmImportConfig) {
                user::Click(frmImportConfig->btnOK);
            }
        });
        ProvideLineLists();
        Open();
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        delete frmOrbitalElementRange;
        frmOrbitalElementRange = nullptr;
        delete frmConfigurePDM;
        frmConfigurePDM = nullptr;
    }

    void TypeSearchAroundTheOrbit() { ::TypeSearchAroundTheOrbit(frmOrbitalElementRange->stgRange); }

    // A velocity file of n points, dStep days apart from JD 2451000, on the orbit;
    // pcSeparator between the two columns.
    std::string WriteVelocities(const std::string& sName, int n, double fStep, const SOrbitalElements& oOrbit,
                                const char* pcSeparator = ";")
    {
        const std::string sPath = m_sFolder + "/" + sName;
        FILE* pFile = std::fopen(sPath.c_str(), "w");
        COrbitalElements oModel;
        for (int i = 0; i < n; ++i) {
            const double t = 2451000.0 + fStep * i;
            std::fprintf(pFile, "%.5f%s%.4f\n", t, pcSeparator, oModel.GetRadialVelocity(t, oOrbit));
        }
        std::fclose(pFile);
        return sPath;
    }

    void Import(const std::string& sPath)
    {
        m_qsFiles.push_back(sPath);
        user::Choose(frmMain->mniImportRadVelocities);
    }

    CMeasuredDataArray Data() const { return frmMain->OrbitalElements().GetDataArray(); }

    // The observer fits the imported points through "&Calculate elements".
    void FitTheOrbit()
    {
        user::Choose(frmMain->mniCalculateElements);
        ASSERT_TRUE(frmMain->OrbitalElements().IsOptimized());
    }

    static void SavePicture(TfrmMain* f, const std::string& sName)
    {
        const std::string sFile = std::string(TEST_OUTPUT_DIR) + "/" + sName;
        const QPixmap oPicture = f->Handle()->grab();
        ASSERT_FALSE(oPicture.isNull());
        ASSERT_TRUE(oPicture.save(QString::fromLocal8Bit(sFile.c_str()), "PNG"));
    }

    static std::vector<TColor> Pixels(TImageControl* pImage)
    {
        std::vector<TColor> v;
        TBitmap* pBitmap = pImage->Bitmap();
        for (int y = 0; y < pBitmap->Height(); ++y)
            for (int x = 0; x < pBitmap->Width(); ++x) v.push_back(pBitmap->GetPixel(x, y));
        return v;
    }

    std::function<void()> m_fnPDMDialog;
};

}  // namespace

TEST_F(MainWindowOrbitTest, ElementGridsShowTheFormatsAndTheExportWritesSevenOrNineLines)
{
    TfrmMain* f = frmMain;
    SOrbitalElements& o = TfrmMainProbe::ElementValues(f);
    o = SOrbitalElements{};
    o.fP = 12.5;
    o.fT0 = 2451545.25;
    o.fE = 0.25;
    o.fOmega = 123.456789;
    o.fA1SinI = 12345678.0;
    o.fGamma = -10.5;
    o.fK1 = 30.125;
    o.fRMS = 0.5;
    o.fA2SinI = 2.5e7;
    o.fK2 = 61.0;

    struct {
        bool bTwo;
        int iRows;
        const char* pcFile;
        const char* pcText;
    } const aCases[] = {
        {false, 4, "one.txt",
         "P=12.500000\r\nT0=2451545.250000\r\ne=0.250000\r\nomega=123.456789\r\na1Sini=12345678.000000\r\n"
         "gamma=-10.500000\r\nK1=30.125000\r\n"},
        {true, 6, "two.txt",
         "P=12.500000\r\nT0=2451545.250000\r\ne=0.250000\r\nomega=123.456789\r\na1Sini=12345678.000000\r\n"
         "gamma=-10.500000\r\nK1=30.125000\r\na2Sini=25000000.000000\r\nK2=61.000000\r\n"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcFile);
        o.bTwoComponents = c.bTwo;
        TfrmMainProbe::ShowElementValues(f);
        EXPECT_EQ(f->stgOrbitalElements1->Cells(0, 0), "Orbital element");
        EXPECT_EQ(f->stgOrbitalElements2->Cells(1, 0), "Value");
        EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 1), "12.5000");
        EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 2), "2451545.2500");
        EXPECT_EQ(f->stgOrbitalElements1->Cells(0, 3), "e");
        EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 3), "0.2500");
        EXPECT_EQ(f->stgOrbitalElements1->Cells(0, 4), "w");
        EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 4), "123.4568");
        EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 5), "1.2346E+0007");
        EXPECT_EQ(f->stgOrbitalElements2->Cells(0, 1), "g");
        EXPECT_EQ(f->stgOrbitalElements2->Cells(1, 1), "-10.5000");
        EXPECT_EQ(f->stgOrbitalElements2->Cells(1, 2), "30.1250");
        EXPECT_EQ(f->stgOrbitalElements2->Cells(0, 3), "RMS");
        EXPECT_EQ(f->stgOrbitalElements2->Cells(1, 3), "0.5000");
        ASSERT_EQ(f->stgOrbitalElements2->RowCount(), c.iRows);
        if (c.bTwo) {
            EXPECT_EQ(f->stgOrbitalElements2->Cells(0, 4), "a2 sin i");
            EXPECT_EQ(f->stgOrbitalElements2->Cells(1, 4), "2.5000E+0007");
            EXPECT_EQ(f->stgOrbitalElements2->Cells(0, 5), "K2");
            EXPECT_EQ(f->stgOrbitalElements2->Cells(1, 5), "61.0000");
        }

        m_qsFiles.push_back(m_sFolder + "/" + c.pcFile);
        f->mniExportElementsClick(f);
        EXPECT_EQ(ReadFile(m_sFolder + "/" + c.pcFile), c.pcText);
        EXPECT_EQ(m_vDialogs.back().sTitle, "Export orbital elements");
        EXPECT_TRUE(m_vDialogs.back().bSave);
        EXPECT_EQ(AnsiString(Ini().ReadString("Paths", "ElementsExportPath", "")), AnsiString(m_sFolder));
    }
    EXPECT_TRUE(m_vMessages.empty());

    // The platform's decimal separator shows in the grid, never in the file.
    sys::SetDecimalSeparator(',');
    o.bTwoComponents = false;
    TfrmMainProbe::ShowElementValues(f);
    EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 3), "0,2500");
    m_qsFiles.push_back(m_sFolder + "/comma.txt");
    f->mniExportElementsClick(f);
    EXPECT_EQ(ReadFile(m_sFolder + "/comma.txt"), aCases[0].pcText);
}

TEST_F(MainWindowOrbitTest, ImportOfTwelveLinesOffersThePeriodSearchAndLeavesTheTable)
{
    TfrmMain* f = frmMain;
    const std::string sFile = WriteVelocities("rv.txt", 12, 3.5, TrueOrbit());
    EXPECT_FALSE(f->mniPDM->Enabled());
    Import(sFile);

    const CMeasuredDataArray oData = Data();
    ASSERT_EQ(oData.GetArraySize(), 12);
    COrbitalElements oModel;
    EXPECT_NEAR(oData.GetX(11), 2451038.5, 1e-9);
    EXPECT_NEAR(oData.GetY(11), oModel.GetRadialVelocity(2451038.5, TrueOrbit()), 1e-4);
    EXPECT_TRUE(f->mniPDM->Enabled()) << "more than 10 points";
    EXPECT_TRUE(f->mniCalculateElements->Enabled());
    EXPECT_FALSE(f->mniExportElements->Enabled()) << "no fit of these points yet";
    EXPECT_FALSE(f->mniExportResiduals->Enabled());
    EXPECT_FALSE(f->chbPhasePlot->Enabled());
    long lRows = -1, lColumns = -1;
    TfrmMainProbe::Matrix(f).GetDimension(lRows, lColumns);
    EXPECT_EQ(lRows, 0) << "the table is not touched";
    EXPECT_EQ(m_vDialogs.back().sTitle, "Import external RV values");
    EXPECT_EQ(AnsiString(Ini().ReadString("Paths", "ImportRVPath", "")), AnsiString(m_sFolder));
    EXPECT_EQ(f->pgcGraph->ActivePage(), f->tbsRVGraph);
    EXPECT_GT(DrawnPixels(f->imgRVGraph), 50) << "the points are drawn without a fit";

    // Numbers, times and velocities of every point, no residual before a fit.
    TStringGrid* g = f->stgResiduals;
    ASSERT_EQ(g->RowCount(), 13);
    EXPECT_EQ(g->Cells(1, 0), "JD");
    EXPECT_EQ(g->Cells(2, 0), "RV (measured)");
    EXPECT_EQ(g->Cells(3, 0), "Residual");
    EXPECT_EQ(g->Cells(0, 12), "12");
    EXPECT_EQ(g->Cells(1, 12), "2451038.50");
    EXPECT_EQ(g->Cells(2, 12), FloatToStrF(oData.GetY(11), ffFixed, 12, 2));
    for (int r = 1; r <= 12; ++r) EXPECT_EQ(g->Cells(3, r), "") << r;

    // Two tabs between the columns read as one; ten points no longer offer the search.
    Import(WriteVelocities("tabs.txt", 10, 3.5, TrueOrbit(), "\t\t"));
    ASSERT_EQ(Data().GetArraySize(), 10);
    EXPECT_NEAR(Data().GetY(9), oModel.GetRadialVelocity(2451031.5, TrueOrbit()), 1e-4);
    EXPECT_FALSE(f->mniPDM->Enabled());
    EXPECT_EQ(g->RowCount(), 11);
    EXPECT_TRUE(m_vMessages.empty());

    // Fewer than 10 points: the command does nothing, even when called.
    Import(WriteVelocities("nine.txt", 9, 3.5, TrueOrbit()));
    ASSERT_EQ(Data().GetArraySize(), 9);
    const size_t uModal = m_vsModal.size();
    f->mniPDMClick(f);
    EXPECT_EQ(m_vsModal.size(), uModal);
    EXPECT_TRUE(m_vMessages.empty());
}

TEST_F(MainWindowOrbitTest, UnreadableOrEmptyImportIsToldAndChangesNothing)
{
    TfrmMain* f = frmMain;
    Import(WriteVelocities("rv.txt", 12, 3.5, TrueOrbit()));
    Ini().WriteString("Paths", "ImportRVPath", "/kept");
    const std::string sEmpty = m_sFolder + "/empty.txt";
    std::fclose(std::fopen(sEmpty.c_str(), "w"));
    for (const std::string& sPath : {m_sFolder + "/missing.txt", sEmpty}) {
        SCOPED_TRACE(sPath);
        m_vMessages.clear();
        Import(sPath);
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sText, "Unable to import RV file!");
        EXPECT_EQ(m_vMessages[0].sCaption, "File format error!");
        EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(Data().GetArraySize(), 12);
        EXPECT_EQ(AnsiString(Ini().ReadString("Paths", "ImportRVPath", "")), "/kept");
    }
    // A cancelled file dialog ends the command.
    m_vMessages.clear();
    user::Choose(f->mniImportRadVelocities);
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_EQ(Data().GetArraySize(), 12);
}

// Awkward velocity files give the points of the reading that counted the rows and read each
// column on its own, to the bit; a file of no rows is refused as before.
TEST_F(MainWindowOrbitTest, AwkwardVelocityFilesGiveThePointsOfTheReadingPerColumn)
{
    static const char acNul[] = "2451000.5;1\0;9\n2451001.5\0;2\n";
    const std::pair<const char*, std::string> aFiles[] = {
        {"only line ends", "\n\r\n"},
        {"CR LF", "2451000.5;12.5\r\n2451001.5;-3,25\r\n"},
        {"CR alone", "2451000.5;12.5\r2451001.5;-3\r"},
        {"no last line end", "2451000.5;12.5\n2451001.5;-3"},
        {"short and empty lines", "2451000.5\n;5\n\n2451003.5;7;9\n\t\n"},
        {"runs of delimiters", "2451000.5;;;1\n2451001.5\t\t2\n2451002.5;\t3\n 2451003.5  ;  4\n"},
        {"line longer than a read", "2451000.5;" + std::string(1100, '0') + "1\n2451001.5;2\n"},
        {"NUL in a line", std::string(acNul, sizeof acNul - 1)},
        {"awkward numbers", "-0;+1E-5\n.5;,5\nabc;-\n12345678901234567890123;4.9e-324\n"},
        {"header", "JD;RV\n2451000.5;12.5\n"},
    };
    for (const auto& oFile : aFiles) {
        SCOPED_TRACE(oFile.first);
        const std::string sPath = m_sFolder + "/awkward.txt";
        std::ofstream(sPath, std::ios::binary | std::ios::trunc) << oFile.second;
        CCSVFile oPlain;
        long lRows = 0;
        ASSERT_EQ(oPlain.GetNumberRows(0, sPath.c_str(), lRows), 0);
        oPlain.SetSeparators(";\t");
        std::vector<double> vfTimes(static_cast<size_t>(lRows)), vfVelocities(static_cast<size_t>(lRows));
        oPlain.ReadColumn(lRows, 0, 0, vfTimes.data(), sPath.c_str(), true);
        oPlain.ReadColumn(lRows, 1, 0, vfVelocities.data(), sPath.c_str(), true);

        Import(sPath);
        EXPECT_TRUE(m_vMessages.empty());
        const CMeasuredDataArray oData = Data();
        ASSERT_EQ(oData.GetArraySize(), lRows);
        for (long i = 0; i < lRows; ++i) {
            const double fX = oData.GetX(i), fY = oData.GetY(i);
            EXPECT_EQ(std::memcmp(&fX, &vfTimes[static_cast<size_t>(i)], sizeof(double)), 0) << "row " << i << ": " << fX;
            EXPECT_EQ(std::memcmp(&fY, &vfVelocities[static_cast<size_t>(i)], sizeof(double)), 0) << "row " << i << ": " << fY;
        }
    }
    // A folder is no file that can be read.
    Import(m_sFolder);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "Unable to import RV file!");
    EXPECT_EQ(Data().GetArraySize(), 2) << "the last points stay";
}

TEST_F(MainWindowOrbitTest, FitShowsElementsResidualsAndTheCurveOverTimeAndPhase)
{
    TfrmMain* f = frmMain;
    user::ResizeWindow(f, 1000, 700);
    Import(WriteVelocities("rv.txt", 12, 3.5, TrueOrbit()));
    FitTheOrbit();
    EXPECT_EQ(m_vsModal.back(), "Determine orbital elements");

    // The fitted elements, within the grid's step of the true orbit, on the elements page.
    const SOrbitalElements& o = f->ElementValues();
    EXPECT_NEAR(o.fP, 10.0, 0.5);
    EXPECT_NEAR(o.fE, 0.3, 0.1);
    EXPECT_NEAR(o.fGamma, 15.0, 2.5);
    EXPECT_FALSE(o.bTwoComponents);
    EXPECT_EQ(f->pgcMisc->ActivePage(), f->tbsOrbitalElements);
    EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 1), FloatToStrF(o.fP, ffFixed, 9, 4));
    EXPECT_EQ(f->stgOrbitalElements2->Cells(1, 3), FloatToStrF(o.fRMS, ffFixed, 7, 4));
    EXPECT_EQ(f->stgOrbitalElements2->RowCount(), 4);
    EXPECT_TRUE(f->mniExportElements->Enabled());
    EXPECT_TRUE(f->mniExportResiduals->Enabled());
    EXPECT_TRUE(f->chbPhasePlot->Enabled());
    SavePicture(f, "MainWindow-elements.png");

    // The residuals: the grid's fourth column and one line per point in the export.
    std::unique_ptr<double[]> pafTimes, pafResiduals;
    ASSERT_EQ(f->OrbitalElements().GetResiduals(pafTimes, pafResiduals), 12);
    EXPECT_EQ(f->stgResiduals->Cells(3, 5), FloatToStrF(pafResiduals[4], ffFixed, 12, 4));
    m_qsFiles.push_back(m_sFolder + "/residuals.txt");
    user::Choose(f->mniExportResiduals);
    const CMeasuredDataArray oData = Data();
    std::string sWanted;
    for (int i = 0; i < 12; ++i) {
        char acLine[128];
        std::snprintf(acLine, sizeof acLine, "%.3f;%.3f;%.5f\r\n", oData.GetX(i), oData.GetY(i), pafResiduals[i]);
        sWanted += acLine;
    }
    EXPECT_EQ(ReadFile(m_sFolder + "/residuals.txt"), sWanted);
    EXPECT_EQ(sWanted.substr(0, 12), "2451000.000;") << sWanted;
    EXPECT_EQ(AnsiString(Ini().ReadString("Paths", "ElementsExportPath", "")), AnsiString(m_sFolder));
    f->pgcMisc->SetActivePage(f->tbsResiduals);
    SavePicture(f, "MainWindow-residuals.png");

    // The curve over time, then folded on the period: a different picture of the same points.
    f->DrawRVCurve();
    EXPECT_EQ(f->pgcGraph->ActivePage(), f->tbsRVGraph);
    const int iTimePixels = DrawnPixels(f->imgRVGraph);
    EXPECT_GT(iTimePixels, 200);
    const std::vector<TColor> oTime = Pixels(f->imgRVGraph);
    SavePicture(f, "MainWindow-rv-time.png");
    user::Click(f->chbPhasePlot);
    ASSERT_TRUE(f->chbPhasePlot->Checked());
    EXPECT_GT(DrawnPixels(f->imgRVGraph), 200);
    EXPECT_NE(Pixels(f->imgRVGraph), oTime);
    SavePicture(f, "MainWindow-rv-phase.png");
    EXPECT_TRUE(m_vMessages.size() <= 1u) << "at most the range dialog's first-start message";
}

TEST_F(MainWindowOrbitTest, PeriodSearchFindsThePeriodOfSyntheticDataAndKeepsTheRange)
{
    TfrmMain* f = frmMain;
    SOrbitalElements oOrbit{};
    oOrbit.fP = 47.25;
    oOrbit.fT0 = 2451003.0;
    oOrbit.fE = 0.1;
    oOrbit.fOmega = 40.0;
    oOrbit.fA1SinI = 2e7;
    oOrbit.fGamma = -5.0;
    Import(WriteVelocities("rv.txt", 60, 5.123, oOrbit));
    ASSERT_TRUE(f->mniPDM->Enabled());

    // Cancel: nothing searched, nothing stored.
    m_fnPDMDialog = [&]() {
        EXPECT_EQ(frmConfigurePDM->edNumberDataPoints->Text(), "60");
        EXPECT_EQ(frmConfigurePDM->edNumberBins->Text(), "20") << "a third of the points";
        EXPECT_EQ(StrToFloat(frmConfigurePDM->edPeriodFrom->Text()), 20.0);
        EXPECT_EQ(StrToFloat(frmConfigurePDM->edPeriodTo->Text()), 300.0);
        user::Click(frmConfigurePDM->btnCancel);
    };
    user::Choose(f->mniPDM);
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_EQ(Ini().ReadString("PeriodRange", "PeriodMin", "none"), "none");

    // A period that is no number ends the command before the search.
    m_fnPDMDialog = [&]() {
        user::Type(frmConfigurePDM->edPeriodFrom, "ten");
        user::Click(frmConfigurePDM->btnOK);
    };
    user::Choose(f->mniPDM);
    EXPECT_TRUE(m_vMessages.empty());
    EXPECT_EQ(Ini().ReadString("PeriodRange", "PeriodMin", "none"), "none");

    // OK with a narrower range: the period found, and the range kept for the next search.
    m_fnPDMDialog = [&]() {
        user::Type(frmConfigurePDM->edPeriodFrom, "30");
        user::Type(frmConfigurePDM->edPeriodTo, "80");
        user::Click(frmConfigurePDM->btnOK);
    };
    user::Choose(f->mniPDM);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, "PDM Result");
    EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONINFORMATION);
    ASSERT_EQ(m_vMessages[0].sText.substr(0, 4), "T = ");
    // Twenty bins over about 6.4 cycles resolve the period to P^2 / (span x bins), 0.37 days.
    EXPECT_NEAR(StrToFloat(m_vMessages[0].sText.substr(4)), 47.25, 0.37) << m_vMessages[0].sText;
    EXPECT_EQ(Ini().ReadFloat("PeriodRange", "PeriodMin", 0.0), 30.0);
    EXPECT_EQ(Ini().ReadFloat("PeriodRange", "PeriodMax", 0.0), 80.0);

    // The next showing starts from the stored range.
    m_fnPDMDialog = [&]() {
        EXPECT_EQ(StrToFloat(frmConfigurePDM->edPeriodFrom->Text()), 30.0);
        user::Click(frmConfigurePDM->btnCancel);
    };
    user::Choose(f->mniPDM);

    // No phase bin: nothing is searched, so no period is shown as found.
    m_vMessages.clear();
    m_fnPDMDialog = [&]() {
        user::Type(frmConfigurePDM->edNumberBins, "0");
        user::Click(frmConfigurePDM->btnOK);
    };
    user::Choose(f->mniPDM);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, "Error!");
    EXPECT_EQ(Ini().ReadFloat("PeriodRange", "PeriodMin", 0.0), 30.0);
}

TEST_F(MainWindowOrbitTest, FailedExportsAreToldByNameAndKeepTheFolder)
{
    TfrmMain* f = frmMain;
    Import(WriteVelocities("rv.txt", 12, 3.5, TrueOrbit()));
    FitTheOrbit();
    m_vMessages.clear();
    Ini().WriteString("Paths", "ElementsExportPath", "/kept");
    const std::string sBad = m_sFolder + "/no-such-folder/out.txt";
    for (TMenuItem* pItem : {f->mniExportElements, f->mniExportResiduals}) {
        SCOPED_TRACE(pItem->Caption());
        m_vMessages.clear();
        m_qsFiles.push_back(sBad);
        user::Choose(pItem);
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sCaption, "Error!");
        EXPECT_NE(m_vMessages[0].sText.find(sBad), std::string::npos) << m_vMessages[0].sText;
        EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(AnsiString(Ini().ReadString("Paths", "ElementsExportPath", "")), "/kept");
        EXPECT_EQ(m_vDialogs.back().sInitialDir, "/kept");
    }
    // A cancelled dialog writes nothing and says nothing.
    m_vMessages.clear();
    user::Choose(f->mniExportElements);
    EXPECT_TRUE(m_vMessages.empty());
}

// A full disk (a file-size limit below the export's size) is told, and the file that was
// there stays as it was, byte for byte.
TEST_F(MainWindowOrbitTest, ExportsOnAFullDiskKeepTheOldFile)
{
    TfrmMain* f = frmMain;
    Import(WriteVelocities("rv.txt", 12, 3.5, TrueOrbit()));
    FitTheOrbit();
    const std::string sFile = m_sFolder + "/exported.txt";
    const std::string sOld = "earlier;export\r\n";
    for (TMenuItem* pItem : {f->mniExportElements, f->mniExportResiduals}) {
        SCOPED_TRACE(pItem->Caption());
        std::ofstream(sFile, std::ios::binary | std::ios::trunc) << sOld;
        m_vMessages.clear();
        m_qsFiles.push_back(sFile);
        {
            const CFileSizeLimit oLimit(sOld.size() + 2);
            ASSERT_TRUE(oLimit.IsSet());
            user::Choose(pItem);
        }
        ASSERT_EQ(m_vMessages.size(), 1u);
        EXPECT_EQ(m_vMessages[0].sCaption, "Error!");
        EXPECT_NE(m_vMessages[0].sText.find(sFile), std::string::npos) << m_vMessages[0].sText;
        EXPECT_EQ(ReadFile(sFile), sOld);
    }
}

TEST_F(MainWindowOrbitTest, AfterTheProjectIsClosedThereIsNothingToFit)
{
    TfrmMain* f = frmMain;
    Import(WriteVelocities("rv.txt", 12, 3.5, TrueOrbit()));
    FitTheOrbit();
    user::Choose(f->mniClearMatrix);
    ASSERT_EQ(Data().GetArraySize(), 0);
    EXPECT_TRUE(f->mniCalculateElements->Enabled()) << "the fit keeps its parameters";
    const size_t uModal = m_vsModal.size();
    m_vMessages.clear();
    user::Choose(f->mniCalculateElements);
    EXPECT_EQ(m_vsModal.size(), uModal) << "no range dialog";
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "There are no radial velocities to fit.");
    EXPECT_EQ(m_vMessages[0].sCaption, "Warning!");
    EXPECT_FALSE(f->OrbitalElements().IsOptimized()) << "no elements found in no data";
    EXPECT_FALSE(f->mniExportElements->Enabled());
    EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 1), "");
}

// "&Calculate elements" is offered while the table has a row; a table whose rows hold no
// velocity (spectra added with no line identified) gives the fit no point, and the command
// says so instead of showing nothing.
TEST_F(MainWindowOrbitTest, CalculateElementsIsOfferedWhileTheTableHasARowAndTellsWhenThereIsNothingToFit)
{
    struct SCase {
        const char* pcName;
        int iRowsWithout;  // rows without any velocity
        int iRowsWith;     // rows with a velocity on the orbit
        bool bEnabled;
    };
    const SCase aCases[] = {
        {"empty table", 0, 0, false},
        {"rows without a velocity", 2, 0, true},
        {"a single velocity", 0, 1, true},
        {"rows with velocities", 0, 6, true},
        {"rows of both kinds", 2, 6, true},
    };
    COrbitalElements oModel;
    for (const SCase& oCase : aCases) {
        SCOPED_TRACE(oCase.pcName);
        TfrmMain* f = Open();
        CMatrix& oMatrix = TfrmMainProbe::Matrix(f);
        for (int i = 0; i < oCase.iRowsWithout + oCase.iRowsWith; ++i) {
            // Spectra of different lengths: the table tells spectra apart by their intensity sums.
            OpenSpectrum(WriteSpectrum("s" + std::to_string(i) + ".txt", 300 + 10 * i, 6540.0, 0.1));
            CSpectrum* p = TfrmMainProbe::ActiveSpectrum(f);
            ASSERT_NE(p, nullptr);
            const double t = 2451000.0 + 6.5 * i;
            p->SetObservationTime(t);
            if (i < oCase.iRowsWithout)
                oMatrix.AddMeasurement(p);  // no line found: a row without a cell
            else
                oMatrix.AddSingleMeasurement(p, oModel.GetRadialVelocity(t, TrueOrbit()));
        }
        TfrmMainProbe::UpdateMatrixGrid(f);
        long lRows = 0, lColumns = 0;
        oMatrix.GetDimension(lRows, lColumns);
        ASSERT_EQ(lRows, oCase.iRowsWithout + oCase.iRowsWith);
        ASSERT_EQ(Data().GetArraySize(), oCase.iRowsWith);
        EXPECT_EQ(f->mniCalculateElements->Enabled(), oCase.bEnabled);

        // Also a click that reaches a disabled item finds nothing to fail on.
        m_vMessages.clear();
        const size_t uModal = m_vsModal.size();
        f->mniCalculateElementsClick(f);
        if (oCase.iRowsWith == 0) {
            EXPECT_EQ(m_vsModal.size(), uModal) << "no range dialog";
            ASSERT_EQ(m_vMessages.size(), 1u);
            EXPECT_EQ(m_vMessages[0].sText, "There are no radial velocities to fit.");
            EXPECT_EQ(m_vMessages[0].sCaption, "Warning!");
            EXPECT_EQ(m_vMessages[0].iFlags, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_FALSE(f->OrbitalElements().IsOptimized());
            EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 1), "");
        } else {
            ASSERT_EQ(m_vsModal.size(), uModal + 1);
            EXPECT_EQ(m_vsModal.back(), "Determine orbital elements");
            EXPECT_TRUE(f->OrbitalElements().IsOptimized());
            EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 1), FloatToStrF(f->ElementValues().fP, ffFixed, 9, 4));
            for (const SMessage& m : m_vMessages) EXPECT_NE(m.sText, "There are no radial velocities to fit.");
        }
    }
}

// A range kept from an earlier run that is too wide to scan is shown, refused on OK with the
// dialog left open, and searched once corrected; a Cancel after the refusal keeps the file.
TEST_F(MainWindowOrbitTest, AStoredPeriodRangeTooWideToScanIsRefusedUntilCorrected)
{
    TfrmMain* f = frmMain;
    Import(WriteVelocities("rv.txt", 12, 3.5, TrueOrbit()));
    Ini().WriteFloat("PeriodRange", "PeriodMin", 1.0);
    Ini().WriteFloat("PeriodRange", "PeriodMax", 1e300);

    bool bOpenAfterOK = false;
    m_fnPDMDialog = [&]() {
        EXPECT_EQ(StrToFloat(frmConfigurePDM->edPeriodTo->Text()), 1e300);
        user::Click(frmConfigurePDM->btnOK);
        bOpenAfterOK = frmConfigurePDM->Visible();
        user::Click(frmConfigurePDM->btnCancel);
    };
    user::Choose(f->mniPDM);
    EXPECT_TRUE(bOpenAfterOK);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, "Error!");
    EXPECT_NE(m_vMessages[0].sText.find("too wide"), std::string::npos) << m_vMessages[0].sText;
    EXPECT_EQ(Ini().ReadFloat("PeriodRange", "PeriodMax", 0.0), 1e300);

    m_vMessages.clear();
    m_fnPDMDialog = [&]() {
        user::Click(frmConfigurePDM->btnOK);
        bOpenAfterOK = frmConfigurePDM->Visible();
        user::Type(frmConfigurePDM->edPeriodFrom, "5");
        user::Type(frmConfigurePDM->edPeriodTo, "15");
        user::Click(frmConfigurePDM->btnOK);
    };
    user::Choose(f->mniPDM);
    EXPECT_TRUE(bOpenAfterOK);
    ASSERT_EQ(m_vMessages.size(), 2u);
    EXPECT_EQ(m_vMessages[0].sCaption, "Error!");
    EXPECT_EQ(m_vMessages[1].sCaption, "PDM Result");
    EXPECT_EQ(Ini().ReadFloat("PeriodRange", "PeriodMin", 0.0), 5.0);
    EXPECT_EQ(Ini().ReadFloat("PeriodRange", "PeriodMax", 0.0), 15.0);
}

// An OK of the range dialog that finds no orbit (a period of 0 typed as the lower limit: the
// fit ends at its first trial; or a cell refused besides it) leaves the last fit as it was,
// so that the residuals and the curve still come from the elements shown. A fit left found
// with a period of 0 would end every later refresh of the window in a division by zero,
// and the command that refreshes with it.
TEST_F(MainWindowOrbitTest, AnOKThatFindsNoOrbitKeepsTheLastFit)
{
    struct SCase {
        const char* pcName;
        const char* pcA1SinILower;
        bool bRefused;  // the reading is refused with a message; else the fit itself fails
    };
    const SCase aCases[] = {
        {"the fit ends at a period of 0", "1e6", false},
        {"the reading is refused", "99", true},
    };
    TfrmMain* f = frmMain;
    const SCase* pFailing = nullptr;  // the OK to play; none: the fit around the orbit
    bool bOpenAfterOK = false;
    Application->SetModalPlayer([&](TForm* pForm) {
        m_vsModal.push_back(pForm->Caption());
        if (pForm == frmImportConfig) user::Click(frmImportConfig->btnOK);
        if (pForm != frmOrbitalElementRange) return;
        TypeSearchAroundTheOrbit();
        if (pFailing == nullptr) {
            user::Click(frmOrbitalElementRange->btnOK);
            return;
        }
        TypeRangeRow(frmOrbitalElementRange->stgRange, 1, "0", "11", "4");
        user::TypeInCell(frmOrbitalElementRange->stgRange, 1, 5, pFailing->pcA1SinILower);
        m_vMessages.clear();
        user::Click(frmOrbitalElementRange->btnOK);
        bOpenAfterOK = frmOrbitalElementRange->Visible();
        user::Click(frmOrbitalElementRange->btnCancel);
    });
    for (const SCase& oCase : aCases) {
        SCOPED_TRACE(oCase.pcName);
        Import(WriteVelocities("rv.txt", 12, 3.5, TrueOrbit()));
        pFailing = nullptr;
        FitTheOrbit();
        const SOrbitalElements oShown = f->ElementValues();
        const AnsiString sResidual = f->stgResiduals->Cells(3, 1);
        ASSERT_NE(sResidual, "");

        pFailing = &oCase;
        bOpenAfterOK = false;
        user::Choose(f->mniCalculateElements);
        EXPECT_TRUE(bOpenAfterOK);
        EXPECT_EQ(m_vMessages.size(), oCase.bRefused ? 1u : 0u);

        ASSERT_TRUE(f->OrbitalElements().IsOptimized()) << "the last fit stays in force";
        SOrbitalElements oBest;
        ASSERT_NO_THROW(f->OrbitalElements().GetOrbitalElements(oBest));
        EXPECT_EQ(oBest.fP, oShown.fP);
        EXPECT_EQ(oBest.fT0, oShown.fT0);
        EXPECT_EQ(oBest.fA1SinI, oShown.fA1SinI);
        EXPECT_EQ(oBest.fRMS, oShown.fRMS);
        ASSERT_NO_THROW(TfrmMainProbe::UpdateControlStates(f));
        EXPECT_EQ(f->stgResiduals->Cells(3, 1), sResidual) << "the residuals of the elements shown";
    }
}
