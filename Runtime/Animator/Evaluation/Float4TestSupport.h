#pragma once
// Tests only: four components compared within a tolerance, each reported on its own.
#include <gtest/gtest.h>

#include "Runtime/Animator/Evaluation/ValueTypes.h"

namespace pelvaro::testing
{
inline void ExpectNear(const math::float4& actual, const math::float4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}
} // namespace pelvaro::testing
