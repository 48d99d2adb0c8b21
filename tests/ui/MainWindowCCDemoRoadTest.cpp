// The cross-correlation road on the demo data, as an observer takes it: the lamp calibrates
// the pixel scale, one star spectrum becomes the template, and every star spectrum is
// correlated with it; the velocities in the table must follow the demo orbit.
#include <cstdio>
#include <cstdlib>

#include <QPixmap>
#include <QWidget>

#include "DemoRoad.h"
#include "analysis/CrossCorrelationClass.h"
#include "ui/FormCC.h"

namespace {

class CCDemoRoad : public DemoRoad {
protected:
    void SetUp() override
    {
        DemoRoad::SetUp();
        frmCC = new TfrmCC(nullptr);
    }
    void TearDown() override
    {
        DemoRoad::TearDown();
        delete frmCC;
        frmCC = nullptr;
    }

    // The grid's cell in the column of laboratory line 0 (where correlation rows go) of the
    // row with this observation time; "" when there is none.
    AnsiString Key0CellText(double fJulianDate)
    {
        CMatrix& oMatrix = TfrmMainProbe::Matrix(frmMain);
        double fLine0 = 0;
        char acLine0[CInertialLines::NAME_SIZE] = {};
        if (!oMatrix.GetSpectralLine(0, fLine0, acLine0)) return "";
        long lRows = 0, lColumns = 0;
        oMatrix.GetDimension(lRows, lColumns);
        TStringGrid* pGrid = frmMain->stgMatrix;
        for (int c = 1; c < pGrid->ColCount(); ++c) {
            if (pGrid->Cells(c, 0) != AnsiString(acLine0)) continue;
            for (long r = 0; r < lRows; ++r) {
                const AnsiString sCell = pGrid->Cells(c, static_cast<int>(r) + 2);
                if (oMatrix.GetJulianDate(r) == fJulianDate && !sCell.empty()) return sCell;
            }
        }
        return "";
    }

    void SavePicture(const char* pcFile)
    {
        const std::string sPicture = std::string(TEST_OUTPUT_DIR) + "/" + pcFile;
        std::remove(sPicture.c_str());
        ASSERT_TRUE(frmMain->Handle()->grab().save(QString::fromLocal8Bit(sPicture.c_str()), "PNG"));
        std::printf("main window picture: %s\n", sPicture.c_str());
    }
};

TEST_F(CCDemoRoad, EveryStarCorrelatedWithACalibratedStarGivesTheOrbitVelocityWithin1KmS)
{
    Open();
    ASSERT_TRUE(CalibrateWithDemoLamp());
    EnterDemoCoordinates();

    // The template: the first night's spectrum, calibrated like every star and measured on
    // its H-alpha first. The demo star has no spectrum at rest, so the observer takes one of
    // its own whose velocity the table gives: its lines lie at v_T - c_T (its velocity less
    // its topocentric correction), and the typed "Topocentric correction" t = c_T - v_T makes
    // every run's c - t + v_cc the star's own velocity.
    const int TEMPLATE_STAR = 1;
    const SDemoStar oTemplateStar = MeasureDemoStar(TEMPLATE_STAR);
    ASSERT_TRUE(oTemplateStar.bMeasured);
    const AnsiString sTemplateVelocity = AddToMeasurements();
    ASSERT_FALSE(sTemplateVelocity.empty());
    ASSERT_FALSE(oTemplateStar.sCorrectionText.empty());
    const double fTemplateVelocity = std::atof(sTemplateVelocity.c_str());
    const double fTemplateCorrection = std::atof(oTemplateStar.sCorrectionText.c_str());
    EXPECT_NEAR(fTemplateVelocity, DemoSpectrum(TEMPLATE_STAR).fOrbitVelocity, 1.0) << "its H-alpha";

    // Exported on its calibrated scale and loaded back as the template, through the import dialog.
    const std::string sTemplateFile = m_sFolder + "/Template-Star-01.txt";
    m_qsFiles.push_back(sTemplateFile);
    user::Choose(frmMain->mniSaveSpectrum);
    m_qsFiles.push_back(sTemplateFile);
    user::Choose(frmMain->mniOpenCCTemplate);
    ASSERT_TRUE(frmMain->mniOpenCCParams->Enabled()) << "no template loaded";
    EXPECT_EQ(frmMain->pgcGraph->ActivePage(), frmMain->tbsCCTemplate);

    // The parameters: H-alpha and He I 6678 with continuum on both sides, 4 points per pixel
    // (about 3.2 km/s), shifts up to 60 of them (about 190 km/s), 0.1 km/s.
    char acCorrection[32];
    std::snprintf(acCorrection, sizeof acCorrection, "%.2f", fTemplateCorrection - fTemplateVelocity);
    const std::string sCorrection = acCorrection;
    m_qfnPlay.push_back([sCorrection](TForm* pForm) {
        ASSERT_EQ(pForm, frmCC);
        user::Click(frmCC->rabInputOrlimbex);
        user::Type(frmCC->edOrlimbex, sCorrection);
        user::Type(frmCC->edWavelengthFrom, "6500");
        user::Type(frmCC->edWavelengthTo, "6720");
        user::Type(frmCC->edSupportingPoints, "4");
        user::Type(frmCC->edCorrelationSpan, "60");
        user::Type(frmCC->edResolution, "0.1");
        user::Click(frmCC->btnOK);
    });
    user::Choose(frmMain->mniNewCCParams);
    ASSERT_TRUE(m_qfnPlay.empty()) << "the parameter dialog was not shown";
    EXPECT_NEAR(g_oCrossCorrelation.GetTemplateCorrection(), fTemplateCorrection - fTemplateVelocity, 0.006);

    for (int i = 1; i <= DEMO_STARS; ++i) {
        SCOPED_TRACE(StarFile(i));
        const SDemoSpectrum oTruth = DemoSpectrum(i);
        const SDemoStar oStar = i == TEMPLATE_STAR ? oTemplateStar : MeasureDemoStar(i);
        ASSERT_TRUE(oStar.bMeasured);
        ASSERT_EQ(TfrmMainProbe::ActiveSpectrum(frmMain), oStar.pSpectrum);
        m_vMessages.clear();
        ASSERT_TRUE(frmMain->mniRunCC->Enabled());
        user::PressShortCut(frmMain, ShortCut(VK_F5, 0));
        EXPECT_TRUE(m_vMessages.empty()) << m_vMessages[0].sText;
        EXPECT_EQ(frmMain->pgcGraph->ActivePage(), frmMain->tbsCCFunction);
        const AnsiString sVelocity = Key0CellText(oStar.fJulianDate);
        ASSERT_FALSE(sVelocity.empty()) << "no correlation row";
        std::printf("%s: table %s km/s, orbit %.2f km/s\n", StarFile(i).c_str(), sVelocity.c_str(),
                    oTruth.fOrbitVelocity);
        EXPECT_NEAR(std::atof(sVelocity.c_str()), oTruth.fOrbitVelocity, 1.0)
            << "table " << sVelocity << ", correlation maximum " << g_oCrossCorrelation.GetRadialVelocity();
        if (i == 4) {
            // The three pages as the observer sees them after a run on the demo data.
            const struct {
                TTabSheet* pPage;
                const char* pcFile;
            } aPages[] = {{frmMain->tbsCCTemplate, "CCDemoTemplate.png"},
                          {frmMain->tbsCCDetail, "CCDemoDetail.png"},
                          {frmMain->tbsCCFunction, "CCDemoFunction.png"}};
            for (const auto& p : aPages) {
                user::SelectPage(frmMain->pgcGraph, p.pPage->PageIndex());
                Application->ProcessMessages();
                SavePicture(p.pcFile);
            }
        }
    }
    // One correlation row per star, besides the template's H-alpha row.
    CMatrix& oMatrix = TfrmMainProbe::Matrix(frmMain);
    long lRows = 0, lColumns = 0;
    oMatrix.GetDimension(lRows, lColumns);
    EXPECT_EQ(lRows, DEMO_STARS + 1);

    // The table tidied for the orbit: "Remove from RV table" on the template's spectrum takes
    // its H-alpha row and leaves its correlation row, which is keyed by the correlation function.
    user::ClickItem(frmMain->lsbSpectra, 1);
    ASSERT_EQ(TfrmMainProbe::ActiveSpectrum(frmMain), oTemplateStar.pSpectrum);
    user::MouseUp(frmMain->imgPlot, mbRight, 5, 5);
    user::Choose(frmMain->mniRemoveFromMatrix);
    oMatrix.GetDimension(lRows, lColumns);
    EXPECT_EQ(lRows, DEMO_STARS);
    // (The command also unloads the spectrum: its pointer is not used from here on.)
    for (int c = 1; c < frmMain->stgMatrix->ColCount(); ++c)
        EXPECT_NE(frmMain->stgMatrix->Cells(c, 0), "H-alpha") << "the H-alpha row is still there";
    EXPECT_NEAR(std::atof(Key0CellText(oTemplateStar.fJulianDate).c_str()), fTemplateVelocity, 0.006);
}

}  // namespace
