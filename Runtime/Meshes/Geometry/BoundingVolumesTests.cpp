/*
 * Checks the bounding volume helpers against results worked out by hand and, where two routes to
 * the same answer exist, against each other: the fast box transform with the eight-corner one, and
 * the rotation form with the matrix form. Exact comparisons are used where the arithmetic has no
 * rounding to speak of, and tolerances after rotations and circumspheres. The tests are
 * independent and share only one constant box.
 */
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Meshes/Geometry/GeometryTestSupport.h"

namespace
{
// Spans (0, 0, 2.5) to (2, 4, 3.5). The centre is off the origin and the extents differ, so a
// forgotten centre or mixed-up axes show in the results.
const AABB kBox{Vector3f(1, 2, 3), Vector3f(1, 2, 0.5f)};
} // namespace

TEST(CalculateClosestPoint, APointInsideIsItsOwnNearestPointAtDistanceZero)
{
    const Vector3f inside(1.5f, 0.5f, 3.25f);
    Vector3f closest;
    // A squared distance is never negative, so -1 shows up if the function leaves its output
    // unset.
    float sqrDistance = -1;
    CalculateClosestPoint(inside, kBox, closest, sqrDistance);
    EXPECT_EQ(closest, inside);
    EXPECT_EQ(sqrDistance, 0.0f);
    EXPECT_EQ(CalculateSqrDistance(inside, kBox), 0.0f);
}

TEST(CalculateClosestPoint, APointOutsideMovesOntoTheNearestFaceOrEdge)
{
    struct Case
    {
        Vector3f point, closest;
        float sqrDistance;
    };
    // The first point is 3 outside on x, giving 9. The second is 1 outside on x and on y, giving
    // 2. The third is outside on three axes by 1, 1 and 1.5, and so lands on a corner.
    const Case cases[] = {
        {Vector3f(5, 2, 3), Vector3f(2, 2, 3), 9.0f},
        {Vector3f(-1, 5, 3), Vector3f(0, 4, 3), 2.0f},
        {Vector3f(3, -1, 5), Vector3f(2, 0, 3.5f), 1.0f + 1.0f + 2.25f},
    };
    for (const Case& c : cases)
    {
        Vector3f closest;
        float sqrDistance = -1;
        CalculateClosestPoint(c.point, kBox, closest, sqrDistance);
        EXPECT_EQ(closest, c.closest);
        EXPECT_FLOAT_EQ(sqrDistance, c.sqrDistance);
        EXPECT_FLOAT_EQ(CalculateSqrDistance(c.point, kBox), c.sqrDistance);
    }
}

TEST(TransformAABB, EqualsTheTransformOfTheEightCornersOverRandomRotations)
{
    // The fixed seed makes a run repeatable, so a failing rotation can be found again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const AABB box{Vector3f(0.5f, -1, 2), Vector3f(1, 0.25f, 3)};
    for (int i = 0; i < 1000; ++i)
    {
        // Four random numbers do not form a unit quaternion, and a rotation needs one.
        const Quaternionf rotation = NormalizeSafe(Quaternionf(unit(random), unit(random), unit(random), unit(random)));
        Matrix4x4f m;
        // The scale differs per axis, so the test also covers matrices whose 3x3 part is not a
        // pure rotation.
        m.SetTRS(Vector3f(unit(random), unit(random), unit(random)) * 10.0f, rotation, Vector3f(1, 2, 0.5f));
        AABB fast, slow;
        TransformAABB(box, m, fast);
        TransformAABBSlow(box, m, slow);
        ExpectVectorNear(fast.m_Center, slow.m_Center, 1e-5f);
        ExpectVectorNear(fast.m_Extent, slow.m_Extent, 1e-5f);
    }
}

TEST(TransformAABB, ThePositionAndRotationFormsAgreeWithTheMatrixAndUndoEachOther)
{
    const Quaternionf rotation = AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.7f);
    const Vector3f position(4, -2, 1);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    AABB byMatrix, byRotation, back;
    TransformAABB(kBox, m, byMatrix);
    TransformAABBPositionRotation(kBox, position, rotation, byRotation);
    ExpectVectorNear(byRotation.m_Center, byMatrix.m_Center, 1e-5f);
    ExpectVectorNear(byRotation.m_Extent, byMatrix.m_Extent, 1e-5f);
    // The inverse brings the centre back exactly; the extent grows by the second rotation.
    InverseTransformAABB(byRotation, position, rotation, back);
    ExpectVectorNear(back.m_Center, kBox.m_Center, 1e-5f);
    // Each transform wraps a rotated box in a new axis-aligned one, so going there and back cannot
    // give a smaller box, only an equal or larger one. The tolerance allows for rounding.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_GE(back.m_Extent[axis], kBox.m_Extent[axis] - 1e-5f);
}

TEST(TransformAABBByCorners, StartsFromTheEmptyBox)
{
    // Starts with a box larger than the result. If the function only added corners to what is
    // there, these bounds of 100 would remain.
    MinMaxAABB out{Vector3f(-100, -100, -100), Vector3f(100, 100, 100)};
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 0, 0));
    TransformAABBByCorners(MinMaxAABB{Vector3f(0, 0, 0), Vector3f(1, 2, 3)}, m, out);
    EXPECT_EQ(out.m_Min, Vector3f(1, 0, 0));
    EXPECT_EQ(out.m_Max, Vector3f(2, 2, 3));
}

TEST(AABBVertices, FollowTheDocumentedCornerOrders)
{
    Vector3f centred[8];
    AABB{Vector3f::zero, Vector3f::one}.GetVertices(centred);
    // In the corners checked here, index bit 0 selects the x side, bit 1 the y side and bit 2 the
    // z side.
    EXPECT_EQ(centred[0], Vector3f(-1, -1, -1));
    EXPECT_EQ(centred[1], Vector3f(1, -1, -1));
    EXPECT_EQ(centred[2], Vector3f(-1, 1, -1));
    EXPECT_EQ(centred[4], Vector3f(-1, -1, 1));
    EXPECT_EQ(centred[7], Vector3f(1, 1, 1));

    Vector3f minMax[8];
    MinMaxAABB{Vector3f(0, 0, 0), Vector3f(1, 2, 3)}.GetVertices(minMax);
    // This order walks around the lower z face and then the upper one, so corner 2 is (max, max,
    // min) here but (min, max, min) for AABB. Corner indices cannot be carried over from one type
    // to the other.
    const Vector3f expected[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(minMax[k], expected[k]) << k;
}

TEST(IsContainedInAABB, TouchingFacesStayInsideAndAnyOverhangIsOutside)
{
    const AABB outer{Vector3f::zero, Vector3f(2, 2, 2)};
    // The inner box reaches x = 1 + 1 = 2, exactly the outer face. The next two reach 2.5 on x and
    // -2.5 on z, one overhang past the maximum and one past the minimum.
    EXPECT_TRUE(IsContainedInAABB(AABB{Vector3f(1, 0, 0), Vector3f(1, 1, 1)}, outer));
    EXPECT_FALSE(IsContainedInAABB(AABB{Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)}, outer));
    EXPECT_FALSE(IsContainedInAABB(AABB{Vector3f(0, 0, -1.5f), Vector3f(1, 1, 1)}, outer));
}

TEST(CalculateBoundingSphere, TakesTheFirstDiameterSphereThatHoldsTheOtherTwoPoints)
{
    // Only corners 0, 3, 5 and 7 are read, so the others can stay zero.
    Vector3f points[8] = {};
    // P2 = points[5], P3 = points[7] span a sphere holding P0 = points[0] and P1 = points[3].
    points[0] = Vector3f(0, 1, 0);
    points[3] = Vector3f(0, -1, 0);
    points[5] = Vector3f(-2, 0, 0);
    points[7] = Vector3f(2, 0, 0);
    Vector3f center;
    float radius = 0;
    CalculateBoundingSphere(points, center, radius);
    EXPECT_EQ(center, Vector3f::zero);
    EXPECT_FLOAT_EQ(radius, 2.0f);

    // The other way round: the P0-P1 sphere holds P2 and P3.
    std::swap(points[0], points[5]);
    // Corners 5 and 7 now span a sphere of radius 1, which misses the points at distance 2, so the
    // second diameter is tried and accepted.
    std::swap(points[3], points[7]);
    CalculateBoundingSphere(points, center, radius);
    EXPECT_EQ(center, Vector3f::zero);
    EXPECT_FLOAT_EQ(radius, 2.0f);

    // Neither: the circumsphere of the regular tetrahedron.
    points[0] = Vector3f(1, 1, 1);
    points[3] = Vector3f(1, -1, -1);
    points[5] = Vector3f(-1, 1, -1);
    points[7] = Vector3f(-1, -1, 1);
    // The sphere on corners 5 and 7 has centre (-1, 0, 0) and squared radius 2, but corner 0 lies
    // at squared distance 6. The other diameter fails in the same way by symmetry.
    CalculateBoundingSphere(points, center, radius);
    ExpectVectorNear(center, Vector3f::zero, 1e-5f);
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-5f);
}

TEST(CalculateCircumsphere, PassesThroughItsFourPointsAndCoplanarPointsHaveNone)
{
    // Three edges of lengths 2, 4 and 3 leave the first point at right angles, so the centre is
    // half of each edge away from it: (3 + 1, 2 + 2, 1 + 1.5).
    const Vector3f points[4] = {{3, 2, 1}, {5, 2, 1}, {3, 6, 1}, {3, 2, 4}};
    Vector3f center;
    float radius = 0;
    CalculateCircumsphere(points, center, radius);
    for (const Vector3f& p : points)
        EXPECT_NEAR(Magnitude(p - center), radius, 1e-4f);
    ExpectVectorNear(center, Vector3f(4, 4, 2.5f), 1e-4f);

    const Vector3f coplanar[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    CalculateCircumsphere(coplanar, center, radius);
    EXPECT_TRUE(std::isnan(radius));
    EXPECT_TRUE(std::isnan(center.x) && std::isnan(center.y) && std::isnan(center.z));
}

TEST(TriangleArea, IsHalfTheCrossProductsLength)
{
    EXPECT_FLOAT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 3, 0)), 6.0f);
    // Three points on one line make a cross product of zero.
    EXPECT_EQ(TriangleArea(Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(3, 3, 3)), 0.0f);
}

TEST(ClosestPointOnSegment2D, ClampsToTheSegmentAndADegenerateSegmentGivesItsStart)
{
    const Vector2f a(0, 0), b(4, 0);
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(1, 3), a, b), Vector2f(1, 0));
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(-2, 1), a, b), Vector2f(0, 0));
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(9, -1), a, b), Vector2f(4, 0));
    // With both ends equal the length is 0, so the parameter is clamped to 0 and no division takes
    // place.
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(9, -1), a, a), a);
}
