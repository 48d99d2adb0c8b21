#include <gtest/gtest.h>

#include <vector>

#include "foundation/DetermineLocaleExtremaClass.h"

namespace {

CMeasuredDataArray SeriesOf(const std::vector<double>& afY)
{
    CMeasuredDataArray oData;
    oData.SetArraySize(static_cast<long>(afY.size()));
    for (long i = 0; i < static_cast<long>(afY.size()); ++i) {
        oData.SetX(i, 100.0 + i);  // x plays no part
        oData.SetY(i, afY[i]);
    }
    return oData;
}

std::vector<long> Extrema(long lWidth, double fSensitivity, const std::vector<double>& afY, bool bMaxima)
{
    const CMeasuredDataArray oData = SeriesOf(afY);
    std::vector<long> alIndex(afY.size() + 1, -1);
    long lCount = -1;
    DetermineLocaleExtrema(lWidth, fSensitivity, oData, alIndex.data(), lCount, bMaxima);
    alIndex.resize(static_cast<std::size_t>(lCount));
    return alIndex;
}

TEST(Extrema, FindsTheAcceptedExtremaOfEachSeries)
{
    const struct {
        const char* pcWhat;
        long lWidth;
        double fSensitivity;
        bool bMaxima;
        std::vector<double> afY;
        std::vector<long> alExpected;
    } aCases[] = {
        {"single dip", 4, 0.5, false, {1, 1, 1, 0.2, 1, 1, 1, 1}, {3}},
        // threshold 5, but both neighbourhoods reach 0 (the 1e-12 rule)
        {"peaks on a zero baseline", 4, 0.5, true, {0, 0, 1, 0, 0, 0, 10, 0, 0}, {2, 6}},
        // threshold 6: the peak of height 1 is rejected
        {"peaks on a baseline of 1", 4, 0.5, true, {1, 1, 2, 1, 1, 1, 11, 1, 1}, {6}},
        // the equal neighbour neither rejects index 2 nor is reached: the scan goes on at 4
        {"flat top", 4, 0.5, true, {0, 0, 5, 5, 0, 0, 0, 0}, {2}},
        // for minima the sensitivity is the depth itself, not a fraction of the range
        {"dip shallower than the depth", 4, 0.5, false, {10, 10, 10, 9.6, 10, 10, 10, 10}, {}},
        {"dip deeper than the depth", 4, 0.3, false, {10, 10, 10, 9.6, 10, 10, 10, 10}, {3}},
        {"dip closer to the start than half a window", 4, 0.5, false, {0.2, 1, 1, 1, 1, 1}, {}},
        {"dip at exactly half a window", 4, 0.5, false, {1, 1, 0.2, 1, 1, 1}, {2}},
        // n - half is still tested, the missing place skipped; n - half + 1 is not
        {"dip at n - half", 4, 0.5, false, {1, 1, 1, 1, 1, 1, 0.2, 1}, {6}},
        {"dip at the last sample", 4, 0.5, false, {1, 1, 1, 1, 1, 1, 1, 0.2}, {}},
        // a width of 1: the candidate alone, and the scan still advances after each hit
        {"width one", 1, 0.5, false, {1, 0, 1, 0}, {1, 3}},
        {"empty series", 4, 0.5, true, {}, {}},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcWhat);
        EXPECT_EQ(Extrema(c.lWidth, c.fSensitivity, c.afY, c.bMaxima), c.alExpected);
    }
}

TEST(Extrema, SingleStepsAgreeWithTheSearch)
{
    const CMeasuredDataArray oData = SeriesOf({1, 1, 2, 1, 1, 1, 11, 1, 1});
    double fSensitivity = 0.5;
    GetAbsoluteSensitivity(fSensitivity, oData);
    EXPECT_DOUBLE_EQ(fSensitivity, 6.0);

    EXPECT_FALSE(IsLocaleExtremum(2, 4, oData, 0.5, true));
    EXPECT_TRUE(IsLocaleExtremum(6, 4, oData, 0.5, true));
    EXPECT_FALSE(IsLocaleExtremum(1, 4, oData, 0.5, true));  // before half a window

    // Of equal extreme values the first wins; indices past the data are ignored.
    EXPECT_EQ(GetExtremumIndex(0, 3, true, SeriesOf({0, 5, 5, 1})), 1);
    EXPECT_EQ(GetExtremumIndex(2, 40, false, SeriesOf({0, 5, 3, 1})), 3);
}

using ExtremaDeathTest = testing::Test;

TEST_F(ExtremaDeathTest, PreconditionsEndTheProgram)
{
    const CMeasuredDataArray oData = SeriesOf({1, 2, 3});
    long alIndex[3];
    long lCount = 0;
    EXPECT_EXIT(DetermineLocaleExtrema(0, 0.5, oData, alIndex, lCount, true), testing::ExitedWithCode(3),
                "Assertion failed: lWidth>0 && fSensitivity>0 && palIndexExtrema!=NULL, file "
                "DetermineLocaleExtremaClass");
    EXPECT_EXIT(GetExtremumIndex(2, 1, true, oData), testing::ExitedWithCode(3), "Assertion failed: lEnd>=lStart");
}

}  // namespace
