/*
 * Tests of CMeasuredDataArray, a container of paired x and y values, covering its sizes, bulk
 * loading, deep copies, moves, cropping, nearest-x search, log of x and the assertions that end
 * the program on bad input. Test arrays come from two helpers: MakeArray wraps SetData, and
 * MakeTenPairs sets y to 100 + x so that any pair's original index can be read back after a crop
 * or copy. Death tests expect exit code 3 and an assertion message with the failed condition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "foundation/MeasuredDataArrayClass.h"

namespace {

// Only vX.size() is passed as the pair count, so vY must hold at least as many values as vX.
CMeasuredDataArray MakeArray(const std::vector<double>& vX, const std::vector<double>& vY)
{
    CMeasuredDataArray o;
    o.SetData(vX.data(), vY.data(), static_cast<long>(vX.size()));
    return o;
}

// x = 0 .. 9, y = 100 + x: the pair index can be read back from either value.
CMeasuredDataArray MakeTenPairs()
{
    std::vector<double> vX, vY;
    for (int i = 0; i < 10; ++i) {
        vX.push_back(i);
        vY.push_back(100 + i);
    }
    return MakeArray(vX, vY);
}

TEST(MeasuredDataArray, DefaultIsEmptyAndLogXLeavesItEmpty)
{
    CMeasuredDataArray o;
    EXPECT_EQ(o.GetArraySize(), 0);
    o.LogX();
    EXPECT_EQ(o.GetArraySize(), 0);
}

TEST(MeasuredDataArray, SetArraySizeGivesZeroPairsOrEmpties)
{
    CMeasuredDataArray o = MakeTenPairs();
    // Shrinking ten pairs to four keeps none of the old values: every remaining pair reads 0.
    o.SetArraySize(4);
    ASSERT_EQ(o.GetArraySize(), 4);
    for (long i = 0; i < 4; ++i) {
        EXPECT_EQ(o.GetX(i), 0.0);
        EXPECT_EQ(o.GetY(i), 0.0);
    }
    o.SetArraySize(0);
    EXPECT_EQ(o.GetArraySize(), 0);
    o.SetArraySize(4);
    // A negative size empties the array just as zero does.
    o.SetArraySize(-3);
    EXPECT_EQ(o.GetArraySize(), 0);
}

TEST(MeasuredDataArray, SetDataAcceptsOneSourceForXAndY)
{
    const double afIntensity[] = {5.0, 7.0, 6.0};
    CMeasuredDataArray o;
    // One array serves as both x and y sources, so SetData must not depend on the two sources
    // being distinct.
    o.SetData(afIntensity, afIntensity, 3);
    ASSERT_EQ(o.GetArraySize(), 3);
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(o.GetX(i), afIntensity[i]);
        EXPECT_EQ(o.GetY(i), afIntensity[i]);
    }
}

TEST(MeasuredDataArray, CopiesAreDeepAndIndependent)
{
    // The original lives on the heap so that deleting it shows the copy and the assigned object
    // own separate storage.
    CMeasuredDataArray* pOriginal = new CMeasuredDataArray(MakeTenPairs());
    CMeasuredDataArray oCopy(*pOriginal);
    oCopy.SetY(3, -1.0);
    EXPECT_EQ(pOriginal->GetY(3), 103.0);

    CMeasuredDataArray oAssigned;
    oAssigned = *pOriginal;
    pOriginal->SetX(0, 42.0);
    EXPECT_EQ(oAssigned.GetX(0), 0.0);

    delete pOriginal;  // the copies keep their own storage
    EXPECT_EQ(oCopy.GetY(9), 109.0);
    EXPECT_EQ(oAssigned.GetArraySize(), 10);
    EXPECT_EQ(oAssigned.GetY(9), 109.0);
}

TEST(MeasuredDataArray, SelfAssignmentKeepsAndEmptyAssignmentEmpties)
{
    CMeasuredDataArray o = MakeTenPairs();
    // Assigning through a reference to the same object must leave all ten pairs intact.
    CMeasuredDataArray& rSame = o;
    o = rSame;
    ASSERT_EQ(o.GetArraySize(), 10);
    EXPECT_EQ(o.GetY(5), 105.0);

    o = CMeasuredDataArray();
    EXPECT_EQ(o.GetArraySize(), 0);
}

TEST(MeasuredDataArray, MovesHandTheArraysOverAndLeaveTheSourceEmpty)
{
    CMeasuredDataArray oSource = MakeTenPairs();
    // The y pointer is taken before the move so its identity can be compared, proving the array is
    // handed over rather than copied.
    const double* pafY = oSource.GetYValues();
    CMeasuredDataArray oTarget(std::move(oSource));
    EXPECT_EQ(oTarget.GetYValues(), pafY);  // the same array, not a copy
    EXPECT_EQ(oSource.GetArraySize(), 0);
    EXPECT_EQ(oSource.GetXValues(), nullptr);

    CMeasuredDataArray oOther = MakeArray({1.0, 2.0}, {3.0, 4.0});
    oOther = std::move(oTarget);
    ASSERT_EQ(oOther.GetArraySize(), 10);
    EXPECT_EQ(oOther.GetXValues()[3], 3.0);
    EXPECT_EQ(oOther.GetYValues()[9], 109.0);
    EXPECT_EQ(oTarget.GetArraySize(), 0);
    EXPECT_EQ(oTarget.GetYValues(), nullptr);
    // The emptied source takes values again.
    oTarget = MakeTenPairs();
    EXPECT_EQ(oTarget.GetY(2), 102.0);
}

struct CropCase {
    long lFirst, lLast;
    // With MakeTenPairs, pair i after a crop must have x = lExpectedFirst + i and y = 100 +
    // lExpectedFirst + i.
    long lExpectedFirst;  // original index that becomes pair 0
    long lExpectedSize;
};

TEST(MeasuredDataArray, CropClampsToTheArrayAndRenumbers)
{
    const CropCase aCases[] = {
        {-5, 2, 0, 3},  // start below 0 clamps to 0
        {7, 99, 7, 3},  // end beyond the last pair clamps to 9
        {4, 4, 4, 1},   // a single pair
        {0, 9, 0, 10},  // the whole array
        {6, 3, 0, 0},   // reversed range empties
        {12, 20, 0, 0}, // entirely beyond the end empties
    };
    for (const CropCase& c : aCases) {
        SCOPED_TRACE(testing::Message() << "Crop(" << c.lFirst << ", " << c.lLast << ")");
        CMeasuredDataArray o = MakeTenPairs();
        // Example: Crop(7, 99) clamps the end to 9, leaving pairs 7, 8, 9 as pairs 0 to 2.
        o.Crop(c.lFirst, c.lLast);
        ASSERT_EQ(o.GetArraySize(), c.lExpectedSize);
        for (long i = 0; i < c.lExpectedSize; ++i) {
            EXPECT_EQ(o.GetX(i), c.lExpectedFirst + i);
            EXPECT_EQ(o.GetY(i), 100 + c.lExpectedFirst + i);
        }
    }
}

TEST(MeasuredDataArray, FindNearestIndexBisectsAscendingX)
{
    // x must ascend for the bisection; y plays no part in the search.
    const CMeasuredDataArray o = MakeArray({1, 2, 4, 8}, {0, 0, 0, 0});
    const struct {
        double fValue;
        long lExpected;
    } aCases[] = {
        {3.0, 2},    // halfway between 2 and 4: the upper index wins
        {2.9, 1},
        {0.0, 0},    // below the first x
        {100.0, 3},  // above the last x
        {6.0, 3},    // halfway between 4 and 8
        {5.9, 2},
        {1.0, 0},    // exact hits
        {2.0, 1},
        {4.0, 2},
        {8.0, 3},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(o.FindNearestIndex(c.fValue), c.lExpected) << "value " << c.fValue;
    }

    const CMeasuredDataArray oOne = MakeArray({5}, {1});
    // With one pair any value, however far off, maps to index 0.
    EXPECT_EQ(oOne.FindNearestIndex(-1e9), 0);
    EXPECT_EQ(oOne.FindNearestIndex(1e9), 0);
}

TEST(MeasuredDataArray, FindNearestIndexHitsEveryElementOfALongGrid)
{
    std::vector<double> vX;
    // Step 0.5; an offset of 0.2 stays below half a step (0.25), so each shifted value must still
    // map to its own index.
    for (int i = 0; i < 1001; ++i) vX.push_back(4000.0 + 0.5 * i);
    const CMeasuredDataArray o = MakeArray(vX, vX);
    for (long i = 0; i < 1001; ++i) {
        ASSERT_EQ(o.FindNearestIndex(vX[i]), i);
        ASSERT_EQ(o.FindNearestIndex(vX[i] + 0.2), i);
        ASSERT_EQ(o.FindNearestIndex(vX[i] - 0.2), i);
    }
}

TEST(MeasuredDataArray, LogXChangesOnlyX)
{
    // exp(1) is used so the natural log gives exactly 1 within 1e-15.
    CMeasuredDataArray o = MakeArray({1.0, std::exp(1.0)}, {3.0, 4.0});
    o.LogX();
    EXPECT_NEAR(o.GetX(0), 0.0, 1e-15);
    EXPECT_NEAR(o.GetX(1), 1.0, 1e-15);
    EXPECT_EQ(o.GetY(0), 3.0);
    EXPECT_EQ(o.GetY(1), 4.0);
}

using MeasuredDataArrayDeathTest = testing::Test;

TEST_F(MeasuredDataArrayDeathTest, PreconditionsEndTheProgram)
{
    // Each array is built inside the block, so the work and the assertion happen in the child
    // process the death test runs.
    EXPECT_EXIT(
        {
            CMeasuredDataArray o = MakeTenPairs();
            o.GetY(10);
        },
        testing::ExitedWithCode(3),
        "Assertion failed: lIndex>=0 && lIndex<m_lArraySize, file MeasuredDataArrayClass.cpp, line [0-9]+");
    EXPECT_EXIT(
        {
            CMeasuredDataArray o = MakeTenPairs();
            o.SetX(-1, 0.0);
        },
        testing::ExitedWithCode(3), "Assertion failed: lIndex>=0 && lIndex<m_lArraySize");
    EXPECT_EXIT(
        {
            CMeasuredDataArray o;
            o.FindNearestIndex(1.0);
        },
        testing::ExitedWithCode(3), "Assertion failed: m_lArraySize>0");
    EXPECT_EXIT(
        {
            CMeasuredDataArray o;
            o.Crop(0, 1);
        },
        testing::ExitedWithCode(3), "Assertion failed: m_pafx != NULL && m_pafy != NULL");
    EXPECT_EXIT(
        {
            const double af[] = {1.0};
            CMeasuredDataArray o;
            o.SetData(af, af, 0);
        },
        testing::ExitedWithCode(3), "Assertion failed: pfaValuesX!=NULL && pfaValuesY!=0 && lArraySize>0");
}

}  // namespace
