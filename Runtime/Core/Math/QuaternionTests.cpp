/*
 * Checks quaternion products, normalisation, slerp and angle measurement against rotations whose
 * results can be worked out by hand. Two unit constants and a helper that builds z rotations from
 * degrees supply many of the inputs. Results that pass through trigonometry are mostly compared
 * within a tolerance, while fallbacks and degenerate pairs are compared with EXPECT_EQ.
 */
#include "Runtime/Core/Math/Quaternion.h"

#include <gtest/gtest.h>

namespace
{
const Quaternionf kQuarterTurnZ(0.0f, 0.0f, 0.70710677f, 0.70710677f);
// 120 degrees about (1, 1, 1), since w = cos 60 = 0.5; it carries (x, y, z) to (z, x, y).
const Quaternionf kDiagonal(0.5f, 0.5f, 0.5f, 0.5f);

Quaternionf AboutZ(float degrees)
{
    return AxisAngleToQuaternion(Vector3f::zAxis, degrees * kDeg2Rad);
}
} // namespace

TEST(Quaternion, ProductsApplyTheRightmostRotationFirst)
{
    Quaternionf aboutX = AxisAngleToQuaternion(Vector3f::xAxis, kPI / 2);
    Vector3f v(1, 2, 3);
    // The inner call acts first: (1, 2, 3) becomes (-2, 1, 3), then (-2, -3, 1), then (1, -2, -3).
    // The opposite order would end at (2, 3, 1), so a swapped product fails.
    Vector3f expected = RotateVectorByQuat(kDiagonal, RotateVectorByQuat(aboutX, RotateVectorByQuat(kQuarterTurnZ, v)));
    EXPECT_TRUE(CompareApproximately(expected, RotateVectorByQuat(MultiplyQuaternions3(kDiagonal, aboutX, kQuarterTurnZ), v), 1e-5f));
    EXPECT_TRUE(CompareApproximately(Vector3f(-2, 1, 3), RotateVectorByQuat(kQuarterTurnZ, v), 1e-6f));
    EXPECT_TRUE(CompareApproximately(v, RotateVectorByQuat(Conjugate(kQuarterTurnZ) * kQuarterTurnZ, v), 1e-6f));
}

TEST(Quaternion, NormalizeSafeFallsBackToIdentity)
{
    EXPECT_EQ(Quaternionf::identity, NormalizeSafe(Quaternionf(0, 0, 0, 0)));
    // The fallback covers tiny lengths as well as zero: this is not scaled up to (1, 0, 0, 0).
    EXPECT_EQ(Quaternionf::identity, NormalizeSafe(Quaternionf(5e-6f, 0, 0, 0)));
    EXPECT_EQ(Quaternionf(0, 0, 0.6f, 0.8f), NormalizeSafe(Quaternionf(0, 0, 3, 4)));
}

TEST(Quaternion, Slerp)
{
    struct Case
    {
        const char* name;
        Quaternionf a;
        Quaternionf b;
        float t;
        Quaternionf expected;
    };
    // The negated end has a dot product of about -0.707 with the identity; without a sign flip,
    // halfway would be 135 degrees the other way instead of 45. The wide case is -80 + 0.75 * 160
    // = 40.
    const Case cases[] = {
        {"halfway along a quarter turn", Quaternionf::identity, kQuarterTurnZ, 0.5f, AboutZ(45)},
        {"a quarter of a quarter turn", Quaternionf::identity, kQuarterTurnZ, 0.25f, AboutZ(22.5f)},
        {"start", Quaternionf::identity, kQuarterTurnZ, 0.0f, Quaternionf::identity},
        {"end", Quaternionf::identity, kQuarterTurnZ, 1.0f, kQuarterTurnZ},
        {"the shorter arc through the negated end", Quaternionf::identity, -kQuarterTurnZ, 0.5f, AboutZ(45)},
        {"wide angle", AboutZ(-80), AboutZ(80), 0.75f, AboutZ(40)},
        {"close rotations take the linear path", AboutZ(10), AboutZ(20), 0.5f, AboutZ(15)},
        {"close rotations, a third of the way", AboutZ(10), AboutZ(16), 1.0f / 3.0f, AboutZ(12)},
    };
    for (const Case& c : cases)
    {
        Quaternionf result = SlerpQuaternion(c.a, c.b, c.t);
        EXPECT_TRUE(CompareApproximately(c.expected, result, 2e-6f))
            << c.name << ": " << result.x << " " << result.y << " " << result.z << " " << result.w;
        // A linear blend of two different unit quaternions is shorter than 1, so this catches a
        // linear path that does not renormalise.
        EXPECT_NEAR(1.0f, Magnitude(result), 1e-6f) << c.name;
    }
    // a and -a are one rotation: the result is a itself.
    EXPECT_EQ(kDiagonal, SlerpQuaternion(kDiagonal, -kDiagonal, 0.5f));
}

TEST(Quaternion, AngleBetween)
{
    EXPECT_NEAR(kPI / 2, AngleBetweenQuaternions(Quaternionf::identity, kQuarterTurnZ), 1e-6f);
    EXPECT_NEAR(kPI / 2, AngleBetweenQuaternions(Quaternionf::identity, -kQuarterTurnZ), 1e-6f);
    EXPECT_NEAR(kPI / 4, AngleBetweenQuaternions(AboutZ(30), AboutZ(75)), 1e-6f);
    EXPECT_EQ(0.0f, AngleBetweenQuaternions(kDiagonal, -kDiagonal));
    // A dot product rounded above 1 is clamped rather than giving NaN.
    EXPECT_EQ(0.0f, AngleBetweenQuaternions(kDiagonal * 1.0001f, kDiagonal));
}
