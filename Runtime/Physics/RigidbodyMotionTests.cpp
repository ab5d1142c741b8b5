/*
 * Drives a boxed Rigidbody through its own calls, transform moves and animator messages, then
 * compares the velocity, pose or kinematic target read back with worked numbers. Velocity changes
 * are read straight after the call, while a kinematic target takes effect only once StepKitScene
 * has run. The second fixture builds on the first by putting a time manager in its slot, because
 * root motion turns a displacement into a velocity with that manager's inverse step. Bodies start
 * at the origin, so the loops that make one per case destroy it before the next.
 */
#include <cmath>
#include <limits>

#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/RootMotionRecord.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/KitAllocator.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Testing/LogCapture.h"

namespace
{
// A body of mass 2 with a box of size 2 at the origin, out of gravity.
class RigidbodyMotionTest : public PhysicsComponentTest
{
protected:
    // With gravity off, a step adds no velocity of its own. Mass 2 makes mass scaling visible: an
    // impulse of 10 must give a speed of 5.
    Rigidbody& MakeBody()
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "BoxCollider", "Rigidbody"});
        gameObject.QueryComponent<BoxCollider>()->SetSize(Vector3f(2, 2, 2));
        Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
        body.SetUseGravity(false);
        body.SetMass(2);
        return body;
    }
};
} // namespace

TEST_F(RigidbodyMotionTest, AVelocityChangeTorqueIsNotScaledByTheMass)
{
    Rigidbody& body = MakeBody();
    body.AddTorque(Vector3f(0, 0, 1), kScriptVelocityChange);
    EXPECT_NEAR(body.GetAngularVelocity().z, 1.0f, 1e-6f);
    // A zero vector is dropped, so the spin from the first call has to remain.
    body.AddTorque(Vector3f::zero, kScriptVelocityChange);
    EXPECT_NEAR(body.GetAngularVelocity().z, 1.0f, 1e-6f);
}

// The box reaches 1 from its centre, so a push from z = -5 has its nearest point at z = -1, a
// distance of 4. Radius 0 means no falloff and gives 10 / 2 = 5; radius 9 leaves 5 * (1 - 4/9),
// about 2.78. From inside, at x = 0.5, the speed scales with the offset from the centre: 5 * 0.5 =
// 2.5 towards it. Exactly at the centre there is no direction to take, and the push goes up.
TEST_F(RigidbodyMotionTest, ExplosionsPushFromOutsideAlongTheNormalAndFromInsideTowardsTheCentre)
{
    struct Case
    {
        Vector3f position;
        float radius;
        Vector3f velocity;
    };
    // Impulse 10 on mass 2.
    for (const Case& c : {Case{{0, 0, -5}, 0, {0, 0, 5}}, Case{{0, 0, -5}, 9, {0, 0, 5 * (1 - 4.0f / 9.0f)}},
                          Case{{0.5f, 0, 0}, 0, {-2.5f, 0, 0}}, Case{{0, 0, 0}, 0, {0, 5, 0}}})
    {
        Rigidbody& body = MakeBody();
        body.AddExplosionForce(10, c.position, c.radius, 0, kScriptImpulse);
        const Vector3f velocity = body.GetVelocity();
        EXPECT_NEAR(velocity.x, c.velocity.x, 1e-4f) << c.position.x << " " << c.position.z;
        EXPECT_NEAR(velocity.y, c.velocity.y, 1e-4f);
        EXPECT_NEAR(velocity.z, c.velocity.z, 1e-4f);
        DestroyGameObjectHierarchy(body.GetGameObject());
    }
}

TEST_F(RigidbodyMotionTest, RotationsMustBeUnitLengthWithinOneHundredth)
{
    Rigidbody& body = MakeBody();
    // Both components equal s, so the quaternion's length is 1.005: inside the tolerance, and
    // stored normalized.
    const float s = 1.005f * 0.70710677f;
    LogCapture capture;
    body.MoveRotation(Quaternionf(0, s, 0, s));
    EXPECT_TRUE(capture.GetMessages().empty());
    EXPECT_NEAR(body.GetRotation().y, Normalize(Quaternionf(0, s, 0, s)).y, 1e-5f);
    const float t = 1.02f * 0.70710677f;
    body.MoveRotation(Quaternionf(0, 0, t, t));
    // NaN fails every ordered comparison, so a check written only as "too far from 1" would let it
    // through. Length 1.02 above and NaN here account for the two messages.
    body.SetRotation(Quaternionf(0, 0, std::numeric_limits<float>::quiet_NaN(), 1));
    EXPECT_EQ(capture.CountMessage("Rotation quaternions must be unit length."), 2u);
    EXPECT_NEAR(body.GetRotation().z, 0.0f, 1e-6f);
}

TEST_F(RigidbodyMotionTest, AMovedTransformMovesOnlyASleepingBodyWhileTheStepWritesPosesBack)
{
    Rigidbody& body = MakeBody();
    Transform& transform = TransformOf(body);
    m_Manager->SetTransformMessagesEnabled(false);
    // The outcome depends on the sleep state, so the body is explicitly awake before the first
    // move and put to sleep before the second.
    body.WakeUp();
    transform.SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(body.GetPosition(), Vector3f::zero);
    body.GetActor()->putToSleep();
    transform.SetPosition(Vector3f(4, 0, 0));
    EXPECT_EQ(body.GetPosition(), Vector3f(4, 0, 0));
    m_Manager->SetTransformMessagesEnabled(true);
    transform.SetPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(body.GetPosition(), Vector3f(5, 0, 0));
}

TEST_F(RigidbodyMotionTest, AKinematicBodyMovesToItsTargetAndIgnoresForces)
{
    Rigidbody& body = MakeBody();
    body.SetIsKinematic(true);
    ASSERT_TRUE(body.GetIsKinematic());
    body.AddForce(Vector3f(0, 0, 10), kScriptImpulse);
    EXPECT_EQ(body.GetVelocity(), Vector3f::zero);
    body.MovePosition(Vector3f(0, 1, 0));
    // Being kinematic, the body only records a target here; a dynamic one would take the pose at
    // once.
    EXPECT_EQ(body.GetPosition(), Vector3f::zero) << "the target waits for the step";
    StepKitScene();
    EXPECT_NEAR(body.GetPosition().y, 1.0f, 1e-5f);
    // A transform move puts the pose at once and hands the pose to the transform.
    TransformOf(body).SetPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(body.GetPosition(), Vector3f(2, 0, 0));
    EXPECT_TRUE(body.IsPoseDrivenByTransform());
    body.SetIsKinematic(false);
    EXPECT_FALSE(body.IsPoseDrivenByTransform());
    // The speed is 10 / 2 = 5, not 10, so the impulse given while kinematic was discarded and not
    // kept for later.
    body.AddForce(Vector3f(0, 0, 10), kScriptImpulse);
    EXPECT_NEAR(body.GetVelocity().z, 5.0f, 1e-5f);
}

TEST_F(RigidbodyMotionTest, ATeleportOfAKinematicBodyAlsoSetsItsTarget)
{
    Rigidbody& body = MakeBody();
    body.SetIsKinematic(true);
    body.SetPosition(Vector3f(0, 0, 3));
    EXPECT_EQ(body.GetPosition(), Vector3f(0, 0, 3));
    physicskit::Transform target;
    ASSERT_TRUE(body.GetActor()->getKinematicTarget(target));
    EXPECT_EQ(target.p, (physicskit::Vec3{0, 0, 3}));
    // A target left at the old pose would pull the body back to the origin in this step.
    StepKitScene();
    EXPECT_NEAR(body.GetPosition().z, 3.0f, 1e-5f);
}

TEST_F(RigidbodyMotionTest, AddingForcesAllocatesNothing)
{
    Rigidbody& body = MakeBody();
    // Read after MakeBody, so that creating the body does not count.
    const int64_t before = GetKitAllocator().GetAllocationCount();
    for (int mode : {kScriptForce, kScriptImpulse, kScriptVelocityChange, kScriptAcceleration})
    {
        body.AddForce(Vector3f(0, 1, 0), mode);
        body.AddTorque(Vector3f(0, 1, 0), mode);
    }
    EXPECT_EQ(GetKitAllocator().GetAllocationCount(), before);
}

namespace
{
// A time manager in its slot whose step has the inverse delta 50.
class RootMotionTest : public RigidbodyMotionTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the time manager lives entirely
        // within it.
        RigidbodyMotionTest::SetUp();
        m_Time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(true);
    }
    void TearDown() override
    {
        // The slot is emptied before the object is destroyed, so it never points at a dead
        // manager.
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(m_Time);
        RigidbodyMotionTest::TearDown();
    }
    // Delivered as the animation delivers it: the message to the game object.
    static void Deliver(Rigidbody& body, RootMotionRecord& record)
    {
        MessageData data;
        data.type = kMessageParameterAnimatorMove;
        // The message carries the record's address, which is how the handled mark gets back to the
        // caller's record.
        data.value.pointer = &record;
        body.GetGameObject().SendMessageAny(kOnAnimatorMoveBuiltin, data);
    }
    TimeManager* m_Time = nullptr;
};
} // namespace

// The displacement times 50 gives the animation's velocity: 0.1 becomes 5 along x and 0.04 becomes
// 2 upwards. At weight 0.5 the vertical speed is -3 * 0.5 + 2 * 0.5 = -0.5, and half of gravity
// acts in the step. The body's own z speed of 7 is replaced whatever the weight.
TEST_F(RootMotionTest, TheGravityWeightBlendsTheBodysOwnVerticalVelocityWithTheAnimations)
{
    ASSERT_EQ(m_Time->GetInvDeltaTime(), 50.0f);
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f::yAxis, 0.5f);
    struct Case
    {
        float weight;
        // The vertical velocity the record leaves and the one after a step under gravity.
        float vertical;
        float verticalAfterStep;
    };
    for (const Case& c : {Case{1, -3, -3 - 9.81f * kTestStepLength}, Case{0, 2, 2}, Case{0.5f, -0.5f, -0.5f - 9.81f * 0.5f * kTestStepLength}})
    {
        Rigidbody& body = MakeBody();
        body.SetUseGravity(true);
        body.SetMass(1);
        body.SetRotation(AxisAngleToQuaternion(Vector3f::yAxis, 1.0f));
        body.SetVelocity(Vector3f(0, -3, 7));
        RootMotionRecord record{Vector3f(0.1f, 0.04f, 0), turned, c.weight};
        Deliver(body, record);
        EXPECT_EQ(record.handled, 1);
        const Vector3f velocity = body.GetVelocity();
        EXPECT_NEAR(velocity.x, 5.0f, 1e-4f) << c.weight;
        EXPECT_NEAR(velocity.y, c.vertical, 1e-4f) << c.weight;
        EXPECT_NEAR(velocity.z, 0.0f, 1e-4f) << c.weight;
        // A quaternion and its negation are the same rotation, hence the absolute value of the dot
        // product.
        EXPECT_NEAR(std::fabs(Dot(body.GetRotation(), turned)), 1.0f, 1e-5f) << "turned to the record's rotation";
        StepKitScene();
        EXPECT_NEAR(body.GetVelocity().y, c.verticalAfterStep, 1e-3f) << "the rest of gravity cancelled";
        DestroyGameObjectHierarchy(body.GetGameObject());
    }
}

TEST_F(RootMotionTest, AKinematicBodyIsTeleportedAndAHandledRecordMovesNothing)
{
    Rigidbody& body = MakeBody();
    body.SetIsKinematic(true);
    body.SetPosition(Vector3f(1, 2, 3));
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f::xAxis, 0.25f);
    // The displacement is added to the current position: (1, 2, 3) becomes (1.5, 2, 2).
    RootMotionRecord record{Vector3f(0.5f, 0, -1), turned, 1};
    Deliver(body, record);
    EXPECT_NEAR(Magnitude(body.GetPosition() - Vector3f(1.5f, 2, 2)), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(Dot(body.GetRotation(), turned)), 1.0f, 1e-5f);
    physicskit::Transform target;
    ASSERT_TRUE(body.GetActor()->getKinematicTarget(target));
    EXPECT_NEAR(target.p.x, 1.5f, 1e-5f) << "and its target";

    Rigidbody& moving = MakeBody();
    moving.SetVelocity(Vector3f(0, 1, 0));
    // The same record is reused on purpose: the first delivery marked it handled, so this body
    // must keep its velocity.
    Deliver(moving, record);
    EXPECT_EQ(moving.GetVelocity(), Vector3f(0, 1, 0)) << "already handled";
}
