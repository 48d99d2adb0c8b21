// Compile-time checks of what differs between Tombasil's build and the tool's build.
#include "foundation/astronomy/RVCorrectionClass.h"

#include <type_traits>
#include <utility>

namespace {

// Detection idiom: the primary template answers false. The partial specialisation below is chosen
// only when the call inside std::void_t is well-formed, so a missing member, or one with an
// incompatible signature, gives false instead of a compile error.
template <class T, class = void>
struct HasSetJulianDate : std::false_type {};
template <class T>
struct HasSetJulianDate<T, std::void_t<decltype(std::declval<T&>().SetJulianDate(0.0L))>> : std::true_type {};

template <class T, class = void>
struct HasSetCivilDateTime : std::false_type {};
// Only the number of these six arguments and their convertibility matter. decltype does not
// evaluate the call, so the values are never used.
template <class T>
struct HasSetCivilDateTime<T, std::void_t<decltype(std::declval<T&>().SetCivilDateTime(1.0L, 1, 2000, 0.0L, 0.0L, 0.0L))>>
    : std::true_type {};

template <class T, class = void>
struct HasOrbitalElements : std::false_type {};
// The getter is called on a const object with the class's own SCalendarDate, so it must be const
// and accept that record type.
template <class T>
struct HasOrbitalElements<T, std::void_t<decltype(std::declval<const T&>().GetOrbitalElements(
                                 std::declval<typename T::SCalendarDate>()))>> : std::true_type {};

template <class T, class = void>
struct HasOsculatingElements : std::false_type {};
template <class T>
struct HasOsculatingElements<T, std::void_t<decltype(std::declval<const T&>().GetOsculatingElements(
                                    std::declval<typename T::SCalendarDate>()))>> : std::true_type {};

// Unqualified names are the main build and orlimbex:: names are the tool's build. Each assertion
// requires one build to have the method and the other to lack it, so adding or renaming a member
// in either build breaks compilation here.
static_assert(HasSetJulianDate<CRVCorrection>::value && !HasSetCivilDateTime<CRVCorrection>::value,
              "Tombasil sets the time as a Julian date");
static_assert(!HasSetJulianDate<orlimbex::CRVCorrection>::value && HasSetCivilDateTime<orlimbex::CRVCorrection>::value,
              "the tool sets the time as a civil date with a zone");
static_assert(HasOrbitalElements<CEarthOrbit>::value && !HasOsculatingElements<CEarthOrbit>::value,
              "Tombasil takes the secular elements of J2000");
static_assert(!HasOrbitalElements<orlimbex::CEarthOrbit>::value && HasOsculatingElements<orlimbex::CEarthOrbit>::value,
              "the tool takes the fixed-epoch elements");

// These are exact type comparisons, so changing any of these fields to float or long double stops
// the build.
static_assert(std::is_same<decltype(SCalendarDate::m_fDay), double>::value &&
                  std::is_same<decltype(SVector3::m_fX), double>::value &&
                  std::is_same<decltype(SKeplerElements::m_fMeanAnomaly), double>::value,
              "Tombasil stores its records and vectors as doubles");
static_assert(std::is_same<decltype(orlimbex::SCalendarDate::m_fDay), long double>::value &&
                  std::is_same<decltype(orlimbex::SVector3::m_fX), long double>::value &&
                  std::is_same<decltype(orlimbex::SKeplerElements::m_fMeanAnomaly), long double>::value,
              "the tool stores every real as an extended real");
// CalendarToJulianDate returns long double even in the build whose records hold doubles.
static_assert(std::is_same<decltype(CJulianDate().CalendarToJulianDate(2000, 1, 1, 0, 0)), long double>::value,
              "Julian dates are extended reals in both builds");
// The full chain from correction to orbit to Julian date is checked for the main build. For the
// tool's build only the link from correction to orbit is checked.
static_assert(std::is_base_of<CEarthOrbit, CRVCorrection>::value && std::is_base_of<CJulianDate, CEarthOrbit>::value &&
                  std::is_base_of<orlimbex::CEarthOrbit, orlimbex::CRVCorrection>::value,
              "the correction is an Earth orbit, which is a Julian date");

}  // namespace
