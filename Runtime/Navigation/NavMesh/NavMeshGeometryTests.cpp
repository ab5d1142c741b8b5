/*
 * Table-driven checks of the geometry functions on small shapes whose answers can be worked out by
 * hand. The polygon tests share UnitCell, whose winding sets which side counts as inside, so
 * reversing it would break the containment and clipping cases.
 */
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

#include <gtest/gtest.h>

// Has one point for each vertex, edge and face region. The points raised to y = 1 and y = 3 also
// check that an offset from the triangle's plane does not move the answer.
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

namespace
{
// The unit cell as the tile writer winds it: south-west, north-west, north-east, south-east.
const float UnitCell[12] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
} // namespace

// The height of 9 must be ignored. An edge point and a corner count as inside, while 0.01 beyond
// an edge is already outside.
TEST(NavMeshGeometry, PointsInAConvexPolygonCountTheEdgesAsInside)
{
    struct Case
    {
        float p[3];
        bool inside;
    };
    const Case cases[] = {{{0.5f, 9, 0.5f}, true}, {{0, 0, 0.5f}, true}, {{1, 0, 1}, true}, {{1.01f, 0, 0.5f}, false}, {{0.5f, 0, -0.01f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(pointInConvexPoly2D(c.p, UnitCell, 4), c.inside) << c.p[0] << ", " << c.p[2];
}

TEST(NavMeshGeometry, ClippingASegmentReportsItsEntryAndExitEdges)
{
    struct Case
    {
        const char* what;
        float p0[3];
        float p1[3];
        bool kept;
        float tMin, tMax;
        int edgeMin, edgeMax;
    };
    // Edges: 0 west, 1 north, 2 east, 3 south.
    const Case cases[] = {
        {"inside to east", {0.5f, 0, 0.5f}, {2, 0, 0.5f}, true, 0.0f, 1.0f / 3.0f, -1, 2},
        {"wholly inside", {0.2f, 0, 0.2f}, {0.8f, 0, 0.8f}, true, 0.0f, 1.0f, -1, -1},
        {"through west to north", {-0.5f, 0, 0.25f}, {1, 0, 1.75f}, true, 1.0f / 3.0f, 0.5f, 0, 1},
        {"across from south", {0.5f, 0, -1}, {0.5f, 0, 3}, true, 0.25f, 0.5f, 3, 1},
        {"parallel outside", {-1, 0, 0}, {-1, 0, 1}, false, 0, 0, 0, 0},
        {"missing", {2, 0, 0}, {3, 0, 1}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Start values that match no expected result, so an output left unwritten would show.
        float tMin = -1, tMax = -1;
        int edgeMin = -2, edgeMax = -2;
        ASSERT_EQ(clipSegmentByPoly2D(c.p0, c.p1, UnitCell, 4, &tMin, &tMax, &edgeMin, &edgeMax), c.kept) << c.what;
        // The zeros in the rejected rows are fillers and are not compared.
        if (!c.kept)
            continue;
        EXPECT_NEAR(tMin, c.tMin, 1e-6f) << c.what;
        EXPECT_NEAR(tMax, c.tMax, 1e-6f) << c.what;
        EXPECT_EQ(edgeMin, c.edgeMin) << c.what;
        EXPECT_EQ(edgeMax, c.edgeMax) << c.what;
    }
}

// The first pair shares the edge x = 1, the second overlaps in a square of side 0.5, and the third
// is apart on both axes.
TEST(NavMeshGeometry, PolygonsSharingOnlyAnEdgeDoNotOverlap)
{
    const float east[12] = {1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
    const float shifted[12] = {0.5f, 0, 0.5f, 0.5f, 0, 1.5f, 1.5f, 0, 1.5f, 1.5f, 0, 0.5f};
    const float far[12] = {5, 0, 5, 5, 0, 6, 6, 0, 6, 6, 0, 5};
    EXPECT_FALSE(convexPolysOverlap2D(UnitCell, 4, east, 4));
    EXPECT_TRUE(convexPolysOverlap2D(UnitCell, 4, shifted, 4));
    EXPECT_FALSE(convexPolysOverlap2D(UnitCell, 4, far, 4));
}
