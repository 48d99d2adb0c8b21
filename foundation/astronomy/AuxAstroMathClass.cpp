/*
 * Pure angle and vector helpers for both builds: every operation computes in Extended, and a
 * vector result is narrowed to the build's Real only when it is returned. The explicit
 * instantiations at the end compile both builds here, so the header's extern declarations link to
 * them.
 */
#include "foundation/astronomy/AuxAstroMathClass.h"

#include <cmath>

namespace astro {

namespace {
// A stored reciprocal lets DegToRad multiply, and the fixed order x * (1/180) * pi fixes the
// rounding; 90 degrees gives 90 * (1/180) * pi, about pi/2.
constexpr Extended ONE_OVER_180 = 1.0L / 180;
}

template <class Build>
Extended CAuxAstroMathT<Build>::DotProduct(SVector3 oA, SVector3 oB) const
{
    // Each component is widened before it is multiplied, so the double build's products and their
    // left-to-right sum are formed in extended precision.
    return static_cast<Extended>(oA.m_fX) * oB.m_fX + static_cast<Extended>(oA.m_fY) * oB.m_fY +
           static_cast<Extended>(oA.m_fZ) * oB.m_fZ;
}

template <class Build>
Extended CAuxAstroMathT<Build>::DegToRad(Extended fDegrees) const
{
    return fDegrees * ONE_OVER_180 * PI;
}

template <class Build>
Extended CAuxAstroMathT<Build>::RadToDeg(Extended fRadians) const
{
    return fRadians * 180 * ONE_OVER_PI;
}

template <class Build>
Extended CAuxAstroMathT<Build>::NormalizeDegrees(Extended fDegrees) const
{
    // Subtracting 360 is exact for every angle below 2^67, so the remainder gives the
    // loop's result at once.
    return detail::WrapIntoRange(fDegrees, 360, 1);
}

template <class Build>
typename CAuxAstroMathT<Build>::SVector3 CAuxAstroMathT<Build>::RotateVector(int32_t lAxis, Extended fDegrees,
                                                                             SVector3 oVector) const
{
    typedef typename Build::Real Real;
    const Extended fAngle = DegToRad(fDegrees);
    const Extended fC = std::cos(fAngle);
    const Extended fS = std::sin(fAngle);
    const Extended fX = oVector.m_fX;
    const Extended fY = oVector.m_fY;
    const Extended fZ = oVector.m_fZ;
    // Rotating (1, 0, 0) by 90 degrees about axis 3 gives (cos 90, sin 90, 0), about (0, 1, 0).
    switch (lAxis) {
    case 1:
        return SVector3{static_cast<Real>(fX), static_cast<Real>(fC * fY - fS * fZ), static_cast<Real>(fS * fY + fC * fZ)};
    case 2:
        return SVector3{static_cast<Real>(fC * fX + fS * fZ), static_cast<Real>(fY), static_cast<Real>(-fS * fX + fC * fZ)};
    case 3:
        return SVector3{static_cast<Real>(fC * fX - fS * fY), static_cast<Real>(fS * fX + fC * fY), static_cast<Real>(fZ)};
    default:
        return oVector;
    }
}

template class CAuxAstroMathT<STombasilBuild>;
template class CAuxAstroMathT<SOrlimbexBuild>;

}  // namespace astro
