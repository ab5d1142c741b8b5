/*
 * Checks the foundation's life cycle, its Bullet hooks, its error mask and the cooking object made
 * on it. Each test builds its own counting allocator and recording callback and must release its
 * foundation before it ends, because the foundation is global and a leftover one would make the
 * next creation fail.
 */
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "Host/PhysicsKit/Cooking.h"
#include "Host/PhysicsKit/KitTestSupport.h"

namespace physicskit
{
TEST(Foundation, AnotherVersionGetsNoFoundationAndOneInvalidParameterReport)
{
    CountingAllocator allocator;
    RecordingErrorCallback errors;
    EXPECT_EQ(CreateFoundation(0x03030000, allocator, errors), nullptr);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].code, kErrorInvalidParameter);
    // The version is checked before anything is allocated, so even the running total stays zero.
    EXPECT_EQ(allocator.total, 0);
    EXPECT_EQ(GetFoundation(), nullptr);
}

TEST(Foundation, OneFoundationAtATimeAndNoneWhileItsPhysicsLives)
{
    CountingAllocator allocator;
    RecordingErrorCallback errors;
    Foundation* foundation = CreateFoundation(kKitVersion, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    EXPECT_EQ(CreateFoundation(kKitVersion, allocator, errors), nullptr);
    EXPECT_EQ(errors.count(kErrorInvalidOperation), 1u);

    Physics* physics = CreatePhysics(kKitVersion, *foundation, TolerancesScale());
    ASSERT_NE(physics, nullptr);
    // Refused while the physics object is counted, which adds the second invalid-operation report;
    // the same call succeeds once physics is released.
    foundation->release();
    EXPECT_EQ(GetFoundation(), foundation);
    EXPECT_EQ(errors.count(kErrorInvalidOperation), 2u);
    physics->release();
    foundation->release();
    EXPECT_EQ(GetFoundation(), nullptr);
    EXPECT_EQ(allocator.live, 0);
}

TEST(Foundation, BulletAllocatesThroughTheFoundationWhileItLives)
{
    CountingAllocator allocator;
    RecordingErrorCallback errors;
    Foundation* foundation = CreateFoundation(kKitVersion, allocator, errors);
    // Taken after creation, so the foundation's own block is already counted and only the box
    // shows in the difference.
    const int64_t before = allocator.live;
    btBoxShape* box = new btBoxShape(btVector3(1, 1, 1));
    EXPECT_EQ(allocator.live, before + 1);
    // Must come before the release, as the free hook goes through the live foundation.
    delete box;
    EXPECT_EQ(allocator.live, before);
    foundation->release();
    EXPECT_EQ(allocator.live, 0);
}

TEST(Foundation, TheErrorLevelMasksReports)
{
    CountingAllocator allocator;
    RecordingErrorCallback errors;
    Foundation* foundation = CreateFoundation(kKitVersion, allocator, errors);
    // Clears bits 2 and 128 from the full mask, so code 4 still passes.
    foundation->setErrorLevel(uint32_t(kErrorMaskAll) & ~uint32_t(kErrorDebugWarning | kErrorPerfWarning));
    foundation->error(kErrorDebugWarning, "f", 1, "masked");
    foundation->error(kErrorPerfWarning, "f", 1, "masked");
    foundation->error(kErrorInvalidParameter, "f", 1, "passes");
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].message, "passes");
    foundation->release();
}

TEST(Foundation, AFailedAllocationMakesTheCreationFailWithAnOutOfMemoryReport)
{
    CountingAllocator allocator;
    RecordingErrorCallback errors;
    Foundation* foundation = CreateFoundation(kKitVersion, allocator, errors);
    // Set only now, so the foundation's own allocation succeeds and the next one, for physics,
    // fails.
    allocator.failNext = true;
    EXPECT_EQ(CreatePhysics(kKitVersion, *foundation, TolerancesScale()), nullptr);
    EXPECT_EQ(errors.count(kErrorOutOfMemory), 1u);
    foundation->release();
    // Also shows that the failed creation left no physics reference behind, since a refused
    // release would keep the foundation's block live.
    EXPECT_EQ(allocator.live, 0);
}

TEST(Foundation, CookingKeepsItsParameters)
{
    CountingAllocator allocator;
    RecordingErrorCallback errors;
    Foundation* foundation = CreateFoundation(kKitVersion, allocator, errors);
    CookingParams params{TolerancesScale()};
    params.targetPlatform = kCookingPlatformARM;
    params.skinWidth = 0.025f;
    Cooking* cooking = CreateCooking(kKitVersion, *foundation, params);
    ASSERT_NE(cooking, nullptr);
    EXPECT_EQ(cooking->getParams().targetPlatform, kCookingPlatformARM);
    EXPECT_FLOAT_EQ(cooking->getParams().skinWidth, 0.025f);
    // Changes only the local copy; the cooking object holds its parameters by value.
    params.skinWidth = -1.0f;
    EXPECT_EQ(CreateCooking(kKitVersion, *foundation, params), nullptr);
    EXPECT_EQ(errors.count(kErrorInvalidParameter), 1u);
    cooking->release();
    foundation->release();
    EXPECT_EQ(allocator.live, 0);
}
} // namespace physicskit
