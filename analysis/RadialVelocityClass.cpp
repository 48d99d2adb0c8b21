/*
 * Turns a line's observed and laboratory wavelengths into a radial velocity and corrects it for
 * the observer's motion, using coordinates stored as whole parts plus minutes. The setters store
 * the four values of each pair and raise that pair's flag. ComputeRadialVelocity takes the Doppler
 * velocity and hands it to CorrectRadialVelocity, which builds a fresh CRVCorrection on every call
 * from the stored coordinates and the date, so no correction state survives between calls.
 */
#include "analysis/RadialVelocityClass.h"

#include "foundation/astronomy/RVCorrectionClass.h"
#include "platform/system/SysUtils.h"

namespace {
// Speed of light (km/s) of the line velocities; the cross-correlation uses 299792.5.
const double SPEED_OF_LIGHT_KM_PER_S = 299792.458;
}  // namespace

CRadialVelocity::CRadialVelocity()
    : m_fRightAscensionHours(0),
      m_fRightAscensionMinutes(0),
      m_fDeclinationDegrees(0),
      m_fDeclinationMinutes(0),
      m_fLongitudeDegrees(0),
      m_fLongitudeMinutes(0),
      m_fLatitudeDegrees(0),
      m_fLatitudeMinutes(0),
      m_bAreGeographicCoordinatesSet(false),
      m_bAreObjectCoordinatesSet(false)
{
}

double CRadialVelocity::ComputeRadialVelocity(double fInertialWavelength, double fObservedWavelength,
                                              long double fJulianDate) const
{
    // Example: a laboratory 6562.8 observed at 6563.0 gives a shift of 0.2 and 0.2 / 6562.8 *
    // 299792.458, about 9.14 km/s, before the correction.
    const double fShift = fObservedWavelength - fInertialWavelength;
    // Floating point does not trap here; a zero laboratory wavelength ends the command
    // with the arithmetic error, as the division fault did.
    if (fInertialWavelength == 0 && fShift != 0) throw EZeroDivide("Floating point division by zero");
    const double fVelocity = fShift / fInertialWavelength * SPEED_OF_LIGHT_KM_PER_S;
    sys::CheckFinite(fVelocity, "ComputeRadialVelocity");
    // The correction runs in long double; its result is narrowed back to double here.
    return static_cast<double>(CorrectRadialVelocity(fVelocity, fJulianDate));
}

long double CRadialVelocity::CorrectRadialVelocity(long double fVelocity, long double fJulianDate) const
{
    CRVCorrection oCorrection;
    oCorrection.SetObjectCoordinates(m_fRightAscensionHours, m_fRightAscensionMinutes, m_fDeclinationDegrees,
                                     m_fDeclinationMinutes);
    // Minutes become fractions of a degree, so 10 degrees 30 minutes is passed as 10.5, while the
    // object coordinates go over as four separate parts.
    oCorrection.SetGeographicCoordinates(m_fLongitudeDegrees + m_fLongitudeMinutes / 60,
                                         m_fLatitudeDegrees + m_fLatitudeMinutes / 60);
    oCorrection.SetJulianDate(fJulianDate);
    // The velocity is read back from fVelocity after this call, so the correction updates it in
    // place.
    oCorrection.CorrectRadialVelocity(fVelocity);
    return fVelocity;
}

void CRadialVelocity::SetGeographicCoordinates(double fLongitudeDegrees, double fLongitudeMinutes,
                                               double fLatitudeDegrees, double fLatitudeMinutes)
{
    m_fLongitudeDegrees = fLongitudeDegrees;
    m_fLongitudeMinutes = fLongitudeMinutes;
    m_fLatitudeDegrees = fLatitudeDegrees;
    m_fLatitudeMinutes = fLatitudeMinutes;
    // The flag is raised whatever the values, so coordinates set to zero still count as set.
    m_bAreGeographicCoordinatesSet = true;
}

void CRadialVelocity::SetObjectCoordinates(double fRightAscensionHours, double fRightAscensionMinutes,
                                           double fDeclinationDegrees, double fDeclinationMinutes)
{
    m_fRightAscensionHours = fRightAscensionHours;
    m_fRightAscensionMinutes = fRightAscensionMinutes;
    m_fDeclinationDegrees = fDeclinationDegrees;
    m_fDeclinationMinutes = fDeclinationMinutes;
    m_bAreObjectCoordinatesSet = true;
}

bool CRadialVelocity::GetObjectCoordinates(double& fRightAscensionHours, double& fRightAscensionMinutes,
                                           double& fDeclinationDegrees, double& fDeclinationMinutes) const
{
    fRightAscensionHours = m_fRightAscensionHours;
    fRightAscensionMinutes = m_fRightAscensionMinutes;
    fDeclinationDegrees = m_fDeclinationDegrees;
    fDeclinationMinutes = m_fDeclinationMinutes;
    // The values are copied out even when unset; they are then the constructor's zeros.
    return m_bAreObjectCoordinatesSet;
}

bool CRadialVelocity::AreObjectCoordinatesSet() const
{
    return m_bAreObjectCoordinatesSet;
}

bool CRadialVelocity::AreGeographicCoordinatesSet() const
{
    return m_bAreGeographicCoordinatesSet;
}
