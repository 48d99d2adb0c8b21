// The two builds of the astronomy classes as GoogleTest type parameters, so that one
// typed test runs for Tombasil's build and for the tool's build.
#pragma once

#include "foundation/astronomy/AstronomyBuild.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

typedef ::testing::Types<astro::STombasilBuild, astro::SOrlimbexBuild> BothBuilds;

struct BuildName {
    template <class Build>
    static std::string GetName(int)
    {
        return std::is_same<Build, astro::STombasilBuild>::value ? "Tombasil" : "Orlimbex";
    }
};
