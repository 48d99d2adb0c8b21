/*
 * Tests the SysUtils conversions between text and numbers, the formatting helpers, the text and
 * date helpers, CheckFinite and SYS_ASSERT. Every test whose result depends on the decimal
 * separator sets it through a SeparatorScope, which restores the previous separator on scope exit.
 * Nested scopes therefore unwind in reverse order, and no test leaves its separator to the next
 * one. The FloatToStr tests compare against snprintf over values drawn from fixed seeds, so any
 * failing value repeats on every run.
 */
#include "platform/system/SysAssert.h"
#include "platform/system/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Sets the decimal separator for one test and restores it afterwards.
class SeparatorScope {
public:
    // The old separator is read in the initializer, before the body sets the new one; reversing
    // these steps would make the destructor restore the new value.
    explicit SeparatorScope(char c) : m_cOld(sys::GetDecimalSeparator()) { sys::SetDecimalSeparator(c); }
    ~SeparatorScope() { sys::SetDecimalSeparator(m_cOld); }

private:
    char m_cOld;
};

// One parse case: the separator in force, the text, whether it must parse, and the expected value,
// which is only checked when bValid is true.
struct FloatCase {
    char cSeparator;
    const char* pcText;
    bool bValid;
    double fValue;
};

TEST(StrToFloat, AcceptsNumbersInTheCurrentSeparatorOnly)
{
    // Text written with the other separator is refused, as with "12,5" under '.' and "12.5" under
    // ','. Surrounding spaces are accepted, and "1e999" is refused because it overflows a double.
    const FloatCase aCases[] = {
        {'.', "12.5", true, 12.5},    {'.', " -3 ", true, -3.0},     {'.', "+1e3", true, 1000.0},
        {'.', "1.5E-2", true, 0.015}, {'.', ".5", true, 0.5},        {'.', "5.", true, 5.0},
        {'.', "12,5", false, 0},      {'.', "abc", false, 0},        {'.', "", false, 0},
        {'.', "1e", false, 0},        {'.', "1.2.3", false, 0},      {'.', "-", false, 0},
        {',', "12,5", true, 12.5},    {',', "12.5", false, 0},       {'.', "1e999", false, 0},
    };
    for (const FloatCase& c : aCases) {
        SCOPED_TRACE(std::string("'") + c.pcText + "' with separator " + c.cSeparator);
        // The scope is created inside the loop, so each case's separator is restored when its
        // iteration ends.
        SeparatorScope scope(c.cSeparator);
        double f = -99;
        EXPECT_EQ(TryStrToFloat(c.pcText, f), c.bValid);
        if (c.bValid) {
            EXPECT_DOUBLE_EQ(StrToFloat(c.pcText), c.fValue);
        } else {
            EXPECT_THROW(StrToFloat(c.pcText), EConvertError);
        }
    }
}

// Digits beyond a double's 17 are kept: the text converts to the nearest extended real,
// which the double widened is not.
TEST(StrToExtended, GivesTheNearestExtendedRealWithStrToFloatsRules)
{
    // The L suffix makes the compiler round each literal straight to long double, which gives the
    // reference value at full extended precision.
    const struct {
        char cSeparator;
        const char* pcText;
        long double fWant;
    } aCases[] = {
        {'.', "2453600.123456789012345", 2453600.123456789012345L},
        {'.', " -57.77663983404641234 ", -57.77663983404641234L},
        {',', "0,1", 0.1L},
        {'.', "+1.5e-2", 0.015L},
        {'.', "1e999", 1e999L},  // beyond a double, within the extended range
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(std::string("'") + c.pcText + "' with separator " + c.cSeparator);
        SeparatorScope scope(c.cSeparator);
        Extended f = -99;
        ASSERT_TRUE(TryStrToExtended(c.pcText, f));
        // The comparison is exact rather than toleranced, because the test requires the nearest
        // extended value and not merely a close one.
        EXPECT_EQ(f, c.fWant) << "want " << static_cast<double>(c.fWant);
        EXPECT_EQ(StrToExtended(c.pcText), c.fWant);
    }
    SeparatorScope scope('.');
    // 0.1 has no exact binary value. Rounding it first to a double and then widening gives a
    // different long double than rounding it directly, provided Extended is wider than double.
    EXPECT_NE(StrToExtended("0.1"), static_cast<long double>(StrToFloat("0.1")))
        << "the double widened is not the nearest extended real";

    // "1e99999" lies beyond even the extended range, and "0x10" is refused here although
    // StrToIntDef accepts hex.
    for (const char* pcText : {"12,5", "abc", "", "1e", "1.2.3", "-", "1e99999", "0x10"}) {
        SCOPED_TRACE(pcText);
        Extended f = -99;
        EXPECT_FALSE(TryStrToExtended(pcText, f));
        EXPECT_EQ(f, -99) << "a refused text leaves the value alone";
        try {
            StrToExtended(pcText);
            ADD_FAILURE() << "no conversion error";
        } catch (const EConvertError& e) {
            // The message quotes the text exactly as given, so the empty text yields "'' is not a
            // valid floating point value".
            EXPECT_EQ(e.Message, std::string("'") + pcText + "' is not a valid floating point value");
        }
    }
}

TEST(StrToIntDef, GivesTheDefaultForNonIntegers)
{
    EXPECT_EQ(StrToIntDef("42", 0), 42);
    EXPECT_EQ(StrToIntDef("abc", 7), 7);
    EXPECT_EQ(StrToIntDef(" -12 ", 0), -12);
    // Both "0x" and "$" prefixes read hex: 0x2D is 45 and $ff is 255.
    EXPECT_EQ(StrToIntDef("0x2D", 0), 45);
    EXPECT_EQ(StrToIntDef("$ff", 0), 255);
    EXPECT_EQ(StrToIntDef("1.5", 3), 3);
    EXPECT_EQ(StrToIntDef("", 3), 3);
    // 2147483648 is one above the largest 32-bit int, so the default comes back. The next line
    // spells the smallest int as -2147483647 - 1 because the literal 2147483648 does not fit in an
    // int.
    EXPECT_EQ(StrToIntDef("2147483648", 3), 3);
    EXPECT_EQ(StrToIntDef("-2147483648", 3), -2147483647 - 1);
    EXPECT_THROW(StrToInt("x"), EConvertError);
}

TEST(FloatToStr, ShortestGeneralText)
{
    SeparatorScope scope('.');
    // Exponent form starts below 1e-5 and at 1e15: 1e-5 stays "0.00001" and 1e-6 becomes "1E-6",
    // and the 15-digit 123456789012345 stays fixed while 1e15 does not. At most 15 significant
    // digits are kept, so 2/3 ends in a rounded 7.
    const std::pair<double, const char*> aCases[] = {
        {0.0, "0"},          {9.0, "9"},         {52.5, "52.5"},     {-0.25, "-0.25"},
        {6562.8, "6562.8"},  {0.1, "0.1"},       {1e-5, "0.00001"}, {1e-6, "1E-6"},     {1.5e20, "1.5E20"},
        {0.0001, "0.0001"},  {123456789012345.0, "123456789012345"}, {1e15, "1E15"},
        {1.0 / 3.0, "0.333333333333333"},        {2.0 / 3.0, "0.666666666666667"},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(FloatToStr(c.first), c.second) << "value " << c.first;
    }
    SeparatorScope comma(',');
    EXPECT_EQ(FloatToStr(52.5), "52,5");
}

// Where the general text is fixed notation, it is C's "%.15G": random values of every size
// there, and exact halves at the sixteenth digit, which both round to the even digit.
TEST(FloatToStr, FixedNotationHasTheDigitsOfPrintf)
{
    SeparatorScope scope('.');
    std::mt19937_64 oRandom(20240611);
    std::uniform_real_distribution<double> oExponent(-4.0, 15.0);
    std::uniform_int_distribution<long long> oFourteenDigits(10000000000000LL, 99999999999999LL);
    for (int i = 0; i < 20000; ++i) {
        double fValue = std::pow(10.0, oExponent(oRandom));
        if (i % 4 == 1) fValue = -fValue;
        if (i % 4 == 2) fValue = static_cast<double>(oFourteenDigits(oRandom)) + 0.5;
        // Only magnitudes from 1e-4 up to, but not including, 1e15 are compared; in that range
        // both texts use fixed notation.
        if (std::fabs(fValue) < 1e-4 || std::fabs(fValue) >= 1e15) continue;
        char acWant[64];
        std::snprintf(acWant, sizeof acWant, "%.15G", fValue);
        ASSERT_EQ(FloatToStr(fValue), acWant) << "value " << fValue;
    }
}

// Values read from files have few digits, at every size, and some lie between the normal
// doubles: the general text at every precision holds the digits of C's "%.*G", its exponent
// written without a plus sign or leading zeros.
TEST(FloatToStr, FewDigitValuesOfEverySizeHaveTheDigitsOfPrintf)
{
    SeparatorScope scope('.');
    std::mt19937_64 oRandom(20261216);
    std::uniform_int_distribution<int> oDigits(1, 17), oExponent(-330, 310), oDigit(0, 9);
    // Reshapes printf's exponent into the form FloatToStr writes: the sign character is dropped (a
    // minus is put back) and leading zeros are stripped. For example, "1E-06" becomes "1E-6" and
    // "1.5E+20" becomes "1.5E20".
    auto fnPrintf = [](double fValue, int iPrecision) {
        char acText[64];
        std::snprintf(acText, sizeof acText, "%.*G", iPrecision, fValue);
        std::string s(acText);
        const size_t nE = s.find('E');
        if (nE == std::string::npos) return s;
        std::string sExponent = s.substr(nE + 1);
        const bool bNegative = sExponent[0] == '-';
        sExponent.erase(0, 1);
        while (sExponent.size() > 1 && sExponent[0] == '0') sExponent.erase(0, 1);
        return s.substr(0, nE + 1) + (bNegative ? "-" : "") + sExponent;
    };
    for (int i = 0; i < 40000; ++i) {
        std::string sNumber = (i % 3 == 0) ? "-" : "";
        const int nDigits = oDigits(oRandom);
        // The first digit is 1 + d % 9, always 1 to 9, so the number never has a leading zero.
        for (int k = 0; k < nDigits; ++k) sNumber += static_cast<char>('0' + (k == 0 ? 1 + oDigit(oRandom) % 9 : oDigit(oRandom)));
        sNumber += "e" + std::to_string(oExponent(oRandom));
        const double fValue = std::strtod(sNumber.c_str(), nullptr);
        // Between 1e-5 and 1e-4 the general text keeps fixed notation, where C writes the exponent.
        if (fValue == 0.0 || std::isinf(fValue) || (std::fabs(fValue) >= 0.5e-5 && std::fabs(fValue) < 2e-4)) continue;
        // Precisions 16 and 17 exceed FloatToStr's 15 and expose more digits of the stored binary
        // value.
        for (const int iPrecision : {1, 4, 7, 12, 15, 16, 17}) {
            ASSERT_EQ(FloatToStrF(fValue, ffGeneral, iPrecision, 0), fnPrintf(fValue, iPrecision))
                << sNumber << " at precision " << iPrecision;
        }
        ASSERT_EQ(FloatToStr(fValue), fnPrintf(fValue, 15)) << sNumber;
    }
}

TEST(FloatToStrF, FixedAndExponent)
{
    SeparatorScope scope('.');
    EXPECT_EQ(FloatToStrF(2451545.0, ffFixed, 12, 2), "2451545.00");
    EXPECT_EQ(FloatToStrF(-1.23456, ffFixed, 12, 4), "-1.2346");
    // With ffFixed, 123456 has more integer digits than the precision of 4, so the result switches
    // to exponent form, "1.235E5".
    EXPECT_EQ(FloatToStrF(123456.0, ffFixed, 4, 2), "1.235E5");
    // The value is rounded to 7 significant digits, 1234.568, and then padded to 4 decimals.
    EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 7, 4), "1234.5680");
    EXPECT_EQ(FloatToStrF(2453600.123456, ffFixed, 12, 2), "2453600.12");
    // The ffExponent exponent carries a sign and is zero-padded to the Digits count: 3 gives
    // "+003" and 1 gives "-3".
    EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 5, 3), "1.2345E+003");
    EXPECT_EQ(FloatToStrF(0.0, ffExponent, 3, 2), "0.00E+00");
    EXPECT_EQ(FloatToStrF(-0.00123, ffExponent, 3, 1), "-1.23E-3");
    SeparatorScope comma(',');
    EXPECT_EQ(FloatToStrF(16.757, ffFixed, 15, 2), "16,76");
}

TEST(Format, FollowsPrintfWithTheDecimalSeparator)
{
    SeparatorScope scope(',');
    // The separator replaces the point only in floating-point conversions; the literal "." in
    // "%s=%d." is kept as written.
    EXPECT_EQ(Format("%5.2f", 16.757), "16,76");
    EXPECT_EQ(Format("%s=%d.", "n", 3), "n=3.");
    EXPECT_EQ(Format("%ld|%5s|%-3d|%%|%x", 7L, "ab", 4, 255), "7|   ab|4  |%|ff");
    EXPECT_EQ(Format("%.3e", 1500.0), "1,500e+03");
    SeparatorScope point('.');
    EXPECT_EQ(Format("%8.3f", 3.14159), "   3.142");
    EXPECT_EQ(Format("%*d", 4, 7), "   7");
}

TEST(Text, TrimAndCase)
{
    EXPECT_EQ(Trim("  a b \r\n"), "a b");
    EXPECT_TRUE(SameText("GraphicsSettings", "GRAPHICSsettings"));
    EXPECT_FALSE(SameText("a", "ab"));
}

TEST(Today, IsAPlausibleDate)
{
    // Only the ranges of the fields are checked, since the actual date varies from run to run.
    TDate d = Today();
    EXPECT_GE(d.Year, 2000);
    EXPECT_GE(d.Month, 1);
    EXPECT_LE(d.Month, 12);
    EXPECT_GE(d.Day, 1);
    EXPECT_LE(d.Day, 31);
}

TEST(CheckFinite, RaisesTheMathErrors)
{
    EXPECT_NO_THROW(sys::CheckFinite(1.0, "x"));
    EXPECT_THROW(sys::CheckFinite(std::nan(""), "x"), EInvalidOp);
    // Infinity raises EOverflow, while NaN raises EInvalidOp.
    EXPECT_THROW(sys::CheckFinite(HUGE_VAL, "x"), EOverflow);
}

TEST(SysAssertDeathTest, NamesExpressionFileAndLine)
{
    int lIndex = 5;
    // lIndex is 5, which fails the "< 3" test. The assertion text quotes the expression as written
    // and the file's base name, and the process exits with code 3.
    EXPECT_EXIT(SYS_ASSERT(lIndex>=0 && lIndex<3), ::testing::ExitedWithCode(3),
                "Assertion failed: lIndex>=0 && lIndex<3, file SysUtilsTest.cpp, line [0-9]+\nAbnormal program termination");
}

}  // namespace
