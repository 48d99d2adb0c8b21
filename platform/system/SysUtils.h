// Run-time services the programs were written against: 8-bit strings, number/text
// conversions that follow the user's decimal separator, printf-like formatting,
// the exception classes and today's date.
#pragma once

#include <stdexcept>
#include <string>

typedef std::string AnsiString;

// Base of every exception raised by the platform layer; carries a message text.
class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& sMessage) : Message(sMessage) {}
    const char* what() const noexcept override { return Message.c_str(); }
    AnsiString Message;
};

// A text that is no number of the requested kind.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Arithmetic faults; floating point does not trap here, so code that needs the
// fault raises these explicitly.
class EMathError : public Exception {
public:
    using Exception::Exception;
};
class EZeroDivide : public EMathError {
public:
    using EMathError::EMathError;
};
class EInvalidOp : public EMathError {
public:
    using EMathError::EMathError;
};
class EOverflow : public EMathError {
public:
    using EMathError::EMathError;
};

// A file could not be read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

namespace sys {

// The decimal separator of the user's locale ("." or ","), read once from the
// environment's numeric locale; tests and the settings may replace it.
char GetDecimalSeparator();
void SetDecimalSeparator(char cSeparator);

// Raises EMathError when fValue is NaN or infinite; pcOperation names the operation.
void CheckFinite(double fValue, const char* pcOperation);

// The system's text for the reason iError (an errno value), in English whatever the locale
// ("Permission denied"); ETXTBSY, which saves give for a file another save is writing,
// reads "another save is writing the file".
const char* ErrorText(int iError);

}  // namespace sys

// Text to number. StrToFloat accepts optional blanks around an optional sign,
// digits with the current decimal separator and an optional exponent; anything
// else raises EConvertError.
double StrToFloat(const AnsiString& sText);
bool TryStrToFloat(const AnsiString& sText, double& fValue);
// The same texts read as an 80-bit extended real (the nearest long double, not the nearest
// double widened), for the programs that compute in extended precision. Values beyond the
// extended range are no number either.
typedef long double Extended;
Extended StrToExtended(const AnsiString& sText);
bool TryStrToExtended(const AnsiString& sText, Extended& fValue);
// Decimal or hexadecimal ("$" or "0x") 32-bit integers.
int StrToInt(const AnsiString& sText);
int StrToIntDef(const AnsiString& sText, int iDefault);
bool TryStrToInt(const AnsiString& sText, int& iValue);

AnsiString IntToStr(long long lValue);

// General float text: fixed notation while the value has at most 15 digits before
// the separator and is not below 1e-5 in magnitude, scientific ("1.5E20") otherwise;
// at most 15 significant digits, trailing zeros dropped.
AnsiString FloatToStr(double fValue);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed };
// ffFixed: the value rounded to Precision significant digits, written with Digits
// decimals; scientific when the integer part has more digits than Precision. ffExponent: Precision significant digits, exponent with sign and at
// least Digits digits ("1.2340E+003"). ffGeneral as FloatToStr with Precision digits.
AnsiString FloatToStrF(double fValue, TFloatFormat eFormat, int iPrecision, int iDigits);

// printf-style formatting of %d %i %u %x %X %c %s %f %e %E %g %G %% (with flags,
// width, precision and the l/ll/h length modifiers). Floating conversions use the
// current decimal separator, as the platform's formatter did.
AnsiString Format(const char* pcFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

AnsiString Trim(const AnsiString& sText);
AnsiString UpperCase(const AnsiString& sText);
AnsiString LowerCase(const AnsiString& sText);
bool SameText(const AnsiString& a, const AnsiString& b);

// Today's local date.
struct TDate {
    int Year;
    int Month;  // 1..12
    int Day;    // 1..31
};
TDate Today();
