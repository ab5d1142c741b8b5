#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

#include <gtest/gtest.h>

TEST(NavMeshGeometry, ClosestPointOnTriangleByRegion)
{
    const float a[3] = {0, 0, 0};
    const float b[3] = {2, 0, 0};
    const float c[3] = {0, 0, 2};
    struct Case
    {
        const char* region;
        float p[3];
        float expected[3];
    };
    const Case cases[] = {
        {"vertex a", {-1, 1, -1}, {0, 0, 0}},
        {"vertex b", {3, 0, -1}, {2, 0, 0}},
        {"vertex c", {-1, 0, 3}, {0, 0, 2}},
        {"edge ab", {1, 0, -1}, {1, 0, 0}},
        {"edge ac", {-1, 0, 1}, {0, 0, 1}},
        {"edge bc", {2, 0, 2}, {1, 0, 1}},
        {"face", {0.5f, 3, 0.5f}, {0.5f, 0, 0.5f}},
    };
    for (const Case& t : cases)
    {
        float out[3];
        closestPointOnTriangle(t.p, a, b, c, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(out[k], t.expected[k]) << t.region << " axis " << k;
    }
}
