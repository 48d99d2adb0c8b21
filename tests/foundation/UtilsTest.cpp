/*
 * Tests the number, path and range helpers of the foundation layer, together with CAuxCalculation,
 * CUnits and EnableControl, mostly as tables of cases run in a loop. Every test whose result
 * depends on the decimal separator sets it through DecimalSeparatorScope. That class saves the
 * value from sys::GetDecimalSeparator and puts it back when the scope ends, so no test passes its
 * separator on to another. The last test runs each broken precondition in a child process and
 * checks its exit code and error text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/UnitsClass.h"
#include "foundation/UtilsClass.h"

namespace {

// Sets the platform's decimal separator for one test and restores it afterwards.
class DecimalSeparatorScope {
public:
    // The saved value is taken in the member initialiser, before the body sets the new one; in the
    // other order the destructor would restore the test's own separator.
    explicit DecimalSeparatorScope(char c) : m_cSaved(sys::GetDecimalSeparator()) { sys::SetDecimalSeparator(c); }
    ~DecimalSeparatorScope() { sys::SetDecimalSeparator(m_cSaved); }

private:
    char m_cSaved;
};

// With '.' as separator a comma becomes a point and a point stays; with ',' it is the reverse.
// Only the first foreign mark is swapped, so "1,2,3" becomes "1.2,3", and empty text stays empty.
TEST(Utils, NormalizeDecimalSeparatorSwapsOnlyTheFirstForeignMark)
{
    const struct {
        char cSeparator;
        const char* pcText;
        const char* pcExpected;
    } aCases[] = {
        {'.', "1,25", "1.25"},
        {'.', "1,2,3", "1.2,3"},  // only the first comma
        {'.', "12", "12"},
        {'.', "", ""},
        {'.', "1.25", "1.25"},
        {'.', ",5", ".5"},
        {',', "1.25", "1,25"},
        {',', "1,25", "1,25"},
        {',', "1.2.3", "1,2.3"},
    };
    for (const auto& c : aCases) {
        DecimalSeparatorScope oScope(c.cSeparator);
        EXPECT_EQ(NormalizeDecimalSeparator(c.pcText), c.pcExpected)
            << "separator '" << c.cSeparator << "', text \"" << c.pcText << "\"";
    }
}

TEST(Utils, StringToFloatAcceptsEitherMarkAndRaisesOnNoNumber)
{
    {
        DecimalSeparatorScope oScope('.');
        EXPECT_DOUBLE_EQ(StringToFloat("1,25"), 1.25);
        EXPECT_DOUBLE_EQ(StringToFloat("-0.5"), -0.5);
        EXPECT_THROW(StringToFloat("abc"), EConvertError);
        EXPECT_THROW(StringToFloat(""), EConvertError);
        // Normalising gives "1.2,3"; the expected throw means the leftover ",3" is not ignored.
        EXPECT_THROW(StringToFloat("1,2,3"), EConvertError);
    }
    {
        DecimalSeparatorScope oScope(',');
        EXPECT_DOUBLE_EQ(StringToFloat("1.25"), 1.25);
        EXPECT_DOUBLE_EQ(StringToFloat("1,25"), 1.25);
    }
}

TEST(Utils, StringToIntFallsBackToTheDefault)
{
    DecimalSeparatorScope oScope('.');
    EXPECT_EQ(StringToInt("abc", 7), 7);
    EXPECT_EQ(StringToInt("42", 0), 42);
    EXPECT_EQ(StringToInt("-3", 0), -3);
    EXPECT_EQ(StringToInt("", 5), 5);
    EXPECT_EQ(StringToInt("2,5", 9), 9);  // normalised to 2.5, still no integer
}

// The cut falls at whichever of '/' and '\\' comes last, and that separator belongs to neither
// part: "/star.txt" gives an empty folder, and a trailing separator gives an empty name.
TEST(Utils, FilePathAndNameSplitAtTheLastSlashOrBackslash)
{
    const struct {
        const char* pcPath;
        const char* pcFolder;
        const char* pcName;
    } aCases[] = {
        {"C:\\data\\star.txt", "C:\\data", "star.txt"},
        {"star.txt", "", "star.txt"},
        {"C:\\data\\", "C:\\data", ""},
        {"/home/obs/star.txt", "/home/obs", "star.txt"},
        {"/star.txt", "", "star.txt"},
        {"/home/obs/", "/home/obs", ""},
        {"/home/obs\\win\\star.txt", "/home/obs\\win", "star.txt"},  // the later one counts
        {"C:\\data/star.txt", "C:\\data", "star.txt"},
        {"", "", ""},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(GetFilePath(c.pcPath), c.pcFolder) << c.pcPath;
        EXPECT_EQ(GetFileName(c.pcPath), c.pcName) << c.pcPath;
    }
}

// All five cases fit first + (last - first) * index / count: (2, 6, 1, 4) gives 2 + 4 * 1 / 4 = 3,
// and an index equal to the count reaches the last value.
TEST(Utils, GetValueAtIndexSpansTheRangeWithBothLimits)
{
    EXPECT_DOUBLE_EQ(GetValueAtIndex(2, 6, 0, 4), 2);
    EXPECT_DOUBLE_EQ(GetValueAtIndex(2, 6, 4, 4), 6);
    EXPECT_DOUBLE_EQ(GetValueAtIndex(2, 6, 1, 4), 3);
    EXPECT_DOUBLE_EQ(GetValueAtIndex(2, 6, 0.5, 4), 2.5);
    EXPECT_DOUBLE_EQ(GetValueAtIndex(6, 2, 1, 4), 5);  // a falling range works the same
}

// The first call has equal first and third arguments and expects the second, 10, instead of a
// division by zero; the other calls lie on y = 2x, including 3 and -1 outside 0..2.
TEST(Utils, InterpolateLinearExtrapolatesAndGuardsEqualX)
{
    EXPECT_DOUBLE_EQ(InterpolateLinear(1, 10, 1, 20, 5), 10);
    EXPECT_DOUBLE_EQ(InterpolateLinear(0, 0, 2, 4, 3), 6);
    EXPECT_DOUBLE_EQ(InterpolateLinear(0, 0, 2, 4, 1), 2);
    EXPECT_DOUBLE_EQ(InterpolateLinear(0, 0, 2, 4, -1), -2);
}

// The X values span -100 to 100, but the expected limits are -1 and 3, the extremes of Y; an empty
// array returns false and leaves the 11 and 12 in place.
TEST(Utils, GetMinMaxLooksAtYOnlyAndKeepsOutputsOnEmpty)
{
    const CAuxCalculation oCalc;
    double fMin = 11.0, fMax = 12.0;
    EXPECT_FALSE(oCalc.GetMinMax(CMeasuredDataArray(), fMin, fMax));
    EXPECT_EQ(fMin, 11.0);
    EXPECT_EQ(fMax, 12.0);

    const double afX[] = {-100.0, 50.0, 100.0};
    const double afY[] = {3.0, -1.0, 3.0};
    CMeasuredDataArray o;
    o.SetData(afX, afY, 3);
    EXPECT_TRUE(oCalc.GetMinMax(o, fMin, fMax));
    EXPECT_EQ(fMin, -1.0);
    EXPECT_EQ(fMax, 3.0);
}

TEST(Utils, ReallocateArrayReplacesTheArray)
{
    const CAuxCalculation oCalc;
    // A null array is accepted; the result belongs to the caller, who frees it with delete[] at
    // the end.
    double* pf = oCalc.ReallocateArray(NULL, 3);
    for (int i = 0; i < 3; ++i) pf[i] = i;
    pf = oCalc.ReallocateArray(pf, 1000);  // the old array is freed (the leak check would tell)
    pf[999] = 1.0;
    EXPECT_EQ(pf[999], 1.0);
    delete[] pf;
}

// A control of the window layer as far as EnableControl needs it.
enum TFakeColor { fcNone, fcWindow, fcBtnFace };
struct FakeEdit {
    bool bEnabled = true;
    TFakeColor eColor = fcNone;
    void SetEnabled(bool b) { bEnabled = b; }
    void SetColor(TFakeColor e) { eColor = e; }
};
TFakeColor ControlColorWindow(const FakeEdit*) { return fcWindow; }
TFakeColor ControlColorBtnFace(const FakeEdit*) { return fcBtnFace; }

TEST(Utils, EnableControlSetsStateAndColour)
{
    FakeEdit oEdit;
    EnableControl(&oEdit, false);
    EXPECT_FALSE(oEdit.bEnabled);
    EXPECT_EQ(oEdit.eColor, fcBtnFace);
    EnableControl(&oEdit, true);
    EXPECT_TRUE(oEdit.bEnabled);
    EXPECT_EQ(oEdit.eColor, fcWindow);
}

// The limit is strict: 2499.9 counts as nanometres, 2500.0 does not. Converting multiplies by ten,
// 656.28 to 6562.8, and changes only as many values as the count gives.
TEST(Units, NanometresAreValuesBelow2500AndConvertByTen)
{
    const CUnits oUnits;
    EXPECT_TRUE(oUnits.IsNanometer(2499.9));
    EXPECT_FALSE(oUnits.IsNanometer(2500.0));
    EXPECT_TRUE(oUnits.IsNanometer(656.28));

    std::vector<double> v = {656.28, 486.13, 7000.0};
    oUnits.ConvertToAngstrom(v.data(), 2);  // only the first two
    EXPECT_DOUBLE_EQ(v[0], 6562.8);
    EXPECT_DOUBLE_EQ(v[1], 4861.3);
    EXPECT_EQ(v[2], 7000.0);
}

using UtilsDeathTest = testing::Test;

TEST_F(UtilsDeathTest, PreconditionsEndTheProgram)
{
    // EXPECT_EXIT runs the call in a child process and matches the message as a regular expression
    // against that process's error output.
    EXPECT_EXIT(GetValueAtIndex(0, 1, -1, 4), testing::ExitedWithCode(3),
                "Assertion failed: Index>=0 && lValueCount>0, file UtilsClass.cpp");
    EXPECT_EXIT(GetValueAtIndex(0, 1, 0, 0), testing::ExitedWithCode(3),
                "Assertion failed: Index>=0 && lValueCount>0");
    EXPECT_EXIT(CUnits().ConvertToAngstrom(NULL, 3), testing::ExitedWithCode(3),
                "Assertion failed: paValues!=NULL, file UnitsClass.cpp");
}

}  // namespace
