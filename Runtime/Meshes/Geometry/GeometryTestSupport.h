/*
 * Compares two vectors component by component within a tolerance, so a failure names the axis that
 * is off.
 */
#pragma once
// What the geometry tests share.
#include <gtest/gtest.h>

#include "Runtime/Core/Math/Vector3.h"

inline void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
