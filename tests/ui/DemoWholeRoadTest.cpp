// The demonstration binary of data/demo measured through the main window from start to end, as
// an observer would: H-alpha of the twelve star spectra added to the table with the time and
// the coordinates typed into the window's dialogs, the project saved, reopened and saved again,
// the orbit fitted through the element range dialog, the period searched, and the velocity
// curve drawn over time and phase. The first session of README.md is walked step by step, and
// what the windows show on the way is what the README says they show.
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QString>
#include <QWidget>

#include "DemoRoad.h"
#include "analysis/PDMClass.h"
#include "analysis/RadialVelocityClass.h"
#include "ui/FormConfigurePDM.h"
#include "ui/FormOrbitalElementRange.h"

#include <functional>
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

    // A left click into the scroll bar under the plot, right of its box.
    static void ClickRightOfTheBox(TScrollBar* pBar)
    {
        QScrollBar* p = qobject_cast<QScrollBar*>(pBar->Handle());
        ASSERT_NE(p, nullptr);
        const QPoint oAt(p->width() * 7 / 8, p->height() / 2);
        QMouseEvent oPress(QEvent::MouseButtonPress, oAt, p->mapToGlobal(oAt), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(p, &oPress);
        QMouseEvent oRelease(QEvent::MouseButtonRelease, oAt, p->mapToGlobal(oAt), Qt::LeftButton, Qt::NoButton,
                             Qt::NoModifier);
        QApplication::sendEvent(p, &oRelease);
    }

    // The lamp line nearest to the pixel.
    static long LineNear(CSpectrum* pLamp, double fPixel)
    {
        long lBest = -1;
        for (long i = 0; i < pLamp->GetSpectralLineCount(); ++i)
            if (lBest < 0 || std::fabs(pLamp->GetSpectralLineCenter(i) - fPixel) <
                                 std::fabs(pLamp->GetSpectralLineCenter(lBest) - fPixel))
                lBest = i;
        return lBest;
    }

    // "Estimate period (PDM)" from 3 to 5 days with the number of bins the dialog suggests, a
    // third of the points; fnLook sees the dialog as it opens. Its result shows in a message.
    void SearchPeriodFromThreeToFiveDays(TfrmMain* f, const std::function<void()>& fnLook)
    {
        m_qfnPlay.push_back([fnLook](TForm*) {
            fnLook();
            EXPECT_EQ(frmConfigurePDM->edNumberBins->Text(), "4") << "a third of the points";
            user::Type(frmConfigurePDM->edPeriodFrom, "3");
            user::Type(frmConfigurePDM->edPeriodTo, "5");
            user::Click(frmConfigurePDM->btnOK);
        });
        user::Choose(f->mniPDM);
        for (const SMessage& o : m_vMessages) EXPECT_EQ(o.sCaption, "PDM Result");
    }

    // The eight cells of the page "Orbital elements": P, T0, e, omega, a1 sin i, gamma, K1, RMS.
    std::vector<AnsiString> ElementsShown() const
    {
        std::vector<AnsiString> v;
        for (int r = 1; r <= 5; ++r) v.push_back(frmMain->stgOrbitalElements1->Cells(1, r));
        for (int r = 1; r <= 3; ++r) v.push_back(frmMain->stgOrbitalElements2->Cells(1, r));
        return v;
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
    SearchPeriodFromThreeToFiveDays(f, [] {
        EXPECT_EQ(frmConfigurePDM->edNumberDataPoints->Text(), "12");
        EXPECT_EQ(StrToFloat(frmConfigurePDM->edPeriodFrom->Text()), 20.0);
        EXPECT_EQ(StrToFloat(frmConfigurePDM->edPeriodTo->Text()), 300.0);
    });
    ASSERT_EQ(m_vMessages.size(), 1u);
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

TEST_F(DemoWholeRoadTest, TheFirstSessionOfTheReadmeShowsWhatItSays)
{
    TfrmMain* f = Open();
    EnterDemoObserverCoordinates();

    // --- The lamp, its lines found; six presses of "Zoom in", then a click beside the box.
    OpenSpectrum(m_sFolder + "/Neon-lamp.txt");
    CSpectrum* pLamp = TfrmMainProbe::ActiveSpectrum(f);
    ASSERT_NE(pLamp, nullptr);
    user::MouseUp(f->imgPlot, mbRight, 5, 5);
    user::Choose(f->cmniIsReferenceSpectrum);
    user::MouseUp(f->imgPlot, mbRight, 5, 5);
    user::Choose(f->cmniIsEmissionSpectrum);
    SetSearch(LAMP_WIDTH, LAMP_SENSITIVITY);
    user::Click(f->btnGo);
    ASSERT_EQ(pLamp->GetSpectralLineCount(), 26);
    for (int k = 0; k < 6; ++k) user::Click(f->btnZoomIn);
    long lStart = 0, lWidth = 0;
    pLamp->GetRange(lStart, lWidth);
    EXPECT_EQ(lStart, 3735);
    EXPECT_EQ(lStart + lWidth, 4453);
    int iInView = 0;
    for (long i = 0; i < pLamp->GetSpectralLineCount(); ++i)
        iInView += pLamp->GetSpectralLineCenter(i) > lStart && pLamp->GetSpectralLineCenter(i) <= lStart + lWidth;
    EXPECT_EQ(iInView, 4);
    ASSERT_NO_FATAL_FAILURE(ClickRightOfTheBox(f->scbClipping));
    long lMoved = 0, lSameWidth = 0;
    pLamp->GetRange(lMoved, lSameWidth);
    EXPECT_EQ(lSameWidth, lWidth);
    EXPECT_NEAR(static_cast<double>(lMoved - lStart) / lWidth, 0.5, 0.1) << "about half a view";
    ZoomOutFully();

    // --- The eight lamp lines of the README's table, by their pixels and the dialog's rows.
    struct SLampLine {
        double fPixel;
        int iRow;  // of "Set calibration spectral line"
        const char* pcName;
    };
    const SLampLine aoLines[8] = {{251, 1, "Ne I 5400"},   {1875, 2, "Ne I 5852"},  {2940, 9, "Ne I 6143"},
                                  {3904, 16, "Ne I 6402"}, {4947, 20, "Ne I 6678"}, {5910, 22, "Ne I 6929"},
                                  {6309, 23, "Ne I 7032"}, {7909, 26, "Ne I 7439"}};
    for (const SLampLine& o : aoLines) {
        SCOPED_TRACE(o.pcName);
        const long i = LineNear(pLamp, o.fPixel);
        ASSERT_NEAR(pLamp->GetSpectralLineCenter(i), o.fPixel, 1.0);
        ASSERT_TRUE(ClickLine(i, mbRight));
        ASSERT_TRUE(pLamp->IsSpectralLineSelected(i));
        m_qfnPlay.push_back([&o](TForm* pForm) {
            EXPECT_EQ(pForm->Caption(), "Set calibration spectral line");
            TStringGrid* pGrid = frmInertialLineSelect->stgInertialLines;
            EXPECT_EQ(pGrid->RowCount(), 27);
            EXPECT_EQ(pGrid->VisibleRowCount(), 11) << "the lower rows need the scroll bar";
            EXPECT_EQ(pGrid->Cells(0, o.iRow), o.pcName);
            user::ClickCell(pGrid, 0, o.iRow);
            user::Click(frmInertialLineSelect->btkOK);
        });
        user::Choose(f->mniIdentifyInertialLine);
        ClickLine(i, mbLeft);
        EXPECT_FALSE(pLamp->IsSpectralLineSelected(i));
    }
    ZoomOutFully();
    CCalibration& oCalibration = TfrmMainProbe::Calibration(f);
    ASSERT_EQ(oCalibration.GetCalibrationPointCount(), 8);

    // --- Each star calibrated, its H-alpha identified, timed and added; the first add asks for
    // the star's coordinates. The time dialog offers the date typed last time.
    for (int i = 1; i <= DEMO_STARS; ++i) {
        SCOPED_TRACE(StarFile(i));
        const SDemoStar o = MeasureDemoStar(i, false);
        ASSERT_TRUE(o.bMeasured);
        if (i == 1) {
            // The scatter of the eight lines about the polynomial, in angstrom.
            EXPECT_EQ(frmCalibration->edStandardDeviation->Text(), "   0.00216");
            EXPECT_EQ(frmCalibration->edMaxSingleDeviation->Text(), "   0.00302");
        }
        const std::string sTime = ObservationTimeText(i), sLast = i > 1 ? ObservationTimeText(i - 1) : "";
        m_qfnPlay.push_back([sTime, sLast](TForm*) {
            EXPECT_EQ(frmTimeStamp->rabUseJulianDate->Checked(), !sLast.empty());
            EXPECT_EQ(frmTimeStamp->edJulianDate->Text(), sLast);
            user::Click(frmTimeStamp->rabUseJulianDate);
            user::Type(frmTimeStamp->edJulianDate, sTime);
            user::Click(frmTimeStamp->btnOK);
        });
        user::MouseUp(f->imgPlot, mbRight, 5, 5);
        user::Choose(f->mniTimeStamp);
        if (i == 1) {
            m_qfnPlay.push_back([](TForm*) { TypeDemoObjectCoordinates(); });
            m_qiAnswers = {IDOK};
        }
        user::Click(f->btnAddMeasurement);
        EXPECT_TRUE(m_qfnPlay.empty());
        if (i == 1) {
            ASSERT_EQ(m_vMessages.size(), 1u);
            EXPECT_EQ(m_vMessages[0].sCaption, "No object coordinates specified!");
            m_vMessages.clear();
            EXPECT_EQ(HalphaCellText(o.pSpectrum), "-47.82");
        }
    }
    ASSERT_EQ(Rows(), 12);
    EXPECT_TRUE(m_vMessages.empty());

    // --- Three runs of "Calculate elements", each with narrower ranges around the last result.
    struct SRun {
        const char* apcRange[6][3];  // lower, upper, steps of P, T0, e, omega, a1 sin i, gamma
        const char* apcShown[8];     // P, T0, e, omega, a1 sin i, gamma, K1, RMS
    };
    const SRun aoRuns[3] = {
        {{{"4.0", "4.3", "10"}, {"2460163", "2460167", "10"}, {"0", "0.5", "10"}, {"0", "360", "12"},
          {"1e6", "5e6", "10"}, {"-30", "10", "10"}},
         {"4.1331", "2460164.8484", "0.2172", "67.2070", "2.6863E+0006", "-12.4531", "48.4211", "0.5155"}},
        {{{"4.12", "4.15", "10"}, {"2460164.7", "2460165.0", "10"}, {"0.15", "0.3", "10"}, {"50", "80", "10"},
          {"2.5e6", "2.9e6", "10"}, {"-14", "-11", "10"}},
         {"4.1350", "2460164.8181", "0.2100", "65.0000", "2.6879E+0006", "-12.4273", "48.3494", "0.3608"}},
        {{{"4.13", "4.14", "10"}, {"2460164.78", "2460164.86", "10"}, {"0.18", "0.24", "10"}, {"60", "70", "10"},
          {"2.6e6", "2.8e6", "10"}, {"-13", "-12", "10"}},
         {"4.1370", "2460164.8120", "0.2040", "65.0625", "2.6940E+0006", "-12.3656", "48.3733", "0.2612"}},
    };
    for (const SRun& oRun : aoRuns) {
        SCOPED_TRACE(oRun.apcRange[0][0]);
        m_qfnPlay.push_back([&](TForm*) {
            for (int r = 0; r < 6; ++r) TypeRangeRow(r + 1, oRun.apcRange[r][0], oRun.apcRange[r][1], oRun.apcRange[r][2]);
            user::Click(frmOrbitalElementRange->btnOK);
        });
        user::Choose(f->mniCalculateElements);
        EXPECT_TRUE(m_vMessages.empty());
        EXPECT_EQ(ElementsShown(), std::vector<AnsiString>(std::begin(oRun.apcShown), std::end(oRun.apcShown)));
    }

    // --- The period search over 3 to 5 days with the bins it suggests: near the period, not at it.
    SearchPeriodFromThreeToFiveDays(f, [] {});
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0].sText, "T =    4.010");
}
