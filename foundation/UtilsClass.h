// Small stateless helpers shared by the model and the windows: decimal-separator
// normalisation and number conversions, enabling an edit field, file-path
// splitting, the even grid rule and linear interpolation; and CAuxCalculation.
#pragma once

#include "foundation/MeasuredDataArrayClass.h"
#include "platform/system/SysUtils.h"

// Swaps the first decimal mark that does not fit the platform's decimal separator:
// with "." the first "," becomes "."; otherwise the first "." becomes ",".
AnsiString NormalizeDecimalSeparator(const AnsiString& sText);

// Normalised, then converted; a text that is no number raises EConvertError.
double StringToFloat(const AnsiString& sText);

// Normalised, then converted; a text that is no integer gives lDefault.
long StringToInt(const AnsiString& sText, long lDefault);

// Enables or disables a control and gives it the window colour (clWindow) when
// enabled, the button-face colour (clBtnFace) when disabled. The control type needs
// SetEnabled(bool) and SetColor(colour); the two colours are found, by
// argument-dependent lookup, through the functions ControlColorWindow(pControl) and
// ControlColorBtnFace(pControl) that the window layer declares next to its controls.
// That keeps this model header free of any window header.
template <class TControl>
void EnableControl(TControl* pControl, bool bEnable)
{
    pControl->SetEnabled(bEnable);
    if (bEnable) pControl->SetColor(ControlColorWindow(pControl));
    else pControl->SetColor(ControlColorBtnFace(pControl));
}

// The folder part of a path: the characters before the last "/" or "\" (whichever
// comes later); empty when there is none. Names written on Windows split as well.
AnsiString GetFilePath(const AnsiString& sPath);
// The characters after the last "/" or "\"; the whole path when there is none.
AnsiString GetFileName(const AnsiString& sPath);

// The grid rule of the system: over fMinimum .. fMaximum divided into lValueCount
// steps, Index 0 gives fMinimum and Index lValueCount gives fMaximum.
double GetValueAtIndex(double fMinimum, double fMaximum, double Index, long lValueCount);

// The straight line through (fX1, fY1) and (fX2, fY2) at fX (extrapolating outside);
// fY1 when fX1 equals fX2 exactly.
double InterpolateLinear(double fX1, double fY1, double fX2, double fY2, double fX);

// Numeric helpers without state; base of the spline and of the spectral line.
class CAuxCalculation {
public:
    // Smallest and largest y of oData; false, outputs untouched, when it is empty.
    bool GetMinMax(const CMeasuredDataArray& oData, double& fMinimum, double& fMaximum) const;
    // Frees pfArray (allocated with new[], may be NULL) and returns a new array of
    // lNumberValues doubles whose contents are not set; the caller frees it with delete[].
    double* ReallocateArray(double* pfArray, long lNumberValues) const;
};
