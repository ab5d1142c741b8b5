/*
 * Each test builds game objects through the fixture's helpers, changes a Rigidbody2D through its
 * setters or a stored layout, and reads the result back from the component and, where a live body
 * matters, from the Box2D body through Box2DLayer. Comparing the two sides shows which values are
 * merely stored and which reach the simulation. Tests that loop over cases destroy their objects
 * at the end of each pass, so no case leaves a body behind for the next. The two stored-data tests
 * work on a bare component without a game object, filled from StoredRigidbody2D.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <cmath>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/LogCapture.h"

namespace
{
using Rigidbody2DTest = Physics2DTest;

// A stored rigidbody layout of either version; version 1 also keeps the rotation lock.
struct StoredRigidbody2D
{
    static constexpr const char* kClassName = "Rigidbody2D";
    int32_t version = 2;
    PPtr<Kolvi::GameObject> gameObject;
    bool useAutoMass = false;
    float mass = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    float gravityScale = 1.0f;
    bool isKinematic = false;
    uint8_t interpolate = 0;
    uint8_t sleepingMode = 1;
    uint8_t collisionDetection = 0;
    int32_t constraints = 0;
    // Decides whether the fixed angle is part of the layout at all, so a case can tell a stored
    // false from an absent field. It is not transferred itself.
    bool hasFixedAngle = false;
    bool fixedAngle = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(useAutoMass, "m_UseAutoMass");
        // Pads after the lone bool so that the floats start on an aligned offset.
        transfer.Align();
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(linearDrag, "m_LinearDrag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(gravityScale, "m_GravityScale");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Transfer(sleepingMode, "m_SleepingMode");
        transfer.Transfer(collisionDetection, "m_CollisionDetection");
        transfer.Align();
        transfer.Transfer(constraints, "m_Constraints");
        // Written last, and only on request, so the fields before it keep the same layout in both
        // versions.
        if (hasFixedAngle)
            transfer.Transfer(fixedAngle, "m_FixedAngle");
    }
};

} // namespace

TEST_F(Rigidbody2DTest, ABodyWithOnlyTriggersHasItsOwnMassUnitInertiaAndItsCentreAtTheOrigin)
{
    for (const bool autoMass : {false, true})
    {
        Kolvi::GameObject& object = Make("Trigger", {"Transform", "Rigidbody2D", "BoxCollider2D"});
        Rigidbody2D& body = BodyOf(object);
        BoxCollider2D& box = Get<BoxCollider2D>(object);
        box.SetIsTrigger(true);
        // The offset would pull the centre of mass to x = 2 if the trigger counted; the centre
        // expected below is still (0, 0).
        box.SetOffset(Vector2f(2.0f, 0.0f));
        box.Recreate(true, nullptr);
        // Has to come before auto-mass is switched on, since SetMass is refused from then on.
        body.SetMass(3.0f);
        body.SetUseAutoMass(autoMass);
        // With auto-mass on and no collider that counts, the mass becomes 1 and replaces the 3 set
        // just before, in the component as well as in the body.
        const float expectedMass = autoMass ? 1.0f : 3.0f;
        EXPECT_FLOAT_EQ(body.GetMass(), expectedMass) << autoMass;
        EXPECT_FLOAT_EQ(Box2DLayer::GetMass(*body.GetBody()), expectedMass);
        EXPECT_FLOAT_EQ(Box2DLayer::GetRotationalInertia(*body.GetBody()), 1.0f);
        EXPECT_EQ(Box2DLayer::GetLocalCenter(*body.GetBody()), Vector2f(0.0f, 0.0f));
        DestroyGameObjectHierarchy(object);
    }
}

TEST_F(Rigidbody2DTest, DensityGivesTheMassUnderAutoMassAndOnlyTheCentreWithoutIt)
{
    struct Case
    {
        bool autoMass;
        float density;
        Vector2f size;
        float expectedMass;
    };
    // The mass is density times area. The first row gives 2 * 1 * 1 = 2; the second has auto-mass
    // off and keeps the default 1 whatever the density; the third gives 1000000 * 2 * 2 = 4000000,
    // which is limited to 1000000.
    const Case cases[] = {
        {true, 2.0f, {1.0f, 1.0f}, 2.0f},
        {false, 2.0f, {1.0f, 1.0f}, 1.0f},
        {true, 1000000.0f, {2.0f, 2.0f}, 1000000.0f},
    };
    for (const Case& c : cases)
    {
        Kolvi::GameObject& object = Make("Crate", {"Transform", "Rigidbody2D", "BoxCollider2D"});
        Rigidbody2D& body = BodyOf(object);
        BoxCollider2D& box = Get<BoxCollider2D>(object);
        box.SetDensity(c.density);
        box.SetSize(c.size);
        box.SetOffset(Vector2f(1.0f, 0.0f));
        body.SetUseAutoMass(c.autoMass);
        EXPECT_FLOAT_EQ(body.GetMass(), c.expectedMass) << c.density;
        EXPECT_FLOAT_EQ(Box2DLayer::GetMass(*body.GetBody()), c.expectedMass);
        // Without auto-mass the fixture reports density 1 although the collider was given 2.
        EXPECT_FLOAT_EQ(box.GetFixtureDensity(), c.autoMass ? c.density : 1.0f);
        // In body space, one box has its centre of mass at its own offset, so (1, 0) holds in
        // every row whatever the density or mass.
        const Vector2f center = Box2DLayer::GetLocalCenter(*body.GetBody());
        EXPECT_NEAR(center.x, 1.0f, 1e-5f);
        EXPECT_NEAR(center.y, 0.0f, 1e-5f);
        DestroyGameObjectHierarchy(object);
    }
}

TEST_F(Rigidbody2DTest, MassCannotBeSetUnderAutoMass)
{
    Kolvi::GameObject& object = Make("Crate", {"Transform", "Rigidbody2D", "BoxCollider2D"});
    Rigidbody2D& body = BodyOf(object);
    body.SetUseAutoMass(true);
    // Starts after auto-mass is on, so the count covers only what SetMass logs.
    LogCapture capture;
    body.SetMass(5.0f);
    EXPECT_EQ(capture.CountMessage("Mass cannot be set on the rigid-body when it is using auto-mass."), 1u);
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
    body.SetUseAutoMass(false);
    body.SetMass(5.0f);
    EXPECT_FLOAT_EQ(Box2DLayer::GetMass(*body.GetBody()), 5.0f);
}

TEST_F(Rigidbody2DTest, AGravityScaleWithinAMillionthOfTheBodysIsStoredButNotApplied)
{
    Rigidbody2D& body = BodyOf(Make("Ball", {"Transform", "Rigidbody2D"}));
    // The difference from the body's scale of 1 is about 0.0000005, below the 0.000001 threshold,
    // so the body is not touched.
    body.SetGravityScale(1.0000005f);
    EXPECT_FLOAT_EQ(body.GetGravityScale(), 1.0000005f);
    // The exact comparison matters: 1.0000005f lies four float steps above 1, a gap that
    // EXPECT_FLOAT_EQ accepts as equal.
    EXPECT_EQ(Box2DLayer::GetGravityScale(*body.GetBody()), 1.0f);
    body.SetGravityScale(2.0f);
    EXPECT_EQ(Box2DLayer::GetGravityScale(*body.GetBody()), 2.0f);
    body.SetGravityScale(5000000.0f);
    EXPECT_EQ(body.GetGravityScale(), 1000000.0f);
}

TEST_F(Rigidbody2DTest, FrozenPositionsAreTwoWheelJointsToTheGroundRebuiltAtTheCentreOfMass)
{
    Kolvi::GameObject& object = Make("Wheel", {"Transform", "Rigidbody2D"}, Vector3f(2.0f, 3.0f, 0.0f));
    Rigidbody2D& body = BodyOf(object);
    // With no collider yet, the centre of mass is the body's origin, so the anchor checked below
    // is the object's own position, (2, 3).
    body.SetConstraints(kFreezePositionX | kFreezePositionY);
    ASSERT_NE(body.GetFreezeJoint(0), nullptr);
    ASSERT_NE(body.GetFreezeJoint(1), nullptr);
    EXPECT_EQ(Box2DLayer::GetJointCount(*body.GetBody()), 2);
    EXPECT_EQ(Box2DLayer::GetJointBodyA(*body.GetFreezeJoint(0)), GetGroundBody2D());
    EXPECT_EQ(Box2DLayer::GetJointAnchor(*body.GetFreezeJoint(0)), Vector2f(2.0f, 3.0f));

    // A collider off the origin moves the centre of mass; the joints follow it.
    Kolvi::GameObject& child = Make("Weight", {"Transform", "CircleCollider2D"});
    TransformOf(child).SetParent(&TransformOf(object), 0);
    // Set after parenting, so the offset is relative to the wheel: the circle's centre lands at 2
    // + 1 = 3 in x and stays at 3 in y.
    TransformOf(child).SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    Get<CircleCollider2D>(child).Recreate(true, nullptr);
    // The joint is fetched again because rebuilding replaces the joints; a pointer kept from
    // before the collider was attached must not be used.
    const Vector2f anchor = Box2DLayer::GetJointAnchor(*body.GetFreezeJoint(1));
    EXPECT_NEAR(anchor.x, 3.0f, 1e-4f);
    EXPECT_NEAR(anchor.y, 3.0f, 1e-4f);

    // The body falls no further and slides nowhere; it may only turn.
    Step(20);
    // The centre of mass is what the joints pin. The body's origin could still swing around it, so
    // it would be the wrong point to compare.
    const Vector2f center = Box2DLayer::GetWorldCenter(*body.GetBody());
    EXPECT_NEAR(center.x, 3.0f, 0.01f);
    EXPECT_NEAR(center.y, 3.0f, 0.01f);

    body.SetConstraints(0);
    EXPECT_EQ(Box2DLayer::GetJointCount(*body.GetBody()), 0);
}

TEST_F(Rigidbody2DTest, FrozenRotationLeavesNoInertiaAndTheStoredMass)
{
    Kolvi::GameObject& object = Make("Block", {"Transform", "Rigidbody2D", "BoxCollider2D"});
    Rigidbody2D& body = BodyOf(object);
    body.SetMass(4.0f);
    // Rotation is locked by the body's own flag, which zeroes the inertia but keeps the mass and
    // needs no joint.
    body.SetConstraints(kFreezeRotation);
    EXPECT_TRUE(Box2DLayer::IsFixedRotation(*body.GetBody()));
    EXPECT_FLOAT_EQ(Box2DLayer::GetRotationalInertia(*body.GetBody()), 0.0f);
    EXPECT_FLOAT_EQ(Box2DLayer::GetMass(*body.GetBody()), 4.0f);
    EXPECT_EQ(Box2DLayer::GetJointCount(*body.GetBody()), 0);
}

TEST_F(Rigidbody2DTest, EachConstraintBitHasItsOwnReading)
{
    struct Case
    {
        int32_t constraints;
        bool fixedRotation;
        bool jointX;
        bool jointY;
    };
    // Joint slot 0 belongs to the X bit and slot 1 to the Y bit; a slot whose bit is clear stays
    // null.
    const Case cases[] = {{kFreezePositionX, false, true, false},
                          {kFreezePositionY, false, false, true},
                          {kFreezeRotation, true, false, false}};
    for (const Case& c : cases)
    {
        Kolvi::GameObject& object = Make("Body", {"Transform", "Rigidbody2D"});
        Rigidbody2D& body = BodyOf(object);
        body.SetConstraints(c.constraints);
        EXPECT_EQ(Box2DLayer::IsFixedRotation(*body.GetBody()), c.fixedRotation) << c.constraints;
        EXPECT_EQ(body.GetFreezeJoint(0) != nullptr, c.jointX) << c.constraints;
        EXPECT_EQ(body.GetFreezeJoint(1) != nullptr, c.jointY) << c.constraints;
        DestroyGameObjectHierarchy(object);
    }
}

TEST_F(Rigidbody2DTest, VersionOneDataSetsTheRotationLockFromTheFixedAngle)
{
    struct Case
    {
        int32_t version;
        bool hasFixedAngle;
        bool fixedAngle;
        int32_t storedConstraints;
        int32_t expected;
    };
    // In version 1 a stored fixed angle overrides the rotation bit and keeps the others: true
    // turns 1 into 1 | 4 = 5, false turns 4 | 2 = 6 into 2. If the field is absent, the stored
    // bits stand. Version 2 ignores the field even when it is present, so 0 stays 0.
    const Case cases[] = {
        {1, true, true, kFreezePositionX, kFreezePositionX | kFreezeRotation},
        {1, true, false, kFreezeRotation | kFreezePositionY, kFreezePositionY},
        {1, false, false, kFreezeRotation, kFreezeRotation},
        {2, true, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        Rigidbody2D* body = CreateObject<Rigidbody2D>(kMemBaseObject);
        body->Reset();
        StoredRigidbody2D stored;
        stored.version = c.version;
        stored.hasFixedAngle = c.hasFixedAngle;
        stored.fixedAngle = c.fixedAngle;
        stored.constraints = c.storedConstraints;
        ReadCheckedFromStoredLayout(*body, stored);
        EXPECT_EQ(body->GetConstraints(), c.expected) << c.version << c.fixedAngle;
        Object::DestroySingle(body);
    }
}

TEST_F(Rigidbody2DTest, TheConsistencyCheckRepairsStoredValues)
{
    Rigidbody2D* body = CreateObject<Rigidbody2D>(kMemBaseObject);
    body->Reset();
    StoredRigidbody2D stored;
    // A NaN cannot be clamped to either end, so it falls back to the default mass of 1.
    stored.mass = std::nanf("");
    stored.linearDrag = -3.0f;
    stored.angularDrag = 5000000.0f;
    stored.gravityScale = -7000000.0f;
    // Out-of-range choices go to a fixed fallback, not to the nearest valid value: 3 becomes 0
    // rather than 2, 7 becomes 1 rather than 2, and 4 becomes 0 rather than 1.
    stored.interpolate = 3;
    stored.sleepingMode = 7;
    stored.collisionDetection = 4;
    ReadFromStoredLayout(*body, stored);
    body->CheckConsistency();
    EXPECT_EQ(body->GetMass(), 1.0f);
    EXPECT_EQ(body->GetLinearDrag(), 0.0f);
    EXPECT_EQ(body->GetAngularDrag(), 1000000.0f);
    EXPECT_EQ(body->GetGravityScale(), -1000000.0f);
    EXPECT_EQ(body->GetInterpolation(), kInterpolateNone);
    EXPECT_EQ(body->GetSleepingMode(), 1);
    EXPECT_EQ(body->GetCollisionDetection(), 0);
    Object::DestroySingle(body);
}

TEST_F(Rigidbody2DTest, RemovingTheRigidbodyMovesItsCollidersUpOrToTheGround)
{
    Kolvi::GameObject& parent = Make("Parent", {"Transform", "Rigidbody2D"});
    Kolvi::GameObject& child = Make("Child", {"Transform", "Rigidbody2D", "BoxCollider2D"});
    TransformOf(child).SetParent(&TransformOf(parent), 0);
    BoxCollider2D& box = Get<BoxCollider2D>(child);
    // The nearest rigidbody wins: the box joins the body on its own object although the parent has
    // one too.
    box.Recreate(true, nullptr);
    ASSERT_EQ(box.GetAttachedBody(), BodyOf(child).GetBody());

    DestroyObjectChecked(&BodyOf(child));
    EXPECT_EQ(box.GetAttachedBody(), BodyOf(parent).GetBody());
    EXPECT_EQ(box.GetAttachedRigidbody(false), &BodyOf(parent));

    // With no rigidbody left above it, the box hangs on the shared ground body, which has no
    // component, hence the null below. It still has exactly one fixture, so the move neither loses
    // nor duplicates it.
    DestroyObjectChecked(&BodyOf(parent));
    EXPECT_EQ(box.GetAttachedBody(), GetGroundBody2D());
    EXPECT_EQ(box.GetAttachedRigidbody(false), nullptr);
    EXPECT_EQ(box.GetFixtures().size(), 1u);
}

TEST_F(Rigidbody2DTest, AMovingBodyMadeKinematicStops)
{
    Kolvi::GameObject& object = Make("Ball", {"Transform", "Rigidbody2D", "CircleCollider2D"});
    Rigidbody2D& body = BodyOf(object);
    // Lets gravity build up a downward speed first, so that the stop has something to cancel.
    Step(10);
    ASSERT_LT(body.GetVelocity().y, 0.0f);
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetVelocity(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(Box2DLayer::GetType(*body.GetBody()), Box2DLayer::BodyType::kKinematic);
    // Box2D gives a kinematic body zero mass. The component keeps its own mass, which is how the
    // body gets 1 back once it is dynamic again.
    EXPECT_EQ(Box2DLayer::GetMass(*body.GetBody()), 0.0f);
    const float y = TransformOf(object).GetPosition().y;
    Step(5);
    EXPECT_EQ(TransformOf(object).GetPosition().y, y);
    body.SetIsKinematic(false);
    EXPECT_FLOAT_EQ(Box2DLayer::GetMass(*body.GetBody()), 1.0f);
}

TEST_F(Rigidbody2DTest, SleepingModesReachTheBody)
{
    Rigidbody2D& body = BodyOf(Make("Ball", {"Transform", "Rigidbody2D"}));
    // Put to sleep first, so that the switch to mode 0 has a visible effect: it must wake the
    // body.
    body.SetSleeping(true);
    EXPECT_TRUE(body.IsSleeping());
    body.SetSleepingMode(0);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_TRUE(body.IsSimulated());
}

TEST_F(Rigidbody2DTest, ForcesActOnlyOnADynamicBody)
{
    Rigidbody2D& body = BodyOf(Make("Ball", {"Transform", "Rigidbody2D"}));
    body.SetGravityScale(0.0f);
    body.AddForce(Vector2f(2.0f, 0.0f), 1);
    // An impulse changes the velocity at once, without a step: 2 / mass 1 = 2.
    EXPECT_FLOAT_EQ(body.GetVelocity().x, 2.0f);
    body.AddTorque(1.0f, 1);
    // A body without colliders has inertia 1, so the impulse gives 1 radian per second, reported
    // as 57.29578 degrees per second.
    EXPECT_NEAR(body.GetAngularVelocity(), 57.29578f, 1e-3f);
    body.SetIsKinematic(true);
    body.AddForce(Vector2f(2.0f, 0.0f), 1);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
}

TEST_F(Rigidbody2DTest, DragSetOnALiveBodyIsClampedAndSlowsItEachStep)
{
    // Must match the length of the fixture's fixed step, because the expected speed is computed
    // from it.
    const float kStep = 0.02f;
    const struct
    {
        float drag;
        float stored;
    } cases[] = {
        {1.0f, 1.0f},
        {-3.0f, 0.0f},
        {std::nanf(""), 0.0f},
        {2e6f, 1e6f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drag);
        Kolvi::GameObject& object = Make("Puck", {"Transform", "Rigidbody2D"});
        Rigidbody2D& body = BodyOf(object);
        body.SetGravityScale(0.0f);
        body.SetAngularDrag(c.drag);
        body.SetLinearDrag(c.drag);
        EXPECT_EQ(body.GetLinearDrag(), c.stored);
        // A NaN falls back to each setter's own default, 0 for linear drag but 0.05 for angular,
        // so the shared table value does not fit that case.
        EXPECT_EQ(body.GetAngularDrag(), std::isnan(c.drag) ? 0.05f : c.stored);
        // Mass 1 makes the starting speed 10. After one step, drag 1 leaves 10 / 1.02, about
        // 9.804, while the limit of 1000000 leaves 10 / 20001, about 0.0005.
        body.AddForce(Vector2f(10.0f, 0.0f), 1);
        Step();
        // The library's damping: v / (1 + h d) each step.
        EXPECT_NEAR(body.GetVelocity().x, 10.0f / (1.0f + kStep * c.stored), 1e-4f);
        DestroyGameObjectHierarchy(object);
    }
}
