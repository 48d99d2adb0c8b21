// Angle conversions, angle normalisation and vector operations of the astronomy
// classes. No state; every operation is a pure function.
#pragma once

#include "foundation/astronomy/AstronomyBuild.h"

#include <cstdint>

namespace astro {

// Three components; x toward the vernal equinox, z toward the frame's north pole.
// Positions in AU, velocities in AU per day.
template <class Build>
struct SVector3T {
    typename Build::Real m_fX;
    typename Build::Real m_fY;
    typename Build::Real m_fZ;
};

template <class Build>
class CAuxAstroMathT {
public:
    typedef SVector3T<Build> SVector3;

    // x1 x2 + y1 y2 + z1 z2.
    Extended DotProduct(SVector3 oA, SVector3 oB) const;
    // Degrees to radians: x * (1/180) * pi, in this order.
    Extended DegToRad(Extended fDegrees) const;
    // Radians to degrees: x * 180 * (1/pi).
    Extended RadToDeg(Extended fRadians) const;
    // The angle in degrees brought into [0, 360] by whole turns; 360 stays 360. An
    // angle that is not finite comes back unchanged.
    Extended NormalizeDegrees(Extended fDegrees) const;
    // Right-handed rotation by +fDegrees about axis 1 (x), 2 (y) or 3 (z); any other
    // axis leaves the vector as it is.
    SVector3 RotateVector(int32_t lAxis, Extended fDegrees, SVector3 oVector) const;
};

extern template class CAuxAstroMathT<STombasilBuild>;
extern template class CAuxAstroMathT<SOrlimbexBuild>;

}  // namespace astro

typedef astro::SVector3T<astro::STombasilBuild> SVector3;
typedef astro::CAuxAstroMathT<astro::STombasilBuild> CAuxAstroMath;

namespace orlimbex {
typedef astro::SVector3T<astro::SOrlimbexBuild> SVector3;
typedef astro::CAuxAstroMathT<astro::SOrlimbexBuild> CAuxAstroMath;
}  // namespace orlimbex
