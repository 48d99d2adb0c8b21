// The demonstration binary of data/demo measured through the main window from start to end, as
// an observer would: H-alpha of the twelve star spectra added to the table with the time and
// the coordinates typed into the window's dialogs, the project saved, reopened and saved again,
// the orbit fitted through the element range dialog, the period searched, and the velocity
// curve drawn over time and phase.
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "DemoRoad.h"
#include "analysis/PDMClass.h"
#include "analysis/RadialVelocityClass.h"
#include "ui/FormConfigurePDM.h"
#include "ui/FormOrbitalElementRange.h"

#include <iterator>

namespace {

std::string ReadFile(const std::string& sPath)
{
    std::ifstream oIn(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
}

class DemoWholeRoadTest : public DemoRoad {
protected:
    void SetUp() override
    {
        DemoRoad::SetUp();
        frmOrbitalElementRange = new TfrmOrbitalElementRange(nullptr);
        frmConfigurePDM = new TfrmConfigurePDM(nullptr);
    }

    void TearDown() override
    {
        DemoRoad::TearDown();
        delete frmOrbitalElementRange;
        frmOrbitalElementRange = nullptr;
        delete frmConfigurePDM;
        frmConfigurePDM = nullptr;
    }

    // "&Add to measurements" on a star without a time: the time question answered OK and the
    // Julian date of ObservationTimes.txt typed into the time dialog; the target's
    // coordinates, asked for once, typed into their dialog.
    void AddMeasurementAskingTheTime(int iNumber)
    {
        const std::string sTime = ObservationTimeText(iNumber);
        m_qfnPlay.push_back([sTime](TForm* pForm) {
            EXPECT_EQ(pForm, frmTimeStamp);
            user::Click(frmTimeStamp->rabUseJulianDate);
            user::Type(frmTimeStamp->edJulianDate, sTime);
            user::Click(frmTimeStamp->btnOK);
        });
        const bool bAskForTarget = !TfrmMainProbe::Matrix(frmMain).AreObjectCoordinatesSet();
        if (bAskForTarget) {
            m_qfnPlay.push_back([](TForm* pForm) {
                EXPECT_EQ(pForm, frmObjectCoordinates);
                TypeDemoObjectCoordinates();
            });
        }
        const size_t uMessages = m_vMessages.size();
        m_qiAnswers = bAskForTarget ? std::deque<int>{IDOK, IDOK} : std::deque<int>{IDOK};
        user::Click(frmMain->btnAddMeasurement);
        EXPECT_TRUE(m_qfnPlay.empty());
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

    static std::vector<AnsiString> GridCells(TStringGrid* pGrid)
    {
        std::vector<AnsiString> v;
        for (int r = 0; r < pGrid->RowCount(); ++r)
            for (int c = 0; c < pGrid->ColCount(); ++c) v.push_back(pGrid->Cells(c, r));
        return v;
    }

    static void SavePicture(TForm* f, const std::string& sName)
    {
        Application->ProcessMessages();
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
};

}  // namespace

TEST_F(DemoWholeRoadTest, TheDemoBinaryFromTheSpectraToItsOrbitAndPeriod)
{
    TfrmMain* f = Open();
    user::ResizeWindow(f, 1000, 700);
    ASSERT_TRUE(CalibrateWithDemoLamp());
    EnterDemoObserverCoordinates();  // the target's are left for the add-measurement command to ask

    // --- The table: H-alpha of every star, each row in time order.
    std::vector<SDemoSpectrum> vTruth;
    for (int i = 1; i <= DEMO_STARS; ++i) {
        SCOPED_TRACE(StarFile(i));
        vTruth.push_back(DemoSpectrum(i));
        ASSERT_TRUE(MeasureDemoStar(i, false).bMeasured);
        AddMeasurementAskingTheTime(i);
    }
    ASSERT_EQ(Rows(), 12);
    CMatrix& oMatrix = TfrmMainProbe::Matrix(f);
    CRadialVelocity oPlace;
    oPlace.SetGeographicCoordinates(DemoValue("LongitudeDegrees"), DemoValue("LongitudeMinutes"),
                                    DemoValue("LatitudeDegrees"), DemoValue("LatitudeMinutes"));
    oPlace.SetObjectCoordinates(DemoValue("RightAscensionHours"), DemoValue("RightAscensionMinutes"),
                                DemoValue("DeclinationDegrees"), DemoValue("DeclinationMinutes"));
    EXPECT_EQ(oMatrix.CorrectRadialVelocity(0.0L, 2460166.38542L), oPlace.CorrectRadialVelocity(0.0L, 2460166.38542L))
        << "the typed target and observer";
    ASSERT_EQ(f->stgMatrix->RowCount(), 14);
    ASSERT_EQ(f->stgMatrix->ColCount(), 2);
    EXPECT_EQ(f->stgMatrix->Cells(1, 0), "H-alpha");
    EXPECT_EQ(f->stgMatrix->Cells(1, 1), "6562.817");
    const CMeasuredDataArray oMeans = f->OrbitalElements().GetDataArray();
    ASSERT_EQ(oMeans.GetArraySize(), 12);
    for (long r = 0; r < 12; ++r) {
        const SDemoSpectrum& o = vTruth[static_cast<size_t>(r)];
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
    m_qfnPlay.push_back([](TForm*) {
        EXPECT_EQ(frmConfigurePDM->edNumberDataPoints->Text(), "12");
        EXPECT_EQ(frmConfigurePDM->edNumberBins->Text(), "4") << "a third of the points";
        EXPECT_EQ(StrToFloat(frmConfigurePDM->edPeriodFrom->Text()), 20.0);
        EXPECT_EQ(StrToFloat(frmConfigurePDM->edPeriodTo->Text()), 300.0);
        user::Type(frmConfigurePDM->edPeriodFrom, "3");
        user::Type(frmConfigurePDM->edPeriodTo, "5");
        user::Click(frmConfigurePDM->btnOK);
    });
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
    EXPECT_NEAR(StrToFloat(m_vMessages[0].sText.substr(4)), DemoValue("Period"), 0.15) << m_vMessages[0].sText;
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
    m_qfnPlay.push_back([&](TForm*) {
        for (int i = 0; i < 6; ++i) TypeRangeRow(i + 1, aoRange[i].pcLower, aoRange[i].pcUpper, aoRange[i].pcSteps);
        SavePicture(frmOrbitalElementRange, "DemoRoad-range.png");
        user::Click(frmOrbitalElementRange->btnOK);
    });
    ASSERT_TRUE(f->mniCalculateElements->Enabled());
    user::Choose(f->mniCalculateElements);
    ASSERT_TRUE(f->OrbitalElements().IsOptimized());
    EXPECT_TRUE(m_vMessages.empty());
    const SOrbitalElements& oFit = f->ElementValues();
    EXPECT_NEAR(oFit.fP, DemoValue("Period"), 0.03);
    EXPECT_NEAR(oFit.fT0, DemoValue("PeriastronTime"), 0.4);
    EXPECT_NEAR(oFit.fE, DemoValue("Eccentricity"), 0.05);
    EXPECT_NEAR(oFit.fOmega, DemoValue("Omega"), 30.0);
    EXPECT_NEAR(oFit.fK1, DemoValue("SemiAmplitude"), 7.0);
    EXPECT_NEAR(oFit.fGamma, DemoValue("SystemicVelocity"), 4.0);
    EXPECT_LT(oFit.fRMS, 1.0) << "km/s";
    EXPECT_EQ(f->pgcMisc->ActivePage(), f->tbsOrbitalElements);
    EXPECT_EQ(f->stgOrbitalElements1->Cells(1, 1), FloatToStrF(oFit.fP, ffFixed, 9, 4));
    SavePicture(f, "DemoRoad-elements.png");

    // A residual per star, each within the scatter of the H-alpha velocities.
    ASSERT_EQ(f->stgResiduals->RowCount(), 13);
    for (int r = 1; r <= 12; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(f->stgResiduals->Cells(0, r), IntToStr(r));
        EXPECT_EQ(f->stgResiduals->Cells(1, r), FloatToStrF(vTruth[static_cast<size_t>(r - 1)].fJulianDate, ffFixed, 12, 2));
        ASSERT_FALSE(f->stgResiduals->Cells(3, r).empty());
        EXPECT_LT(std::fabs(StrToFloat(f->stgResiduals->Cells(3, r))), 2.0) << "km/s";
    }

    // --- The velocity curve over time, then folded on the fitted period.
    EXPECT_EQ(f->pgcGraph->ActivePage(), f->tbsRVGraph);
    EXPECT_FALSE(f->chbPhasePlot->Checked());
    EXPECT_GT(DrawnPixels(f->imgRVGraph), 200);
    SavePicture(f, "DemoRoad-rv-time.png");
    user::Click(f->chbPhasePlot);
    ASSERT_TRUE(f->chbPhasePlot->Checked());
    EXPECT_GT(DrawnPixels(f->imgRVGraph), 200);
    SavePicture(f, "DemoRoad-rv-phase.png");
    f->pgcMisc->SetActivePage(f->tbsResiduals);
    SavePicture(f, "DemoRoad-residuals.png");
    EXPECT_TRUE(m_vMessages.empty());
}
