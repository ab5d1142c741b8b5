/*
 * Checks the vector normalisation functions against tables of named cases, then the clamping of an
 * arcsine helper. The tables mix ordinary input with zero, tiny, huge and parallel vectors, which
 * take the fallback branches.
 */
#include "Runtime/Core/Math/Vector3.h"

#include <gtest/gtest.h>

TEST(Vector3, OrthoNormalize)
{
    struct Case
    {
        const char* name;
        Vector3f a;
        Vector3f b;
        Vector3f expectedA;
        Vector3f expectedB;
    };
    // In "tilted", a becomes (0, 0.6, 0.8) and its dot product with b is 1.6; b minus 1.6 a is (0,
    // -0.96, 0.72), of length 1.2, which gives (0, -0.8, 0.6).
    const Case cases[] = {
        {"general", {2, 0, 0}, {1, 3, 0}, {1, 0, 0}, {0, 1, 0}},
        {"tilted", {0, 3, 4}, {0, 0, 2}, {0, 0.6f, 0.8f}, {0, -0.8f, 0.6f}},
        {"zero a", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {"tiny a", {1e-5f, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
        {"b parallel to a along z", {0, 0, 3}, {0, 0, 1}, {0, 0, 1}, {0, -1, 0}},
        {"b parallel to a along x", {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"zero b", {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Vector3f a = c.a, b = c.b;
        OrthoNormalize(&a, &b);
        EXPECT_TRUE(CompareApproximately(c.expectedA, a, 1e-6f)) << c.name;
        EXPECT_TRUE(CompareApproximately(c.expectedB, b, 1e-6f)) << c.name << ": " << b.x << " " << b.y << " " << b.z;
        EXPECT_NEAR(0.0f, Dot(a, b), 1e-6f) << c.name;
    }
}

TEST(Vector3, NormalizeRobust)
{
    struct Case
    {
        const char* name;
        Vector3f in;
        Vector3f expected;
        float length;
    };
    // In the huge case, dividing by 4e30 gives (0.75, 0, -1) with length 1.25, and 1.25 times 4e30
    // is 5e30.
    const Case cases[] = {
        {"plain", {3, 4, 0}, {0.6f, 0.8f, 0}, 5},
        {"too large to square", {3e30f, 0, -4e30f}, {0.6f, 0, -0.8f}, 5e30f},
        {"small", {0, 3e-5f, 4e-5f}, {0, 0.6f, 0.8f}, 5e-5f},
        {"components near zero are dropped", {1e-5f, 2, -1e-6f}, {0, 1, 0}, 2},
        {"zero", {0, 0, 0}, {0, 1, 0}, 0},
        {"all near zero", {1e-6f, -1e-5f, 5e-6f}, {0, 1, 0}, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no case expects, so a length left unwritten fails; for the zero cases
        // the tolerance is 0 too.
        float length = -1.0f;
        Vector3f result = NormalizeRobust(c.in, length);
        EXPECT_TRUE(CompareApproximately(c.expected, result, 1e-6f)) << c.name;
        EXPECT_NEAR(c.length, length, c.length * 1e-6f) << c.name;
    }
}

TEST(Vector3, ClampedAsinClampsItsArgument)
{
    EXPECT_EQ(kPI, ClampedAsin(2.0f, 1.0000001f));
    EXPECT_EQ(-kPI / 2, ClampedAsin(1.0f, -5.0f));
    EXPECT_NEAR(kPI / 3, ClampedAsin(2.0f, 0.5f), 1e-6f);
}
