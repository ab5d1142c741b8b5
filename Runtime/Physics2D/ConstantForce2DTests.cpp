/*
 * Checks the constant force through the real fixed update and 2D step instead of calling
 * FixedUpdate directly. PushedBody builds a weightless body with the component, FixedStep advances
 * it once, and the tests compare the Box2D velocities with values worked out by hand. Loading is
 * checked separately on bare components filled from a stored layout.
 */
#include "Runtime/Physics2D/ConstantForce2D.h"

#include <cmath>

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace
{
using ConstantForce2DTest = Physics2DTest;

constexpr float kStep = 0.02f;

// The scripts' fixed update, then the 2D step, as one fixed step of the player.
void FixedStep()
{
    // The update has to come first: it adds the forces that the step then turns into velocity.
    // Swapped, the first step would move nothing.
    GetFixedBehaviourManager().Update();
    GetPhysics2DManager()->Step(kStep);
}

// Gravity is off, so the velocity a test reads comes from the component alone.
ConstantForce2D& PushedBody(const Vector3f& position = Vector3f::zero)
{
    Kolvi::GameObject& object =
        Physics2DTest::Make("Pushed", {"Transform", "Rigidbody2D", "BoxCollider2D", "ConstantForce2D"}, position);
    object.QueryComponent<Rigidbody2D>()->SetGravityScale(0.0f);
    return *object.QueryComponent<ConstantForce2D>();
}

b2Body& BodyOfForce(const ConstantForce2D& force)
{
    return *force.GetGameObject().QueryComponent<Rigidbody2D>()->GetBody();
}

// Field names and their order follow ConstantForce2D::Transfer, so the values written here land in
// the component's own fields when read back.
struct StoredConstantForce : StoredBehaviourPart
{
    static constexpr const char* kClassName = "ConstantForce2D";
    Vector2f force;
    Vector2f relativeForce;
    float torque = 0.0f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBehaviourPart(transfer);
        transfer.Transfer(force, "m_Force");
        transfer.Transfer(relativeForce, "m_RelativeForce");
        transfer.Transfer(torque, "m_Torque");
    }
};
} // namespace

TEST_F(ConstantForce2DTest, ATorqueInDegreesTurnsTheBodyByItsRadians)
{
    ConstantForce2D& force = PushedBody();
    force.SetTorque(90.0f);
    b2Body& body = BodyOfForce(force);
    const float inertia = Box2DLayer::GetRotationalInertia(body);
    FixedStep();
    // One step of 1.5708 about the centre, less the default angular drag of 0.05.
    EXPECT_NEAR(Box2DLayer::GetAngularVelocity(body), 1.5708f * kStep / inertia / (1.0f + kStep * 0.05f), 1e-4f);
    FixedStep();
    // Drag is left out of this expectation. Over two steps it takes about 0.15 per cent away,
    // which the wider tolerance covers.
    EXPECT_NEAR(Box2DLayer::GetAngularVelocity(body), 2.0f * 1.5708f * kStep / inertia, 2e-3f);
}

TEST_F(ConstantForce2DTest, ForcesInWorldAndBodyAxesAddUp)
{
    struct Case
    {
        Vector2f force;
        Vector2f relativeForce;
        float turn;
        Vector2f velocity;
    };
    // A force of 1 for one step of 0.02 s gives a speed of 0.02. In the second case the body is
    // turned by 90 degrees, so its own x axis points along world y and the speed appears there;
    // the third case adds both pushes.
    const Case cases[] = {
        {{1.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, {kStep, 0.0f}},
        {{0.0f, 0.0f}, {1.0f, 0.0f}, 90.0f, {0.0f, kStep}},
        {{1.0f, 0.0f}, {1.0f, 0.0f}, 90.0f, {kStep, kStep}},
    };
    for (const Case& c : cases)
    {
        // The sums are 1, 90 and 91, so a failure message tells the cases apart.
        SCOPED_TRACE(c.turn + c.force.x);
        ConstantForce2D& force = PushedBody();
        // A quaternion about z holds the sine and cosine of half the angle: 90 degrees gives a
        // half of about 0.7854 radians.
        const float half = c.turn * 0.017453292f * 0.5f;
        TransformOf(force.GetGameObject()).SetRotation(Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)));
        force.SetForce(c.force);
        force.SetRelativeForce(c.relativeForce);
        FixedStep();
        const Vector2f velocity = Box2DLayer::GetLinearVelocity(BodyOfForce(force));
        EXPECT_NEAR(velocity.x, c.velocity.x, 1e-6f);
        EXPECT_NEAR(velocity.y, c.velocity.y, 1e-6f);
        // The next case builds its body at the same place, and a leftover box there would collide
        // with it.
        DestroyGameObjectHierarchy(force.GetGameObject());
    }
}

TEST_F(ConstantForce2DTest, AParentsRigidbodyIsNotPushed)
{
    Kolvi::GameObject& parent = Make("Parent", {"Transform", "Rigidbody2D"});
    BodyOf(parent).SetGravityScale(0.0f);
    Kolvi::GameObject& child = Make("Child", {"Transform"});
    TransformOf(child).SetParent(&TransformOf(parent), 0);
    // Loaded data may hold the component without a rigidbody of its own.
    ConstantForce2D* force = CreateObject<ConstantForce2D>(kMemBaseObject);
    force->Reset();
    force->SetForce(Vector2f(5.0f, 0.0f));
    child.AddComponentInternal(force);
    // Woken only after it is attached, so the component has its game object by then.
    force->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    FixedStep();
    // The lookup on the child finds no rigidbody, so FixedUpdate returns before adding anything.
    EXPECT_EQ(BodyOf(parent).GetVelocity(), Vector2f(0.0f, 0.0f));
}

TEST_F(ConstantForce2DTest, StoredValuesThatAreNotFiniteLoadAsZero)
{
    StoredConstantForce stored;
    // Each value fails in its own way: NaN, infinity and negative infinity. The finite 1 and 2
    // beside them must be dropped too.
    stored.force = Vector2f(1.0f, NAN);
    stored.relativeForce = Vector2f(INFINITY, 2.0f);
    stored.torque = -INFINITY;
    ConstantForce2D* force = CreateObject<ConstantForce2D>(kMemBaseObject);
    force->Reset();
    ReadCheckedFromStoredLayout(*force, stored);
    force->CheckConsistency();
    EXPECT_EQ(force->GetForce(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(force->GetRelativeForce(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(force->GetTorque(), 0.0f);
    Object::DestroySingle(force);

    // The counterpart: finite values must pass the same load and check unchanged.
    StoredConstantForce kept;
    kept.force = Vector2f(1.0f, 2.0f);
    kept.torque = 30.0f;
    force = CreateObject<ConstantForce2D>(kMemBaseObject);
    ReadCheckedFromStoredLayout(*force, kept);
    force->CheckConsistency();
    EXPECT_EQ(force->GetForce(), Vector2f(1.0f, 2.0f));
    EXPECT_EQ(force->GetTorque(), 30.0f);
    Object::DestroySingle(force);
}

TEST_F(ConstantForce2DTest, EvenZeroForcesWakeASleepingBody)
{
    ConstantForce2D& force = PushedBody();
    Rigidbody2D& rigidbody = *force.GetGameObject().QueryComponent<Rigidbody2D>();
    rigidbody.SetSleeping(true);
    ASSERT_TRUE(rigidbody.IsSleeping());
    // Only the update runs, without a step, so the waking can come from nothing but the added
    // forces.
    GetFixedBehaviourManager().Update();
    EXPECT_FALSE(rigidbody.IsSleeping());
}

TEST_F(ConstantForce2DTest, ADisabledComponentAddsNothingAndEnabledPushesAgain)
{
    ConstantForce2D& force = PushedBody();
    force.SetForce(Vector2f(1.0f, 0.0f));
    force.SetEnabled(false);
    FixedStep();
    EXPECT_EQ(Box2DLayer::GetLinearVelocity(BodyOfForce(force)).x, 0.0f);
    force.SetEnabled(true);
    FixedStep();
    // Exactly one step's worth of speed: the step spent disabled left nothing to catch up on.
    EXPECT_NEAR(Box2DLayer::GetLinearVelocity(BodyOfForce(force)).x, kStep, 1e-6f);
}
