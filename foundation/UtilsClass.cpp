/*
 * Implements the header's helpers: decimal-mark normalisation feeding both string conversions,
 * path splitting on the last slash or backslash, the even grid rule, linear interpolation, and
 * CAuxCalculation's min/max scan and array replacement.
 */
#include "foundation/UtilsClass.h"

#include "platform/system/SysAssert.h"

AnsiString NormalizeDecimalSeparator(const AnsiString& sText)
{
    AnsiString sResult = sText;
    const bool bPoint = sys::GetDecimalSeparator() == '.';
    // Only the first mismatching mark is swapped: with a "." separator "1,5" becomes "1.5", and
    // "1,2,3" becomes "1.2,3".
    const AnsiString::size_type p = sResult.find(bPoint ? ',' : '.');
    if (p != AnsiString::npos) sResult[p] = bPoint ? '.' : ',';
    return sResult;
}

double StringToFloat(const AnsiString& sText)
{
    return StrToFloat(NormalizeDecimalSeparator(sText));
}

long StringToInt(const AnsiString& sText, long lDefault)
{
    int iValue = 0;
    // TryStrToInt fills an int, which is then widened to the long result.
    return TryStrToInt(NormalizeDecimalSeparator(sText), iValue) ? iValue : lDefault;
}

namespace {

AnsiString::size_type LastSeparator(const AnsiString& sPath)
{
    return sPath.find_last_of("/\\");
}

}  // namespace

AnsiString GetFilePath(const AnsiString& sPath)
{
    const AnsiString::size_type p = LastSeparator(sPath);
    return p == AnsiString::npos ? AnsiString() : sPath.substr(0, p);
}

AnsiString GetFileName(const AnsiString& sPath)
{
    const AnsiString::size_type p = LastSeparator(sPath);
    return p == AnsiString::npos ? sPath : sPath.substr(p + 1);
}

double GetValueAtIndex(double fMinimum, double fMaximum, double Index, long lValueCount)
{
    SYS_ASSERT(Index>=0 && lValueCount>0);
    // Index may be fractional: over 0 .. 10 with 4 steps, Index 1 gives 2.5 and Index 1.5 gives
    // 3.75.
    return fMinimum + Index * (fMaximum - fMinimum) / lValueCount;
}

double InterpolateLinear(double fX1, double fY1, double fX2, double fY2, double fX)
{
    if (fX1 == fX2) return fY1;
    return fY1 + (fY2 - fY1) * (fX - fX1) / (fX2 - fX1);
}

bool CAuxCalculation::GetMinMax(const CMeasuredDataArray& oData, double& fMinimum, double& fMaximum) const
{
    const long n = oData.GetArraySize();
    if (n <= 0) return false;
    // Seeding both outputs from element 0 keeps all-negative or all-large data correct.
    fMinimum = oData.GetY(0);
    fMaximum = oData.GetY(0);
    for (long i = 0; i < n; ++i) {
        const double fY = oData.GetY(i);
        if (fY > fMaximum) fMaximum = fY;
        if (fY < fMinimum) fMinimum = fY;
    }
    return true;
}

double* CAuxCalculation::ReallocateArray(double* pfArray, long lNumberValues) const
{
    // The old contents are discarded, not copied into the new array.
    delete[] pfArray;
    return new double[lNumberValues];
}
