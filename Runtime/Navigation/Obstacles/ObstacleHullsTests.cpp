// Obstacle footprints: box slices and their hulls, pushed-out edges, circles in and against a
// box, capsule slices above, below and through the band, and world extents.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Navigation/Obstacles/ObstacleHulls.h"

namespace
{
const Vector3f kRight(1, 0, 0);
const Vector3f kUp(0, 1, 0);
const Vector3f kForward(0, 0, 1);

// A 2 x 2 x 2 box standing on the ground at the origin.
void UprightBox(Vector3f (&corners)[kBoxCornerCount])
{
    BoxCorners(Vector3f(0, 1, 0), Vector3f(1, 1, 1), kRight, kUp, kForward, corners);
}

TEST(ObstacleHullsTest, AnUprightBoxInsideTheBandGivesAFourPointHull)
{
    Vector3f corners[kBoxCornerCount];
    UprightBox(corners);
    EXPECT_EQ(corners[0], Vector3f(-1, 0, -1));
    EXPECT_EQ(corners[7], Vector3f(1, 2, 1));

    FootprintPoint slice[kMaxSlicePoints];
    EXPECT_EQ(SliceBox(corners, -1.0f, 3.0f, slice), 8);
    FootprintPoint hull[kMaxSlicePoints];
    ASSERT_EQ(ConvexHull2D(slice, 8, hull), 4);
    // Clockwise with x right and z up: every turn is to the right.
    for (int i = 0; i < 4; ++i)
    {
        const FootprintPoint a = hull[i], b = hull[(i + 1) % 4], c = hull[(i + 2) % 4];
        EXPECT_LT((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x), 0.0f) << i;
    }

    // A band exactly as tall as the box takes its corners too.
    EXPECT_EQ(SliceBox(corners, 0.0f, 2.0f, slice), 8);
    EXPECT_EQ(ConvexHull2D(slice, 8, hull), 4);
    // A band through the middle cuts the four upright edges twice: 8 points, the same hull.
    EXPECT_EQ(SliceBox(corners, 0.5f, 1.5f, slice), 8);
    EXPECT_EQ(ConvexHull2D(slice, 8, hull), 4);
    EXPECT_EQ(SliceBox(corners, 3.0f, 4.0f, slice), 0);
    EXPECT_EQ(ConvexHull2D(slice, 0, hull), 0);
}

TEST(ObstacleHullsTest, AHullNeverWritesMorePointsThanItIsGiven)
{
    // Every point on the hull (a circle), and points with non-finite coordinates, each into an
    // array of exactly the given size with a guard after it.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        std::vector<FootprintPoint> points;
        int hull;
    };
    std::vector<FootprintPoint> circle;
    for (int i = 0; i < 12; ++i)
        circle.push_back({std::cos(0.5236f * float(i)), std::sin(0.5236f * float(i))});
    const Case cases[] = {
        {circle, 12},
        {{{0, 0}, {kNaN, 1}, {1, kNaN}, {0, 1}, {kInf, 0}, {1, 1}, {1, 0}, {kNaN, kNaN}}, 4},
        {{{kNaN, kNaN}, {kNaN, 0}, {-kInf, kInf}}, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<FootprintPoint> points = c.points;
        std::vector<FootprintPoint> hull(points.size() + 1, FootprintPoint {-7, -7});
        EXPECT_EQ(ConvexHull2D(points.data(), int(points.size()), hull.data()), c.hull);
        EXPECT_EQ(hull.back().x, -7.0f) << "wrote past " << points.size() << " points";
    }
}

TEST(ObstacleHullsTest, FootprintEdgesArePushedOutwards)
{
    Vector3f corners[kBoxCornerCount];
    UprightBox(corners);
    float edges[4 * kMaxSlicePoints];
    FootprintPoint points[kMaxSlicePoints];
    ASSERT_EQ(BoxFootprintEdges(corners, 0.5f, 1.5f, 0.25f, edges, points), 4);
    for (int j = 0; j < 4; ++j)
    {
        const float midX = 0.5f * (edges[4 * j] + edges[4 * j + 2]);
        const float midZ = 0.5f * (edges[4 * j + 1] + edges[4 * j + 3]);
        EXPECT_FLOAT_EQ(std::max(std::fabs(midX), std::fabs(midZ)), 1.25f) << j;
    }
    EXPECT_EQ(BoxFootprintEdges(corners, 5.0f, 6.0f, 0.25f, edges, points), 0);
}

TEST(ObstacleHullsTest, CirclesInsideAgainstAndAwayFromABox)
{
    Vector3f corners[kBoxCornerCount];
    UprightBox(corners);
    struct Case
    {
        const char* what;
        Vector3f point;
        float yMin, yMax;
        bool touching;
        float depth;
    };
    const Case cases[] = {
        {"centre inside", Vector3f(0.5f, 0, 0), 0.0f, 2.0f, true, 0.5f + 0.5f},
        {"against the east face", Vector3f(1.2f, 0, 0), 0.0f, 2.0f, true, 0.3f},
        {"away from it", Vector3f(2.0f, 0, 0), 0.0f, 2.0f, false, 0.0f},
        {"above it", Vector3f(0, 0, 0), 3.0f, 5.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        float depth = -1.0f;
        EXPECT_EQ(BoxPenetration(corners, c.point, 0.5f, c.yMin, c.yMax, &depth), c.touching) << c.what;
        EXPECT_NEAR(depth, c.depth, 1e-5f) << c.what;
    }
}

TEST(ObstacleHullsTest, CapsuleSlicesByBand)
{
    // Radius 0.5, half segment 0.5: the segment runs from y 0.5 to y 1.5 over (3, 4).
    const Vector3f center(3, 1, 4);
    const Vector3f extents(0.5f, 1.0f, 0.5f);
    struct Case
    {
        const char* what;
        Vector3f up;
        float yMin, yMax;
        int kind;
        float radius;
    };
    const Case cases[] = {
        {"just above an upright top", kUp, 1.8f, 3.0f, 1, std::sqrt(0.25f - 0.09f)},
        {"just below an upright bottom", kUp, -1.0f, 0.2f, 1, std::sqrt(0.25f - 0.09f)},
        {"through the middle", kUp, 0.0f, 2.0f, 2, 0.5f},
        {"far above", kUp, 2.5f, 3.0f, 0, 0.0f},
        {"upside-down axis through the middle", -kUp, 0.0f, 2.0f, 2, 0.5f},
    };
    for (const Case& c : cases)
    {
        FootprintPoint segment[2];
        float radius = 0.0f;
        ASSERT_EQ(CapsuleSlice(center, extents, c.up, c.yMin, c.yMax, segment, &radius), c.kind) << c.what;
        if (c.kind == 0)
            continue;
        EXPECT_NEAR(radius, c.radius, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(segment[0].x, 3.0f) << c.what;
        EXPECT_FLOAT_EQ(segment[0].z, 4.0f) << c.what;
    }

    float depth = 0.0f;
    EXPECT_TRUE(CapsulePenetration(center, extents, kUp, Vector3f(3.8f, 0, 4), 0.5f, 0.0f, 2.0f, &depth));
    EXPECT_NEAR(depth, 0.2f, 1e-5f);
    EXPECT_FALSE(CapsulePenetration(center, extents, kUp, Vector3f(5.0f, 0, 4), 0.5f, 0.0f, 2.0f, &depth));
    EXPECT_EQ(depth, 0.0f);
}

TEST(ObstacleHullsTest, WorldExtentsOfTurnedBoxesAndLyingCapsules)
{
    const float half = std::sqrt(0.5f);
    const Vector3f turnedX(half, 0, half);
    const Vector3f turnedZ(-half, 0, half);
    const Vector3f box = BoxWorldExtents(Vector3f(1, 2, 1), turnedX, kUp, turnedZ);
    EXPECT_NEAR(box.x, 2.0f * half, 1e-6f);
    EXPECT_FLOAT_EQ(box.y, 2.0f);
    EXPECT_NEAR(box.z, 2.0f * half, 1e-6f);

    const Vector3f lying = CapsuleWorldExtents(Vector3f(0.5f, 2.0f, 0.25f), kRight);
    EXPECT_FLOAT_EQ(lying.x, 0.5f + 1.5f);
    EXPECT_FLOAT_EQ(lying.y, 0.5f);
    float radius = 0.0f, halfLength = 0.0f;
    CapsuleRadiusAndHalfLength(Vector3f(1.0f, 0.5f, 0.2f), &radius, &halfLength);
    EXPECT_FLOAT_EQ(radius, 1.0f);
    EXPECT_FLOAT_EQ(halfLength, 0.0f);
}
} // namespace
