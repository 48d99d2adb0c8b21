// The spectrum: line search and fit on synthetic spectra, refit below a level, hit
// test, drawing of data, fitted lines and level line, identifications and the
// intensity sum; and the list of loaded spectra.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "SyntheticSpectrum.h"
#include "analysis/SpectrumClass.h"
#include "analysis/SpectrumContainerClass.h"
#include "platform/graphics/RecordingCanvas.h"

namespace {

const double STEP = 0.1;  // sample spacing of the synthetic spectra, angstrom

struct SFixture {
    explicit SFixture(const synthetic::SSpectrum& oData) : oImage(800, 500), oSpectrum(&oImage)
    {
        oImage.SetCanvas(&oCanvas);
        Load(oData);
    }
    void Load(const synthetic::SSpectrum& oData)
    {
        const long n = static_cast<long>(oData.afWavelength.size());
        oSpectrum.SetValues(n, oData.afWavelength.data(), oData.afIntensity.data());
        // the main window copies the samples into the graph before drawing
        oSpectrum.SetGraphValues(n, oData.afWavelength.data(), oData.afIntensity.data());
    }
    TRecordingCanvas oCanvas;
    TImage oImage;
    CSpectrum oSpectrum;
};

// Absorption lines well apart on a continuum of 1 with noise.
const std::vector<synthetic::SLine> ABSORPTION = {
    {6540.37, 0.4, -0.35}, {6562.83, 0.5, -0.6}, {6578.11, 0.3, -0.2}, {6591.5, 0.45, -0.4}};

synthetic::SSpectrum NoisyAbsorptionSpectrum()
{
    return synthetic::Make(700, 6530.0, STEP, ABSORPTION, 0.005, 2024);
}

}  // namespace

TEST(Spectrum, FindsAndFitsNoisyAbsorptionLines)
{
    SFixture f(NoisyAbsorptionSpectrum());
    f.oSpectrum.FindSpectralLines(30, 0.1);
    ASSERT_EQ(f.oSpectrum.GetSpectralLineCount(), static_cast<long>(ABSORPTION.size()));
    for (size_t i = 0; i < ABSORPTION.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(f.oSpectrum.GetSpectralLineCenter(i), ABSORPTION[i].fCenter, 0.05 * STEP)
            << "want " << ABSORPTION[i].fCenter << " got " << f.oSpectrum.GetSpectralLineCenter(i);
        EXPECT_EQ(f.oSpectrum.GetInertialLineIndex(i), -1);
    }
}

// A lamp spectrum: emission lines on a dark background; for maxima the sensitivity
// is a fraction of the intensity range.
TEST(Spectrum, FindsEmissionLines)
{
    const std::vector<synthetic::SLine> aoLines = {{5852.49, 0.3, 1.0}, {5881.9, 0.3, 0.6}, {5944.83, 0.35, 0.8}};
    SFixture f(synthetic::Make(1200, 5840.0, STEP, aoLines, 0.003, 5, 0.0));
    f.oSpectrum.SetEmissionFlag();
    f.oSpectrum.FindSpectralLines(20, 0.3);
    ASSERT_EQ(f.oSpectrum.GetSpectralLineCount(), 3);
    for (long i = 0; i < 3; i++) EXPECT_NEAR(f.oSpectrum.GetSpectralLineCenter(i), aoLines[i].fCenter, 0.05 * STEP);
}

// The fit window is 2 * (width / 2) + 1 samples: widths 2 and 3 give 3 samples, too
// few for the model, so every fit fails and no line is kept.
TEST(Spectrum, FitWindowFollowsHalfTheSearchWidth)
{
    SFixture f(synthetic::Make(200, 5000.0, 1.0, {{5100.0, 1.0, -0.5}}));
    for (long lWidth : {2L, 3L, 4L, 5L}) {
        f.oSpectrum.FindSpectralLines(lWidth, 0.1);
        EXPECT_EQ(f.oSpectrum.GetSpectralLineCount(), lWidth >= 4 ? 1 : 0) << lWidth;
    }
}

// The fit sees exactly the samples c - h .. c + h (h = width / 2), cut at the ends of
// the spectrum: spikes just outside that window must not change the fit, which then
// equals a fit of that window alone.
TEST(Spectrum, FitWindowIsHalfAWidthEachSideOfTheExtremum)
{
    struct SCase {
        long lCentre;    // sample of the line's minimum
        long lWidth;
        long lFirst, lLast;  // the expected window
    };
    const SCase aoCases[] = {
        {100, 7, 97, 103}, {100, 6, 97, 103},  // h = 3 for both widths
        {197, 7, 194, 199}, {197, 6, 194, 199},  // 2 samples from the end: h + 3 samples
    };
    for (const SCase& oCase : aoCases) {
        SCOPED_TRACE(std::to_string(oCase.lCentre) + " width " + std::to_string(oCase.lWidth));
        synthetic::SSpectrum oData =
            synthetic::Make(200, 6550.0, STEP, {{6550.0 + STEP * oCase.lCentre, 0.2, -0.5}});
        // spikes above the continuum one sample beyond the window on each side
        for (long lSpike : {oCase.lFirst - 1, oCase.lLast + 1})
            if (lSpike < 200) oData.afIntensity[lSpike] += 3.0;
        SFixture f(oData);
        f.oSpectrum.FindSpectralLines(oCase.lWidth, 0.1);
        ASSERT_EQ(f.oSpectrum.GetSpectralLineCount(), 1);

        CMeasuredDataArray oWindow;
        oWindow.SetData(oData.afWavelength.data() + oCase.lFirst, oData.afIntensity.data() + oCase.lFirst,
                        oCase.lLast - oCase.lFirst + 1);
        CSpectralLine oReference;
        ASSERT_TRUE(oReference.Fit(oWindow, oData.afWavelength[oCase.lCentre], false));
        EXPECT_EQ(f.oSpectrum.GetSpectralLineCenter(0), oReference.GetCenter());
    }
}

TEST(Spectrum, NewSearchReplacesLinesAndDropsTheSelection)
{
    SFixture f(NoisyAbsorptionSpectrum());
    f.oSpectrum.FindSpectralLines(30, 0.1);
    ASSERT_GT(f.oSpectrum.GetSpectralLineCount(), 1);
    f.oSpectrum.ToggleSpectralLineSelection(1);
    EXPECT_EQ(f.oSpectrum.GetSelectedSpectralLine(), 1);
    EXPECT_TRUE(f.oSpectrum.IsSpectralLineSelected(1));
    f.oSpectrum.FindSpectralLines(30, 0.1);
    EXPECT_EQ(f.oSpectrum.GetSelectedSpectralLine(), -2);

    // too shallow for the sensitivity: no lines afterwards
    f.oSpectrum.FindSpectralLines(30, 0.9);
    EXPECT_EQ(f.oSpectrum.GetSpectralLineCount(), 0);

    // an empty spectrum has nothing to search
    CSpectrum oEmpty(nullptr);
    oEmpty.FindSpectralLines(30, 0.1);
    EXPECT_EQ(oEmpty.GetSpectralLineCount(), 0);
}

// A blended pair: the found line (fitted to the deeper component) is switched to two
// components and refitted on the samples below the continuum level, the whole blend.
TEST(Spectrum, DoubleLineRefitBelowALevel)
{
    const double fLeft = 6561.9, fRight = 6563.4;
    SFixture f(synthetic::Make(300, 6550.0, STEP, {{fLeft, 0.35, -0.45}, {fRight, 0.35, -0.3}}));
    f.oSpectrum.FindSpectralLines(40, 0.1);
    ASSERT_EQ(f.oSpectrum.GetSpectralLineCount(), 1);
    EXPECT_NEAR(f.oSpectrum.GetSpectralLineCenter(0), fLeft, 0.1 * STEP);
    f.oSpectrum.ToggleSpectralLineSelection(0);
    f.oSpectrum.SetDoubleGaussian(0, true);
    f.oSpectrum.OptimizeSelectedLine(100, 100);
    bool bIsDouble = false;
    double fMu1 = f.oSpectrum.GetSpectralLineCenter1(0);
    double fMu2 = f.oSpectrum.GetSpectralLineCenter2(0, bIsDouble);
    EXPECT_TRUE(bIsDouble);
    EXPECT_TRUE(f.oSpectrum.IsDoubleGaussian(0));
    if (fMu1 > fMu2) std::swap(fMu1, fMu2);
    EXPECT_NEAR(fMu1, fLeft, 0.2 * STEP);
    EXPECT_NEAR(fMu2, fRight, 0.2 * STEP);
}

// Below a level under the line's core only the centre sample is left: too few samples,
// the line stays as it was.
TEST(Spectrum, RefitWithoutSamplesBelowTheLevelLeavesTheLine)
{
    SFixture f(synthetic::Make(200, 6550.0, STEP, {{6560.0, 0.4, -0.7}}));
    f.oSpectrum.FindSpectralLines(30, 0.1);
    ASSERT_EQ(f.oSpectrum.GetSpectralLineCount(), 1);
    const double fCenter = f.oSpectrum.GetSpectralLineCenter(0);
    f.oSpectrum.OptimizeSelectedLine(10, 100);  // nothing selected: nothing happens
    f.oSpectrum.ToggleSpectralLineSelection(0);
    f.oSpectrum.OptimizeSelectedLine(10, 100);  // the dip reaches 0.3, nothing below 0.1
    EXPECT_EQ(f.oSpectrum.GetSpectralLineCenter(0), fCenter);
    f.oSpectrum.OptimizeSelectedLine(50, 100);  // the core below 0.5
    EXPECT_NEAR(f.oSpectrum.GetSpectralLineCenter(0), 6560.0, 0.01);
}

TEST(Spectrum, NearestIndex)
{
    SFixture f(synthetic::Make(10, 100.0, 1.0, {}));
    const std::pair<double, long> aoCases[] = {
        {104.5, 5}, {104.49, 4}, {104.0, 4}, {50.0, 0}, {100.0, 0}, {109.0, 9}, {1e9, 9},
    };
    for (const auto& oCase : aoCases) EXPECT_EQ(f.oSpectrum.GetNearestIndex(oCase.first), oCase.second) << oCase.first;
    f.Load(synthetic::Make(1, 100.0, 1.0, {}));
    EXPECT_EQ(f.oSpectrum.GetNearestIndex(300.0), 0);
}

TEST(Spectrum, HitTestOfLinesOnThePlot)
{
    // two lines whose +-2 sigma windows overlap
    SFixture f(synthetic::Make(400, 6550.0, STEP, {{6560.0, 0.5, -0.5}, {6561.6, 0.5, -0.5}}));
    EXPECT_EQ(f.oSpectrum.GetSpectralLineAt(100, 100), -2);
    f.oSpectrum.FindSpectralLines(14, 0.1);
    ASSERT_EQ(f.oSpectrum.GetSpectralLineCount(), 2);
    f.oSpectrum.Plot(500, 800);

    double fX, fY;
    ASSERT_TRUE(f.oSpectrum.PixelToData(400, 250, fX, fY));
    // the first pixel column at or right of a wavelength
    auto ColumnAt = [&](double fWavelength) {
        for (long px = 0; px < 800; px++) {
            f.oSpectrum.PixelToData(px, 250, fX, fY);
            if (fX >= fWavelength) return px;
        }
        return -1L;
    };
    EXPECT_EQ(f.oSpectrum.GetSpectralLineAt(ColumnAt(6560.0), 250), 0);
    EXPECT_EQ(f.oSpectrum.GetSpectralLineAt(ColumnAt(6560.85), 250), 0);  // in both windows
    EXPECT_EQ(f.oSpectrum.GetSpectralLineAt(ColumnAt(6562.2), 250), 1);
    EXPECT_EQ(f.oSpectrum.GetSpectralLineAt(ColumnAt(6570.0), 250), -1);
    EXPECT_EQ(f.oSpectrum.GetSpectralLineAt(5, 250), -1);  // in the margin
}

// Plot: axes, the data in one polyline, each fitted line as a curve of 20 points
// (30 for a double line) over +-2 (+-3) widths, blue or green when selected, and the
// level line in red.
TEST(Spectrum, PlotDrawsDataFittedLinesAndLevelLine)
{
    SFixture f(synthetic::Make(400, 6550.0, STEP, {{6560.0, 0.5, -0.5}, {6575.0, 0.4, -0.4}}));
    CSpectrum oEmpty(&f.oImage);
    oEmpty.Plot(500, 800);
    EXPECT_TRUE(f.oCanvas.Lines.empty() && f.oCanvas.Texts.empty());

    f.oSpectrum.FindSpectralLines(30, 0.1);
    ASSERT_EQ(f.oSpectrum.GetSpectralLineCount(), 2);
    f.oSpectrum.ToggleSpectralLineSelection(1);
    f.oSpectrum.SetDoubleGaussian(1, true);
    f.oSpectrum.SetLevelLine(true, 80, 100);
    f.oCanvas.Pen->Color = clBlack;
    f.oSpectrum.Plot(500, 800);

    std::vector<TRecordingCanvas::SLine> aoBlue, aoGreen, aoRed, aoBlack;
    for (const auto& oLine : f.oCanvas.Lines) {
        if (oLine.Color == clBlue) aoBlue.push_back(oLine);
        else if (oLine.Color == clGreen) aoGreen.push_back(oLine);
        else if (oLine.Color == clRed) aoRed.push_back(oLine);
        else aoBlack.push_back(oLine);
    }
    EXPECT_EQ(aoBlue.size(), 19u);
    EXPECT_EQ(aoGreen.size(), 29u);
    ASSERT_EQ(aoRed.size(), 1u);
    EXPECT_GE(aoBlack.size(), 399u);

    // the curves span c - 2w .. c + 2w - step, found with the inverse mapping
    double fX, fY;
    const double c0 = f.oSpectrum.GetSpectralLineCenter(0);
    f.oSpectrum.PixelToData(aoBlue.front().From.x, aoBlue.front().From.y, fX, fY);
    const double fPixel = 40.0 / (800 - 2 * 55 - 15);  // one pixel in angstrom
    EXPECT_NEAR(fX, c0 - 2 * 0.5, 1.5 * fPixel);
    f.oSpectrum.PixelToData(aoBlue.back().To.x, aoBlue.back().To.y, fX, fY);
    EXPECT_NEAR(fX, c0 + 2 * 0.5 - 0.1, 1.5 * fPixel);
    EXPECT_NEAR(fY, 1.0 - 0.5 * std::exp(-0.9 * 0.9 / (2 * 0.5 * 0.5)), 0.01);
    // the double line (two copies of sigma 0.4, so w = 0.8) spans c - 3w .. c + 3w - 6w / 30
    const double c1 = f.oSpectrum.GetSpectralLineCenter(1);
    f.oSpectrum.PixelToData(aoGreen.front().From.x, aoGreen.front().From.y, fX, fY);
    EXPECT_NEAR(fX, c1 - 3 * 0.8, 2.5 * fPixel);
    f.oSpectrum.PixelToData(aoGreen.back().To.x, aoGreen.back().To.y, fX, fY);
    EXPECT_NEAR(fX, c1 + 3 * 0.8 - 0.16, 2.5 * fPixel);
    // the level line lies at 0.8 across the visible range
    f.oSpectrum.PixelToData(aoRed[0].From.x, aoRed[0].From.y, fX, fY);
    EXPECT_NEAR(fX, 6550.0, fPixel);
    EXPECT_NEAR(fY, 0.8, 0.01);
    f.oSpectrum.PixelToData(aoRed[0].To.x, aoRed[0].To.y, fX, fY);
    EXPECT_NEAR(fX, 6550.0 + 399 * STEP, fPixel);
    EXPECT_EQ(f.oCanvas.Pen->Color, clBlack);
}

TEST(Spectrum, IdentificationCountsAndCombination)
{
    std::vector<synthetic::SLine> aoLines;
    for (int i = 0; i < 5; i++) aoLines.push_back({5010.0 + 10.0 * i, 0.5, -0.5});
    SFixture f(synthetic::Make(600, 5000.0, STEP, aoLines));
    f.oSpectrum.FindSpectralLines(30, 0.1);
    ASSERT_EQ(f.oSpectrum.GetSpectralLineCount(), 5);
    for (long i : {0L, 2L, 4L}) f.oSpectrum.SetSpectralLineIdentification(i, 12, 5020.5, "Fe I");
    f.oSpectrum.SetSpectralLineIdentification(1, 3, 5019.0, "He I");

    char cName[CSpectralLine::LINE_NAME_SIZE];
    long lIndex, lCount;
    double fWavelength;
    f.oSpectrum.GetSpectralLineIdentification(2, lIndex, fWavelength, cName, lCount);
    EXPECT_EQ(lCount, 3);
    EXPECT_STREQ(cName, "Fe I");
    f.oSpectrum.GetSpectralLineIdentification(1, lIndex, fWavelength, cName, lCount);
    EXPECT_EQ(lCount, 1);
    f.oSpectrum.GetSpectralLineIdentification(3, lIndex, fWavelength, cName, lCount);
    EXPECT_EQ(lCount, -1);

    // line 3 combined with its right neighbour takes its laboratory line, keeps no name
    f.oSpectrum.SetCombination(3, 1);
    EXPECT_EQ(f.oSpectrum.GetCombination(3), 1);
    double fCenter1, fCenter2;
    bool bIsDouble;
    EXPECT_FALSE(f.oSpectrum.GetSpectralLineParameters(3, fWavelength, lIndex, cName, fCenter1, fCenter2, bIsDouble));
    EXPECT_EQ(lIndex, 12);
    EXPECT_EQ(fWavelength, 5020.5);
    EXPECT_STREQ(cName, "");
    // line 1 combined with its left neighbour keeps "He I"
    f.oSpectrum.SetCombination(1, 0);
    f.oSpectrum.GetSpectralLineIdentification(1, lIndex, fWavelength, cName, lCount);
    EXPECT_EQ(lIndex, 12);
    EXPECT_STREQ(cName, "He I");
    EXPECT_EQ(lCount, 5);  // lines 0 .. 4 all carry laboratory line 12 now
    // state 2 copies nothing
    f.oSpectrum.SetCombination(2, 2);
    EXPECT_EQ(f.oSpectrum.GetInertialLineIndex(2), 12);
    // no neighbour on that side: the state is set, then the index test throws
    EXPECT_THROW(f.oSpectrum.SetCombination(4, 1), std::out_of_range);
    EXPECT_EQ(f.oSpectrum.GetCombination(4), 1);
}

TEST(Spectrum, IntensitySumInSampleOrder)
{
    CSpectrum oSpectrum(nullptr);
    const double afX[3] = {1.0, 2.0, 3.0}, afY[3] = {0.1, 0.2, 0.3};
    oSpectrum.SetValues(3, afX, afY);
    const double fExpected = ((0.0 + 0.1) + 0.2) + 0.3;  // exact by design: stored sums are compared
    EXPECT_EQ(oSpectrum.GetIntensitySum(), fExpected);
    EXPECT_NE(oSpectrum.GetIntensitySum(), 0.1 + (0.2 + 0.3));
}

TEST(Spectrum, SamplesTimeKindAndView)
{
    CSpectrum oSpectrum(nullptr);
    CMeasuredDataArray oData;
    const double afX[3] = {4000.0, 4001.0, 4002.0}, afY[3] = {0.9, 0.8, 0.7};
    oData.SetData(afX, afY, 3);
    oSpectrum.SetValuesFromArray(oData);
    EXPECT_EQ(oSpectrum.GetNumberValues(), 3);
    double afOutX[5] = {0, 0, 0, 0, -1}, afOutY[5] = {0, 0, 0, 0, -1};
    oSpectrum.GetValues(5, afOutX, afOutY);  // only as many as the spectrum holds
    EXPECT_EQ(afOutX[2], 4002.0);
    EXPECT_EQ(afOutY[1], 0.8);
    EXPECT_EQ(afOutX[3], 0.0);
    EXPECT_EQ(afOutX[4], -1.0);

    double fJulianDate = -1.0;
    EXPECT_FALSE(oSpectrum.GetObservationTime(fJulianDate));
    oSpectrum.SetObservationTime(2453600.5);
    EXPECT_TRUE(oSpectrum.GetObservationTime(fJulianDate));
    EXPECT_EQ(fJulianDate, 2453600.5);

    EXPECT_FALSE(oSpectrum.IsReferenceSpectrum());
    oSpectrum.SetReferenceFlag();
    EXPECT_TRUE(oSpectrum.IsReferenceSpectrum());
    oSpectrum.ResetReferenceFlag();
    EXPECT_FALSE(oSpectrum.IsReferenceSpectrum());

    long lPageSize, lPosition, lStart, lWidth;
    oSpectrum.GetViewState(lPageSize, lPosition, lStart, lWidth);
    EXPECT_EQ(lPageSize + lPosition + lStart + lWidth, 0);
    oSpectrum.SetViewState(10, 20, 30, 40);
    oSpectrum.GetViewState(lPageSize, lPosition, lStart, lWidth);
    EXPECT_EQ(lPosition, 20);
    EXPECT_EQ(lWidth, 40);
}

TEST(SpectrumDeathTest, Preconditions)
{
    CSpectrum oSpectrum(nullptr);
    EXPECT_EXIT(oSpectrum.GetNearestIndex(1.0), ::testing::ExitedWithCode(3),
                "Assertion failed: m_lNumberValues>0, file SpectrumClass");
    EXPECT_EXIT(oSpectrum.OptimizeSelectedLine(50, 0), ::testing::ExitedWithCode(3),
                "Assertion failed: lLevelMaxIndex>0, file SpectrumClass");
    EXPECT_EXIT(oSpectrum.SetDoubleGaussian(0, true), ::testing::ExitedWithCode(3),
                "Assertion failed: lSpectralLineIndex>=0 && "
                "lSpectralLineIndex<m_oSpectralLineContainer.GetSpectralLineCount\\(\\), file SpectrumClass");
}

// --- list of loaded spectra --------------------------------------------------------------

TEST(SpectrumContainer, OwnsSpectraByIndex)
{
    CSpectrumContainer oContainer;
    EXPECT_TRUE(oContainer.IsEmpty());
    CSpectrum* apSpectrum[3] = {new CSpectrum(nullptr), new CSpectrum(nullptr), new CSpectrum(nullptr)};
    for (CSpectrum* p : apSpectrum) oContainer.AddSpectrum(p);
    oContainer.DeleteSpectrum(1);
    bool bFound = false;
    EXPECT_EQ(oContainer.GetSpectrum(1, bFound), apSpectrum[2]);
    EXPECT_TRUE(bFound);
    for (long lIndex : {-1L, 2L}) {
        EXPECT_EQ(oContainer.GetSpectrum(lIndex, bFound), nullptr);
        EXPECT_FALSE(bFound);
    }
    oContainer.DeleteSpectrum(2);  // the count: nothing happens
    EXPECT_EQ(oContainer.GetSpectrum(1, bFound), apSpectrum[2]);
    oContainer.DeleteSpectrum(0);
    oContainer.DeleteSpectrum(0);
    EXPECT_TRUE(oContainer.IsEmpty());
    oContainer.AddSpectrum(new CSpectrum(nullptr));  // freed by the container's destructor
}
