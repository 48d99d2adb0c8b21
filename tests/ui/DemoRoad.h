// The demo data of data/demo/ driven through the main window as an observer would: the neon
// lamp becomes the calibration, and each star spectrum is calibrated, its H-alpha found,
// identified and timed. Every step goes through the window's own controls, menus and dialogs
// (the dialogs answered by the modal player), so a test built on this fixture checks the
// whole road, not the model alone.
//
//   TEST_F(DemoRoad, ...) {
//       Open();
//       ASSERT_TRUE(CalibrateWithDemoLamp());
//       EnterDemoCoordinates();
//       const SDemoStar o = MeasureDemoStar(3);
//       const AnsiString sVelocity = AddToMeasurements();
//   }
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "MainWindowSupport.h"
#include "ui/FormCalibrate.h"
#include "ui/FormInertialLineSelect.h"
#include "ui/FormMiscSettings.h"
#include "ui/FormObjectCoordinates.h"
#include "ui/FormSettings.h"
#include "ui/FormTimeStamp.h"

// One spectrum of DemoBinary.txt's table (velocities in km/s).
struct SDemoSpectrum {
    std::string sFile;
    double fJulianDate = 0;        // universal time, days
    double fOrbitVelocity = 0;     // the star's velocity on its orbit: what the corrected velocity must give
    double fCorrection = 0;        // the topocentric correction Tombasil adds
    double fObservedVelocity = 0;  // the velocity at the observer (orbit velocity - correction)
};

// What the road through one star spectrum gave.
struct SDemoStar {
    bool bMeasured = false;            // every step went through
    CSpectrum* pSpectrum = nullptr;    // the star, the window's active spectrum
    long lHalpha = -1;                 // the index of its H-alpha line, selected
    double fCenter = 0;                // its centre on the calibrated scale (angstrom)
    AnsiString sSelectedLineText;      // the status bar's text of the selected line
    double fJulianDate = 0;            // the observation time the spectrum now holds
    AnsiString sStandardDeviation;     // the calibration dialog's "Standard Deviation"
    AnsiString sCorrectionText;        // the window's topocentric correction (km/s), once coordinates are set
};

class DemoRoad : public MainWindowTest {
protected:
    // The search settings of the demo data in slider units, typed into the edits: the lamp
    // with width 3 (10 samples) and sensitivity 10 (0.045), the star with width 13 (30
    // samples) and sensitivity 13 (0.13).
    static constexpr const char* LAMP_WIDTH = "3";
    static constexpr const char* LAMP_SENSITIVITY = "10";
    static constexpr const char* STAR_WIDTH = "13";
    static constexpr const char* STAR_SENSITIVITY = "13";
    static constexpr long DEMO_STARS = 12;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        frmTimeStamp = new TfrmTimeStamp(nullptr);
        frmCalibration = new TfrmCalibration(nullptr);
        frmInertialLineSelect = new TfrmInertialLineSelect(nullptr);
        frmMiscSettings = new TfrmMiscSettings(nullptr);
        frmObjectCoordinates = new TfrmObjectCoordinates(nullptr);
        frmSettings = new TfrmSettings(nullptr);
        // The import dialog keeps the pixel numbers and confirms; every other dialog plays
        // what the road queued for it (a dialog with nothing queued is closed untouched).
        Application->SetModalPlayer([this](TForm* pForm) {
            m_vsModal.push_back(pForm->Caption());
            if (pForm == frmImportConfig) {
                if (frmImportConfig->chbNmAngstromConversion->Checked())
                    user::Click(frmImportConfig->chbNmAngstromConversion);
                user::Click(frmImportConfig->btnOK);
                return;
            }
            if (m_qfnPlay.empty()) return;
            auto fn = m_qfnPlay.front();
            m_qfnPlay.pop_front();
            fn(pForm);
        });
        ProvideLineLists();
        for (const char* pc : {"Neon-lamp.txt", "ObservationTimes.txt", "DemoBinary.txt"})
            CopyFile(DemoFolder() + pc, pc);
        for (int i = 1; i <= DEMO_STARS; ++i) CopyFile(DemoFolder() + StarFile(i), StarFile(i));
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        // Each through its own type: the time dialog has a second base beside TForm, so its
        // pointer is not to be read as a TForm pointer.
        DeleteDialog(frmTimeStamp);
        DeleteDialog(frmCalibration);
        DeleteDialog(frmInertialLineSelect);
        DeleteDialog(frmMiscSettings);
        DeleteDialog(frmObjectCoordinates);
        DeleteDialog(frmSettings);
    }

    template <class T>
    static void DeleteDialog(T*& pDialog)
    {
        delete pDialog;
        pDialog = nullptr;
    }

    static std::string DemoFolder() { return std::string(PROJECT_DATA_DIR) + "/demo/"; }
    static std::string StarFile(int iNumber)
    {
        char ac[32];
        std::snprintf(ac, sizeof ac, "Star-%02d.txt", iNumber);
        return ac;
    }

    // A value of DemoBinary.txt ("Period", "HalphaLaboratory", ...); 0 when absent.
    static double DemoValue(const std::string& sKey)
    {
        std::ifstream oIn(DemoFolder() + "DemoBinary.txt");
        for (std::string s; std::getline(oIn, s);) {
            if (!s.empty() && s.back() == '\r') s.pop_back();
            if (s.compare(0, sKey.size() + 1, sKey + "=") == 0) return std::strtod(s.c_str() + sKey.size() + 1, nullptr);
        }
        ADD_FAILURE() << sKey << " not in DemoBinary.txt";
        return 0;
    }

    // The row of Star-NN.txt in DemoBinary.txt (iNumber 1 .. 12).
    static SDemoSpectrum DemoSpectrum(int iNumber)
    {
        SDemoSpectrum o;
        const std::string sFile = StarFile(iNumber);
        std::ifstream oIn(DemoFolder() + "DemoBinary.txt");
        for (std::string s; std::getline(oIn, s);) {
            if (s.compare(0, sFile.size() + 1, sFile + ";") != 0) continue;
            o.sFile = sFile;
            std::sscanf(s.c_str() + sFile.size() + 1, "%lf;%lf;%lf;%lf", &o.fJulianDate, &o.fOrbitVelocity,
                        &o.fCorrection, &o.fObservedVelocity);
            return o;
        }
        ADD_FAILURE() << sFile << " not in DemoBinary.txt";
        return o;
    }

    // The Julian date of Star-NN.txt as ObservationTimes.txt gives it, the text the observer types.
    static std::string ObservationTimeText(int iNumber)
    {
        const std::string sFile = StarFile(iNumber);
        std::ifstream oIn(DemoFolder() + "ObservationTimes.txt");
        for (std::string s; std::getline(oIn, s);) {
            if (!s.empty() && s.back() == '\r') s.pop_back();
            if (s.compare(0, sFile.size() + 1, sFile + ";") == 0) return s.substr(sFile.size() + 1);
        }
        ADD_FAILURE() << sFile << " not in ObservationTimes.txt";
        return "";
    }

    // The search width and sensitivity typed into their edits (slider units); the
    // sensitivity edit moves its slider when it loses the focus.
    void SetSearch(const AnsiString& sWidth, const AnsiString& sSensitivity)
    {
        user::Type(frmMain->edWidth, sWidth);
        user::Type(frmMain->edSensitivity, sSensitivity);
        user::Focus(frmMain->trbSensitivity);
    }

    // Clicks line i of the active spectrum on the plot with the button (the right one opens
    // the pop-up menu). A line too narrow to be hit is brought into reach with the zoom and
    // the scroll bar, as the observer would. False when no pixel reaches it.
    bool ClickLine(long i, TMouseButton eButton)
    {
        CSpectrum* p = TfrmMainProbe::ActiveSpectrum(frmMain);
        if (p == nullptr || i < 0 || i >= p->GetSpectralLineCount()) return false;
        for (int iZoom = 0; iZoom <= 12; ++iZoom) {
            if (iZoom > 0) {
                user::Click(frmMain->btnZoomIn);
                CenterOn(p->GetSpectralLineCenter(i));
            }
            const int x = PixelOfLine(i);
            if (x >= 0) {
                user::MouseUp(frmMain->imgPlot, eButton, x, frmMain->imgPlot->Height() / 2);
                return true;
            }
        }
        return false;
    }

    // The whole spectrum in view again.
    void ZoomOutFully()
    {
        CSpectrum* p = TfrmMainProbe::ActiveSpectrum(frmMain);
        for (int k = 0; k < 20 && p != nullptr; ++k) {
            long lStart = 0, lWidth = 0;
            p->GetRange(lStart, lWidth);
            if (lWidth >= p->GetNumberValues()) return;
            user::Click(frmMain->btnZoomOut);
        }
    }

    // The lamp opened, marked as a reference and emission spectrum, its lines found and each
    // one identified through "Identify inertial line ..." with the line of Neon.asc nearest
    // to where the demo's dispersion puts it: the calibration then holds one point per lamp
    // line. True when every line of Neon.asc became a calibration point.
    bool CalibrateWithDemoLamp()
    {
        OpenSpectrum(m_sFolder + "/Neon-lamp.txt");
        CSpectrum* pLamp = TfrmMainProbe::ActiveSpectrum(frmMain);
        if (pLamp == nullptr) {
            ADD_FAILURE() << "the lamp did not open";
            return false;
        }
        user::MouseUp(frmMain->imgPlot, mbRight, 5, 5);
        user::Choose(frmMain->cmniIsReferenceSpectrum);
        user::MouseUp(frmMain->imgPlot, mbRight, 5, 5);
        user::Choose(frmMain->cmniIsEmissionSpectrum);
        EXPECT_TRUE(pLamp->IsReferenceSpectrum());
        EXPECT_TRUE(pLamp->IsEmissionSpectrum());
        SetSearch(LAMP_WIDTH, LAMP_SENSITIVITY);
        user::Click(frmMain->btnGo);

        CCalibration& oCalibration = TfrmMainProbe::Calibration(frmMain);
        const double fD0 = DemoValue("Dispersion0"), fD1 = DemoValue("Dispersion1"), fD2 = DemoValue("Dispersion2");
        m_lLampLines = pLamp->GetSpectralLineCount();
        for (long i = 0; i < m_lLampLines; ++i) {
            const double x = pLamp->GetSpectralLineCenter(i);
            const long lRow = NearestLineRow(oCalibration, fD0 + fD1 * x + fD2 * x * x, 2.0);
            if (lRow < 0) continue;  // no neon line there: the observer leaves it
            if (!ClickLine(i, mbRight) || !pLamp->IsSpectralLineSelected(i)) {
                ADD_FAILURE() << "lamp line " << i << " at pixel " << x << " cannot be selected";
                continue;
            }
            m_qfnPlay.push_back([lRow](TForm*) {
                user::ClickCell(frmInertialLineSelect->stgInertialLines, 0, static_cast<int>(lRow));
                user::Click(frmInertialLineSelect->btkOK);
            });
            user::Choose(frmMain->mniIdentifyInertialLine);
            // Deselected again, so that the next right click selects only the next line.
            if (pLamp->IsSpectralLineSelected(i)) ClickLine(i, mbLeft);
        }
        ZoomOutFully();
        return oCalibration.GetCalibrationPointCount() == oCalibration.GetNumberSpectralLines() &&
               oCalibration.GetNumberSpectralLines() > 0;
    }

    // The observer's and the star's coordinates of DemoBinary.txt typed into "O&bserver
    // coordinates ..." and "&Object coordinates ...".
    void EnterDemoCoordinates()
    {
        EnterDemoObserverCoordinates();
        m_qfnPlay.push_back([](TForm*) { TypeDemoObjectCoordinates(); });
        user::Choose(frmMain->mniObjectCoordinates);
    }

    void EnterDemoObserverCoordinates()
    {
        m_qfnPlay.push_back([](TForm*) {
            user::Type(frmSettings->edLongitudeDegree, FloatToStr(DemoValue("LongitudeDegrees")));
            user::Type(frmSettings->edLongitudeMinutes, FloatToStr(DemoValue("LongitudeMinutes")));
            user::Type(frmSettings->edLatitudeDegree, FloatToStr(DemoValue("LatitudeDegrees")));
            user::Type(frmSettings->edLatitudeMinutes, FloatToStr(DemoValue("LatitudeMinutes")));
            user::Click(frmSettings->btkOK);
        });
        user::Choose(frmMain->mniObserverCoordinates);
    }

    // The star's coordinates typed into the shown object-coordinates dialog, and OK.
    static void TypeDemoObjectCoordinates()
    {
        user::Type(frmObjectCoordinates->edRightAscensionHours, FloatToStr(DemoValue("RightAscensionHours")));
        user::Type(frmObjectCoordinates->edRightAscensionMinutes, FloatToStr(DemoValue("RightAscensionMinutes")));
        user::Type(frmObjectCoordinates->edDeclinationDegrees, FloatToStr(DemoValue("DeclinationDegrees")));
        user::Type(frmObjectCoordinates->edDeclinationMinutes, FloatToStr(DemoValue("DeclinationMinutes")));
        user::Click(frmObjectCoordinates->btkOK);
    }

    // Star-NN.txt (iNumber 1 .. 12) opened and calibrated through "Calibrate ..." (a
    // polynomial of order 2, "C&alibrate", "&OK"); its lines found; H-alpha selected with a
    // right click and identified with the nearest laboratory line (which must be LinesX.txt's
    // H-alpha); its observation time typed as the Julian date of ObservationTimes.txt, unless
    // bTimeStamp is false (the add-measurement command then asks for it).
    // Call after CalibrateWithDemoLamp.
    SDemoStar MeasureDemoStar(int iNumber, bool bTimeStamp = true)
    {
        SDemoStar o;
        const int iSpectra = frmMain->lsbSpectra->Items()->Count();
        OpenSpectrum(m_sFolder + "/" + StarFile(iNumber));
        o.pSpectrum = TfrmMainProbe::ActiveSpectrum(frmMain);
        if (o.pSpectrum == nullptr || frmMain->lsbSpectra->Items()->Count() != iSpectra + 1) {
            ADD_FAILURE() << StarFile(iNumber) << " did not open";
            return o;
        }
        const double fFirstPixel = FirstX(o.pSpectrum);

        // Calibration.
        m_qfnPlay.push_back([&o](TForm*) {
            if (!frmCalibration->rabPolynomialRegression->Checked())
                user::Click(frmCalibration->rabPolynomialRegression);
            user::Type(frmCalibration->edOrder, "2");
            user::Click(frmCalibration->btnCalibrate);
            o.sStandardDeviation = frmCalibration->edStandardDeviation->Text();
            user::Click(frmCalibration->btnOK);
        });
        user::MouseUp(frmMain->imgPlot, mbRight, 5, 5);
        user::Choose(frmMain->mniCalibrate);
        if (FirstX(o.pSpectrum) == fFirstPixel) {
            ADD_FAILURE() << StarFile(iNumber) << " was not calibrated";
            m_qfnPlay.clear();
            return o;
        }

        // H-alpha.
        SetSearch(STAR_WIDTH, STAR_SENSITIVITY);
        user::Click(frmMain->btnGo);
        const double fHalpha = DemoValue("HalphaLaboratory");
        for (long i = 0; i < o.pSpectrum->GetSpectralLineCount(); ++i)
            if (std::fabs(o.pSpectrum->GetSpectralLineCenter(i) - fHalpha) < 3.0) o.lHalpha = i;
        if (o.lHalpha < 0 || !ClickLine(o.lHalpha, mbRight) || !o.pSpectrum->IsSpectralLineSelected(o.lHalpha)) {
            ADD_FAILURE() << "H-alpha of " << StarFile(iNumber) << " not found or not selected";
            return o;
        }
        EXPECT_EQ(frmMain->mniIdentifyWithSpecial->Caption(), "Identify with H-alpha (" + FloatToStr(fHalpha) + ")");
        user::Choose(frmMain->mniIdentifyWithSpecial);
        long lIndex = -1;
        double fWavelength = 0;
        char acName[CInertialLines::NAME_SIZE] = {};
        long lCount = 0;
        o.pSpectrum->GetSpectralLineIdentification(o.lHalpha, lIndex, fWavelength, acName, lCount);
        if (std::string(acName) != "H-alpha") {
            ADD_FAILURE() << "identified with " << acName;
            return o;
        }

        // The observation time.
        if (!bTimeStamp) {
            o.fCenter = o.pSpectrum->GetSpectralLineCenter(o.lHalpha);
            o.bMeasured = true;
            return o;
        }
        const std::string sTime = ObservationTimeText(iNumber);
        m_qfnPlay.push_back([sTime](TForm*) {
            user::Click(frmTimeStamp->rabUseJulianDate);
            user::Type(frmTimeStamp->edJulianDate, sTime);
            user::Click(frmTimeStamp->btnOK);
        });
        user::Choose(frmMain->mniTimeStamp);
        if (!o.pSpectrum->GetObservationTime(o.fJulianDate)) {
            ADD_FAILURE() << "no observation time";
            return o;
        }

        TfrmMainProbe::ShowSelectedLineInfo(frmMain);
        o.sSelectedLineText = Panel(frmMain->stbProvideStateInformation, 1);
        o.fCenter = o.pSpectrum->GetSpectralLineCenter(o.lHalpha);
        o.sCorrectionText = Panel(frmMain->stbOrlimb, 1);
        o.bMeasured = true;
        return o;
    }

    // "&Add to measurements" for the active spectrum; the text the table's grid shows in the
    // H-alpha column of its row ("" when there is none).
    AnsiString AddToMeasurements()
    {
        user::Choose(frmMain->mniAddToMatrix);
        return HalphaCellText(TfrmMainProbe::ActiveSpectrum(frmMain));
    }

    // The grid's H-alpha cell of the spectrum's row, found by its observation time.
    AnsiString HalphaCellText(CSpectrum* pSpectrum)
    {
        double fJulianDate = 0;
        if (pSpectrum == nullptr || !pSpectrum->GetObservationTime(fJulianDate)) return "";
        CMatrix& oMatrix = TfrmMainProbe::Matrix(frmMain);
        long lRows = 0, lColumns = 0;
        oMatrix.GetDimension(lRows, lColumns);
        TStringGrid* pGrid = frmMain->stgMatrix;
        for (int c = 1; c < pGrid->ColCount(); ++c) {
            if (pGrid->Cells(c, 0) != "H-alpha") continue;
            for (long r = 0; r < lRows; ++r)
                if (oMatrix.GetJulianDate(r) == fJulianDate) return pGrid->Cells(c, static_cast<int>(r) + 2);
        }
        return "";
    }

    std::deque<std::function<void(TForm*)>> m_qfnPlay;  // the next dialogs' answers, in order
    long m_lLampLines = 0;                              // lines the search found on the lamp

private:
    // The row of the line-selection dialog (index + 1) of the reference line nearest to
    // fWavelength, -1 when none lies within fTolerance.
    static long NearestLineRow(CInertialLines& oLines, double fWavelength, double fTolerance)
    {
        long lBest = -1;
        double fBest = fTolerance;
        for (long k = 0; k < oLines.GetNumberSpectralLines(); ++k) {
            double fLine = 0;
            char acName[CInertialLines::NAME_SIZE] = {};
            if (!oLines.GetSpectralLine(k, fLine, acName)) continue;
            if (std::fabs(fLine - fWavelength) < fBest) {
                fBest = std::fabs(fLine - fWavelength);
                lBest = k + 1;
            }
        }
        return lBest;
    }

    static double FirstX(const CSpectrum* p)
    {
        const long n = p->GetNumberValues();
        std::vector<double> afX(static_cast<size_t>(n)), afY(static_cast<size_t>(n));
        p->GetValues(n, afX.data(), afY.data());
        return n > 0 ? afX[0] : 0.0;
    }

    // A pixel of the plot's middle row over line i, -1 when none.
    int PixelOfLine(long i)
    {
        CSpectrum* p = TfrmMainProbe::ActiveSpectrum(frmMain);
        const int y = frmMain->imgPlot->Height() / 2;
        for (int x = 0; x < frmMain->imgPlot->Width(); ++x)
            if (p->GetSpectralLineAt(x, y) == i) return x;
        return -1;
    }

    // The scroll bar moved so that the zoomed view is centred on fX.
    void CenterOn(double fX)
    {
        CSpectrum* p = TfrmMainProbe::ActiveSpectrum(frmMain);
        const long n = p->GetNumberValues();
        const long lIndex = p->GetNearestIndex(fX);
        long lStart = 0, lWidth = 0;
        p->GetRange(lStart, lWidth);
        const long lSpan = n - lWidth;
        if (lSpan <= 0) return;
        // The thumb runs from Min to Max - PageSize + 1.
        TScrollBar* pBar = frmMain->scbClipping;
        const int iLast = pBar->Max() - std::max(pBar->PageSize() - 1, 0);
        const double fPosition =
            pBar->Min() + static_cast<double>(lIndex - lWidth / 2) / lSpan * (iLast - pBar->Min());
        user::Scroll(pBar, static_cast<int>(std::max<double>(pBar->Min(), std::min<double>(iLast, fPosition + 0.5))));
    }
};
