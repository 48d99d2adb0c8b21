// The target's equatorial and the observer's geographic coordinates, each as a whole
// part and minutes, and the radial velocity of a line from its observed and its
// laboratory wavelength, corrected for the observer's motion. Base of the table of
// radial velocities.
#pragma once

class CRadialVelocity {
public:
    CRadialVelocity();

    // (observed - laboratory) / laboratory * c plus the topocentric correction at the
    // Julian date (km/s). A laboratory wavelength of 0 raises the arithmetic error.
    double ComputeRadialVelocity(double fInertialWavelength, double fObservedWavelength, long double fJulianDate) const;
    // fVelocity (km/s) plus the topocentric correction at the Julian date for the
    // stored coordinates; coordinates never set count as zeros.
    long double CorrectRadialVelocity(long double fVelocity, long double fJulianDate) const;

    // Longitude positive toward the west. The minutes are added as they are, whatever
    // the sign of the degrees.
    void SetGeographicCoordinates(double fLongitudeDegrees, double fLongitudeMinutes, double fLatitudeDegrees,
                                  double fLatitudeMinutes);
    void SetObjectCoordinates(double fRightAscensionHours, double fRightAscensionMinutes, double fDeclinationDegrees,
                              double fDeclinationMinutes);
    // The four stored values; the result tells whether they have been set.
    bool GetObjectCoordinates(double& fRightAscensionHours, double& fRightAscensionMinutes,
                              double& fDeclinationDegrees, double& fDeclinationMinutes) const;
    bool AreObjectCoordinatesSet() const;
    bool AreGeographicCoordinatesSet() const;

protected:
    double m_fRightAscensionHours;    // hours
    double m_fRightAscensionMinutes;  // minutes of time
    double m_fDeclinationDegrees;     // degrees
    double m_fDeclinationMinutes;     // arc minutes
    double m_fLongitudeDegrees;       // degrees, positive toward the west
    double m_fLongitudeMinutes;       // arc minutes
    double m_fLatitudeDegrees;        // degrees, positive to the north
    double m_fLatitudeMinutes;        // arc minutes
    bool m_bAreGeographicCoordinatesSet;
    bool m_bAreObjectCoordinatesSet;
};
