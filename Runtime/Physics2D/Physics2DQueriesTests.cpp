/*
 * Runs the 2D physics queries (rays, point overlaps, camera rays, circle casts and particle
 * segments) against small scenes of boxes, circles and edges, and compares the hits with
 * coordinates that can be worked out by hand. A test builds its scene through Box or the fixture's
 * Make, queries through Manager() or the IPhysics2D interface, then checks count, order and
 * geometry. Positions are three-dimensional: x and y place the shape and z is its depth, which the
 * queries filter or sort by. Tests that change query settings load them into the fixture's
 * m_Settings midway and repeat the query on the same scene.
 */
#include <cmath>
#include <iterator>
#include <limits>

#include "Runtime/Physics2D/Box2D/Box2DTuning.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"

namespace
{
using Physics2DQueriesTest = Physics2DTest;

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Plays two parts: as a pair of depth bounds it lets every depth through, and as a cast length it
// makes the cast unbounded, which also changes what the fractions in the hits mean.
const float kInfinity = std::numeric_limits<float>::infinity();

Physics2DManager& Manager()
{
    return *GetPhysics2DManager();
}

// Makes a collider without a Rigidbody2D and returns a reference to the component on its game
// object. The default size spans 0.5 to each side of the position, so a box at x 5 shows a ray
// from the origin its face at 4.5; most expected distances below come from this.
Collider2D& Box(const Vector3f& position, const Vector2f& size = Vector2f(1.0f, 1.0f))
{
    Kolvi::GameObject& object = Physics2DTest::Make("Box", {"Transform", "BoxCollider2D"}, position);
    BoxCollider2D& box = *object.QueryComponent<BoxCollider2D>();
    box.SetSize(size);
    // Must follow SetSize, so that the rebuild works from the requested size.
    box.Recreate(true, nullptr);
    return box;
}

int32_t CastRight(const Vector2f& origin, RaycastHit2D* hits, int32_t capacity, float distance = 100.0f,
                  float minDepth = -kInfinity, float maxDepth = kInfinity)
{
    return Manager().Raycast(origin, Vector2f(1.0f, 0.0f), kAllLayers, false, hits, capacity, distance, minDepth,
                             maxDepth);
}
} // namespace

TEST_F(Physics2DQueriesTest, ARayStartingInsideABoxReportsItFirstAtTheOriginUnlessTheSettingsSayNo)
{
    Collider2D& inside = Box(Vector3f::zero);
    Collider2D& ahead = Box(Vector3f(5.0f, 0.0f, 0.0f));
    RaycastHit2D hits[4];
    // The first box spans -0.5 to 0.5 and so contains the ray's origin.
    ASSERT_EQ(CastRight(Vector2f(0.0f, 0.0f), hits, 4), 2);
    EXPECT_EQ(hits[0].m_Collider, &inside);
    EXPECT_EQ(hits[0].m_Fraction, 0.0f);
    EXPECT_EQ(hits[0].m_Distance, 0.0f);
    EXPECT_EQ(hits[0].m_Point, Vector2f(0.0f, 0.0f));
    // No face is crossed on the way in, so the expected normal is simply the ray's direction
    // reversed.
    EXPECT_EQ(hits[0].m_Normal, Vector2f(-1.0f, 0.0f));
    EXPECT_EQ(hits[1].m_Collider, &ahead);
    EXPECT_NEAR(hits[1].m_Distance, 4.5f, 1e-3f);

    StoredSettings2D stored;
    stored.queriesStartInColliders = false;
    // The loaded settings act on the next query; neither collider is recreated. The box ahead then
    // moves up to index 0.
    Load(*m_Settings, stored);
    ASSERT_EQ(CastRight(Vector2f(0.0f, 0.0f), hits, 4), 1);
    EXPECT_EQ(hits[0].m_Collider, &ahead);
}

TEST_F(Physics2DQueriesTest, AnUnboundedRayGivesDistancesAsFractions)
{
    Box(Vector3f(3.5f, 0.0f, 0.0f));
    RaycastHit2D hit;
    ASSERT_EQ(CastRight(Vector2f(0.0f, 0.0f), &hit, 1, kInfinity), 1);
    // The face is at 3.5 - 0.5 = 3. With an infinite length there is nothing to divide by, so the
    // fraction equals the distance and may exceed 1.
    EXPECT_NEAR(hit.m_Fraction, 3.0f, 1e-2f);
    EXPECT_NEAR(hit.m_Distance, 3.0f, 1e-2f);
    EXPECT_EQ(hit.m_Normal, Vector2f(-1.0f, 0.0f));
}

TEST_F(Physics2DQueriesTest, AColliderOfTwoFixturesGivesOneHitAndTheCapacityLimitsTheRest)
{
    // An edge collider is two chains: one hit for it.
    Kolvi::GameObject& wall = Make("Wall", {"Transform", "EdgeCollider2D"}, Vector3f(2.0f, 0.0f, 0.0f));
    // Sine and cosine of a quarter of pi, the half angle, give a turn of 90 degrees about z. The
    // edge, which lies along x by default, now stands upright at x 2 and the ray crosses its
    // middle.
    wall.QueryTransform()->SetLocalRotation(Quaternionf(0.0f, 0.0f, std::sin(0.785398f), std::cos(0.785398f)));
    Box(Vector3f(4.0f, 0.0f, 0.0f));
    RaycastHit2D hits[4];
    // One hit for the wall and one for the box behind it; reporting each chain separately would
    // give 3.
    EXPECT_EQ(CastRight(Vector2f(0.0f, 0.0f), hits, 4), 2);
    EXPECT_NEAR(hits[0].m_Distance, 2.0f, 0.02f);
    EXPECT_EQ(CastRight(Vector2f(0.0f, 0.0f), hits, 1), 1);
    // The result counts the hits written, not those that exist, so no room gives 0.
    EXPECT_EQ(CastRight(Vector2f(0.0f, 0.0f), hits, 0), 0);
}

TEST_F(Physics2DQueriesTest, LayersDepthsAndTriggersFilterEveryQuery)
{
    Collider2D& near = Box(Vector3f(2.0f, 0.0f, 0.0f));
    Collider2D& far = Box(Vector3f(4.0f, 0.0f, 5.0f));
    RaycastHit2D hits[4];
    EXPECT_EQ(CastRight(Vector2f(0.0f, 0.0f), hits, 4, 100.0f, -1.0f, 1.0f), 1);
    // Swapped depth bounds mean the same range: -1 to 1 keeps the box at depth 0 and drops the one
    // at 5.
    EXPECT_EQ(CastRight(Vector2f(0.0f, 0.0f), hits, 4, 100.0f, 1.0f, -1.0f), 1);
    EXPECT_EQ(hits[0].m_Collider, &near);

    near.GetGameObject().SetLayer(3);
    // Clearing bit 3 of the mask leaves out the box just moved to layer 3, so the ray reaches the
    // one behind it.
    EXPECT_EQ(Manager().Raycast(Vector2f(0, 0), Vector2f(1, 0), ~(1u << 3), false, hits, 4, 100, -kInfinity, kInfinity),
              1);
    EXPECT_EQ(hits[0].m_Collider, &far);

    near.SetIsTrigger(true);
    near.Recreate(true, nullptr);
    StoredSettings2D stored;
    stored.queriesHitTriggers = false;
    Load(*m_Settings, stored);
    EXPECT_EQ(CastRight(Vector2f(0.0f, 0.0f), hits, 4), 1);
    dynamic_array<Collider2D*> under(kMemTempAlloc);
    // The point is inside the trigger's 1.5 to 2.5 span, while the other box starts at 3.5, so 0
    // shows that the trigger itself was skipped.
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(2.0f, 0.0f), kAllLayers, under, -kInfinity, kInfinity), 0);
}

TEST_F(Physics2DQueriesTest, APointOverlapListsTheNearerDepthFirst)
{
    Collider2D& back = Box(Vector3f(0.0f, 0.0f, 2.0f));
    // Created second but expected first, so creation order cannot pass for depth order.
    Collider2D& front = Box(Vector3f(0.0f, 0.0f, 1.0f));
    dynamic_array<Collider2D*> under(kMemTempAlloc);
    ASSERT_EQ(Manager().OverlapPoint(Vector2f(0.1f, 0.1f), kAllLayers, under, -kInfinity, kInfinity), 2);
    EXPECT_EQ(under[0], &front);
    EXPECT_EQ(under[1], &back);
}

TEST_F(Physics2DQueriesTest, ACameraRayMeetsTheCollidersInTheOrderOfTheirDepths)
{
    Collider2D& near = Box(Vector3f(0.0f, 0.0f, 0.0f));
    Collider2D& far = Box(Vector3f(0.0f, 0.0f, 5.0f));
    // Spans x 2.5 to 3.5, beside the straight rays at x 0.1, so it must not be counted.
    Box(Vector3f(3.0f, 0.0f, 2.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    const Vector3f origin(0.1f, 0.1f, -10.0f);
    ASSERT_EQ(Manager().GetRayIntersectionAll(origin, Vector3f(0, 0, 1), kAllLayers, hits, kInfinity), 2);
    EXPECT_EQ(hits[0].m_Collider, &near);
    EXPECT_EQ(hits[1].m_Collider, &far);
    EXPECT_FLOAT_EQ(hits[0].m_Distance, 10.0f);
    // From z -10 to depth 5 is 15, and the unbounded ray gives that distance as its fraction.
    EXPECT_FLOAT_EQ(hits[1].m_Fraction, 15.0f);
    EXPECT_EQ(hits[0].m_Point, Vector2f(0.1f, 0.1f));

    // Looking back from beyond: the far one first; a bounded ray gives fractions of its length.
    ASSERT_EQ(Manager().GetRayIntersectionAll(Vector3f(0.1f, 0.1f, 10.0f), Vector3f(0, 0, -1), kAllLayers, hits, 20.0f),
              2);
    EXPECT_EQ(hits[0].m_Collider, &far);
    // From z 10 to depth 5 is 5, and 5 / 20 = 0.25.
    EXPECT_FLOAT_EQ(hits[0].m_Fraction, 0.25f);

    // A slanted ray crosses each depth elsewhere: only where the shape holds the crossing.
    ASSERT_EQ(Manager().GetRayIntersectionAll(Vector3f(-0.3f, 0, -1), Vector3f(0.6f, 0, 0.8f), kAllLayers, hits, kInfinity), 1);
    // At depth 0 the ray has gone 1 / 0.8 = 1.25 and is at x -0.3 + 0.75 = 0.45, inside the near
    // box. At depth 2 it is at x 1.95, short of the box starting at 2.5, and at depth 5 at x 4.2,
    // far past the last box.
    EXPECT_EQ(hits[0].m_Collider, &near);

    // A ray parallel to the XY plane never reaches another depth, so it meets nothing.
    EXPECT_EQ(Manager().GetRayIntersectionAll(origin, Vector3f(1, 0, 0), kAllLayers, hits, kInfinity), 0);
}

TEST_F(Physics2DQueriesTest, TheCameraHitStandsForTheAttachedRigidbodysGameObject)
{
    Kolvi::GameObject& body = Make("Body", {"Transform", "Rigidbody2D"});
    BodyOf(body).SetGravityScale(0.0f);
    Kolvi::GameObject& part = Make("Part", {"Transform", "BoxCollider2D"});
    TransformOf(part).SetParent(&TransformOf(body), 0);
    // Recreated after the parenting, so that the collider is built with the body above it.
    Get<BoxCollider2D>(part).Recreate(true, nullptr);
    Collider2D& alone = Box(Vector3f(5.0f, 0.0f, 0.0f));

    IPhysics2D& physics = *GetIPhysics2D();
    RaycastHit2D hit;
    ASSERT_TRUE(physics.GetRayIntersection(Ray{Vector3f(0, 0, -10), Vector3f(0, 0, 1)}, kAllLayers, hit, kInfinity));
    EXPECT_EQ(physics.GetHitGameObject(hit), &body);
    ASSERT_TRUE(physics.GetRayIntersection(Ray{Vector3f(5, 0, -10), Vector3f(0, 0, 1)}, kAllLayers, hit, kInfinity));
    // Without a rigidbody, the collider's own game object is the answer.
    EXPECT_EQ(physics.GetHitGameObject(hit), &alone.GetGameObject());
    EXPECT_FALSE(physics.GetRayIntersection(Ray{Vector3f(9, 9, -10), Vector3f(0, 0, 1)}, kAllLayers, hit, kInfinity));
    // A default hit holds no collider and must give null.
    EXPECT_EQ(physics.GetHitGameObject(RaycastHit2D()), nullptr);
}

TEST_F(Physics2DQueriesTest, ParticleSegmentsGetTheirClosestSolidHitStoodOffBySkinAtTheirEndDepth)
{
    Kolvi::GameObject& body = Make("Body", {"Transform", "Rigidbody2D"}, Vector3f(10.0f, 0.0f, 0.0f));
    BodyOf(body).SetGravityScale(0.0f);
    Kolvi::GameObject& part = Make("Part", {"Transform", "BoxCollider2D"});
    TransformOf(part).SetParent(&TransformOf(body), 0);
    Get<BoxCollider2D>(part).Recreate(true, nullptr);
    Collider2D& wall = Box(Vector3f(2.0f, 0.0f, 0.0f));
    Collider2D& farWall = Box(Vector3f(4.0f, 0.0f, 0.0f));
    Collider2D& trigger = Box(Vector3f(0.0f, 5.0f, 0.0f));
    trigger.SetIsTrigger(true);
    trigger.Recreate(true, nullptr);
    Collider2D& hidden = Box(Vector3f(0.0f, -5.0f, 0.0f));
    hidden.GetGameObject().SetLayer(3);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The leading numbers 7 to 12 differ from the array positions on purpose of the checks below:
    // answers name a ray by its position.
    const ParticleRay rays[] = {
        {7, Vector3f(0, 0, 3), Vector3f(5, 0, 2)},      // both walls in its way: the nearer one
        {8, Vector3f(0, 0, 0), Vector3f(1, 0, 0)},      // short of everything
        {9, Vector3f(0, 4, 0), Vector3f(0, 6, 0)},      // through the trigger
        {10, Vector3f(0, -4, 0), Vector3f(0, -6, 0)},   // at a layer outside the mask
        {11, Vector3f(nan, 0, 0), Vector3f(5, 0, 0)},   // not a segment
        {12, Vector3f(8, 0, 1), Vector3f(12, 0, 1)},    // a collider on a body
    };
    ParticleRayHit hits[6];
    IPhysics2D& physics = *GetIPhysics2D();
    const size_t answered = physics.CastParticleRays(rays, std::size(rays), hits, ~(1u << 3), std::size(hits));
    ASSERT_EQ(answered, 2u);
    const float skin = GetBox2DTuning().polygonRadius;
    EXPECT_EQ(hits[0].rayIndex, 0u);
    EXPECT_NEAR(hits[0].point.x, 1.5f - skin, 1e-4f);
    // The segment runs from depth 3 to depth 2, and the hit takes the depth of its end, not one
    // interpolated at the wall.
    EXPECT_FLOAT_EQ(hits[0].point.z, 2.0f);
    EXPECT_EQ(hits[0].normal, Vector3f(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(hits[0].colliderInstanceID, wall.GetInstanceID());
    EXPECT_EQ(hits[0].receiverInstanceID, wall.GetInstanceID());
    EXPECT_NE(hits[0].colliderInstanceID, farWall.GetInstanceID());
    // Rays 1 to 4 give no answer and leave no gap: the second slot already belongs to the ray at
    // position 5.
    EXPECT_EQ(hits[1].rayIndex, 5u);
    EXPECT_EQ(hits[1].colliderInstanceID, Get<BoxCollider2D>(part).GetInstanceID());
    // The receiver is the Rigidbody2D when the collider has one; for the plain wall above it is
    // the collider itself.
    EXPECT_EQ(hits[1].receiverInstanceID, BodyOf(body).GetInstanceID());

    // The answers stop at the room given.
    EXPECT_EQ(physics.CastParticleRays(rays, std::size(rays), hits, ~0u, 1), 1u);
    // The full mask would also admit the box on layer 3, yet the single slot goes to the first
    // ray.
    EXPECT_EQ(hits[0].rayIndex, 0u);
}

TEST_F(Physics2DQueriesTest, ACircleCastMeetsEachColliderOnceInTheOrderOfItsTravel)
{
    // Box faces at x 2.5 and 4.5; the circle of radius 0.5 meets them with its centre at 2 and 4.
    Collider2D& nearBox = Box(Vector3f(3.0f, 0.0f, 0.0f));
    Collider2D& farBox = Box(Vector3f(5.0f, 0.0f, 0.0f));
    Box(Vector3f(3.0f, 3.0f, 0.0f)); // beside the path
    RaycastHit2D hits[4];
    ASSERT_EQ(Manager().CircleCast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), kAllLayers, hits, 4, 0.5f, 10.0f,
                                   -kInfinity, kInfinity),
              2);
    EXPECT_EQ(hits[0].m_Collider, &nearBox);
    EXPECT_NEAR(hits[0].m_Centroid.x, 2.0f, 0.02f);
    EXPECT_NEAR(hits[0].m_Distance, 2.0f, 0.02f);
    // The centre travels 2 of the 10 units, so 0.2. The centroid is the circle's centre at
    // contact, while the point lies on the box face, half a unit further.
    EXPECT_NEAR(hits[0].m_Fraction, 0.2f, 0.002f);
    EXPECT_NEAR(hits[0].m_Point.x, 2.5f, 0.02f);
    EXPECT_NEAR(hits[0].m_Normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hits[0].m_Normal.y, 0.0f, 1e-4f);
    EXPECT_EQ(hits[1].m_Collider, &farBox);
    EXPECT_NEAR(hits[1].m_Centroid.x, 4.0f, 0.02f);

    // Unbounded: fractions are distances. One hit when the room is one.
    ASSERT_EQ(Manager().CircleCast(Vector2f(0.0f, 0.0f), Vector2f(2.0f, 0.0f), kAllLayers, hits, 1, 0.5f, kInfinity,
                                   -kInfinity, kInfinity),
              1);
    // The direction passed is (2, 0), but its length does not scale the result: the fraction is
    // still the travelled distance 2.
    EXPECT_NEAR(hits[0].m_Fraction, 2.0f, 0.02f);
}

TEST_F(Physics2DQueriesTest, ACircleCastFindsNothingForATinyRadiusNoRoomOrOtherLayersAndDepths)
{
    Collider2D& wall = Box(Vector3f(3.0f, 0.0f, 5.0f));
    RaycastHit2D hit;
    const Vector2f right(1.0f, 0.0f);
    struct Case
    {
        float radius;
        int32_t capacity;
        uint32_t mask;
        float minDepth;
        float maxDepth;
        int32_t expected;
    };
    // The wall is on layer 0 at depth 5. Clearing bit 0 therefore hides it, the swapped range 1 to
    // -1 misses it, and the swapped range 6 to 4 contains it.
    const Case cases[] = {
        {0.5f, 1, kAllLayers, -kInfinity, kInfinity, 1},
        {0.0001f, 1, kAllLayers, -kInfinity, kInfinity, 0},
        {0.5f, 0, kAllLayers, -kInfinity, kInfinity, 0},
        {0.5f, 1, kAllLayers & ~1u, -kInfinity, kInfinity, 0},
        {0.5f, 1, kAllLayers, 1.0f, -1.0f, 0},
        {0.5f, 1, kAllLayers, 6.0f, 4.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.radius + c.capacity + c.minDepth);
        EXPECT_EQ(Manager().CircleCast(Vector2f(0.0f, 0.0f), right, c.mask, &hit, c.capacity, c.radius, 10.0f,
                                       c.minDepth, c.maxDepth),
                  c.expected);
    }
    wall.SetIsTrigger(true);
    wall.Recreate(true, nullptr);
    StoredSettings2D stored;
    stored.queriesHitTriggers = false;
    Load(*m_Settings, stored);
    EXPECT_EQ(Manager().CircleCast(Vector2f(0.0f, 0.0f), right, kAllLayers, &hit, 1, 0.5f, 10.0f, -kInfinity,
                                   kInfinity),
              0);
}

TEST_F(Physics2DQueriesTest, ACircleStartingAgainstAWallMeetsItAtTheStartOnlyWhenTheSettingsSaySo)
{
    // The circle of radius 0.5 at the origin overlaps the wall whose face is at x 0.4.
    Collider2D& wall = Box(Vector3f(0.9f, 0.0f, 0.0f));
    Collider2D& farWall = Box(Vector3f(-5.0f, 0.0f, 0.0f));
    RaycastHit2D hits[4];
    // Casts away from the overlapped wall, so that wall can only be reported because of the
    // starting overlap.
    const auto castLeft = [&] {
        return Manager().CircleCast(Vector2f(0.0f, 0.0f), Vector2f(-1.0f, 0.0f), kAllLayers, hits, 4, 0.5f, 10.0f,
                                    -kInfinity, kInfinity);
    };
    ASSERT_EQ(castLeft(), 2);
    EXPECT_EQ(hits[0].m_Collider, &wall);
    EXPECT_EQ(hits[0].m_Fraction, 0.0f);
    EXPECT_EQ(hits[0].m_Distance, 0.0f);
    EXPECT_EQ(hits[1].m_Collider, &farWall);

    StoredSettings2D stored;
    stored.queriesStartInColliders = false;
    Load(*m_Settings, stored);
    ASSERT_EQ(castLeft(), 1);
    EXPECT_EQ(hits[0].m_Collider, &farWall);
    // The far wall's face is at -4.5, and the circle stops with its centre one radius, 0.5, before
    // it.
    EXPECT_NEAR(hits[0].m_Centroid.x, -4.0f, 0.02f);
}

TEST_F(Physics2DQueriesTest, ACircleCastMeetsCirclesAndBothSidesOfAnEdge)
{
    Kolvi::GameObject& ball = Make("Ball", {"Transform", "CircleCollider2D"}, Vector3f(0.0f, 4.0f, 0.0f));
    Get<CircleCollider2D>(ball).Recreate(true, nullptr);
    // The default edge runs from (-0.5, 0) to (0.5, 0): crossed from below and from above.
    Kolvi::GameObject& edge = Make("Edge", {"Transform", "EdgeCollider2D"}, Vector3f(0.0f, -4.0f, 0.0f));
    RaycastHit2D hit;
    const auto cast = [&](const Vector2f& origin, const Vector2f& direction) {
        return Manager().CircleCast(origin, direction, kAllLayers, &hit, 1, 0.25f, 10.0f, -kInfinity, kInfinity);
    };
    ASSERT_EQ(cast(Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f)), 1);
    EXPECT_EQ(hit.m_Collider, ball.QueryComponent<Collider2D>());
    // The ball's lower side is at 3.5, and the cast circle's radius of 0.25 puts its centre at
    // 3.25.
    EXPECT_NEAR(hit.m_Centroid.y, 3.25f, 0.02f);
    EXPECT_NEAR(hit.m_Normal.y, -1.0f, 1e-3f);
    for (const float from : {-2.0f, -6.0f})
    {
        SCOPED_TRACE(from);
        // Starts above the edge go down and starts below go up, so both casts head for the edge at
        // y -4.
        const float towards = from < -4.0f ? 1.0f : -1.0f;
        ASSERT_EQ(cast(Vector2f(0.0f, from), Vector2f(0.0f, towards)), 1);
        EXPECT_EQ(hit.m_Collider, edge.QueryComponent<Collider2D>());
        // Going down, the centre stops at -4 + 0.25 = -3.75; going up, at -4.25. The normal
        // opposes the travel in both cases.
        EXPECT_NEAR(hit.m_Centroid.y, -4.0f - 0.25f * towards, 0.03f);
        EXPECT_NEAR(hit.m_Normal.y, -towards, 1e-3f);
    }
}

TEST_F(Physics2DQueriesTest, WideParticleSegmentsAreCastAsCircles)
{
    Box(Vector3f(3.0f, 0.0f, 0.0f));
    // The last member is the radius. The box's top is at 0.5, and a circle of 0.5 travelling at y
    // 0.9 reaches down to 0.4, while a zero radius stays at 0.9.
    const ParticleRay rays[] = {
        {0, Vector3f(0, 0.9f, 0), Vector3f(5, 0.9f, 0), 0.5f},  // its circle grazes the box's top corner region
        {1, Vector3f(0, 0.9f, 0), Vector3f(5, 0.9f, 0), 0.0f},  // as a ray it passes above
        {2, Vector3f(0, 0, 0), Vector3f(5, 0, 0), 0.5f},
    };
    ParticleRayHit hits[3];
    const size_t answered = GetIPhysics2D()->CastParticleRays(rays, std::size(rays), hits, kAllLayers, 3);
    ASSERT_EQ(answered, 2u);
    EXPECT_EQ(hits[0].rayIndex, 0u);
    EXPECT_EQ(hits[1].rayIndex, 2u);
    const float skin = GetBox2DTuning().polygonRadius;
    // The point is on the box face at 2.5, drawn back by the skin; it is not the circle's centre,
    // which would be near 2.
    EXPECT_NEAR(hits[1].point.x, 2.5f - skin, 0.02f);
    EXPECT_EQ(hits[1].normal.z, 0.0f);
    EXPECT_NEAR(hits[1].normal.x, -1.0f, 1e-4f);
}
