// The cross-correlation: the velocity of a spectrum shifted against its template, the
// shape of the correlation function, the refusal of parameters that leave nothing to
// correlate, and the 32-byte parameter file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "SyntheticSpectrum.h"
#include "analysis/CrossCorrelationClass.h"
#include "analysis/SpectrumClass.h"
#include "foundation/CubicSplineClass.h"
#include "foundation/UtilsClass.h"
#include "platform/system/SysUtils.h"
#include "tests/FileSizeLimit.h"

namespace {

const double C = 299792.5;  // km/s, as the velocity axis takes it

// Absorption lines of the template; a shifted spectrum moves every centre by v / c.
std::vector<synthetic::SLine> Lines(double fVelocity)
{
    const double f = 1.0 + fVelocity / C;
    return {{6520.0 * f, 0.5, -0.4}, {6535.0 * f, 0.3, -0.25}, {6548.0 * f, 0.8, -0.5},
            {6563.0 * f, 0.6, -0.6}, {6571.0 * f, 0.4, -0.2},  {6584.0 * f, 0.7, -0.35}};
}

void Fill(CSpectrum& oSpectrum, const synthetic::SSpectrum& oSamples)
{
    oSpectrum.SetValues(static_cast<long>(oSamples.afWavelength.size()), oSamples.afWavelength.data(),
                        oSamples.afIntensity.data());
}

// Spectrum on 6500 .. 6600 in steps of 0.05, template on another grid (6490 .. 6610 in
// steps of 0.04), so that the template has to be resampled.
struct SPair {
    CSpectrum oSpectrum{nullptr};
    CSpectrum oTemplate{nullptr};
    explicit SPair(double fVelocity, double fNoise = 0.002)
    {
        Fill(oSpectrum, synthetic::Make(2001, 6500.0, 0.05, Lines(fVelocity), fNoise, 17));
        Fill(oTemplate, synthetic::Make(3001, 6490.0, 0.04, Lines(0.0), fNoise, 18));
    }
};

std::string TempPath(const char* pcName) { return std::string(TEST_OUTPUT_DIR) + "/" + pcName; }

std::vector<unsigned char> ReadBytes(const std::string& sPath)
{
    std::ifstream oIn(sPath, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
}

bool SameArray(const CMeasuredDataArray& a, const CMeasuredDataArray& b)
{
    if (a.GetArraySize() != b.GetArraySize()) return false;
    for (long i = 0; i < a.GetArraySize(); ++i)
        if (a.GetX(i) != b.GetX(i) || a.GetY(i) != b.GetY(i)) return false;
    return true;
}

}  // namespace

TEST(CrossCorrelation, ShiftedSpectrumGivesItsVelocityWithinTheAccuracy)
{
    const double fAccuracy = 0.25;
    for (double fVelocity : {37.0, -21.5, 0.0}) {
        SCOPED_TRACE(fVelocity);
        SPair oPair(fVelocity);
        CCrossCorrelation oCC;
        oCC.SetTemplate(&oPair.oTemplate);
        oCC.SetSpectrum(&oPair.oSpectrum);
        oCC.SetParameters(6510.0, 6590.0, 4, 120, fAccuracy);
        ASSERT_TRUE(oCC.Compute());
        EXPECT_NEAR(oCC.GetRadialVelocity(), fVelocity, fAccuracy);
    }
}

TEST(CrossCorrelation, FunctionSpansTheShiftsOnTheFineGridAndRunsRepeat)
{
    SPair oPair(12.0);
    CCrossCorrelation oCC;
    oCC.SetTemplate(&oPair.oTemplate);
    oCC.SetSpectrum(&oPair.oSpectrum);
    const long k = 3, s = 50;
    const double fAccuracy = 0.4;
    oCC.SetParameters(6530.02, 6569.98, k, s, fAccuracy);
    ASSERT_TRUE(oCC.Compute());

    // The cut keeps the samples nearest to both ends: 6530.00 .. 6570.00.
    const CMeasuredDataArray oCut = oCC.GetCutSpectrum();
    ASSERT_EQ(oCut.GetArraySize(), 801);
    EXPECT_NEAR(oCut.GetX(0), 6530.0, 1e-9);
    EXPECT_NEAR(oCut.GetX(800), 6570.0, 1e-9);

    // Velocity step of the oversampled ln(lambda) grid; the function starts at -s dv
    // and has (2 s dv / accuracy) entries, the last one short of +s dv.
    const double x0 = std::log(oCut.GetX(0));
    const double x1 = x0 + 1.0 * (std::log(oCut.GetX(800)) - x0) / (k * 800);
    const double dv = (std::exp(x1) - std::exp(x0)) / ((std::exp(x1) + std::exp(x0)) * 0.5) * C;
    const CMeasuredDataArray oFunction = oCC.GetCorrelationFunction();
    EXPECT_EQ(oFunction.GetArraySize(), static_cast<long>(2 * s * dv / fAccuracy));
    EXPECT_NEAR(oFunction.GetX(0), -s * dv, 1e-9);
    const double fStep = oFunction.GetX(1) - oFunction.GetX(0);
    EXPECT_GE(fStep, fAccuracy);
    EXPECT_NEAR(oFunction.GetX(oFunction.GetArraySize() - 1), s * dv - fStep, 1e-9);
    for (long i = 0; i < oFunction.GetArraySize(); ++i) EXPECT_LE(std::fabs(oFunction.GetY(i)), 1.0 + 1e-9);

    // A second run starts from the same arrays and gives the same function.
    ASSERT_TRUE(oCC.Compute());
    EXPECT_TRUE(SameArray(oCC.GetCorrelationFunction(), oFunction));

    // k = 1 keeps the number of samples: the velocity step is one sample.
    oCC.SetParameters(6530.02, 6569.98, 1, s, fAccuracy);
    ASSERT_TRUE(oCC.Compute());
    EXPECT_NEAR(oCC.GetCorrelationFunction().GetX(0), -s * dv * k, 1e-6);
}

TEST(CrossCorrelation, ParametersThatLeaveNothingToCorrelateAreRefused)
{
    SPair oPair(12.0);
    CCrossCorrelation oCC;
    oCC.SetTemplate(&oPair.oTemplate);
    oCC.SetSpectrum(&oPair.oSpectrum);
    EXPECT_FALSE(oCC.Compute());  // parameters not set
    EXPECT_NE(oCC.GetRunRefusal(), nullptr);
    oCC.SetParameters(6530.0, 6570.0, 2, 40, 0.5);
    ASSERT_TRUE(oCC.Compute());
    const CMeasuredDataArray oFunction = oCC.GetCorrelationFunction();
    const CMeasuredDataArray oCut = oCC.GetCutSpectrum();
    const double fVelocity = oCC.GetRadialVelocity();

    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // 801 samples in 6530 .. 6570; with k = 2 the grid has 1601.
    const struct {
        const char* pcWhat;
        double fFrom, fTo;
        long k, s;
        double fAccuracy;
    } aoCases[] = {
        {"lower end above the upper end", 6570.0, 6530.0, 2, 40, 0.5},
        {"one sample only", 6550.0, 6550.01, 2, 40, 0.5},
        {"range beside the spectrum", 7000.0, 7100.0, 2, 40, 0.5},
        {"k = 0", 6530.0, 6570.0, 0, 40, 0.5},
        {"k < 0", 6530.0, 6570.0, -4, 40, 0.5},
        {"s < 0", 6530.0, 6570.0, 2, -1, 0.5},
        {"overlap just below one sample", 6530.0, 6570.0, 2, 801, 0.5},
        {"overlap negative", 6530.0, 6570.0, 2, 5000, 0.5},
        {"huge span", 6530.0, 6570.0, 2, std::numeric_limits<long>::max(), 0.5},
        {"huge k", 6530.0, 6570.0, std::numeric_limits<long>::max(), 40, 0.5},
        {"s = 0: no velocity range", 6530.0, 6570.0, 2, 0, 0.5},
        {"accuracy 0", 6530.0, 6570.0, 2, 40, 0.0},
        {"accuracy negative", 6530.0, 6570.0, 2, 40, -0.5},
        {"accuracy NaN", 6530.0, 6570.0, 2, 40, NaN},
        {"accuracy above the velocity range", 6530.0, 6570.0, 2, 40, 1000.0},
        {"accuracy so fine no array holds it", 6530.0, 6570.0, 2, 40, 1e-300},
    };
    for (const auto& oCase : aoCases) {
        SCOPED_TRACE(oCase.pcWhat);
        oCC.SetParameters(oCase.fFrom, oCase.fTo, oCase.k, oCase.s, oCase.fAccuracy);
        EXPECT_FALSE(oCC.Compute());
        // The reason a caller can show is there for every refused run.
        EXPECT_NE(oCC.GetRunRefusal(), nullptr);
        EXPECT_TRUE(SameArray(oCC.GetCorrelationFunction(), oFunction));
        EXPECT_TRUE(SameArray(oCC.GetCutSpectrum(), oCut));
        EXPECT_EQ(oCC.GetRadialVelocity(), fVelocity);
    }
    // A span that leaves an overlap of three samples still correlates.
    oCC.SetParameters(6530.0, 6570.0, 2, 799, 0.5);
    EXPECT_EQ(oCC.GetRunRefusal(), nullptr);
    EXPECT_TRUE(oCC.Compute());

    // A spectrum without samples keeps nothing in any range.
    CSpectrum oEmpty(nullptr);
    oCC.SetSpectrum(&oEmpty);
    oCC.SetParameters(6530.0, 6570.0, 2, 40, 0.5);
    EXPECT_FALSE(oCC.Compute());
}

// Runs that would end without a result, or need more memory than a run may take, are
// refused from the parameters alone: before the oversampled arrays exist, so these cases
// take no time and no memory (a run of k = 10^6 used to allocate 4.7 GB before it was
// refused).
TEST(CrossCorrelation, RunsWithoutVelocityRangeOrTooLargeAreRefusedBeforeAnyArrayIsBuilt)
{
    // 201 samples on 6500 .. 6520; the velocity step is 4.6 km/s / k.
    CSpectrum oSpectrum(nullptr), oTemplate(nullptr);
    Fill(oSpectrum, synthetic::Make(201, 6500.0, 0.1, Lines(5.0), 0.002, 3));
    Fill(oTemplate, synthetic::Make(201, 6500.0, 0.1, Lines(0.0), 0.002, 4));
    CCrossCorrelation oCC;
    oCC.SetTemplate(&oTemplate);
    oCC.SetSpectrum(&oSpectrum);
    oCC.SetParameters(6500.0, 6520.0, 2, 40, 0.5);
    ASSERT_TRUE(oCC.Compute());
    const CMeasuredDataArray oFunction = oCC.GetCorrelationFunction();
    const CMeasuredDataArray oCut = oCC.GetCutSpectrum();

    struct rusage oUsage;
    getrusage(RUSAGE_SELF, &oUsage);
    const long lPeakBefore = oUsage.ru_maxrss;  // kB
    const struct {
        const char* pcWhat;
        long k, s;
        double fAccuracy;
    } aoCases[] = {
        {"k = 10^6, s = 0: no velocity range", 1000000, 0, 1.0},
        {"k = 10^7, s = 0", 10000000, 0, 1.0},
        {"k = 10^6: range below one entry", 1000000, 10, 1.0},
        {"accuracy 1e-6: 1.8e8 entries, 8.8 GB", 2, 40, 1e-6},
        {"accuracy 5e-5: 1.7e7 entries, 0.8 GB", 1, 90, 5e-5},
        {"k = 10^5, s = 10^5: 1.3 GB of oversampled arrays", 100000, 100000, 1.0},
        {"k = 2 10^4, s = 2 10^6: 256 MB of samples and 384 MB of shifts", 20000, 2000000, 100.0},
    };
    for (const auto& oCase : aoCases) {
        SCOPED_TRACE(oCase.pcWhat);
        oCC.SetParameters(6500.0, 6520.0, oCase.k, oCase.s, oCase.fAccuracy);
        EXPECT_FALSE(oCC.Compute());
        // The reason a caller can show is there for every refused run.
        EXPECT_NE(oCC.GetRunRefusal(), nullptr);
        EXPECT_TRUE(SameArray(oCC.GetCorrelationFunction(), oFunction));
        EXPECT_TRUE(SameArray(oCC.GetCutSpectrum(), oCut));
    }
    getrusage(RUSAGE_SELF, &oUsage);
    EXPECT_LT(oUsage.ru_maxrss - lPeakBefore, 64 * 1024) << "kB more at the peak after the refused runs";

    // Below the bound a large run still goes: 2 10^5 samples.
    oCC.SetParameters(6500.0, 6502.0, 10000, 100, 1e-3);
    EXPECT_TRUE(oCC.Compute());
}

TEST(CrossCorrelation, FlatWindowRaisesInsteadOfGivingNaN)
{
    CSpectrum oSpectrum(nullptr), oTemplate(nullptr);
    Fill(oSpectrum, synthetic::Make(200, 6500.0, 0.1, {}, 0.0));  // constant 1.0
    Fill(oTemplate, synthetic::Make(200, 6500.0, 0.1, Lines(0.0), 0.0));
    CCrossCorrelation oCC;
    oCC.SetTemplate(&oTemplate);
    oCC.SetSpectrum(&oSpectrum);
    oCC.SetParameters(6505.0, 6515.0, 1, 10, 0.5);
    EXPECT_THROW(oCC.Compute(), EMathError);
    EXPECT_EQ(oCC.GetCorrelationFunction().GetArraySize(), 0);
    EXPECT_EQ(oCC.GetRadialVelocity(), 0.0);  // no run yet
}

TEST(CrossCorrelation, ParameterFileHoldsThe32BytesLittleEndian)
{
    CCrossCorrelation oCC;
    EXPECT_FALSE(oCC.AreParametersSet());
    oCC.SetParameters(6510.5, 6590.25, 4, 120, 0.75);
    const std::string sPath = TempPath("cc_parameters.bin");
    ASSERT_TRUE(oCC.SaveParameters(sPath.c_str()));

    const std::vector<unsigned char> acBytes = ReadBytes(sPath);
    ASSERT_EQ(acBytes.size(), 32u);
    // 0.75 = 0x3FE8000000000000 at offset 16; 4 and 120 as int32 at 24 and 28.
    const std::vector<unsigned char> acAccuracy = {0, 0, 0, 0, 0, 0, 0xE8, 0x3F};
    EXPECT_EQ(std::vector<unsigned char>(acBytes.begin() + 16, acBytes.begin() + 24), acAccuracy);
    EXPECT_EQ(std::vector<unsigned char>(acBytes.begin() + 24, acBytes.end()),
              (std::vector<unsigned char>{4, 0, 0, 0, 120, 0, 0, 0}));

    CCrossCorrelation oLoaded;
    ASSERT_TRUE(oLoaded.LoadParameters(sPath.c_str()));
    EXPECT_TRUE(oLoaded.AreParametersSet());
    double fFrom, fTo, fAccuracy;
    long k, s;
    oLoaded.GetParameters(fFrom, fTo, k, s, fAccuracy);
    EXPECT_EQ(fFrom, 6510.5);
    EXPECT_EQ(fTo, 6590.25);
    EXPECT_EQ(k, 4);
    EXPECT_EQ(s, 120);
    EXPECT_EQ(fAccuracy, 0.75);

    // Negative integers survive the 32-bit field.
    oCC.SetParameters(1.0, 2.0, -3, -1, 0.1);
    ASSERT_TRUE(oCC.SaveParameters(sPath.c_str()));
    ASSERT_TRUE(oLoaded.LoadParameters(sPath.c_str()));
    oLoaded.GetParameters(fFrom, fTo, k, s, fAccuracy);
    EXPECT_EQ(k, -3);
    EXPECT_EQ(s, -1);
}

TEST(CrossCorrelation, ShortOrMissingParameterFileChangesNothingAndFailedSaveIsReported)
{
    const std::string sPath = TempPath("cc_parameters_short.bin");
    {
        std::ofstream oOut(sPath, std::ios::binary);
        oOut << std::string(31, '\x11');
    }
    CCrossCorrelation oCC;
    EXPECT_FALSE(oCC.LoadParameters(sPath.c_str()));
    EXPECT_FALSE(oCC.AreParametersSet());
    double fFrom, fTo, fAccuracy;
    long k, s;
    oCC.GetParameters(fFrom, fTo, k, s, fAccuracy);
    EXPECT_EQ(fFrom, 0.0);
    EXPECT_EQ(k, 0);
    EXPECT_FALSE(oCC.LoadParameters(TempPath("no_such_file.bin").c_str()));

    oCC.SetParameters(1.0, 2.0, 3, 4, 5.0);
    EXPECT_FALSE(oCC.LoadParameters(sPath.c_str()));
    oCC.GetParameters(fFrom, fTo, k, s, fAccuracy);
    EXPECT_EQ(fTo, 2.0);
    EXPECT_EQ(s, 4);

    EXPECT_FALSE(oCC.SaveParameters(TempPath("no_such_folder/p.bin").c_str()));
    // A write that fails half-way (a full disk) is reported and keeps the former file.
    ASSERT_TRUE(oCC.SaveParameters(sPath.c_str()));
    const std::vector<unsigned char> vFormer = ReadBytes(sPath);
    oCC.SetParameters(6.0, 7.0, 8, 9, 10.0);
    {
        const CFileSizeLimit oLimit(16);
        if (!oLimit.IsSet()) GTEST_SKIP() << "no file-size limit can be set here";
        EXPECT_FALSE(oCC.SaveParameters(sPath.c_str()));
    }
    EXPECT_EQ(ReadBytes(sPath), vFormer);
}

TEST(CrossCorrelationDeathTest, ComputeNeedsSpectrumAndTemplate)
{
    CCrossCorrelation oCC;
    oCC.SetParameters(1.0, 2.0, 1, 1, 0.1);
    EXPECT_EXIT(oCC.Compute(), ::testing::ExitedWithCode(3),
                "Assertion failed: m_pSpectrum!=NULL && m_pTemplate!=NULL");
    EXPECT_EXIT(oCC.SetSpectrum(nullptr), ::testing::ExitedWithCode(3), "Assertion failed: pSpectrum!=NULL");
}

TEST(CrossCorrelation, GlobalObjectStartsWithoutParameters)
{
    EXPECT_FALSE(g_oCrossCorrelation.AreParametersSet());
    EXPECT_EQ(g_oCrossCorrelation.GetTemplateCorrection(), 0.0);
    g_oCrossCorrelation.SetTemplateCorrection(2.5);
    EXPECT_EQ(g_oCrossCorrelation.GetTemplateCorrection(), 2.5);
    g_oCrossCorrelation.SetTemplateCorrection(0.0);
}

TEST(CrossCorrelation, CoefficientsTakeTheSpectrumSumAboutTheFirstWindowsMean)
{
    // Both on one grid already equidistant in ln(lambda), k = 1: the arrays reach the
    // correlation as given. The spectrum has a slope, so the mean of a shifted window
    // differs from that of the first one.
    const long n = 30, s = 3, L = n - 2 * s;
    std::vector<double> afLambda(n), afS(n), afT(n);
    for (long i = 0; i < n; ++i) {
        afLambda[i] = 6500.0 * std::exp(1e-5 * i);
        afS[i] = 1.0 + 0.02 * i + 0.3 * std::sin(0.7 * i);
        afT[i] = 1.0 + 0.3 * std::sin(0.7 * i + 0.4) + 0.05 * std::cos(1.3 * i);
    }
    CSpectrum oSpectrum(nullptr), oTemplate(nullptr);
    oSpectrum.SetValues(n, afLambda.data(), afS.data());
    oTemplate.SetValues(n, afLambda.data(), afT.data());

    // Expected coefficients: template window fixed at s about the mean of all n template
    // values; numerator about the window's own mean, spectrum sum about the first one's.
    auto Mean = [](const std::vector<double>& a, long lFrom, long lCount) {
        double fSum = 0.0;
        for (long i = lFrom; i < lFrom + lCount; ++i) fSum += a[i];
        return fSum / lCount;
    };
    const double fT = Mean(afT, 0, n), fS0 = Mean(afS, 0, L);
    double fTemplateSum = 0.0;
    for (long i = 0; i < L; ++i) fTemplateSum += (afT[s + i] - fT) * (afT[s + i] - fT);
    std::vector<double> afExpected, afOwnMean;
    for (long l = 0; l <= 2 * s; ++l) {
        const double fSl = Mean(afS, l, L);
        double fNumerator = 0.0, fSum0 = 0.0, fSumL = 0.0;
        for (long i = 0; i < L; ++i) {
            fNumerator += (afS[l + i] - fSl) * (afT[s + i] - fT);
            fSum0 += (afS[l + i] - fS0) * (afS[l + i] - fS0);
            fSumL += (afS[l + i] - fSl) * (afS[l + i] - fSl);
        }
        afExpected.push_back(fNumerator / std::sqrt(fTemplateSum) / std::sqrt(fSum0));
        afOwnMean.push_back(fNumerator / std::sqrt(fTemplateSum) / std::sqrt(fSumL));
    }
    ASSERT_GT(std::fabs(afExpected[2 * s - 1] - afOwnMean[2 * s - 1]), 1e-3);  // the fixture tells them apart

    // An accuracy just below the velocity step puts the fine grid on the 2s first shifts.
    const double fStep = (afLambda[1] - afLambda[0]) / ((afLambda[1] + afLambda[0]) * 0.5) * C;
    CCrossCorrelation oCC;
    oCC.SetTemplate(&oTemplate);
    oCC.SetSpectrum(&oSpectrum);
    oCC.SetParameters(afLambda[0], afLambda[n - 1], 1, s, fStep * (1.0 - 1e-6));
    ASSERT_TRUE(oCC.Compute());
    const CMeasuredDataArray oFunction = oCC.GetCorrelationFunction();
    ASSERT_EQ(oFunction.GetArraySize(), 2 * s);
    for (long l = 0; l < 2 * s; ++l) {
        EXPECT_NEAR(oFunction.GetX(l), fStep * (l - s), 1e-6) << l;
        EXPECT_NEAR(oFunction.GetY(l), afExpected[l], 1e-9) << l;
    }
}

namespace {

// A run as the plain steps take it, one shift after the other: the reference that the
// run's shifts taken side by side and its interval walks must match to the bit.
struct SPlainRun {
    CMeasuredDataArray oCut;
    CMeasuredDataArray oFunction;
};

void PlainCut(CMeasuredDataArray& oArray, double fFrom, double fTo)
{
    const long lFirst = std::max(oArray.FindNearestIndex(fFrom), 0L);
    const long lLast = std::min(oArray.FindNearestIndex(fTo), oArray.GetArraySize() - 1);
    oArray.Crop(lFirst, lLast);
}

void PlainOversample(CMeasuredDataArray& oArray, long k)
{
    const long n = oArray.GetArraySize();
    const long m = k * (n - 1) + 1;
    CCubicSpline oSpline;
    oSpline.SetData(oArray);
    CMeasuredDataArray oOversampled;
    oOversampled.SetArraySize(m);
    for (long j = 0; j < m; ++j) {
        const double x = GetValueAtIndex(oArray.GetX(0), oArray.GetX(n - 1), static_cast<double>(j), m - 1);
        oOversampled.SetX(j, x);
        oOversampled.SetY(j, oSpline.Evaluate(x));
    }
    oArray = oOversampled;
}

double PlainMean(const CMeasuredDataArray& oArray, long lStart, long lCount)
{
    double fSum = 0.0;
    for (long i = lStart; i < lStart + lCount; ++i) fSum += oArray.GetY(i);
    return fSum / static_cast<double>(lCount);
}

SPlainRun PlainCompute(CMeasuredDataArray oSpectrum, CMeasuredDataArray oTemplate, double fFrom, double fTo, long k,
                       long s, double fAccuracy)
{
    SPlainRun oRun;
    PlainCut(oSpectrum, fFrom, fTo);
    PlainCut(oTemplate, fFrom, fTo);
    oRun.oCut = oSpectrum;

    oSpectrum.LogX();
    oTemplate.LogX();
    CCubicSpline oTemplateSpline;
    oTemplateSpline.SetData(oTemplate);
    CMeasuredDataArray oResampled;
    oResampled.SetArraySize(oSpectrum.GetArraySize());
    for (long i = 0; i < oSpectrum.GetArraySize(); ++i) {
        oResampled.SetX(i, oSpectrum.GetX(i));
        oResampled.SetY(i, oTemplateSpline.Evaluate(oSpectrum.GetX(i)));
    }
    oTemplate = oResampled;
    PlainOversample(oSpectrum, k);
    PlainOversample(oTemplate, k);

    const long n = oTemplate.GetArraySize(), L = n - 2 * s;
    const double fTemplateMean = PlainMean(oTemplate, 0, n);
    const double fFirstMean = PlainMean(oSpectrum, 0, L);
    double fTemplateSum = 0.0;
    for (long i = 0; i < L; ++i)
        fTemplateSum += (oTemplate.GetY(s + i) - fTemplateMean) * (oTemplate.GetY(s + i) - fTemplateMean);
    CMeasuredDataArray oFunction;
    oFunction.SetArraySize(2 * s + 1);
    const double fLambda0 = std::exp(oSpectrum.GetX(0)), fLambda1 = std::exp(oSpectrum.GetX(1));
    const double fStep = (fLambda1 - fLambda0) / ((fLambda1 + fLambda0) * 0.5) * C;
    for (long l = 0; l <= 2 * s; ++l) {
        const double fMean = PlainMean(oSpectrum, l, L);
        double fNumerator = 0.0, fSpectrumSum = 0.0;
        for (long i = 0; i < L; ++i) {
            fNumerator += (oSpectrum.GetY(l + i) - fMean) * (oTemplate.GetY(s + i) - fTemplateMean);
            fSpectrumSum += (oSpectrum.GetY(l + i) - fFirstMean) * (oSpectrum.GetY(l + i) - fFirstMean);
        }
        oFunction.SetX(l, fStep * static_cast<double>(l - s));
        oFunction.SetY(l, fNumerator / std::sqrt(fTemplateSum) / std::sqrt(fSpectrumSum));
    }

    const double fFirst = oFunction.GetX(0), fEnd = oFunction.GetX(2 * s);
    const long N = static_cast<long>((fEnd - fFirst) / fAccuracy);
    CCubicSpline oFunctionSpline;
    oFunctionSpline.SetData(oFunction);
    oRun.oFunction.SetArraySize(N);
    for (long j = 0; j < N; ++j) {
        const double v = GetValueAtIndex(fFirst, fEnd, static_cast<double>(j), N);
        oRun.oFunction.SetX(j, v);
        oRun.oFunction.SetY(j, oFunctionSpline.Evaluate(v));
    }
    return oRun;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The index of the first value whose bits differ, or -1 when both arrays are identical.
long FirstDifference(const CMeasuredDataArray& a, const CMeasuredDataArray& b)
{
    if (a.GetArraySize() != b.GetArraySize()) return 0;
    for (long i = 0; i < a.GetArraySize(); ++i)
        if (!SameBits(a.GetX(i), b.GetX(i)) || !SameBits(a.GetY(i), b.GetY(i))) return i;
    return -1;
}

CMeasuredDataArray SamplesOf(const CSpectrum& oSpectrum)
{
    const long n = oSpectrum.GetNumberValues();
    std::vector<double> afX(n), afY(n);
    oSpectrum.GetValues(n, afX.data(), afY.data());
    CMeasuredDataArray oArray;
    oArray.SetData(afX.data(), afY.data(), n);
    return oArray;
}

}  // namespace

TEST(CrossCorrelation, RunsGiveTheBitsOfThePlainStepsOnRandomData)
{
    // Random grids, lines, noise, factors and spans: spans from 1 to 60 give 3 .. 121
    // shifts, so every way of grouping the shifts is taken; the last cases swap template
    // samples, so that its splines search out-of-order points.
    std::mt19937 oGen(2024);
    std::uniform_real_distribution<double> oUnit(0.0, 1.0);
    const long alSpans[] = {1, 3, 4, 7, 8, 11, 12, 16, 23, 24, 31, 47, 60};
    int iCompared = 0;
    for (int iCase = 0; iCase < 16; ++iCase) {
        SCOPED_TRACE("case " + std::to_string(iCase));
        const long nSpectrum = 60 + static_cast<long>(oUnit(oGen) * 400);
        const double fStep = 0.02 + 0.08 * oUnit(oGen);
        const double fVelocity = -80.0 + 160.0 * oUnit(oGen);
        std::vector<synthetic::SLine> aoLines;
        for (int i = 0; i < 5; ++i)
            aoLines.push_back({6500.0 + nSpectrum * fStep * oUnit(oGen), 0.1 + 0.5 * oUnit(oGen), -0.6 * oUnit(oGen)});
        std::vector<synthetic::SLine> aoShifted = aoLines;
        for (synthetic::SLine& oLine : aoShifted) oLine.fCenter *= 1.0 + fVelocity / C;
        synthetic::SSpectrum oS = synthetic::Make(nSpectrum, 6500.0, fStep, aoShifted, 0.01, 100 + iCase);
        synthetic::SSpectrum oT =
            synthetic::Make(nSpectrum + 40, 6500.0 - 20 * fStep * 0.9, fStep * 0.9, aoLines, 0.01, 200 + iCase);
        if (iCase >= 14) {
            for (std::size_t i = 10; i + 1 < oT.afWavelength.size(); i += 37)
                std::swap(oT.afWavelength[i], oT.afWavelength[i + 1]);
        }
        CSpectrum oSpectrum(nullptr), oTemplate(nullptr);
        Fill(oSpectrum, oS);
        Fill(oTemplate, oT);

        const long k = 1 + static_cast<long>(oUnit(oGen) * 5);
        const long s = alSpans[iCase % (sizeof alSpans / sizeof alSpans[0])];
        const double fFrom = 6500.0 + nSpectrum * fStep * 0.1 * oUnit(oGen);
        const double fTo = 6500.0 + nSpectrum * fStep * (0.9 + 0.1 * oUnit(oGen));
        const double fAccuracy = 0.05 + 2.0 * oUnit(oGen);

        CCrossCorrelation oCC;
        oCC.SetTemplate(&oTemplate);
        oCC.SetSpectrum(&oSpectrum);
        oCC.SetParameters(fFrom, fTo, k, s, fAccuracy);
        bool bRun = false, bRaised = false, bPlainRaised = false;
        try {
            bRun = oCC.Compute();
        } catch (const Exception&) {
            bRaised = true;
        }
        if (!bRun && !bRaised) continue;  // refused before any step: nothing to compare
        SPlainRun oPlain;
        try {
            oPlain = PlainCompute(SamplesOf(oSpectrum), SamplesOf(oTemplate), fFrom, fTo, k, s, fAccuracy);
        } catch (const Exception&) {
            bPlainRaised = true;
        }
        ASSERT_EQ(bRaised, bPlainRaised);
        if (bRaised) continue;
        EXPECT_EQ(FirstDifference(oCC.GetCutSpectrum(), oPlain.oCut), -1);
        EXPECT_EQ(FirstDifference(oCC.GetCorrelationFunction(), oPlain.oFunction), -1);
        ++iCompared;
    }
    EXPECT_GE(iCompared, 12);
}
