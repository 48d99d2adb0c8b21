#include "analysis/CrossCorrelationClass.h"

#include "analysis/SpectrumClass.h"
#include "foundation/CubicSplineClass.h"
#include "foundation/WorkerPoolClass.h"
#include "foundation/UtilsClass.h"
#include "platform/system/SysAssert.h"
#include "platform/system/SysFiles.h"
#include "platform/system/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

CCrossCorrelation g_oCrossCorrelation;

namespace {

// Speed of light as the velocity axis takes it, km/s (not the 299792.458 of the
// line velocities).
const double SPEED_OF_LIGHT = 299792.5;
// Size of the parameter file in bytes.
const std::size_t PARAMETER_FILE_SIZE = 32;
// Largest grid a run builds: array sizes are 32-bit counts.
const long MAX_SAMPLES = 2147483647L;
// Largest memory, in bytes, that the arrays of one run may take: a run that would need
// more is refused before anything is built. A run on a few thousand samples takes a
// few MB; the bound still lets a factor k of 100 oversample 50 000 samples.
const double MAX_RUN_BYTES = 512.0 * 1024.0 * 1024.0;
// What a run holds at its peak, in bytes, per oversampled sample (spectrum and template
// with their working copies), per shift of the correlation function (with its spline)
// and per entry of the resampled function (measured, rounded up).
const double BYTES_PER_OVERSAMPLED_SAMPLE = 64.0;
const double BYTES_PER_SHIFT = 96.0;
const double BYTES_PER_RESAMPLED_ENTRY = 48.0;

// Velocity step (km/s) between two neighbouring samples at ln(wavelength) x0 and x1.
double VelocityStep(double x0, double x1)
{
    const double fLambda0 = std::exp(x0);
    const double fLambda1 = std::exp(x1);
    return (fLambda1 - fLambda0) / ((fLambda1 + fLambda0) * 0.5) * SPEED_OF_LIGHT;
}

// Entries of the fine velocity grid over fFirst .. fEnd in steps of fAccuracy: false
// when that is less than one entry or more than an array holds.
bool ResampledCount(double fFirst, double fEnd, double fAccuracy, long& lCount)
{
    const double fCount = (fEnd - fFirst) / fAccuracy;
    if (!(fCount >= 1.0) || fCount > static_cast<double>(MAX_SAMPLES)) return false;
    lCount = static_cast<long>(fCount);
    return true;
}

// What every shift of the correlation reads: the spectrum's intensities, their squares
// about the first window's mean, the template window (from sample s on) with the
// template's mean, the overlap and the root of the template sum.
struct SCorrelationInput {
    const double* pafSpectrum;
    const double* pafSquares;
    const double* pafTemplateWindow;
    double fTemplateMean;
    long lOverlap;
    double fTemplateRoot;
};

// The coefficient of shift l alone.
double CorrelateShift(const SCorrelationInput& oInput, long l)
{
    const long L = oInput.lOverlap;
    const double* pafS = oInput.pafSpectrum + l;
    const double* pafQ = oInput.pafSquares + l;
    const double* pafT = oInput.pafTemplateWindow;
    double fSum = 0.0, fSpectrumSum = 0.0;
    for (long i = 0; i < L; ++i) {
        fSum += pafS[i];
        fSpectrumSum += pafQ[i];
    }
    const double fMean = fSum / static_cast<double>(L);
    double fNumerator = 0.0;
    for (long i = 0; i < L; ++i) fNumerator += (pafS[i] - fMean) * (pafT[i] - oInput.fTemplateMean);
    return fNumerator / oInput.fTemplateRoot / std::sqrt(fSpectrumSum);
}

// Doubles that the processor adds, subtracts and multiplies lane by lane, each lane
// rounded exactly as the same operation on a single double.
typedef double VLanes2 __attribute__((vector_size(16)));
typedef double VLanes4 __attribute__((vector_size(32)));

// The coefficients of NLanes * NVectors neighbouring shifts from lFirst on, one shift to a
// lane: the shifts' sums are independent, so they are added side by side instead of one
// after the other. Each shift's sums still run over its window in index order, as
// CorrelateShift takes them, so every coefficient is CorrelateShift's to the bit.
template <typename V, int NLanes, int NVectors>
inline __attribute__((always_inline)) void CorrelateShiftBlock(const SCorrelationInput& oInput, long lFirst,
                                                               double* pafCoefficients)
{
    const long L = oInput.lOverlap;
    const double* pafS = oInput.pafSpectrum + lFirst;
    const double* pafQ = oInput.pafSquares + lFirst;
    const double* pafT = oInput.pafTemplateWindow;
    V avSum[NVectors], avSpectrumSum[NVectors], avMean[NVectors], avNumerator[NVectors];
    V vZero, vCount, vTemplateMean;
    for (int k = 0; k < NLanes; ++k) {
        vZero[k] = 0.0;
        vCount[k] = static_cast<double>(L);
        vTemplateMean[k] = oInput.fTemplateMean;
    }

    // The window sums (for the means) and the spectrum sums. Unrolled, the two loops
    // would hold more sums than the processor has registers.
    for (int v = 0; v < NVectors; ++v) avSum[v] = avSpectrumSum[v] = vZero;
#pragma GCC unroll 1
    for (long i = 0; i < L; ++i) {
        for (int v = 0; v < NVectors; ++v) {
            V vS, vQ;
            std::memcpy(&vS, pafS + i + NLanes * v, sizeof vS);
            std::memcpy(&vQ, pafQ + i + NLanes * v, sizeof vQ);
            avSum[v] += vS;
            avSpectrumSum[v] += vQ;
        }
    }
    // The numerators, each about its own window's mean.
    for (int v = 0; v < NVectors; ++v) {
        avMean[v] = avSum[v] / vCount;
        avNumerator[v] = vZero;
    }
#pragma GCC unroll 1
    for (long i = 0; i < L; ++i) {
        V vT;
        for (int k = 0; k < NLanes; ++k) vT[k] = pafT[i];
        vT -= vTemplateMean;
        for (int v = 0; v < NVectors; ++v) {
            V vS;
            std::memcpy(&vS, pafS + i + NLanes * v, sizeof vS);
            avNumerator[v] += (vS - avMean[v]) * vT;
        }
    }
    for (int v = 0; v < NVectors; ++v) {
        for (int k = 0; k < NLanes; ++k)
            pafCoefficients[NLanes * v + k] =
                avNumerator[v][k] / oInput.fTemplateRoot / std::sqrt(avSpectrumSum[v][k]);
    }
}

// Shifts of one block: 8 in four pairs of lanes on every processor, 16 in four
// quadruples where the processor has AVX2.
const long SHIFTS_PER_BLOCK = 8;
const long SHIFTS_PER_WIDE_BLOCK = 16;

void CorrelateBlock(const SCorrelationInput& oInput, long lFirst, double* pafCoefficients)
{
    CorrelateShiftBlock<VLanes2, 2, 4>(oInput, lFirst, pafCoefficients);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void CorrelateWideBlock(const SCorrelationInput& oInput, long lFirst,
                                                        double* pafCoefficients)
{
    CorrelateShiftBlock<VLanes4, 4, 4>(oInput, lFirst, pafCoefficients);
}

bool HasWideVectors() { return __builtin_cpu_supports("avx2"); }
#else
void CorrelateWideBlock(const SCorrelationInput& oInput, long lFirst, double* pafCoefficients)
{
    CorrelateBlock(oInput, lFirst, pafCoefficients);
    CorrelateBlock(oInput, lFirst + SHIFTS_PER_BLOCK, pafCoefficients + SHIFTS_PER_BLOCK);
}

bool HasWideVectors() { return false; }
#endif

// A copy of the spectrum's samples; empty for a spectrum without samples.
std::unique_ptr<CMeasuredDataArray> CopySamples(const CSpectrum* pSpectrum)
{
    std::unique_ptr<CMeasuredDataArray> pArray(new CMeasuredDataArray());
    const long n = pSpectrum->GetNumberValues();
    if (n > 0) {
        std::vector<double> afX(static_cast<std::size_t>(n)), afY(static_cast<std::size_t>(n));
        pSpectrum->GetValues(n, afX.data(), afY.data());
        pArray->SetData(afX.data(), afY.data(), n);
    }
    return pArray;
}

void PutDouble(unsigned char* pBytes, double fValue)
{
    std::uint64_t ulBits;
    std::memcpy(&ulBits, &fValue, sizeof ulBits);
    for (int i = 0; i < 8; ++i) pBytes[i] = static_cast<unsigned char>(ulBits >> (8 * i));
}

void PutInt32(unsigned char* pBytes, long lValue)
{
    const std::uint32_t uBits = static_cast<std::uint32_t>(static_cast<std::int32_t>(lValue));
    for (int i = 0; i < 4; ++i) pBytes[i] = static_cast<unsigned char>(uBits >> (8 * i));
}

double GetDouble(const unsigned char* pBytes)
{
    std::uint64_t ulBits = 0;
    for (int i = 7; i >= 0; --i) ulBits = (ulBits << 8) | pBytes[i];
    double fValue;
    std::memcpy(&fValue, &ulBits, sizeof fValue);
    return fValue;
}

long GetInt32(const unsigned char* pBytes)
{
    std::uint32_t uBits = 0;
    for (int i = 3; i >= 0; --i) uBits = (uBits << 8) | pBytes[i];
    return static_cast<std::int32_t>(uBits);
}

}  // namespace

CCrossCorrelation::CCrossCorrelation()
    : m_fWavelengthFrom(0.0),
      m_fWavelengthTo(0.0),
      m_lSupportingPointsPerPixel(0),
      m_lCorrelationSpan(0),
      m_fAccuracy(0.0),
      m_bAreParametersSet(false),
      m_fTemplateCorrection(0.0)
{
}

CCrossCorrelation::~CCrossCorrelation() = default;

void CCrossCorrelation::SetParameters(double fWavelengthFrom, double fWavelengthTo, long lSupportingPointsPerPixel,
                                      long lCorrelationSpan, double fAccuracy)
{
    m_fWavelengthFrom = fWavelengthFrom;
    m_fWavelengthTo = fWavelengthTo;
    m_lSupportingPointsPerPixel = lSupportingPointsPerPixel;
    m_lCorrelationSpan = lCorrelationSpan;
    m_fAccuracy = fAccuracy;
    m_bAreParametersSet = true;
}

void CCrossCorrelation::GetParameters(double& fWavelengthFrom, double& fWavelengthTo,
                                      long& lSupportingPointsPerPixel, long& lCorrelationSpan,
                                      double& fAccuracy) const
{
    fWavelengthFrom = m_fWavelengthFrom;
    fWavelengthTo = m_fWavelengthTo;
    lSupportingPointsPerPixel = m_lSupportingPointsPerPixel;
    lCorrelationSpan = m_lCorrelationSpan;
    fAccuracy = m_fAccuracy;
}

bool CCrossCorrelation::AreParametersSet() const { return m_bAreParametersSet; }

void CCrossCorrelation::SetSpectrum(const CSpectrum* pSpectrum)
{
    SYS_ASSERT(pSpectrum!=NULL);
    m_pSpectrum = CopySamples(pSpectrum);
    m_pOriginalSpectrum.reset(new CMeasuredDataArray(*m_pSpectrum));
}

void CCrossCorrelation::SetTemplate(const CSpectrum* pTemplate)
{
    SYS_ASSERT(pTemplate!=NULL);
    m_pTemplate = CopySamples(pTemplate);
    m_pOriginalTemplate.reset(new CMeasuredDataArray(*m_pTemplate));
}

bool CCrossCorrelation::Compute()
{
    SYS_ASSERT(m_pSpectrum!=NULL && m_pTemplate!=NULL);
    if (!m_bAreParametersSet) return false;
    if (!CheckRun()) return false;

    // Every run starts from the arrays last given; the results are taken over only
    // when the run completes, so a refused run leaves the last ones in place.
    CMeasuredDataArray oSpectrum(*m_pOriginalSpectrum);
    CMeasuredDataArray oTemplate(*m_pOriginalTemplate);
    if (!CutToRange(oSpectrum, oTemplate)) return false;
    CMeasuredDataArray oCutSpectrum(oSpectrum);

    ResampleTemplate(oSpectrum, oTemplate);
    Oversample(oSpectrum, oTemplate);
    CMeasuredDataArray oFunction;
    Correlate(oSpectrum, oTemplate, oFunction);
    ComputeVelocityAxis(oSpectrum, oFunction);
    if (!ResampleCorrelation(oFunction)) return false;

    *m_pSpectrum = std::move(oSpectrum);
    *m_pTemplate = std::move(oTemplate);
    m_oCutSpectrum = std::move(oCutSpectrum);
    m_oCorrelationFunction = std::move(oFunction);
    return true;
}

bool CCrossCorrelation::CheckRun() const { return GetRunRefusal() == nullptr; }

const char* CCrossCorrelation::GetRunRefusal() const
{
    if (!m_bAreParametersSet) return "The cross correlation parameters are not set.";
    if (!m_pOriginalSpectrum || !m_pOriginalTemplate) return "No spectrum or no template is set.";
    const long k = m_lSupportingPointsPerPixel;
    const long s = m_lCorrelationSpan;
    if (k < 1) return "The number of supporting points per pixel must be at least 1.";
    if (s < 0) return "The correlation span must not be negative.";
    if (!(m_fAccuracy > 0.0)) return "The resolution must be positive.";

    // Both arrays keep at least 2 samples in the range.
    long lFirst = 0, n = 0, lTemplateFirst = 0, lTemplateCount = 0;
    if (!FindRange(*m_pOriginalSpectrum, lFirst, n))
        return "The wavelength range leaves fewer than 2 samples of the spectrum (reversed, empty or outside it).";
    if (!FindRange(*m_pOriginalTemplate, lTemplateFirst, lTemplateCount))
        return "The wavelength range leaves fewer than 2 samples of the template (reversed, empty or outside it).";

    // The oversampled grid must fit an array and leave an overlap n - 2s of at least
    // one sample.
    if (k > (MAX_SAMPLES - 1) / (n - 1)) return "The oversampled spectrum would exceed the memory a run may take.";
    const long m = k * (n - 1) + 1;
    if (s > (m - 1) / 2) return "The correlation span leaves no overlap of spectrum and template.";

    // The velocity range of the function, as the run computes it from the first two
    // samples of the oversampled spectrum, must hold at least one entry of the fine grid.
    const double x0 = std::log(m_pOriginalSpectrum->GetX(lFirst));
    const double xLast = std::log(m_pOriginalSpectrum->GetX(lFirst + n - 1));
    const double fStep = VelocityStep(GetValueAtIndex(x0, xLast, 0.0, m - 1), GetValueAtIndex(x0, xLast, 1.0, m - 1));
    long N = 0;
    if (!ResampledCount(fStep * static_cast<double>(-s), fStep * static_cast<double>(s), m_fAccuracy, N))
        return "The correlation span and resolution give no velocity to resample (zero span or too coarse a resolution).";

    const double fBytes = BYTES_PER_OVERSAMPLED_SAMPLE * static_cast<double>(m) +
                          BYTES_PER_SHIFT * (2.0 * static_cast<double>(s) + 1.0) +
                          BYTES_PER_RESAMPLED_ENTRY * static_cast<double>(N);
    if (fBytes > MAX_RUN_BYTES) return "The run would exceed the memory a run may take (512 MiB).";
    return nullptr;
}

bool CCrossCorrelation::FindRange(const CMeasuredDataArray& oArray, long& lFirst, long& lCount) const
{
    // Between the samples nearest to both ends, both included.
    if (oArray.GetArraySize() < 1) return false;
    lFirst = std::max(oArray.FindNearestIndex(m_fWavelengthFrom), 0L);
    const long lLast = std::min(oArray.FindNearestIndex(m_fWavelengthTo), oArray.GetArraySize() - 1);
    lCount = lLast >= lFirst ? lLast - lFirst + 1 : 0;
    return lCount >= 2;
}

bool CCrossCorrelation::CutToRange(CMeasuredDataArray& oSpectrum, CMeasuredDataArray& oTemplate) const
{
    for (CMeasuredDataArray* pArray : {&oSpectrum, &oTemplate}) {
        long lFirst = 0, lCount = 0;
        if (!FindRange(*pArray, lFirst, lCount)) return false;
        pArray->Crop(lFirst, lFirst + lCount - 1);
    }
    return true;
}

void CCrossCorrelation::ResampleTemplate(CMeasuredDataArray& oSpectrum, CMeasuredDataArray& oTemplate) const
{
    // Both on ln(wavelength); the template takes the spectrum's grid through a spline
    // whose end pieces extend beyond its own range.
    oSpectrum.LogX();
    oTemplate.LogX();
    CCubicSpline oSpline;
    oSpline.SetData(oTemplate);
    const long n = oSpectrum.GetArraySize();
    CMeasuredDataArray oResampled;
    oResampled.SetArraySize(n);
    long lInterval = 0;  // the grid ascends: each search starts where the last one ended
    for (long i = 0; i < n; ++i) {
        const double x = oSpectrum.GetX(i);
        oResampled.SetX(i, x);
        oResampled.SetY(i, oSpline.EvaluateNear(x, lInterval));
    }
    oTemplate = std::move(oResampled);
}

void CCrossCorrelation::Oversample(CMeasuredDataArray& oSpectrum, CMeasuredDataArray& oTemplate) const
{
    OversampleArray(oSpectrum);
    OversampleArray(oTemplate);
}

void CCrossCorrelation::OversampleArray(CMeasuredDataArray& oArray) const
{
    const long n = oArray.GetArraySize();
    if (n < 2) return;
    // k (n - 1) + 1 samples, equidistant from the first to the last x.
    const long m = m_lSupportingPointsPerPixel * (n - 1) + 1;
    CCubicSpline oSpline;
    oSpline.SetData(oArray);
    const double fFirst = oArray.GetX(0);
    const double fLast = oArray.GetX(n - 1);
    CMeasuredDataArray oOversampled;
    oOversampled.SetArraySize(m);
    long lInterval = 0;
    for (long j = 0; j < m; ++j) {
        const double x = GetValueAtIndex(fFirst, fLast, static_cast<double>(j), m - 1);
        oOversampled.SetX(j, x);
        oOversampled.SetY(j, oSpline.EvaluateNear(x, lInterval));
    }
    oArray = std::move(oOversampled);
}

double CCrossCorrelation::GetMean(const double* pafValues, long lStart, long lCount)
{
    double fSum = 0.0;
    for (long i = lStart; i < lStart + lCount; ++i) fSum += pafValues[i];
    return fSum / static_cast<double>(lCount);
}

void CCrossCorrelation::Correlate(const CMeasuredDataArray& oSpectrum, const CMeasuredDataArray& oTemplate,
                                  CMeasuredDataArray& oFunction) const
{
    const long s = m_lCorrelationSpan;
    const long n = oTemplate.GetArraySize();
    const long L = n - 2 * s;  // overlap of the windows
    const double* yS = oSpectrum.GetYValues();
    const double* yT = oTemplate.GetYValues();

    const double fTemplateMean = GetMean(yT, 0, n);
    // The spectrum sum of every shift is taken about the mean of the first window, so
    // each sample's square about it is the same at every shift: taken once.
    const double fFirstMean = GetMean(yS, 0, L);
    std::vector<double> afSquares(static_cast<std::size_t>(n));
    for (long j = 0; j < n; ++j) afSquares[j] = (yS[j] - fFirstMean) * (yS[j] - fFirstMean);
    // The template window is the same for every shift, and so is its sum.
    double fTemplateSum = 0.0;
    for (long i = 0; i < L; ++i) fTemplateSum += (yT[s + i] - fTemplateMean) * (yT[s + i] - fTemplateMean);

    const SCorrelationInput oInput = {yS, afSquares.data(), yT + s, fTemplateMean, L, std::sqrt(fTemplateSum)};
    const long lShifts = 2 * s + 1;
    oFunction.SetArraySize(lShifts);
    std::vector<double> afCoefficients(static_cast<std::size_t>(lShifts));
    // The shifts are independent: blocks of them go to the workers, each block as it would
    // be taken on one core (wide blocks first, then narrow ones, then single shifts).
    const long lBlock = HasWideVectors() ? SHIFTS_PER_WIDE_BLOCK : SHIFTS_PER_BLOCK;
    const long lBlocks = lShifts / lBlock;
    const std::size_t nBlocks = static_cast<std::size_t>(lBlocks);
    CWorkerPool::Run(nBlocks, CWorkerPool::WorkersFor(nBlocks), [&](std::size_t nBlock, long) {
        const long lFirst = static_cast<long>(nBlock) * lBlock;
        double* pafBlock = afCoefficients.data() + lFirst;
        if (lBlock == SHIFTS_PER_WIDE_BLOCK) CorrelateWideBlock(oInput, lFirst, pafBlock);
        else CorrelateBlock(oInput, lFirst, pafBlock);
    });
    long l = lBlocks * lBlock;
    for (; l + SHIFTS_PER_BLOCK <= lShifts; l += SHIFTS_PER_BLOCK) CorrelateBlock(oInput, l, afCoefficients.data() + l);
    for (; l < lShifts; ++l) afCoefficients[l] = CorrelateShift(oInput, l);

    for (l = 0; l < lShifts; ++l) {
        // A window without variance divides by zero; floating point does not trap here.
        sys::CheckFinite(afCoefficients[l], "the correlation coefficient");
        oFunction.SetY(l, afCoefficients[l]);
    }
}

void CCrossCorrelation::ComputeVelocityAxis(const CMeasuredDataArray& oSpectrum, CMeasuredDataArray& oFunction) const
{
    const double fStep = VelocityStep(oSpectrum.GetX(0), oSpectrum.GetX(1));
    const long s = m_lCorrelationSpan;
    for (long l = 0; l < oFunction.GetArraySize(); ++l) oFunction.SetX(l, fStep * static_cast<double>(l - s));
}

bool CCrossCorrelation::ResampleCorrelation(CMeasuredDataArray& oFunction) const
{
    const long lLast = oFunction.GetArraySize() - 1;
    const double fFirst = oFunction.GetX(0);
    const double fEnd = oFunction.GetX(lLast);
    long N = 0;
    if (!ResampledCount(fFirst, fEnd, m_fAccuracy, N)) return false;

    CCubicSpline oSpline;
    oSpline.SetData(oFunction);
    CMeasuredDataArray oResampled;
    oResampled.SetArraySize(N);
    long lInterval = 0;
    for (long j = 0; j < N; ++j) {
        const double v = GetValueAtIndex(fFirst, fEnd, static_cast<double>(j), N);
        oResampled.SetX(j, v);
        oResampled.SetY(j, oSpline.EvaluateNear(v, lInterval));
    }
    oFunction = std::move(oResampled);
    return true;
}

double CCrossCorrelation::GetRadialVelocity() const
{
    const long n = m_oCorrelationFunction.GetArraySize();
    if (n < 1) return 0.0;
    // Of equal maxima the first (lowest velocity) wins.
    long lBest = 0;
    double fBest = m_oCorrelationFunction.GetY(0);
    for (long i = 1; i < n; ++i) {
        if (m_oCorrelationFunction.GetY(i) > fBest) {
            fBest = m_oCorrelationFunction.GetY(i);
            lBest = i;
        }
    }
    return m_oCorrelationFunction.GetX(lBest);
}

CMeasuredDataArray CCrossCorrelation::GetCorrelationFunction() const { return m_oCorrelationFunction; }

CMeasuredDataArray CCrossCorrelation::GetCutSpectrum() const { return m_oCutSpectrum; }

void CCrossCorrelation::SetTemplateCorrection(double fTemplateCorrection)
{
    m_fTemplateCorrection = fTemplateCorrection;
}

double CCrossCorrelation::GetTemplateCorrection() const { return m_fTemplateCorrection; }

bool CCrossCorrelation::SaveParameters(const char* cFileName) const
{
    unsigned char acBytes[PARAMETER_FILE_SIZE];
    PutDouble(acBytes + 0, m_fWavelengthFrom);
    PutDouble(acBytes + 8, m_fWavelengthTo);
    PutDouble(acBytes + 16, m_fAccuracy);
    PutInt32(acBytes + 24, m_lSupportingPointsPerPixel);
    PutInt32(acBytes + 28, m_lCorrelationSpan);

    if (cFileName == nullptr) return false;
    return sys::WriteWholeFile(cFileName, std::string(reinterpret_cast<const char*>(acBytes), PARAMETER_FILE_SIZE));
}

bool CCrossCorrelation::LoadParameters(const char* cFileName)
{
    std::FILE* pFile = sys::OpenRegularFile(cFileName);
    if (pFile == nullptr) return false;
    unsigned char acBytes[PARAMETER_FILE_SIZE];
    const std::size_t nRead = std::fread(acBytes, 1, PARAMETER_FILE_SIZE, pFile);
    std::fclose(pFile);
    // A short file holds no parameter set: nothing changes.
    if (nRead != PARAMETER_FILE_SIZE) return false;

    m_fWavelengthFrom = GetDouble(acBytes + 0);
    m_fWavelengthTo = GetDouble(acBytes + 8);
    m_fAccuracy = GetDouble(acBytes + 16);
    m_lSupportingPointsPerPixel = GetInt32(acBytes + 24);
    m_lCorrelationSpan = GetInt32(acBytes + 28);
    m_bAreParametersSet = true;
    return true;
}
