// The demonstration binary of data/demo measured through the main window from start to end, as
// an observer would: H-alpha of the twelve star spectra added to the table with the time and
// the coordinates typed into the window's dialogs, the project saved, reopened and saved again,
// the orbit fitted through the element range dialog, the period searched, and the velocity
// curve drawn over time and phase.
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "MainWindowSupport.h"
#include "analysis/PDMClass.h"
#include "analysis/RadialVelocityClass.h"
#include "ui/FormConfigurePDM.h"
#include "ui/FormObjectCoordinates.h"
#include "ui/FormOrbitalElementRange.h"
#include "ui/FormSettings.h"
#include "ui/FormTimeStamp.h"

#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>

namespace {

const std::string DEMO = std::string(PROJECT_DATA_DIR) + "/demo/";

// DemoBinary.txt: "Key=Value" lines and one "file;Julian date;orbit velocity;..." line per
// spectrum.
struct SDemoSpectrum {
    std::string sFile;
    std::string sJulianDate;  // as listed, typed so into the time dialog
    double fJulianDate;
    double fOrbitVelocity;  // km/s
};

struct SDemoBinary {
    std::map<std::string, std::string> mValues;
    std::vector<SDemoSpectrum> vSpectra;

    const std::string& Text(const std::string& sKey) const
    {
        static const std::string sNone;
        const auto it = mValues.find(sKey);
        EXPECT_NE(it, mValues.end()) << "no " << sKey << " in DemoBinary.txt";
        return it == mValues.end() ? sNone : it->second;
    }
    double Value(const std::string& sKey) const { return std::strtod(Text(sKey).c_str(), nullptr); }
};

SDemoBinary ReadDemoBinary()
{
    SDemoBinary o;
    std::ifstream in(DEMO + "DemoBinary.txt");
    for (std::string sLine; std::getline(in, sLine);) {
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (sLine.empty() || sLine[0] == '#') continue;
        const size_t uEquals = sLine.find('=');
        if (uEquals != std::string::npos) {
            o.mValues[sLine.substr(0, uEquals)] = sLine.substr(uEquals + 1);
            continue;
        }
        SDemoSpectrum s;
        char acFile[64], acDate[64];
        if (std::sscanf(sLine.c_str(), "%63[^;];%63[^;];%lf", acFile, acDate, &s.fOrbitVelocity) == 3) {
            s.sFile = acFile;
            s.sJulianDate = acDate;
            s.fJulianDate = std::strtod(acDate, nullptr);
            o.vSpectra.push_back(s);
        }
    }
    return o;
}

std::string ReadFile(const std::string& sPath)
{
    std::ifstream oIn(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
}

class DemoWholeRoadTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frmObjectCoordinates = new TfrmObjectCoordinates(nullptr);
        frmSettings = new TfrmSettings(nullptr);
        frmTimeStamp = new TfrmTimeStamp(nullptr);
        frmOrbitalElementRange = new TfrmOrbitalElementRange(nullptr);
        frmConfigurePDM = new TfrmConfigurePDM(nullptr);
        // Each dialog does what the test set for it; the import dialog takes its first settings.
        Application->SetModalPlayer([this](TForm* pForm) {
            m_vsModal.push_back(pForm->Caption());
            const auto it = m_mPlayers.find(pForm);
            if (it != m_mPlayers.end() && it->second) {
                it->second();
            } else if (pForm == frmImportConfig) {
                user::Click(frmImportConfig->btnOK);
            } else {
                ADD_FAILURE() << "no answer for the dialog " << pForm->Caption();
            }
        });
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        for (TForm** pp : std::initializer_list<TForm**>{
                 reinterpret_cast<TForm**>(&frmObjectCoordinates), reinterpret_cast<TForm**>(&frmSettings),
                 reinterpret_cast<TForm**>(&frmTimeStamp), reinterpret_cast<TForm**>(&frmOrbitalElementRange),
                 reinterpret_cast<TForm**>(&frmConfigurePDM)}) {
            delete *pp;
            *pp = nullptr;
        }
    }

    // TEMPORARY: the demo star opened through the window and calibrated with the lamp, its
    // lines found and H-alpha identified, without an observation time.
    void PrepareStar(const std::string& sFile)
    {
        if (m_oLamp.GetCalibrationPointCount() == 0) {
            OpenSpectrum(DEMO + "Neon-lamp.txt");
            CSpectrum* pLamp = TfrmMainProbe::ActiveSpectrum(frmMain);
            ASSERT_NE(pLamp, nullptr);
            pLamp->SetEmissionFlag();
            pLamp->FindSpectralLines(10, 0.05);
            ASSERT_TRUE(m_oLamp.LoadInertialLines((std::string(PROJECT_DATA_DIR) + "/Neon.txt").c_str()));
            ASSERT_EQ(pLamp->GetSpectralLineCount(), m_oLamp.GetNumberSpectralLines());
            for (long i = 0; i < pLamp->GetSpectralLineCount(); ++i) {
                double fLambda = 0.0;
                char acName[32];
                ASSERT_TRUE(m_oLamp.GetSpectralLine(i, fLambda, acName));
                m_oLamp.AddCalibrationPoint(pLamp->GetSpectralLineCenter(i), fLambda);
            }
            m_oLamp.SetCalibrationMode(1);
            bool bReduced = true;
            ASSERT_TRUE(m_oLamp.Fit(bReduced));
        }
        OpenSpectrum(DEMO + sFile);
        CSpectrum* p = TfrmMainProbe::ActiveSpectrum(frmMain);
        ASSERT_NE(p, nullptr);
        const long n = p->GetNumberValues();
        std::vector<double> vX(static_cast<size_t>(n)), vY(static_cast<size_t>(n));
        p->GetValues(n, vX.data(), vY.data());
        ASSERT_TRUE(m_oLamp.CalibrateValues(n, vX.data()));
        p->SetValues(n, vX.data(), vY.data());
        p->FindSpectralLines(30, 0.1);
        CMatrix& oMatrix = TfrmMainProbe::Matrix(frmMain);
        for (long k = 0; k < oMatrix.GetNumberSpectralLines(); ++k) {
            double fLambda = 0.0;
            char acName[32] = {};
            oMatrix.GetSpectralLine(k, fLambda, acName);
            if (std::string(acName) != "H-alpha") continue;
            for (long i = 0; i < p->GetSpectralLineCount(); ++i)
                if (std::fabs(p->GetSpectralLineCenter(i) - fLambda) < 3.0)
                    p->SetSpectralLineIdentification(i, k, fLambda, acName);
        }
    }

    // The observer's place typed into "O&bserver coordinates ...".
    void TypeObserverCoordinates()
    {
        m_mPlayers[frmSettings] = [this]() {
            user::Type(frmSettings->edLongitudeDegree, m_oDemo.Text("LongitudeDegrees"));
            user::Type(frmSettings->edLongitudeMinutes, m_oDemo.Text("LongitudeMinutes"));
            user::Type(frmSettings->edLatitudeDegree, m_oDemo.Text("LatitudeDegrees"));
            user::Type(frmSettings->edLatitudeMinutes, m_oDemo.Text("LatitudeMinutes"));
            user::Click(frmSettings->btkOK);
        };
        user::Choose(frmMain->mniObserverCoordinates);
    }

    // "&Add to measurements" on a spectrum without a time: the time question answered OK and
    // the listed Julian date typed into the time dialog; the target's coordinates, asked for
    // once, typed into their dialog.
    void AddMeasurement(const SDemoSpectrum& oSpectrum)
    {
        m_mPlayers[frmTimeStamp] = [this, oSpectrum]() {
            user::Click(frmTimeStamp->rabUseJulianDate);
            user::Type(frmTimeStamp->edJulianDate, oSpectrum.sJulianDate);
            user::Click(frmTimeStamp->btnOK);
        };
        m_mPlayers[frmObjectCoordinates] = [this]() {
            user::Type(frmObjectCoordinates->edRightAscensionHours, m_oDemo.Text("RightAscensionHours"));
            user::Type(frmObjectCoordinates->edRightAscensionMinutes, m_oDemo.Text("RightAscensionMinutes"));
            user::Type(frmObjectCoordinates->edDeclinationDegrees, m_oDemo.Text("DeclinationDegrees"));
            user::Type(frmObjectCoordinates->edDeclinationMinutes, m_oDemo.Text("DeclinationMinutes"));
            user::Click(frmObjectCoordinates->btkOK);
        };
        const bool bAskForTarget = !TfrmMainProbe::Matrix(frmMain).AreObjectCoordinatesSet();
        const size_t uMessages = m_vMessages.size();
        m_qiAnswers = bAskForTarget ? std::deque<int>{IDOK, IDOK} : std::deque<int>{IDOK};
        user::Click(frmMain->btnAddMeasurement);
        ASSERT_EQ(m_vMessages.size(), uMessages + (bAskForTarget ? 2 : 1));
        EXPECT_EQ(m_vMessages[uMessages].sCaption, "No time stamp specified!");
        if (bAskForTarget) {
            EXPECT_EQ(m_vMessages[uMessages + 1].sCaption, "No object coordinates specified!");
        }
    }

    long Rows() const
    {
        long lRows = 0, lColumns = 0;
        TfrmMainProbe::Matrix(frmMain).GetDimension(lRows, lColumns);
        return lRows;
    }

    std::vector<AnsiString> GridCells(TStringGrid* pGrid) const
    {
        std::vector<AnsiString> v;
        for (int r = 0; r < pGrid->RowCount(); ++r)
            for (int c = 0; c < pGrid->ColCount(); ++c) v.push_back(pGrid->Cells(c, r));
        return v;
    }

    static void SavePicture(TfrmMain* f, const std::string& sName)
    {
        const std::string sFile = std::string(TEST_OUTPUT_DIR) + "/" + sName;
        const QPixmap oPicture = f->Handle()->grab();
        ASSERT_FALSE(oPicture.isNull());
        ASSERT_TRUE(oPicture.save(QString::fromLocal8Bit(sFile.c_str()), "PNG"));
    }

    void TypeRangeRow(int iRow, const char* pcLower, const char* pcUpper, const char* pcSteps)
    {
        TStringGrid* pGrid = frmOrbitalElementRange->stgRange;
        user::TypeInCell(pGrid, 1, iRow, pcLower);
        user::TypeInCell(pGrid, 2, iRow, pcUpper);
        user::TypeInCell(pGrid, 3, iRow, pcSteps);
    }

    SDemoBinary m_oDemo = ReadDemoBinary();
    std::map<TForm*, std::function<void()>> m_mPlayers;
    CCalibration m_oLamp;
};

}  // namespace

TEST_F(DemoWholeRoadTest, TheDemoBinaryFromTheSpectraToItsOrbitAndPeriod)
{
    ASSERT_EQ(m_oDemo.vSpectra.size(), 12u);
    ProvideLineLists();
    TfrmMain* f = Open();
    user::ResizeWindow(f, 1000, 700);
    TypeObserverCoordinates();

    // --- The table: one row of H-alpha per star, in time order.
    for (const SDemoSpectrum& o : m_oDemo.vSpectra) {
        SCOPED_TRACE(o.sFile);
        PrepareStar(o.sFile);
        AddMeasurement(o);
    }
    ASSERT_EQ(Rows(), 12);
    CMatrix& oMatrix = TfrmMainProbe::Matrix(f);
    CRadialVelocity oPlace;
    oPlace.SetGeographicCoordinates(m_oDemo.Value("LongitudeDegrees"), m_oDemo.Value("LongitudeMinutes"),
                                    m_oDemo.Value("LatitudeDegrees"), m_oDemo.Value("LatitudeMinutes"));
    oPlace.SetObjectCoordinates(m_oDemo.Value("RightAscensionHours"), m_oDemo.Value("RightAscensionMinutes"),
                                m_oDemo.Value("DeclinationDegrees"), m_oDemo.Value("DeclinationMinutes"));
    EXPECT_EQ(oMatrix.CorrectRadialVelocity(0.0L, 2460166.38542L), oPlace.CorrectRadialVelocity(0.0L, 2460166.38542L))
        << "the typed target and observer";
    ASSERT_EQ(f->stgMatrix->RowCount(), 14);
    ASSERT_EQ(f->stgMatrix->ColCount(), 2);
    EXPECT_EQ(f->stgMatrix->Cells(1, 0), "H-alpha");
    EXPECT_EQ(f->stgMatrix->Cells(1, 1), "6562.817");
    const CMeasuredDataArray oMeans = f->OrbitalElements().GetDataArray();
    ASSERT_EQ(oMeans.GetArraySize(), 12);
    for (long r = 0; r < 12; ++r) {
        const SDemoSpectrum& o = m_oDemo.vSpectra[static_cast<size_t>(r)];
        SCOPED_TRACE(o.sFile);
        EXPECT_EQ(oMatrix.GetJulianDate(r), o.fJulianDate) << "the typed Julian date";
        EXPECT_EQ(oMeans.GetX(r), o.fJulianDate);
        EXPECT_NEAR(oMeans.GetY(r), o.fOrbitVelocity, 1.0) << "km/s, H-alpha against the orbit";
        EXPECT_EQ(f->stgMatrix->Cells(1, static_cast<int>(r) + 2), Format("%6.2f", oMeans.GetY(r)));
    }
    f->pgcMisc->SetActivePage(f->tbsMatrix);
    SavePicture(f, "DemoRoad-table.png");

    // --- The project saved, closed, reopened and saved again: the same grid, the same bytes.
    const std::string sFirst = m_sFolder + "/demo.mtx", sSecond = m_sFolder + "/demo-again.mtx";
    const std::vector<AnsiString> vsCells = GridCells(f->stgMatrix);
    m_qsFiles = {AnsiString(sFirst)};
    user::Choose(f->mniSaveMatrix);
    ASSERT_TRUE(oMatrix.IsSaved());
    m_vMessages.clear();
    user::Choose(f->mniClearMatrix);
    EXPECT_EQ(Rows(), 0);
    m_qsFiles = {AnsiString(sFirst)};
    user::Choose(f->mniLoadMatrix);
    ASSERT_EQ(Rows(), 12);
    EXPECT_EQ(GridCells(f->stgMatrix), vsCells);
    m_qsFiles = {AnsiString(sSecond)};
    user::Choose(f->mniSaveMatrix);
    const std::string sBytes = ReadFile(sFirst);
    EXPECT_FALSE(sBytes.empty());
    EXPECT_TRUE(ReadFile(sSecond) == sBytes) << "the reopened project is saved byte for byte as it was";
    EXPECT_TRUE(m_vMessages.empty());
    const CMeasuredDataArray oReopened = f->OrbitalElements().GetDataArray();
    ASSERT_EQ(oReopened.GetArraySize(), 12);
    for (long r = 0; r < 12; ++r) {
        EXPECT_EQ(oReopened.GetX(r), oMeans.GetX(r));
        EXPECT_EQ(oReopened.GetY(r), oMeans.GetY(r));
    }

    // --- The period search over 3 to 5 days, starting from its own range of 20 to 300 days.
    ASSERT_TRUE(f->mniPDM->Enabled());
    m_mPlayers[frmConfigurePDM] = [this]() {
        EXPECT_EQ(frmConfigurePDM->edNumberDataPoints->Text(), "12");
        EXPECT_EQ(frmConfigurePDM->edNumberBins->Text(), "4") << "a third of the points";
        EXPECT_EQ(StrToFloat(frmConfigurePDM->edPeriodFrom->Text()), 20.0);
        EXPECT_EQ(StrToFloat(frmConfigurePDM->edPeriodTo->Text()), 300.0);
        user::Type(frmConfigurePDM->edPeriodFrom, "3");
        user::Type(frmConfigurePDM->edPeriodTo, "5");
        user::Click(frmConfigurePDM->btnOK);
    };
    user::Choose(f->mniPDM);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sCaption, "PDM Result");
    ASSERT_EQ(m_vMessages[0].sText.substr(0, 4), "T = ");
    // What the model finds on the table's means with the suggested bins and the typed range.
    CPDM oPDM;
    oPDM.SetDataArray(oMeans);
    oPDM.SetPeriodRange(4, 4.0, 3.0, 5.0);
    oPDM.SetNumberBins(4);
    oPDM.SetNumberParameters(1);
    ASSERT_TRUE(oPDM.ScanPeriods());
    double fModelPeriod = 0.0;
    oPDM.GetPeriod(fModelPeriod);
    EXPECT_EQ(m_vMessages[0].sText, Format("T = %8.3f", fModelPeriod));
    // Twelve points in four bins over 43 days resolve the period to about P^2 / (span x bins),
    // 0.1 days; the orbit fit below refines it.
    EXPECT_NEAR(StrToFloat(m_vMessages[0].sText.substr(4)), m_oDemo.Value("Period"), 0.15) << m_vMessages[0].sText;
    m_vMessages.clear();

    // --- The orbit through "&Calculate elements": a grid around the orbit the observer expects.
    struct SRangeRow {
        const char* pcLower;
        const char* pcUpper;
        const char* pcSteps;
    };
    const SRangeRow aoRange[6] = {
        {"4.0", "4.3", "10"},              // P, days: step 0.03
        {"2460163", "2460167", "10"},      // T0: step 0.4 days, about one period
        {"0", "0.5", "10"},                // e: step 0.05
        {"0", "360", "12"},                // omega, degrees: step 30
        {"1e6", "5e6", "10"},              // a1 sin i, km: step 4e5 (7 km/s of K1)
        {"-30", "10", "10"},               // gamma, km/s: step 4
    };
    m_mPlayers[frmOrbitalElementRange] = [&]() {
        for (int i = 0; i < 6; ++i) TypeRangeRow(i + 1, aoRange[i].pcLower, aoRange[i].pcUpper, aoRange[i].pcSteps);
        user::Click(frmOrbitalElementRange->btnOK);
    };
    ASSERT_TRUE(f->mniCalculateElements->Enabled());
    user::Choose(f->mniCalculateElements);
    ASSERT_TRUE(f->OrbitalElements().IsOptimized());
    EXPECT_TRUE(m_vMessages.empty());
    const SOrbitalElements& oFit = f->ElementValues();
    EXPECT_NEAR(oFit.fP, m_oDemo.Value("Period"), 0.03);
    EXPECT_NEAR(oFit.fT0, m_oDemo.Value("PeriastronTime"), 0.4);
    EXPECT_NEAR(oFit.fE, m_oDemo.Value("Eccentricity"), 0.05);
    EXPECT_NEAR(oFit.fOmega, m_oDemo.Value("Omega"), 30.0);
    EXPECT_NEAR(oFit.fK1, m_oDemo.Value("SemiAmplitude"), 7.0);
    EXPECT_NEAR(oFit.fGamma, m_oDemo.Value("SystemicVelocity"), 4.0);
    EXPECT_LT(oFit.fRMS, 1.0) << "km/s";
    EXPECT_EQ(f->pgcMisc->ActivePage(), f->tbsOrbitalElements);
    EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 1), FloatToStrF(oFit.fP, ffFixed, 9, 4));
    SavePicture(f, "DemoRoad-elements.png");

    // --- The velocity curve over time, then folded on the fitted period.
    EXPECT_EQ(f->pgcGraph->ActivePage(), f->tbsRVGraph);
    EXPECT_FALSE(f->chbPhasePlot->Checked());
    EXPECT_GT(DrawnPixels(f->imgRVGraph), 200);
    SavePicture(f, "DemoRoad-rv-time.png");
    user::Click(f->chbPhasePlot);
    ASSERT_TRUE(f->chbPhasePlot->Checked());
    EXPECT_GT(DrawnPixels(f->imgRVGraph), 200);
    SavePicture(f, "DemoRoad-rv-phase.png");
    EXPECT_TRUE(m_vMessages.empty());
}
