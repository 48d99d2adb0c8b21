#include "foundation/UnitsClass.h"

#include <cstddef>

#include "platform/system/SysAssert.h"

namespace {
// Below this a wavelength cannot be in angstrom for the spectra this program handles.
const double NANOMETER_LIMIT = 2500.0;
}  // namespace

bool CUnits::IsNanometer(double fValue) const { return fValue < NANOMETER_LIMIT; }

void CUnits::ConvertToAngstrom(double* paValues, long lNumberValues) const
{
    SYS_ASSERT(paValues!=NULL);
    for (long i = 0; i < lNumberValues; ++i) paValues[i] *= 10.0;
}
