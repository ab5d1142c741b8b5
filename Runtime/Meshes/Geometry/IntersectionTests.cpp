/*
 * Checks the overlap and hit tests against results worked out by hand, and checks over 2000 random
 * boxes that the plane-list forms agree with one another. The six planes in kBoxPlanes face
 * inward, so a point inside their box has a distance of zero or more to each of them. Many inputs
 * sit just on either side of a boundary, such as radius 1.01 against 1.0, so a changed comparison
 * or sign shows up. Several output arguments are preset, or kept from an earlier call, to see
 * whether a miss writes them.
 */
#include "Runtime/Meshes/Geometry/Intersection.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"

namespace
{
// Four planes of a unit box around the origin in x and y, then near z >= -1 and far z <= 1.
const Plane kBoxPlanes[6] = {
    {Vector3f(1, 0, 0), 1}, {Vector3f(-1, 0, 0), 1}, {Vector3f(0, 1, 0), 1},
    {Vector3f(0, -1, 0), 1}, {Vector3f(0, 0, 1), 1}, {Vector3f(0, 0, -1), 1},
};
} // namespace

TEST(IntersectAABBAABB, TouchingBoxesMeetOnlyInTheInclusiveTests)
{
    // Boxes are given by centre and half size, so a ends at x = 1. The others start at 2 - 1 = 1,
    // 1.5 - 1 = 0.5 and 2.5 - 1 = 1.5: touching, overlapping and 0.5 apart.
    const AABB a{Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
    const AABB touching{Vector3f(2, 0.5f, 0), Vector3f(1, 1, 1)};
    const AABB overlapping{Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1)};
    const AABB apart{Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1)};
    struct Case
    {
        const AABB& b;
        bool strict, inclusive;
    };
    const Case cases[] = {{touching, false, true}, {overlapping, true, true}, {apart, false, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(a, c.b), c.strict);
        EXPECT_EQ(IntersectAABBAABBInclusive(a, c.b), c.inclusive);
        EXPECT_EQ(IntersectMinMaxAABB(MinMaxAABB::FromAABB(a), MinMaxAABB::FromAABB(c.b)), c.inclusive);
    }
}

TEST(IntersectionMinMaxAABB, GivesTheCommonPartAndLeavesOutAloneWhenApart)
{
    const MinMaxAABB a{Vector3f(0, 0, 0), Vector3f(2, 2, 2)};
    MinMaxAABB out;
    // The common part takes the larger minimum and the smaller maximum on each axis: x from 1 to
    // 2, y from 0 to 1. On z both are 2, and a part without thickness still counts.
    ASSERT_TRUE(IntersectionMinMaxAABB(a, MinMaxAABB{Vector3f(1, -1, 2), Vector3f(3, 1, 5)}, out));
    EXPECT_EQ(out.m_Min, Vector3f(1, 0, 2));
    EXPECT_EQ(out.m_Max, Vector3f(2, 1, 2));
    const MinMaxAABB before = out;
    // On x the other box starts at 3, past a's end at 2, so out must stay as the first call left
    // it.
    EXPECT_FALSE(IntersectionMinMaxAABB(a, MinMaxAABB{Vector3f(3, 0, 0), Vector3f(4, 1, 1)}, out));
    EXPECT_EQ(out.m_Min, before.m_Min);
    EXPECT_EQ(out.m_Max, before.m_Max);
}

TEST(IntersectAABBSphere, NeedsTheCentreCloserThanTheRadius)
{
    const AABB box{Vector3f::zero, Vector3f::one};
    // The point of the box nearest to (2, 0, 0) is (1, 0, 0), at a distance of 1. A radius equal
    // to that distance is a miss.
    EXPECT_TRUE(IntersectAABBSphere(box, Sphere{Vector3f(2, 0, 0), 1.01f}));
    EXPECT_FALSE(IntersectAABBSphere(box, Sphere{Vector3f(2, 0, 0), 1.0f}));
    EXPECT_TRUE(IntersectAABBSphere(box, Sphere{Vector3f::zero, 0.1f}));
}

TEST(IntersectAABBPlanes, EveryFormAgreesWithThePlaneBoundsOverRandomBoxes)
{
    // The fixed seed repeats the same boxes on each run, so a failure can be reproduced.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> position(-3.0f, 3.0f), size(0.0f, 1.0f);
    Vector4f regrouped[8];
    ASSERT_EQ(TransposePlanes(kBoxPlanes, 6, regrouped), 8);
    int inside = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const AABB box{Vector3f(position(random), position(random), position(random)),
                       Vector3f(size(random), size(random), size(random))};
        const bool expected = IntersectAABBPlaneBounds(box, kBoxPlanes, 6);
        inside += expected;
        EXPECT_EQ(IntersectAABBFrustum(box, kBoxPlanes), expected);
        // 0x3F sets bits 0 to 5, one for each of the six planes.
        EXPECT_EQ(IntersectAABBPlanesMasked(box, kBoxPlanes, 0x3F), expected);
        EXPECT_EQ(IntersectAABBPlanesSIMD(box, regrouped, 8), expected);
        // The sphere's expected answer is worked out plane by plane: it is outside once its centre
        // lies more than the radius behind one of them.
        const float radius = box.m_Extent.x;
        bool sphereInside = true;
        for (const Plane& plane : kBoxPlanes)
            sphereInside = sphereInside && plane.GetDistanceToPoint(box.m_Center) >= -radius;
        const Vector4f packed(box.m_Center.x, box.m_Center.y, box.m_Center.z, radius);
        EXPECT_EQ(IntersectSpherePlanesSIMD(packed, regrouped, 8), sphereInside);
    }
    // Both answers must turn up often, or a form that gives one fixed answer could agree by
    // chance.
    EXPECT_GT(inside, 100);
    EXPECT_LT(inside, 1900);
}

TEST(IntersectAABBPlanes, NoPlanesAndAnEmptyMaskPassAndTheMaskPicksItsPlanes)
{
    // Spans x from 4.5 to 5.5. Its centre is at -5 + 1 = -4 from plane 1 and the half size brings
    // it no nearer than -3.5, so it lies wholly behind that plane.
    const AABB farRight{Vector3f(5, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)};
    EXPECT_TRUE(IntersectAABBPlaneBounds(farRight, kBoxPlanes, 0));
    EXPECT_TRUE(IntersectAABBPlanesMasked(farRight, kBoxPlanes, 0));
    // Only the plane x <= 1 (plane 1) rejects it.
    EXPECT_TRUE(IntersectAABBPlanesMasked(farRight, kBoxPlanes, 0x3D));
    // 0x02 holds only bit 1, the bit that 0x3D leaves out.
    EXPECT_FALSE(IntersectAABBPlanesMasked(farRight, kBoxPlanes, 0x02));
}

TEST(TransposePlanes, RegroupsByFourAndRepeatsTheLastPlaneInAShortGroup)
{
    Vector4f out[8];
    ASSERT_EQ(TransposePlanes(kBoxPlanes, 6, out), 8);
    // Group 0 holds planes 0-3.
    EXPECT_EQ(out[0], Vector4f(1, -1, 0, 0));
    EXPECT_EQ(out[1], Vector4f(0, 0, 1, -1));
    EXPECT_EQ(out[3], Vector4f(1, 1, 1, 1));
    // Group 1 holds planes 4, 5, 5, 5.
    EXPECT_EQ(out[4], Vector4f(0, 0, 0, 0));
    // Plane 4 has z = 1, and the -1 of plane 5 fills the other three lanes. A repeated plane
    // rejects nothing that it did not reject already.
    EXPECT_EQ(out[6], Vector4f(1, -1, -1, -1));
    EXPECT_EQ(out[7], Vector4f(1, 1, 1, 1));
    Vector4f four[4];
    EXPECT_EQ(TransposePlanes(kBoxPlanes, 4, four), 4);
}

TEST(DistanceOutsidePlanes, IsMinusTheNegativeDistanceNearestZero)
{
    // From the origin the distances are -1, -0.25 and 2, so three planes give 0.25 and the first
    // alone gives 1. From (5, 5, 5) they are 4, 4.75 and 7, none of them negative.
    const Plane planes[3] = {{Vector3f(1, 0, 0), -1}, {Vector3f(0, 1, 0), -0.25f}, {Vector3f(0, 0, 1), 2}};
    EXPECT_FLOAT_EQ(DistanceOutsidePlanes(Vector3f::zero, planes, 3), 0.25f);
    EXPECT_FLOAT_EQ(DistanceOutsidePlanes(Vector3f::zero, planes, 1), 1.0f);
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(5, 5, 5), planes, 3), 0.0f);
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f::zero, planes, 0), 0.0f);
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f::zero, planes, -1), 0.0f);
}

TEST(IntersectRayPlane, AParallelRayMissesAndAPlaneBehindStillWritesT)
{
    const Plane floor{Vector3f(0, 1, 0), 0};
    float t = -7;
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, 1, 0), Vector3f(1, 0, 0)}, floor, t));
    EXPECT_EQ(t, -7);
    EXPECT_TRUE(IntersectRayPlane(Ray{Vector3f(0, 2, 0), Vector3f(0, -1, 0)}, floor, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    // Pointing away, the ray meets the floor where 2 + t = 0, so t becomes -2 although the hit is
    // refused.
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, 2, 0), Vector3f(0, 1, 0)}, floor, t));
    EXPECT_FLOAT_EQ(t, -2.0f);
}

TEST(IntersectSegmentPlane, FindsTheCrossingOnlyWithinTheSegment)
{
    // The plane is y = 1. The first segment's ends lie at -1 and 3 from it, so it crosses a
    // quarter of the way along, at (0.5, 1, 0). The second lies wholly in front and the third runs
    // parallel.
    const Plane floor{Vector3f(0, 1, 0), -1};
    Vector3f point;
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(2, 4, 0), floor, point));
    EXPECT_EQ(point, Vector3f(0.5f, 1, 0));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 2, 0), Vector3f(0, 3, 0), floor, point));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(3, 0, 0), floor, point));
}

TEST(IntersectRayTriangle, HitsFromEitherSideAndMissesOutside)
{
    // A right triangle in the plane z = 0 whose long edge is x + y = 2: (0.5, 0.5) is inside and
    // (1.5, 1.5) is outside.
    const Vector3f a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    struct Case
    {
        Ray ray;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {{Vector3f(0.5f, 0.5f, 3), Vector3f(0, 0, -1)}, true, 3},
        {{Vector3f(0.5f, 0.5f, -2), Vector3f(0, 0, 1)}, true, 2},
        {{Vector3f(1.5f, 1.5f, 3), Vector3f(0, 0, -1)}, false, 0},
        {{Vector3f(0.5f, 0.5f, 3), Vector3f(0, 0, 1)}, false, 0},
        {{Vector3f(0.5f, 0.5f, 3), Vector3f(1, 0, 0)}, false, 0},
    };
    for (const Case& row : cases)
    {
        float t = -1;
        EXPECT_EQ(IntersectRayTriangle(row.ray, a, b, c, t), row.hit);
        EXPECT_EQ(IntersectRayTriangle(row.ray, a, b, c), row.hit);
        if (row.hit)
            EXPECT_FLOAT_EQ(t, row.t);
        else
            EXPECT_EQ(t, -1);
    }
}

TEST(IntersectTransformedAABBSphere, FollowsTheBoxThroughEachScaleKind)
{
    const AABB unitBox{Vector3f::zero, Vector3f::one};
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.6f);
    const Vector3f position(3, -1, 2);
    Matrix4x4f unscaled, uniform, stretched, skewed;
    unscaled.SetTR(position, rotation);
    uniform.SetTRS(position, rotation, Vector3f(2, 2, 2));
    stretched.SetTRS(position, rotation, Vector3f(2, 1, 1));
    // Axes x and (1, 1, 0) at 45 degrees: the box is a slanted prism.
    skewed.SetAxesAndPosition(Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 1), Vector3f::zero);
    struct Case
    {
        const Matrix4x4f& m;
        int scaleKind;
        Vector3f center;
        float radius;
        bool hit;
    };
    // The world direction of the box's own x axis. The face across it lies 1 away unscaled and 2
    // away when scaled, so centres at 1.5 and 2.5 both leave a gap of 0.5, between the radii 0.4
    // and 0.6.
    const Vector3f localX = RotateVectorByQuat(rotation, Vector3f(1, 0, 0));
    const Case cases[] = {
        {unscaled, 0, position + localX * 1.5f, 0.6f, true},
        {unscaled, 0, position + localX * 1.5f, 0.4f, false},
        {uniform, 1, position + localX * 2.5f, 0.6f, true},
        {uniform, 1, position + localX * 2.5f, 0.4f, false},
        // Orthogonal axes of different lengths.
        {stretched, 2, position + localX * 2.5f, 0.6f, true},
        {stretched, 2, position + localX * 2.5f, 0.4f, false},
        {stretched, 2, position, 0.1f, true},
        // Skewed rows: the slanted face x - y = 1 lies 0.849 away from (2.2, 0, 0).
        {skewed, 2, Vector3f(2.2f, 0, 0), 0.9f, true},
        {skewed, 2, Vector3f(2.2f, 0, 0), 0.8f, false},
        {skewed, 2, Vector3f(0, 1.5f, 0), 0.6f, true},
        {skewed, 2, Vector3f(0, 1.5f, 0), 0.4f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectTransformedAABBSphere(unitBox, c.m, c.scaleKind, Sphere{c.center, c.radius}), c.hit)
            << c.scaleKind << " (" << c.center.x << ", " << c.center.y << ", " << c.center.z << ") r " << c.radius;
}
