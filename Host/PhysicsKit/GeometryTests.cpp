/*
 * Checks the world bounds and ray casts of boxes, spheres and capsules against numbers worked out
 * by hand. The bounds, hit and miss tests are tables: each row holds a geometry, its input and,
 * where something is met, the expected result, and one loop runs the rows through the same call.
 * The refusal test instead sets up a Foundation with its own allocator and error callback, so that
 * it can count the reports that bad input causes.
 */
#include <gtest/gtest.h>

#include "Host/PhysicsKit/Geometry.h"
#include "Host/PhysicsKit/KitTestSupport.h"

namespace physicskit
{
namespace
{
// A quarter turn about Y and one about Z, as unit quaternions.
constexpr float kHalfSqrt2 = 0.70710677f;
// A unit quaternion holds the sine and cosine of half the angle: for 90 degrees both are those of
// 45 degrees, 0.7071, the sine on the turn's axis and the cosine in the last place.
const Quat kQuarterY{0, kHalfSqrt2, 0, kHalfSqrt2};
const Quat kQuarterZ{0, 0, kHalfSqrt2, kHalfSqrt2};

// Compares with a tolerance because the quarter turns are rounded floats, so a turned extent need
// not come out exactly whole.
void ExpectBounds(const Bounds3& bounds, const Vec3& low, const Vec3& high)
{
    EXPECT_NEAR(bounds.minimum.x, low.x, 1e-5f);
    EXPECT_NEAR(bounds.minimum.y, low.y, 1e-5f);
    EXPECT_NEAR(bounds.minimum.z, low.z, 1e-5f);
    EXPECT_NEAR(bounds.maximum.x, high.x, 1e-5f);
    EXPECT_NEAR(bounds.maximum.y, high.y, 1e-5f);
    EXPECT_NEAR(bounds.maximum.z, high.z, 1e-5f);
}
} // namespace

TEST(GeometryWorldBounds, EachGeometrySpansItsTurnedExtentAroundThePose)
{
    struct Case
    {
        Geometry geometry;
        Transform pose;
        Vec3 low, high;
    };
    // The first row, a box of half extent 1 along X centred at x = 1, spans 0 to 2. The sphere's
    // row has a turn that must change nothing. A capsule reaches its half height plus its radius
    // along its core, here 1 + 0.5 = 1.5.
    const Case cases[] = {
        {BoxGeometry{{1, 2, 3}}, {{1, 0, 0}, {}}, {0, -2, -3}, {2, 2, 3}},
        // A quarter turn about Y swaps the box's X and Z spans.
        {BoxGeometry{{1, 2, 3}}, {{0, 0, 0}, kQuarterY}, {-3, -2, -1}, {3, 2, 1}},
        {SphereGeometry{0.5f}, {{0, 1, 0}, kQuarterZ}, {-0.5f, 0.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
        // The capsule's core lies along local X; turned about Z it stands up.
        {CapsuleGeometry{0.5f, 1}, {{0, 0, 0}, {}}, {-1.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}},
        {CapsuleGeometry{0.5f, 1}, {{0, 0, 0}, kQuarterZ}, {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
    };
    for (const Case& c : cases)
        ExpectBounds(computeWorldBounds(c.geometry, c.pose), c.low, c.high);
}

TEST(GeometryRaycast, EachGeometryIsMetAtItsNearestSurfaceWithItsWorldNormal)
{
    struct Case
    {
        const char* name;
        Geometry geometry;
        Transform pose;
        Vec3 origin, direction;
        float distance;
        Vec3 position, normal;
    };
    // Distances run from the origin to the near surface: from z = -10 to the face at z = -3 is 7.
    // The last row starts at x = 1.2, past the core's end at 1 but within the cap's radius of 0.5,
    // so it counts as inside.
    const Case cases[] = {
        {"box face", BoxGeometry{{1, 2, 3}}, At(0, 0, 0), {0, 0, -10}, {0, 0, 1}, 7, {0, 0, -3}, {0, 0, -1}},
        // Turned a quarter about Y, the box's X half extent faces along Z.
        {"turned box", BoxGeometry{{1, 2, 3}}, {{0, 0, 0}, kQuarterY}, {0, 0, -10}, {0, 0, 1}, 9, {0, 0, -1},
         {0, 0, -1}},
        {"box from above", BoxGeometry{{1, 2, 3}}, At(5, 0, 0), {5, 10, 0}, {0, -1, 0}, 8, {5, 2, 0}, {0, 1, 0}},
        {"sphere", SphereGeometry{0.5f}, At(0, 1, 0), {-4, 1, 0}, {1, 0, 0}, 3.5f, {-0.5f, 1, 0}, {-1, 0, 0}},
        // The capsule's core along local X: its side from below, its cap from the end.
        {"capsule side", CapsuleGeometry{0.5f, 1}, At(0, 0, 0), {0.5f, -5, 0}, {0, 1, 0}, 4.5f, {0.5f, -0.5f, 0},
         {0, -1, 0}},
        {"capsule cap", CapsuleGeometry{0.5f, 1}, At(0, 0, 0), {5, 0, 0}, {-1, 0, 0}, 3.5f, {1.5f, 0, 0}, {1, 0, 0}},
        {"standing capsule", CapsuleGeometry{0.5f, 1}, {{0, 0, 0}, kQuarterZ}, {0, 5, 0}, {0, -1, 0}, 3.5f,
         {0, 1.5f, 0}, {0, 1, 0}},
        // Starting inside meets at once, the normal against the ray.
        {"inside box", BoxGeometry{{1, 1, 1}}, At(0, 0, 0), {0.5f, 0, 0}, {1, 0, 0}, 0, {0.5f, 0, 0}, {-1, 0, 0}},
        {"inside capsule", CapsuleGeometry{0.5f, 1}, At(0, 0, 0), {1.2f, 0, 0}, {0, 1, 0}, 0, {1.2f, 0, 0},
         {0, -1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        // A miss ends the test here, since the checks below would compare fields that no hit has
        // filled.
        ASSERT_TRUE(raycast(c.origin, c.direction, c.geometry, c.pose, 100, hit));
        EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
        EXPECT_NEAR(hit.position.x, c.position.x, 1e-5f);
        EXPECT_NEAR(hit.position.y, c.position.y, 1e-5f);
        EXPECT_NEAR(hit.position.z, c.position.z, 1e-5f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-5f);
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-5f);
    }
}

TEST(GeometryRaycast, ARayThatPassesBesidePointsAwayOrStopsShortMeetsNothing)
{
    struct Case
    {
        const char* name;
        Geometry geometry;
        Vec3 origin, direction;
        float maxDistance;
    };
    // The near misses are close on purpose: the box's face is 9 away against a reach of 8.9, the
    // sphere of radius 1 is passed at 1.01, the capsule's end at 1.5 is passed at 1.6, and its cap
    // is 3.5 away against a reach of 3.
    const Case cases[] = {
        {"beside the box", BoxGeometry{{1, 1, 1}}, {2, 0, -10}, {0, 0, 1}, 100},
        {"away from the box", BoxGeometry{{1, 1, 1}}, {0, 0, -10}, {0, 0, -1}, 100},
        {"short of the box", BoxGeometry{{1, 1, 1}}, {0, 0, -10}, {0, 0, 1}, 8.9f},
        {"beside the sphere", SphereGeometry{1}, {0, 1.01f, -10}, {0, 0, 1}, 100},
        {"away from the sphere", SphereGeometry{1}, {0, 0, -10}, {0, 0, -1}, 100},
        // Past the cap's reach beyond the core's end.
        {"beside the capsule", CapsuleGeometry{0.5f, 1}, {1.6f, -5, 0}, {0, 1, 0}, 100},
        {"short of the capsule", CapsuleGeometry{0.5f, 1}, {5, 0, 0}, {-1, 0, 0}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        EXPECT_FALSE(raycast(c.origin, c.direction, c.geometry, At(0, 0, 0), c.maxDistance, hit));
    }
}

TEST(GeometryRaycast, ARayThatIsNotFiniteOrNotOfUnitLengthIsRefusedWithOneReport)
{
    CountingAllocator allocator;
    RecordingErrorCallback errors;
    Foundation* foundation = CreateFoundation(kKitVersion, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    const BoxGeometry box{{1, 1, 1}};
    RaycastHit hit;
    // Each call breaks one rule and leaves the rest valid: a direction of length 2, a NaN origin,
    // an infinite pose, and a box with a zero half extent.
    EXPECT_FALSE(raycast({0, 0, -10}, {0, 0, 2}, box, At(0, 0, 0), 100, hit));
    EXPECT_FALSE(raycast({NAN, 0, -10}, {0, 0, 1}, box, At(0, 0, 0), 100, hit));
    EXPECT_FALSE(raycast({0, 0, -10}, {0, 0, 1}, box, At(0, INFINITY, 0), 100, hit));
    EXPECT_FALSE(raycast({0, 0, -10}, {0, 0, 1}, BoxGeometry{{0, 1, 1}}, At(0, 0, 0), 100, hit));
    // Four refused calls must give exactly four reports, so a call that reports twice fails as
    // surely as one that stays silent.
    EXPECT_EQ(errors.count(kErrorInvalidParameter), 4u);
    // Released while the allocator and the callback it was given are still alive; both are locals
    // of this test.
    foundation->release();
}
} // namespace physicskit
