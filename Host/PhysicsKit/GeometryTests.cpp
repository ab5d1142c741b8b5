#include <gtest/gtest.h>

#include "Host/PhysicsKit/Geometry.h"

namespace physicskit
{
namespace
{
// A quarter turn about Y and one about Z, as unit quaternions.
constexpr float kHalfSqrt2 = 0.70710677f;
const Quat kQuarterY{0, kHalfSqrt2, 0, kHalfSqrt2};
const Quat kQuarterZ{0, 0, kHalfSqrt2, kHalfSqrt2};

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
} // namespace physicskit
