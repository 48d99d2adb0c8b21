/*
 * Converts between numbers and text using one process-wide decimal separator, which is read lazily
 * from the environment's numeric locale and can be replaced by SetDecimalSeparator. Number texts
 * are built from the digits and exponent of std::to_chars, with the separator put in directly.
 * Input is rewritten by NumberText into the C form ('.', 'e') that std::from_chars reads. Format
 * splits its pattern into single conversions and hands each one to vsnprintf, through CFormat,
 * with its argument widened to one fixed type. After that, LocalizeSeparator swaps the point of
 * floating results. Error texts come from a "C" locale, next to ASCII-only string helpers and the
 * local date.
 */
#include "SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <limits>
#include <locale.h>

namespace sys {

namespace {

// Only ',' or '.' can come out: any other radix character, or a locale that cannot be created,
// gives '.'.
char ReadLocaleSeparator()
{
    // Ask the environment's numeric locale without changing the process locale,
    // so that the C run time keeps formatting with a point.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return '.';
    const char* pcRadix = nl_langinfo_l(RADIXCHAR, loc);
    char c = (pcRadix && pcRadix[0] == ',') ? ',' : '.';
    freelocale(loc);
    return c;
}

// The function-local static is initialised on the first call, so the environment is read at most
// once. A SetDecimalSeparator before any GetDecimalSeparator still reads it first and then
// overwrites it.
char& SeparatorStore()
{
    static char c = ReadLocaleSeparator();
    return c;
}

}  // namespace

char GetDecimalSeparator() { return SeparatorStore(); }

void SetDecimalSeparator(char cSeparator) { SeparatorStore() = cSeparator; }

// NaN is tested first and raises EInvalidOp; +inf or -inf raises EOverflow; any finite value
// returns without effect.
void CheckFinite(double fValue, const char* pcOperation)
{
    if (std::isnan(fValue)) throw EInvalidOp(AnsiString("Invalid floating point operation in ") + pcOperation);
    if (std::isinf(fValue)) throw EOverflow(AnsiString("Floating point overflow in ") + pcOperation);
}

// The messages are English, and the locale's texts need not be UTF-8.
const char* ErrorText(int iError)
{
    // The system's text ("Text file busy") does not say it.
    if (iError == ETXTBSY) return "another save is writing the file";
    // The "C" locale is created once and kept for the life of the process; if it cannot be
    // created, strerror gives the text of the current process locale instead.
    static const locale_t s_oC = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_oC != static_cast<locale_t>(0) ? ::strerror_l(iError, s_oC) : std::strerror(iError);
}

}  // namespace sys

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Replaces the decimal point that the C formatter wrote by the current separator.
void LocalizeSeparator(AnsiString& s)
{
    // Every '.' in s is replaced, so the text must hold no point other than the decimal one.
    const char cSep = sys::GetDecimalSeparator();
    if (cSep == '.') return;
    for (char& c : s) {
        if (c == '.') c = cSep;
    }
}

// The first attempt fits up to 511 characters on the stack. vsnprintf returns the full length n,
// so for a longer result (say n = 600) a 601-byte string is filled by a second pass over a
// restarted va_list and then cut back to 600. A negative n (encoding error) gives an empty string.
AnsiString CFormat(const char* pcFormat, ...)
{
    char acBuffer[512];
    va_list args;
    va_start(args, pcFormat);
    int n = std::vsnprintf(acBuffer, sizeof acBuffer, pcFormat, args);
    va_end(args);
    if (n < 0) return AnsiString();
    if (static_cast<size_t>(n) < sizeof acBuffer) return AnsiString(acBuffer, static_cast<size_t>(n));
    AnsiString s(static_cast<size_t>(n) + 1, '\0');
    va_start(args, pcFormat);
    std::vsnprintf(&s[0], s.size(), pcFormat, args);
    va_end(args);
    s.resize(static_cast<size_t>(n));
    return s;
}

// Decimal digits and exponent of a finite, non-zero value rounded to iDigits
// significant digits: value = 0.d1d2d3... * 10^iExponent.
void Decompose(double fValue, int iDigits, std::string& sDigits, int& iExponent)
{
    // The digits of printf's "%.*e" (both round the exact value to nearest, ties to even),
    // several times faster: the grids show hundreds of thousands of numbers.
    char acBuffer[64];
    // Precision iDigits-1 gives iDigits significant digits, and one byte is held back for the
    // terminator. With 1234.5 and 3 digits, "1.23e+03" yields sDigits "123" and iExponent 4, that
    // is 0.123 * 10^4.
    const std::to_chars_result oResult =
        std::to_chars(acBuffer, acBuffer + sizeof acBuffer - 1, std::fabs(fValue), std::chars_format::scientific,
                      iDigits - 1);
    *oResult.ptr = '\0';
    // acBuffer: d.ddddde[+-]xx
    sDigits.clear();
    const char* p = acBuffer;
    for (; *p && *p != 'e'; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p))) sDigits += *p;
    }
    // atoi reads the exponent's sign itself ("+03" gives 3); the +1 moves from d.dd form to 0.ddd
    // form.
    iExponent = (*p == 'e') ? std::atoi(p + 1) + 1 : 1;
}

// NaN, infinities and zero return fixed texts before any digits are made; the precision is held to
// 1..18.
AnsiString GeneralText(double fValue, int iPrecision)
{
    if (std::isnan(fValue)) return "NAN";
    if (std::isinf(fValue)) return fValue > 0 ? "INF" : "-INF";
    if (fValue == 0.0) return "0";
    if (iPrecision < 1) iPrecision = 1;
    if (iPrecision > 18) iPrecision = 18;

    // The significant digits d1 d2 ... and the exponent of value = 0.d1d2... * 10^iExponent,
    // assembled in place: grids show hundreds of thousands of these texts.
    // The shortest text that reads back as the value is found much faster than a rounding
    // to iPrecision digits. When it has no more digits than that, they are the rounded
    // digits: up to 15 digits, a step of the last one is more than four times the spacing of
    // normal doubles there, and the value lies within half that spacing of the shortest text,
    // so no other text of iPrecision digits comes as near. Subnormal doubles lie farther apart.
    char acScientific[64];
    std::to_chars_result oResult;
    char acDigits[32];
    int nDigits = 0;
    const char* p = acScientific;
    // The loop runs at most twice. For 1/3 at precision 15, the shortest text has 16 digits, so it
    // is redone with precision 14 (15 digits). For 0.1, the shortest "1e-01" has one digit and is
    // kept.
    for (bool bShortest = iPrecision <= 15 && std::fabs(fValue) >= std::numeric_limits<double>::min();;
         bShortest = false) {
        oResult = bShortest ? std::to_chars(acScientific, acScientific + sizeof acScientific, std::fabs(fValue),
                                            std::chars_format::scientific)
                            : std::to_chars(acScientific, acScientific + sizeof acScientific, std::fabs(fValue),
                                            std::chars_format::scientific, iPrecision - 1);
        nDigits = 0;
        for (p = acScientific; p < oResult.ptr && *p != 'e'; ++p) {
            if (*p >= '0' && *p <= '9') acDigits[nDigits++] = *p;
        }
        if (!bShortest || nDigits <= iPrecision) break;
    }
    int iExponent = 0;
    // Integer from_chars accepts no '+', so the exponent's sign is taken off by hand before the
    // digits are read.
    if (p < oResult.ptr) {
        ++p;
        const bool bNegative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        std::from_chars(p, oResult.ptr, iExponent);
        if (bNegative) iExponent = -iExponent;
    }
    // This converts d.ddd * 10^e into 0.ddd * 10^(e+1). Trailing zeros are then dropped, so
    // rounded digits "150000" become "15".
    iExponent += 1;
    while (nDigits > 1 && acDigits[nDigits - 1] == '0') --nDigits;

    const char cSep = sys::GetDecimalSeparator();
    char acText[96];
    int n = 0;
    if (fValue < 0) acText[n++] = '-';
    // Scientific when there are more integer digits than the precision, or when the magnitude is
    // below 1e-5. So 1.5e20 at 15 digits gives "1.5E20" and 1e-6 gives "1E-6", while 1.234e-5
    // stays fixed as "0.00001234".
    if (iExponent > iPrecision || std::fabs(fValue) < 1e-5) {
        // Scientific: d.dddE[-]x
        acText[n++] = acDigits[0];
        if (nDigits > 1) {
            acText[n++] = cSep;
            for (int i = 1; i < nDigits; ++i) acText[n++] = acDigits[i];
        }
        acText[n++] = 'E';
        // The exponent is written as a plain int: a '-' only when negative, no '+' and no leading
        // zeros.
        n = static_cast<int>(std::to_chars(acText + n, acText + sizeof acText, iExponent - 1).ptr - acText);
    } else if (iExponent <= 0) {
        // For 0.0123, the digits "123" with iExponent -1 give "0", the separator, one '0' and then
        // "123".
        acText[n++] = '0';
        acText[n++] = cSep;
        for (int i = 0; i < -iExponent; ++i) acText[n++] = '0';
        for (int i = 0; i < nDigits; ++i) acText[n++] = acDigits[i];
    } else if (nDigits <= iExponent) {
        for (int i = 0; i < nDigits; ++i) acText[n++] = acDigits[i];
        for (int i = nDigits; i < iExponent; ++i) acText[n++] = '0';
    } else {
        // Otherwise the separator goes after iExponent digits: "125" with iExponent 2 gives "12"
        // and then "5".
        for (int i = 0; i < iExponent; ++i) acText[n++] = acDigits[i];
        acText[n++] = cSep;
        for (int i = iExponent; i < nDigits; ++i) acText[n++] = acDigits[i];
    }
    return AnsiString(acText, static_cast<size_t>(n));
}

// Unlike GeneralText, trailing zeros are kept and zero is written as iPrecision zeros with
// exponent 0. For example, 1234 with precision 5 and digits 3 gives "1.2340E+003". Exponent digits
// are held to 0..4.
AnsiString ExponentText(double fValue, int iPrecision, int iDigits)
{
    if (std::isnan(fValue)) return "NAN";
    if (std::isinf(fValue)) return fValue > 0 ? "INF" : "-INF";
    if (iPrecision < 1) iPrecision = 1;
    if (iPrecision > 18) iPrecision = 18;
    if (iDigits < 0) iDigits = 0;
    if (iDigits > 4) iDigits = 4;
    std::string sDigits;
    int iExponent = 1;
    if (fValue == 0.0) {
        sDigits = std::string(static_cast<size_t>(iPrecision), '0');
    } else {
        Decompose(fValue, iPrecision, sDigits, iExponent);
    }
    AnsiString s = fValue < 0 ? "-" : "";
    s += sDigits[0];
    if (sDigits.size() > 1) {
        s += sys::GetDecimalSeparator();
        s += sDigits.substr(1);
    }
    // The exponent's sign is always written, and its digits are left-padded with zeros to at least
    // iDigits.
    const int e = fValue == 0.0 ? 0 : iExponent - 1;
    s += e < 0 ? "E-" : "E+";
    AnsiString sExp = std::to_string(e < 0 ? -e : e);
    if (static_cast<int>(sExp.size()) < iDigits) sExp.insert(0, static_cast<size_t>(iDigits) - sExp.size(), '0');
    s += sExp;
    return s;
}

}  // namespace

namespace {

// The number text in the form the C++ conversion reads ("-12.5e3"): optional blanks around
// an optional sign, digits with the current decimal separator, an optional exponent. False
// for anything else.
bool NumberText(const AnsiString& sText, std::string& s)
{
    // With ',' as the separator, " -1,5E3 " becomes "-1.5e3". A leading '+' is dropped, and ",5"
    // and "5," are both accepted. Only spaces and tabs count as blanks.
    const char cSep = sys::GetDecimalSeparator();
    size_t i = 0, n = sText.size();
    while (i < n && IsBlank(sText[i])) ++i;
    while (n > i && IsBlank(sText[n - 1])) --n;
    s.clear();
    if (i < n && (sText[i] == '+' || sText[i] == '-')) {
        if (sText[i] == '-') s += '-';
        ++i;
    }
    size_t nMantissaDigits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(sText[i]))) {
        s += sText[i++];
        ++nMantissaDigits;
    }
    if (i < n && sText[i] == cSep) {
        s += '.';
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(sText[i]))) {
            s += sText[i++];
            ++nMantissaDigits;
        }
    }
    // At least one mantissa digit is needed, so "," alone and "e5" are refused.
    if (nMantissaDigits == 0) return false;
    if (i < n && (sText[i] == 'e' || sText[i] == 'E')) {
        s += 'e';
        ++i;
        if (i < n && (sText[i] == '+' || sText[i] == '-')) s += sText[i++];
        size_t nExpDigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(sText[i]))) {
            s += sText[i++];
            ++nExpDigits;
        }
        if (nExpDigits == 0) return false;
    }
    // Anything left over is refused, such as a second separator, an inner blank or the point when
    // the separator is ','.
    return i == n;
}

// The nearest value of type T; false for a value outside T's range.
template <class T>
bool ConvertNumberText(const AnsiString& sText, T& fValue)
{
    // from_chars rounds to the nearest T, so long double gets its own nearest value rather than a
    // widened double. A value out of range reports an error code and leads to false.
    std::string s;
    if (!NumberText(sText, s)) return false;
    T f = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), f);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    if (!std::isfinite(f)) return false;
    fValue = f;
    return true;
}

AnsiString NoFloatMessage(const AnsiString& sText)
{
    return "'" + sText + "' is not a valid floating point value";
}

}  // namespace

bool TryStrToFloat(const AnsiString& sText, double& fValue)
{
    return ConvertNumberText(sText, fValue);
}

double StrToFloat(const AnsiString& sText)
{
    double f = 0.0;
    if (!TryStrToFloat(sText, f)) throw EConvertError(NoFloatMessage(sText));
    return f;
}

bool TryStrToExtended(const AnsiString& sText, Extended& fValue)
{
    return ConvertNumberText(sText, fValue);
}

Extended StrToExtended(const AnsiString& sText)
{
    Extended f = 0;
    if (!TryStrToExtended(sText, f)) throw EConvertError(NoFloatMessage(sText));
    return f;
}

// Digits are summed in a long long. "$FFFFFFFF" and "0xFFFFFFFF" wrap to -1, because unsigned hex
// texts from 0x80000000 upward map onto negative ints. Decimal "2147483648" is refused, while
// "-2147483648" and "-$1" (-1) are accepted. A sign or prefix with no digits after it gives false.
bool TryStrToInt(const AnsiString& sText, int& iValue)
{
    size_t i = 0, n = sText.size();
    while (i < n && IsBlank(sText[i])) ++i;
    while (n > i && IsBlank(sText[n - 1])) --n;
    bool bNegative = false;
    if (i < n && (sText[i] == '+' || sText[i] == '-')) bNegative = sText[i++] == '-';
    int iBase = 10;
    if (i < n && sText[i] == '$') {
        iBase = 16;
        ++i;
    } else if (i + 1 < n && sText[i] == '0' && (sText[i + 1] == 'x' || sText[i + 1] == 'X')) {
        iBase = 16;
        i += 2;
    }
    if (i >= n) return false;
    long long lValue = 0;
    for (; i < n; ++i) {
        const char c = sText[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (iBase == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (iBase == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        lValue = lValue * iBase + d;
        // Stopping above 2^32 keeps the next lValue * 16 + 15 far inside the long long range.
        if (lValue > 0x100000000LL) return false;
    }
    if (bNegative) lValue = -lValue;
    if (iBase == 16 && !bNegative && lValue <= 0xFFFFFFFFLL && lValue > 0x7FFFFFFFLL) {
        lValue -= 0x100000000LL;  // hexadecimal texts cover the full 32 bits
    }
    if (lValue < -2147483648LL || lValue > 2147483647LL) return false;
    iValue = static_cast<int>(lValue);
    return true;
}

int StrToInt(const AnsiString& sText)
{
    int i = 0;
    if (!TryStrToInt(sText, i)) throw EConvertError("'" + sText + "' is not a valid integer value");
    return i;
}

int StrToIntDef(const AnsiString& sText, int iDefault)
{
    int i = 0;
    return TryStrToInt(sText, i) ? i : iDefault;
}

AnsiString IntToStr(long long lValue) { return std::to_string(lValue); }

// FloatToStr is the general form with 15 significant digits.
AnsiString FloatToStr(double fValue) { return GeneralText(fValue, 15); }

AnsiString FloatToStrF(double fValue, TFloatFormat eFormat, int iPrecision, int iDigits)
{
    switch (eFormat) {
    case ffExponent:
        return ExponentText(fValue, iPrecision, iDigits);
    case ffFixed: {
        if (!std::isfinite(fValue)) return GeneralText(fValue, iPrecision);
        if (iDigits < 0) iDigits = 0;
        if (iDigits > 18) iDigits = 18;
        if (iPrecision < 1) iPrecision = 1;
        if (iPrecision > 18) iPrecision = 18;
        // Too many integer digits for the precision: scientific notation.
        if (fValue != 0.0 && std::floor(std::log10(std::fabs(fValue))) + 1 > iPrecision) {
            return GeneralText(fValue, iPrecision);
        }
        // The value keeps iPrecision significant digits; further decimals are zeros.
        const AnsiString sRounded = CFormat("%.*e", iPrecision - 1, fValue);
        double fRounded = fValue;
        std::from_chars(sRounded.data(), sRounded.data() + sRounded.size(), fRounded);
        AnsiString s = CFormat("%.*f", iDigits, fRounded);
        LocalizeSeparator(s);
        return s;
    }
    case ffGeneral:
    default:
        return GeneralText(fValue, iPrecision);
    }
}

// Literal text is copied and "%%" becomes '%'. A pattern that ends inside a conversion (for
// example "50%") stops there, and the text from that '%' is dropped. An unknown conversion type is
// copied as written and uses no argument.
AnsiString Format(const char* pcFormat, ...)
{
    AnsiString sResult;
    va_list args;
    va_start(args, pcFormat);
    const char* p = pcFormat;
    while (*p) {
        if (*p != '%') {
            sResult += *p++;
            continue;
        }
        if (p[1] == '%') {
            sResult += '%';
            p += 2;
            continue;
        }
        // Collect one conversion: %[flags][width][.precision][length]type
        const char* pcStart = p++;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        bool bStarWidth = false, bStarPrecision = false;
        if (*p == '*') {
            bStarWidth = true;
            ++p;
        } else {
            while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                bStarPrecision = true;
                ++p;
            } else {
                while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
            }
        }
        int iLong = 0;
        while (*p == 'l' || *p == 'h' || *p == 'L') {
            if (*p == 'l') ++iLong;
            if (*p == 'L') iLong = 3;
            ++p;
        }
        const char cType = *p;
        if (!cType) break;
        ++p;
        // Rebuild the conversion without length modifiers and with the right one for the argument.
        std::string sConversion(pcStart, static_cast<size_t>(p - pcStart));
        // remove_if runs between the first and last characters, so the '%' and the type letter
        // stay.
        sConversion.erase(std::remove_if(sConversion.begin() + 1, sConversion.end() - 1, [](char c) { return c == 'l' || c == 'h' || c == 'L'; }),
                    sConversion.end() - 1);
        int iWidth = 0, iPrecision = 0;
        // Star values are read in printf's order, width before precision, and both come before the
        // value itself.
        if (bStarWidth) iWidth = va_arg(args, int);
        if (bStarPrecision) iPrecision = va_arg(args, int);
        // The generic lambda passes the star values ahead of the value, in the same order the
        // conversion text expects them.
        auto apply = [&](const std::string& sConv, auto value) {
            if (bStarWidth && bStarPrecision) return CFormat(sConv.c_str(), iWidth, iPrecision, value);
            if (bStarWidth) return CFormat(sConv.c_str(), iWidth, value);
            if (bStarPrecision) return CFormat(sConv.c_str(), iPrecision, value);
            return CFormat(sConv.c_str(), value);
        };
        switch (cType) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': {
            std::string sWide = sConversion;
            sWide.insert(sWide.size() - 1, "ll");
            long long v;
            // iLong counts 'l's, and 'L' sets it to 3, which also reads a long long here. With 'h'
            // or no modifier, an int is read, since shorter types arrive promoted.
            if (iLong >= 2) v = va_arg(args, long long);
            else if (iLong == 1) v = va_arg(args, long);
            else v = va_arg(args, int);
            if (cType == 'u' || cType == 'x' || cType == 'X') {
                // Without 'l', the value is first cut to unsigned int, so Format("%u", -1) gives
                // "4294967295" rather than the 64-bit value.
                if (iLong == 0) v = static_cast<long long>(static_cast<unsigned int>(v));
                sResult += apply(sWide, static_cast<unsigned long long>(v));
            } else {
                sResult += apply(sWide, v);
            }
            break;
        }
        case 'c':
            sResult += apply(sConversion, va_arg(args, int));
            break;
        case 's': {
            const char* pc = va_arg(args, const char*);
            // A null pointer is written as an empty text.
            sResult += apply(sConversion, pc ? pc : "");
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            // An 'L' argument is read as long double and narrowed to double before formatting.
            double v = iLong == 3 ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
            AnsiString s = apply(sConversion, v);
            LocalizeSeparator(s);
            sResult += s;
            break;
        }
        default:
            sResult.append(pcStart, static_cast<size_t>(p - pcStart));
            break;
        }
    }
    va_end(args);
    return sResult;
}

// Every byte up to ' ' is trimmed, control characters included. Bytes above 127 stay, since they
// are compared as unsigned.
AnsiString Trim(const AnsiString& sText)
{
    size_t i = 0, n = sText.size();
    while (i < n && static_cast<unsigned char>(sText[i]) <= ' ') ++i;
    while (n > i && static_cast<unsigned char>(sText[n - 1]) <= ' ') --n;
    return sText.substr(i, n - i);
}

// Only ASCII letters change; other bytes are left as they are, whatever the locale.
AnsiString UpperCase(const AnsiString& sText)
{
    AnsiString s = sText;
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

AnsiString LowerCase(const AnsiString& sText)
{
    AnsiString s = sText;
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// SameText compares both texts ignoring ASCII case only.
bool SameText(const AnsiString& a, const AnsiString& b) { return UpperCase(a) == UpperCase(b); }

// localtime_r fills the caller's tm. Its tm_year counts from 1900 and tm_mon from 0, hence the
// +1900 and +1.
TDate Today()
{
    std::time_t t = std::time(nullptr);
    std::tm tmLocal{};
    localtime_r(&t, &tmLocal);
    return TDate{tmLocal.tm_year + 1900, tmLocal.tm_mon + 1, tmLocal.tm_mday};
}
