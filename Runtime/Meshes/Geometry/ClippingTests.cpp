/*
 * Checks the clipping functions against results that can be worked out by hand. The polygon tests
 * share one square and one plane, x >= 1, while the frustum tests build their corners from boxes
 * through GetVertices, so the expected corner order is the one the functions rely on. Tests of
 * refused input fill the outputs with marker values first and then check that these survive and
 * that the error was logged. Exact comparison is used where the arithmetic has no rounding, and a
 * tolerance elsewhere.
 */
#include "Runtime/Meshes/Geometry/Clipping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Meshes/Geometry/GeometryTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The distance of a point is x - 1, so the plane itself, at distance 0, is on the kept side.
const Plane kRightOfOne{Vector3f(1, 0, 0), -1}; // keeps x >= 1
const Vector3f kSquare[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
} // namespace

TEST(GetFrustumPoints, TheInverseOfAnOrthographicProjectionGivesTheBoxCornersInOrder)
{
    Matrix4x4f projection, clipToWorld;
    projection.SetOrtho(-2, 4, -1, 3, 1, 10);
    // GetFrustumPoints goes from clip space to the world, so it needs the inverse of the
    // projection.
    ASSERT_TRUE(InvertMatrix4x4(projection, clipToWorld));
    Vector3f corners[8];
    GetFrustumPoints(clipToWorld, corners);
    // The near plane (clip z = -1) lies at view z = -1, the far one at -10.
    const Vector3f expected[8] = {{-2, -1, -1}, {4, -1, -1}, {4, 3, -1}, {-2, 3, -1},
                                  {-2, -1, -10}, {4, -1, -10}, {4, 3, -10}, {-2, 3, -10}};
    for (int k = 0; k < 8; ++k)
        ExpectVectorNear(corners[k], expected[k], 1e-5f);
}

TEST(GetFrustumPoints, ACornerAtWZeroBecomesTheOrigin)
{
    Matrix4x4f flat = Matrix4x4f::identity;
    flat.Get(3, 3) = 0; // w = 0 for every corner
    // The offset makes the undivided x, y and z 4 or 6, so without the guard on w the corners
    // would be infinite, not zero.
    flat.SetPosition(Vector3f(5, 5, 5));
    Vector3f corners[8];
    GetFrustumPoints(flat, corners);
    for (const Vector3f& corner : corners)
        EXPECT_EQ(corner, Vector3f::zero);
}

TEST(LerpFrustumPoints, CutsTheSliceBetweenTwoDepthFractions)
{
    Vector3f corners[8], slice[8];
    MinMaxAABB{Vector3f(0, 0, 0), Vector3f(1, 1, 10)}.GetVertices(corners);
    // The box is 10 deep, so the slice runs from 2.5 to 5; its sides are parallel, so x and y stay
    // the same.
    LerpFrustumPoints(corners, slice, 0.25f, 0.5f);
    for (int i = 0; i < 4; ++i)
    {
        ExpectVectorNear(slice[i], Vector3f(corners[i].x, corners[i].y, 2.5f), 1e-6f);
        ExpectVectorNear(slice[i + 4], Vector3f(corners[i].x, corners[i].y, 5.0f), 1e-6f);
    }
}

TEST(GetPyramidPoints, PutsTheBaseAlongTheMatrixAxes)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    Vector3f points[5];
    // The half size is 4 / 2 = 2 and the base lies at z = 3 + 4 = 7, giving x = 1 - 2 or 1 + 2 and
    // y = 2 - 2 or 2 + 2.
    GetPyramidPoints(m, 4, 2, points);
    EXPECT_EQ(points[0], Vector3f(1, 2, 3));
    EXPECT_EQ(points[1], Vector3f(-1, 0, 7));
    EXPECT_EQ(points[2], Vector3f(3, 0, 7));
    EXPECT_EQ(points[3], Vector3f(3, 4, 7));
    EXPECT_EQ(points[4], Vector3f(-1, 4, 7));
}

TEST(ClipPolygonByPlane, TwoPointsAreNoPolygon)
{
    Vector3f out[4], extra[4];
    // Starting at 9 shows that the call sets the count to 0 itself.
    size_t outCount = 9, extraCount = 0;
    EXPECT_FALSE(ClipPolygonByPlane(2, kSquare, kRightOfOne, outCount, out, extraCount, extra));
    EXPECT_EQ(outCount, 0u);
    EXPECT_EQ(extraCount, 0u);
}

TEST(ClipPolygonByPlane, KeepsThePartInFrontAndCollectsTheCrossings)
{
    Vector3f out[8], extra[4];
    size_t outCount = 0, extraCount = 1; // the extra points grow after what they hold
    ASSERT_TRUE(ClipPolygonByPlane(4, kSquare, kRightOfOne, outCount, out, extraCount, extra));
    const Vector3f expected[4] = {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}};
    ASSERT_EQ(outCount, 4u);
    for (size_t i = 0; i < outCount; ++i)
        EXPECT_EQ(out[i], expected[i]);
    // One slot was already counted and two edges cross the plane. Slot 0 was never filled, so only
    // slots 1 and 2 are compared.
    ASSERT_EQ(extraCount, 3u);
    EXPECT_EQ(extra[1], Vector3f(1, 0, 0));
    EXPECT_EQ(extra[2], Vector3f(1, 2, 0));

    // Wholly behind: nothing is left.
    const Plane farRight{Vector3f(1, 0, 0), -5};
    // The farthest corner has x = 2 and so distance -3. outCount still holds 4 from the call above
    // and has to fall to 0.
    EXPECT_FALSE(ClipPolygonByPlane(4, kSquare, farRight, outCount, out, extraCount, extra));
    EXPECT_EQ(outCount, 0u);
}

TEST(ClipPolygonByPlane, MoreThan255PointsAreRefusedWithoutWritingAnything)
{
    LogCapture log;
    // One point over the limit, and all at x = 3 in front of the plane, so a call that went ahead
    // would keep and write them.
    std::vector<Vector3f> points(256, Vector3f(3, 0, 0));
    // Large enough for a full clip of 256 points, so a missing refusal shows up as a failed check
    // and not as a write past the end.
    std::vector<Vector3f> out(512, Vector3f(-1, -1, -1)), extra(256, Vector3f(-1, -1, -1));
    size_t outCount = 77, extraCount = 5;
    EXPECT_FALSE(ClipPolygonByPlane(points.size(), points.data(), kRightOfOne, outCount, out.data(), extraCount,
                                    extra.data()));
    // Unlike the case of two points, a refusal for size does not reset the count.
    EXPECT_EQ(outCount, 77u);
    EXPECT_EQ(extraCount, 5u);
    EXPECT_EQ(out[0], Vector3f(-1, -1, -1));
    EXPECT_EQ(log.CountMessage("A polygon of 256 points is too large to clip (at most 255)."), 1u);
    EXPECT_EQ(log.GetMessages().size(), 1u);
}

TEST(CalculateClippedProjectedBounds, GrowsByTheProjectedRemainderWithinTheUnitSquare)
{
    // Two polygons: the square (clipped to x >= 1) and a triangle reaching far to the right.
    const Vector3f points[7] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3], {1, 0, 0}, {9, 0, 0}, {1, 0.5f, 0}};
    const uint8_t counts[2] = {4, 3};
    Matrix4x4f halfScale;
    // Scaling comes after clipping: the square's remainder, x 1 to 2 and y 0 to 2, becomes 0.5 to
    // 1 and 0 to 0.5.
    halfScale.SetScale(Vector3f(0.5f, 0.25f, 1));
    MinMaxAABB bounds;
    ASSERT_TRUE(CalculateClippedProjectedBounds(points, counts, 2, kRightOfOne, halfScale, bounds));
    EXPECT_EQ(bounds.m_Min, Vector3f(0.5f, 0, 0));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 0.5f, 0)); // x 4.5 lowered to 1
}

TEST(CalculateClippedProjectedBounds, MoreThan255PolygonsAreRefusedWithoutWritingAnything)
{
    LogCapture log;
    // These points are in front of the plane, so going ahead would have made the box valid.
    std::vector<Vector3f> points(256 * 3, Vector3f(2, 0, 0));
    std::vector<uint8_t> counts(256, 3);
    MinMaxAABB bounds;
    EXPECT_FALSE(CalculateClippedProjectedBounds(points.data(), counts.data(), counts.size(), kRightOfOne,
                                                 Matrix4x4f::identity, bounds));
    EXPECT_FALSE(bounds.IsValid());
    EXPECT_EQ(bounds.m_Min.x, MinMaxAABB::kInfinity);
    EXPECT_EQ(log.CountMessage("256 polygons are too many to clip (at most 255)."), 1u);
}

TEST(ClipFrustumByBoxAndExtrude, AFrustumInsideTheBoxGivesItsCornersAndTheirExitPoints)
{
    Vector3f corners[8];
    MinMaxAABB{Vector3f(-1, -2, -1), Vector3f(1, 0, 3)}.GetVertices(corners);
    const MinMaxAABB box{Vector3f(-10, -10, -10), Vector3f(10, 10, 10)};
    std::vector<Vector3f> out;
    // The light shines straight down, so the exits lie straight above the points, on the box's top
    // at y = 10.
    ClipFrustumByBoxAndExtrude(corners, Vector3f(0, -1, 0), box, out);
    // Six faces of four corners, each followed by where the ray towards the light leaves the box.
    ASSERT_EQ(out.size(), 48u);
    int uses[8] = {};
    for (size_t i = 0; i < out.size(); i += 2)
    {
        // Exact search works because no plane cuts this frustum and its corners pass through
        // unchanged.
        const auto corner = std::find(std::begin(corners), std::end(corners), out[i]);
        ASSERT_NE(corner, std::end(corners)) << i;
        ++uses[corner - std::begin(corners)];
        EXPECT_EQ(out[i + 1], Vector3f(out[i].x, 10, out[i].z));
    }
    for (int use : uses)
        EXPECT_EQ(use, 3);
}

TEST(ClipFrustumByBoxAndExtrude, ACutFrustumIsCappedInsideTheBoxAndOneOutsideGivesNothing)
{
    Vector3f corners[8];
    MinMaxAABB{Vector3f(-1, -1, -1), Vector3f(1, 1, 1)}.GetVertices(corners);
    // Only the plane x = 0 cuts the cube. The light runs along +z, so the exits are on the box's
    // face at z = -5.
    const MinMaxAABB halfBox{Vector3f(0, -5, -5), Vector3f(5, 5, 5)};
    std::vector<Vector3f> out;
    ClipFrustumByBoxAndExtrude(corners, Vector3f(0, 0, 1), halfBox, out);
    ASSERT_FALSE(out.empty());
    bool reachesTheCut = false;
    for (const Vector3f& p : out)
    {
        EXPECT_GE(p.x, -1e-5f);
        EXPECT_LE(p.x, 1.0f + 1e-5f);
        EXPECT_GE(p.z, -5.0f - 1e-5f);
        // Edges from x = -1 to 1 are cut at t = 0.5, which gives exactly 0. Without this check, a
        // result cut too far in would still pass the range checks.
        reachesTheCut = reachesTheCut || p.x == 0.0f;
    }
    EXPECT_TRUE(reachesTheCut);

    std::vector<Vector3f> none;
    // The cube ends at 1 and this box starts at 5, so the first plane, y >= 5, already removes
    // every face.
    ClipFrustumByBoxAndExtrude(corners, Vector3f(0, 0, 1), MinMaxAABB{Vector3f(5, 5, 5), Vector3f(6, 6, 6)}, none);
    EXPECT_TRUE(none.empty());
}
