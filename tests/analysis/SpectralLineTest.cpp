// The Gaussian line model, its bounded coordinate-search fit, the identifiers and the
// global selection; and the container that owns the lines of one spectrum.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "SyntheticSpectrum.h"
#include "analysis/SpectralLineClass.h"
#include "analysis/SpectralLineContainerClass.h"

namespace {

// Wraps a whole synthetic spectrum as a fit window; the sample count comes from the wavelength
// vector alone, so both vectors must have the same length.
CMeasuredDataArray Window(const synthetic::SSpectrum& oSpectrum)
{
    CMeasuredDataArray oWindow;
    oWindow.SetData(oSpectrum.afWavelength.data(), oSpectrum.afIntensity.data(),
                    static_cast<long>(oSpectrum.afWavelength.size()));
    return oWindow;
}

// The fit tolerances below are fractions of this spacing, e.g. 0.05 * STEP = 0.005 angstrom for a
// centre.
const double STEP = 0.1;  // sample spacing of the synthetic windows, angstrom

}  // namespace

TEST(SpectralLine, NewLineHasDefaultState)
{
    CSpectralLine oLine;
    EXPECT_FALSE(oLine.IsDoubleGaussian());
    // Combination state 2 is the default, the state that copies nothing from a neighbour.
    EXPECT_EQ(oLine.GetCombination(), 2);
    EXPECT_EQ(oLine.GetInertialLineIndex(), -1);
    EXPECT_EQ(oLine.GetCenter(), 0.0);
    EXPECT_EQ(oLine.GetWidth(), 1.0);
    double fValue = -1.0;
    oLine.GetValue(3.0, fValue);
    EXPECT_EQ(fValue, 0.0);  // offset and amplitude 0
    char cName[CSpectralLine::LINE_NAME_SIZE];
    long lIndex;
    double fWavelength, fMu1, fMu2;
    bool bIsDouble;
    // GetParameters needs a real name buffer even when only numbers are wanted; a null buffer ends
    // the program.
    oLine.GetParameters(fWavelength, lIndex, fMu1, fMu2, bIsDouble, cName);
    EXPECT_STREQ(cName, "");
    EXPECT_EQ(fWavelength, 0.0);
    EXPECT_EQ(fMu2, 0.0);
}

// Identifiers come from a running count that deletion never lowers, so this only holds if no other
// line is constructed between these statements.
TEST(SpectralLine, IdentifiersAreConsecutiveAndNeverReused)
{
    auto* pA = new CSpectralLine;
    auto* pB = new CSpectralLine;
    const long lIdB = pB->GetId();
    EXPECT_EQ(lIdB, pA->GetId() + 1);
    delete pB;
    delete pA;
    // A and B are gone, yet C still gets the next number after B.
    CSpectralLine oC;
    EXPECT_EQ(oC.GetId(), lIdB + 1);
}

// At most one line is selected at a time: selecting B clears A, and toggling the selected line
// leaves none selected.
TEST(SpectralLine, SelectionIsOneLineForTheWholeProgram)
{
    CSpectralLine oA, oB;
    oA.ToggleSelection();
    EXPECT_TRUE(oA.IsSelected());
    oB.ToggleSelection();
    EXPECT_TRUE(oB.IsSelected());
    EXPECT_FALSE(oA.IsSelected());
    oB.ToggleSelection();
    EXPECT_FALSE(oA.IsSelected());
    EXPECT_FALSE(oB.IsSelected());
}

TEST(SpectralLine, SelectionOfADeletedLineMatchesNoNewLine)
{
    auto* pA = new CSpectralLine;
    pA->ToggleSelection();
    // The selection still refers to the deleted line; a line built afterwards must not report
    // itself selected.
    delete pA;
    CSpectralLine oB;
    EXPECT_FALSE(oB.IsSelected());
}

// A dip of known centre and width on a continuum of 1, with noise of a fixed seed:
// the fit must land within a small fraction of a sample.
TEST(SpectralLine, FitFindsNoisyAbsorptionLine)
{
    const double fCenter = 6562.83, fSigma = 0.45, fDepth = 0.4;
    // 41 samples at 0.1 from 6560.8 reach 6564.8, so the dip lies about 2.03 angstrom, about 4.5
    // sigma, inside the left edge.
    auto oData = synthetic::Make(41, 6560.8, STEP, {{fCenter, fSigma, -fDepth}}, 0.005, 4711);
    CSpectralLine oLine;
    // The last argument is the emission flag; false fits a dip below the continuum, starting from
    // the given centre 6562.8.
    ASSERT_TRUE(oLine.Fit(Window(oData), 6562.8, false));
    EXPECT_NEAR(oLine.GetCenter(), fCenter, 0.05 * STEP) << "centre";
    EXPECT_NEAR(oLine.GetWidth(), fSigma, 0.02) << "sigma";
    double fCore, fWing;
    oLine.GetValue(fCenter, fCore);
    // At the window edge the Gaussian term is exp(-(2.03/0.45)^2/2), about 4e-5, so only the
    // offset of about 1 is left.
    oLine.GetValue(6560.8, fWing);
    EXPECT_NEAR(fCore, 1.0 - fDepth, 0.01);
    EXPECT_NEAR(fWing, 1.0, 0.01);
}

TEST(SpectralLine, FitFindsEmissionLineAboveContinuum)
{
    const double fCenter = 4861.37, fSigma = 0.3, fHeight = 0.8;
    // 31 samples from 4859.9 reach 4862.9, with the peak near the middle.
    auto oData = synthetic::Make(31, 4859.9, STEP, {{fCenter, fSigma, fHeight}}, 0.005, 99);
    CSpectralLine oLine;
    ASSERT_TRUE(oLine.Fit(Window(oData), 4861.4, true));
    EXPECT_NEAR(oLine.GetCenter(), fCenter, 0.05 * STEP);
    EXPECT_NEAR(oLine.GetWidth(), fSigma, 0.02);
    double fPeak;
    oLine.GetValue(fCenter, fPeak);
    EXPECT_NEAR(fPeak, 1.0 + fHeight, 0.02);
}

// Two blended dips: a single fit first, then the line is switched to two components
// and refitted; both centres must be found.
TEST(SpectralLine, DoubleLineResolvesBothComponents)
{
    const double fLeft = 6561.9, fRight = 6563.4;
    // The components are 1.5 angstrom apart with sigma 0.35, so their dips blend into one feature.
    auto oData = synthetic::Make(61, 6559.7, STEP, {{fLeft, 0.35, -0.45}, {fRight, 0.35, -0.3}}, 0.002, 7);
    CMeasuredDataArray oWindow = Window(oData);
    CSpectralLine oLine;
    // The single fit supplies the start values; SetDoubleGaussian then copies the first component
    // and Optimize refits all of them.
    ASSERT_TRUE(oLine.Fit(oWindow, 6561.9, false));
    oLine.SetDoubleGaussian(true);
    ASSERT_TRUE(oLine.Optimize(oWindow, false));
    bool bIsDouble = false;
    double fMu1 = oLine.GetCenter1(), fMu2 = oLine.GetCenter2(bIsDouble);
    EXPECT_TRUE(bIsDouble);
    // The order of the two components is not fixed, so they are sorted before comparing.
    if (fMu1 > fMu2) std::swap(fMu1, fMu2);
    EXPECT_NEAR(fMu1, fLeft, 0.2 * STEP);
    EXPECT_NEAR(fMu2, fRight, 0.2 * STEP);
    // For a double line GetCenter reports the midpoint of the two centres and GetWidth about twice
    // the component sigma, 2 * 0.35 = 0.7.
    EXPECT_NEAR(oLine.GetCenter(), (fLeft + fRight) * 0.5, 0.2 * STEP);
    EXPECT_NEAR(oLine.GetWidth(), 0.7, 0.05);
}

TEST(SpectralLine, WindowSmallerThanTheModelIsRefused)
{
    auto oData = synthetic::Make(7, 6562.5, STEP, {{6562.8, 0.2, -0.3}});
    for (long lCount : {3L, 4L, 6L, 7L}) {
        SCOPED_TRACE(lCount);
        CMeasuredDataArray oWindow = Window(oData);
        // Keeps samples 0 to lCount - 1, so the window holds lCount samples.
        oWindow.Crop(0, lCount - 1);
        CSpectralLine oSingle;
        // The single model reads four parameters and the double model seven, and fitting needs at
        // least that many samples: 4 and 7.
        EXPECT_EQ(oSingle.Fit(oWindow, 6562.8, false), lCount >= 4);
        CSpectralLine oDouble;
        oDouble.SetDoubleGaussian(true);
        const bool bFitted = oDouble.Optimize(oWindow, false);
        EXPECT_EQ(bFitted, lCount >= 7);
        if (!bFitted) {
            // A refused fit leaves the width where switching set it: the default 1.0 doubled.
            EXPECT_EQ(oDouble.GetWidth(), 2.0);  // unchanged
        }
    }
}

// A flat window leaves nothing to lower; with emission the offset range shrinks to a
// single value. The search must end and keep its start values.
TEST(SpectralLine, FlatWindowKeepsStartValues)
{
    auto oData = synthetic::Make(9, 5000.0, STEP, {});
    for (bool bEmission : {false, true}) {
        SCOPED_TRACE(bEmission);
        CSpectralLine oLine;
        // On flat data the search finds no lower chi-square, so the start centre and width come
        // back unchanged and the model equals the continuum of 1 exactly.
        ASSERT_TRUE(oLine.Fit(Window(oData), 5000.4, bEmission));
        EXPECT_EQ(oLine.GetCenter(), 5000.4);
        EXPECT_EQ(oLine.GetWidth(), 1.0);
        double fValue;
        oLine.GetValue(5000.0, fValue);
        EXPECT_EQ(fValue, 1.0);
    }
}

TEST(SpectralLine, SwitchingToTwoComponentsCopiesTheFirst)
{
    auto oData = synthetic::Make(31, 6561.3, STEP, {{6562.8, 0.4, -0.3}});
    CSpectralLine oLine;
    ASSERT_TRUE(oLine.Fit(Window(oData), 6562.8, false));
    double fSingle;
    oLine.GetValue(6562.6, fSingle);
    const double fMu1 = oLine.GetCenter1(), fSigma = oLine.GetWidth();
    oLine.SetDoubleGaussian(true);
    EXPECT_EQ(oLine.GetCenter(), fMu1);
    // Switching to two components doubles the reported width and keeps the first centre.
    EXPECT_EQ(oLine.GetWidth(), 2.0 * fSigma);
    double fDouble;
    oLine.GetValue(6562.6, fDouble);
    // offset + 2 * amplitude * g: the dip below the offset doubles
    double fOffset;
    // At 1e9 the Gaussian terms underflow to zero, leaving only the offset.
    oLine.GetValue(1.0e9, fOffset);
    // Both components are copies at the same centre, so the depth below the offset doubles
    // exactly.
    EXPECT_NEAR(fDouble - fOffset, 2.0 * (fSingle - fOffset), 1e-12);
    oLine.SetDoubleGaussian(false);
    // Switching back restores the single sigma exactly, not by halving with rounding.
    EXPECT_EQ(oLine.GetWidth(), fSigma);
}

TEST(SpectralLine, ModelsAndChiSquare)
{
    // Layout as read by the models: p[1] sigma, p[2] centre, p[3] offset, p[4] amplitude, then
    // p[5] sigma, p[6] centre and p[7] amplitude of the second component; p[0] enters no expected
    // value.
    const double p[8] = {0.0, 0.5, 10.0, 1.0, -0.4, 0.25, 11.0, -0.2};
    EXPECT_DOUBLE_EQ(CSpectralLine::GaussianModel(10.0, p), 0.6);
    EXPECT_DOUBLE_EQ(CSpectralLine::GaussianModel(10.5, p), 1.0 - 0.4 * std::exp(-0.5));
    EXPECT_DOUBLE_EQ(CSpectralLine::DoubleGaussianModel(11.0, p),
                     1.0 - 0.4 * std::exp(-2.0) - 0.2);

    CMeasuredDataArray oWindow;
    const double x[2] = {10.0, 10.5}, y[2] = {0.5, 1.0};
    oWindow.SetData(x, y, 2);
    CSpectralLine oLine;
    // An unweighted sum of squared residuals: at 10.0 the model 0.6 against 0.5 gives 0.1^2, at
    // 10.5 the model 1 - 0.4e^-0.5 against 1 gives (0.4e^-0.5)^2.
    const double fExpected = 0.1 * 0.1 + (0.4 * std::exp(-0.5)) * (0.4 * std::exp(-0.5));
    EXPECT_DOUBLE_EQ(oLine.GetChiSquare(oWindow, p), fExpected);
    double q[8];
    std::copy(p, p + 8, q);
    // replacing the amplitude by 0 leaves only the offset against the data
    EXPECT_DOUBLE_EQ(oLine.GetChiSquareWithParameter(oWindow, 0.0, q, 4), 0.25);
    // The caller's parameter array comes back unchanged after the trial value.
    EXPECT_EQ(q[4], -0.4);
}

TEST(SpectralLine, IdentificationNamesAreCutAndNullKeepsTheName)
{
    CSpectralLine oLine;
    const std::string sLong(40, 'x');
    // A 40-character name is cut to 31 characters plus the terminator.
    oLine.SetIdentification(12, 6562.8, sLong.c_str());
    char cName[CSpectralLine::LINE_NAME_SIZE];
    long lIndex;
    double fWavelength;
    oLine.GetIdentification(lIndex, fWavelength, cName);
    EXPECT_EQ(std::string(cName), std::string(31, 'x'));
    // A null name updates index and wavelength but keeps the stored name, and a null buffer may
    // also be passed when reading.
    oLine.SetIdentification(3, 4861.3, nullptr);
    oLine.GetIdentification(lIndex, fWavelength, nullptr);
    EXPECT_EQ(lIndex, 3);
    EXPECT_EQ(fWavelength, 4861.3);
    oLine.GetIdentification(lIndex, fWavelength, cName);
    EXPECT_EQ(std::strlen(cName), 31u);
}

TEST(SpectralLineDeathTest, ParametersNeedANameBuffer)
{
    CSpectralLine oLine;
    long lIndex;
    double fWavelength, fMu1, fMu2;
    bool bIsDouble;
    EXPECT_EXIT(oLine.GetParameters(fWavelength, lIndex, fMu1, fMu2, bIsDouble, nullptr),
                ::testing::ExitedWithCode(3), "Assertion failed: cLineName!=NULL, file SpectralLineClass");
}

// --- container -------------------------------------------------------------------

TEST(SpectralLineContainer, DeletingMovesLaterLinesDown)
{
    CSpectralLineContainer oContainer;
    // The raw pointers are handed to the container; the test frees none of them.
    auto *pA = new CSpectralLine, *pB = new CSpectralLine, *pC = new CSpectralLine;
    oContainer.AddSpectralLine(pA);
    oContainer.AddSpectralLine(pB);
    oContainer.AddSpectralLine(pC);
    const long lIdC = pC->GetId();
    // Removing index 1 moves C down to index 1 and lowers the count to 2.
    oContainer.DeleteSpectralLine(1);
    ASSERT_EQ(oContainer.GetSpectralLineCount(), 2);
    bool bFound = false;
    EXPECT_EQ(oContainer.GetSpectralLine(1, bFound)->GetId(), lIdC);
    EXPECT_TRUE(bFound);
    // Indices outside 0 .. count - 1 give null and bFound false, and deleting them does nothing.
    for (long lIndex : {-1L, 2L}) {
        EXPECT_EQ(oContainer.GetSpectralLine(lIndex, bFound), nullptr);
        EXPECT_FALSE(bFound);
        oContainer.DeleteSpectralLine(lIndex);
        EXPECT_EQ(oContainer.GetSpectralLineCount(), 2);
    }
    oContainer.DeleteAllSpectralLines();
    EXPECT_EQ(oContainer.GetSpectralLineCount(), 0);
}

TEST(SpectralLineContainer, EmptyContainerAnswersQuietly)
{
    CSpectralLineContainer oContainer;
    for (long lIndex : {-1L, 0L, 5L}) {
        // With no lines at all these forwarders return neutral values, whereas with one line an
        // index of 1 or -1 throws.
        EXPECT_EQ(oContainer.GetCenter(lIndex), 0.0);
        EXPECT_EQ(oContainer.GetWidth(lIndex), 0.0);
        EXPECT_FALSE(oContainer.IsSelected(lIndex));
        EXPECT_NO_THROW(oContainer.ToggleSelection(lIndex));
    }
    // GetCenter1 has no empty case and throws even here.
    EXPECT_THROW(oContainer.GetCenter1(0), std::out_of_range);
}

TEST(SpectralLineContainer, GuardedForwardersThrowOutOfRange)
{
    CSpectralLineContainer oContainer;
    oContainer.AddSpectralLine(new CSpectralLine);
    char cName[CSpectralLine::LINE_NAME_SIZE];
    long lIndex;
    double fValue, fMu1, fMu2;
    bool bFlag;
    const double x[4] = {1, 2, 3, 4}, y[4] = {1, 1, 1, 1};
    // Each forwarder must succeed at index 0 and throw std::out_of_range at -1 and at 1, which
    // equals the count.
    const std::vector<std::pair<const char*, std::function<void(long)>>> aoForwarders = {
        {"ToggleSelection", [&](long i) { oContainer.ToggleSelection(i); }},
        {"IsSelected", [&](long i) { oContainer.IsSelected(i); }},
        {"GetCenter", [&](long i) { oContainer.GetCenter(i); }},
        {"GetWidth", [&](long i) { oContainer.GetWidth(i); }},
        {"SetDoubleGaussian", [&](long i) { oContainer.SetDoubleGaussian(i, true); }},
        {"GetCenter1", [&](long i) { oContainer.GetCenter1(i); }},
        {"GetCenter2", [&](long i) { oContainer.GetCenter2(i, bFlag); }},
        {"GetInertialLineIndex", [&](long i) { oContainer.GetInertialLineIndex(i); }},
        {"GetIdentification", [&](long i) { oContainer.GetIdentification(i, lIndex, fValue, cName); }},
        {"SetIdentification", [&](long i) { oContainer.SetIdentification(i, 1, 2.0, "a"); }},
        {"GetParameters",
         [&](long i) { oContainer.GetParameters(i, fValue, lIndex, fMu1, fMu2, bFlag, cName); }},
        {"GetValue", [&](long i) { oContainer.GetValue(i, 1.0, fValue); }},
        {"FitSpectralLine", [&](long i) { oContainer.FitSpectralLine(i, x, y, 4, false); }},
    };
    for (const auto& oForwarder : aoForwarders) {
        SCOPED_TRACE(oForwarder.first);
        EXPECT_NO_THROW(oForwarder.second(0));
        EXPECT_THROW(oForwarder.second(1), std::out_of_range);
        EXPECT_THROW(oForwarder.second(-1), std::out_of_range);
    }
}

TEST(SpectralLineContainerDeathTest, AssertedForwardersEndTheProgram)
{
    CSpectralLineContainer oContainer;
    oContainer.AddSpectralLine(new CSpectralLine);
    // The parentheses are escaped because the expected message is matched as a regular expression.
    const char* pcMessage =
        "Assertion failed: lSpectralLineIndex>=0 && lSpectralLineIndex<\\(long\\) m_oSpectralLineVector.size\\(\\), "
        "file SpectralLineContainerClass";
    // These three forwarders assert on a bad index instead of throwing.
    EXPECT_EXIT(oContainer.SetCombination(1, 0), ::testing::ExitedWithCode(3), pcMessage);
    EXPECT_EXIT(oContainer.GetCombination(-1), ::testing::ExitedWithCode(3), pcMessage);
    EXPECT_EXIT(oContainer.IsDoubleGaussian(1), ::testing::ExitedWithCode(3), pcMessage);
}

TEST(SpectralLineContainer, NullNameKeepsNameAndRefitStartsAtCurrentCentre)
{
    CSpectralLineContainer oContainer;
    oContainer.AddSpectralLine(new CSpectralLine);
    oContainer.SetIdentification(0, 7, 6562.8, "H-alpha");
    oContainer.SetIdentification(0, 8, 4861.3, nullptr);
    char cName[CSpectralLine::LINE_NAME_SIZE];
    long lIndex;
    double fWavelength;
    oContainer.GetIdentification(0, lIndex, fWavelength, cName);
    EXPECT_STREQ(cName, "H-alpha");
    EXPECT_EQ(lIndex, 8);
    EXPECT_EQ(fWavelength, 4861.3);

    // The refit starts from the line's own centre, without re-centring: a line still
    // at centre 0 finds nothing to fit in a window far away.
    auto oData = synthetic::Make(21, 6561.8, STEP, {{6562.8, 0.3, -0.4}});
    const double* pfX = oData.afWavelength.data();
    const double* pfY = oData.afIntensity.data();
    // The fit reports success yet the centre stays 0, because the search starts at the line's own
    // centre.
    EXPECT_TRUE(oContainer.FitSpectralLine(0, pfX, pfY, 21, false));
    EXPECT_EQ(oContainer.GetCenter(0), 0.0);
    bool bFound;
    // The centre is set on the line itself through the pointer the container returns.
    oContainer.GetSpectralLine(0, bFound)->SetCenter(6562.6);
    EXPECT_TRUE(oContainer.FitSpectralLine(0, pfX, pfY, 21, false));
    EXPECT_NEAR(oContainer.GetCenter(0), 6562.8, 0.01);
    // Three samples are below the four the single model needs, and zero samples fail as well; both
    // leave the fitted centre in place.
    EXPECT_FALSE(oContainer.FitSpectralLine(0, pfX, pfY, 3, false));
    EXPECT_FALSE(oContainer.FitSpectralLine(0, pfX, pfY, 0, false));
    EXPECT_NEAR(oContainer.GetCenter(0), 6562.8, 0.01);
}
