/*
 * Steps a live 2D physics world through the manager and compares what lands in the transforms with
 * what the Box2D bodies hold. The tests build objects from component names, set a body's state
 * directly through Box2DLayer, run fixed steps and read the transforms back. The interpolation
 * tests then call the per-frame pass with an elapsed time given by hand, while one test goes
 * through the player loop hooks and a time manager instead. A move without notification sets
 * transform and body apart, so a later write by the manager would show.
 */
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Physics2D/Physics2DManager.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Testing/FakeMachineClock.h"

namespace
{
using Physics2DManagerTest = Physics2DTest;


// The world position of the transform against its body's position.
void ExpectTransformOnBody(const Kolvi::GameObject& object)
{
    const Vector3f position = object.QueryTransform()->GetPosition();
    const Vector2f body = Box2DLayer::GetPosition(*object.QueryComponent<Rigidbody2D>()->GetBody());
    EXPECT_NEAR(position.x, body.x, 1e-4f) << object.GetName();
    EXPECT_NEAR(position.y, body.y, 1e-4f) << object.GetName();
}

// The list is a ring whose head carries no rigidbody, so the walk starts behind the head and stops
// on reaching it again; an empty list gives false at once.
bool ListHolds(ListNode<Rigidbody2D>& head, const Rigidbody2D& rigidbody)
{
    for (ListNode<Rigidbody2D>* node = head.GetNext(); node != &head; node = node->GetNext())
        if (node->GetOwner() == &rigidbody)
            return true;
    return false;
}
} // namespace

// The body knows nothing of z, so the depth of 7 can only survive if the write-back takes it from
// the transform.
TEST_F(Physics2DManagerTest, AStepWritesTheFallingBodyIntoItsTransformKeepingItsDepth)
{
    Kolvi::GameObject& ball = Make("Ball", {"Transform", "Rigidbody2D", "CircleCollider2D"}, Vector3f(1, 5, 7));
    Step(10);
    const Vector3f position = TransformOf(ball).GetPosition();
    EXPECT_LT(position.y, 5.0f);
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.z, 7.0f);
    ExpectTransformOnBody(ball);
}

TEST_F(Physics2DManagerTest, ChildBodiesAreWrittenAfterTheirParentsWhateverTheDepth)
{
    // Depth 1 has its own list; 70 lies past the last list and shares it with other deep bodies.
    for (const int32_t depth : {1, 70})
    {
        Kolvi::GameObject& root = Make("Root", {"Transform", "Rigidbody2D"});
        Transform* parent = &TransformOf(root);
        // The root stands at depth 0, so depth - 1 links put the deep body at the wanted depth:
        // none for 1, 69 for 70.
        for (int32_t level = 1; level < depth; ++level)
        {
            Kolvi::GameObject& link = Make("Link", {"Transform"});
            TransformOf(link).SetParent(parent, 0);
            parent = &TransformOf(link);
        }
        Kolvi::GameObject& deep = Make("Deep", {"Transform", "Rigidbody2D"});
        TransformOf(deep).SetParent(parent, 0);
        // The deep body falls sideways, so a parent written after it would carry it off.
        BodyOf(deep).SetGravityScale(-1.0f);
        Box2DLayer::SetLinearVelocity(*BodyOf(deep).GetBody(), Vector2f(3.0f, 0.0f));
        // For 70 this is min(70, 63) = 63, for 1 it is 1.
        const int32_t list = std::min(depth, kRigidbody2DDepthListCount - 1);
        EXPECT_TRUE(ListHolds(GetPhysics2DManager()->GetDepthList(list), BodyOf(deep))) << depth;
        Step(3);
        // Both bodies have to match after the same steps: the root falls while the deep body
        // rises, so a wrong order of writes would leave the deep transform off by the root's last
        // move.
        ExpectTransformOnBody(root);
        ExpectTransformOnBody(deep);
        DestroyGameObjectHierarchy(root);
    }
}

// A body turns about Z alone, so the tilt about X exists in the transform only and has to be
// carried through the write.
TEST_F(Physics2DManagerTest, ATiltAboutXSurvivesTheWriteBack)
{
    Kolvi::GameObject& plank = Make("Plank", {"Transform", "Rigidbody2D"});
    const float tilt = 0.4f;
    TransformOf(plank).SetLocalRotation(Quaternionf(std::sin(tilt * 0.5f), 0.0f, 0.0f, std::cos(tilt * 0.5f)));
    BodyOf(plank).SetGravityScale(0.0f);
    Box2DLayer::SetAngularVelocity(*BodyOf(plank).GetBody(), 1.0f);
    Step(5);
    const Quaternionf rotation = TransformOf(plank).GetRotation();
    // The body's angle about Z times the tilt about X: q = Rz(a) * Rx(t).
    const float angle = Box2DLayer::GetAngle(*BodyOf(plank).GetBody());
    const Quaternionf expected = RotationAboutZ(angle) * Quaternionf(std::sin(tilt * 0.5f), 0, 0, std::cos(tilt * 0.5f));
    // A quaternion and its negative are the same rotation, so either sign passes here.
    EXPECT_TRUE(CompareApproximately(rotation, expected, 1e-4f) || CompareApproximately(rotation, -expected, 1e-4f));
}

TEST_F(Physics2DManagerTest, AnUntiltedBodyIsWrittenAsItsTurnAboutZOnlyWhateverTheAngle)
{
    // Past a half turn and past whole turns, either way: the same quaternion, sign included, as
    // the turn of the body's angle, so interpolation and later reads see no jump.
    for (const float angle : {0.5f, 4.0f, 7.0f, -4.0f, -13.0f})
    {
        Kolvi::GameObject& wheel = Make("Wheel", {"Transform", "Rigidbody2D"}, Vector3f(2, 3, 0));
        Rigidbody2D& body = BodyOf(wheel);
        body.SetGravityScale(0.0f);
        Box2DLayer::SetTransform(*body.GetBody(), Vector2f(2.0f, 3.0f), angle);
        Step(2);
        const Quaternionf rotation = TransformOf(wheel).GetRotation();
        // For an angle near 7 the half angle is 3.5, giving z = -0.35 and w = -0.94; the wrapped
        // angle 0.72 would give both with the opposite sign. Comparing z and w one by one, without
        // accepting the negative, catches that flip.
        const Quaternionf expected = RotationAboutZ(Box2DLayer::GetAngle(*body.GetBody()));
        EXPECT_NEAR(rotation.x, 0.0f, 1e-6f) << angle;
        EXPECT_NEAR(rotation.y, 0.0f, 1e-6f) << angle;
        EXPECT_NEAR(rotation.z, expected.z, 1e-5f) << angle;
        EXPECT_NEAR(rotation.w, expected.w, 1e-5f) << angle;
        DestroyGameObjectHierarchy(wheel);
    }
}

TEST_F(Physics2DManagerTest, ANonFinitePoseIsResetToTheOriginAtRest)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad value per pose: x, y, then the angle, so that each is seen to trigger the reset by
    // itself.
    const float cases[][3] = {{nan, 1.0f, 0.0f}, {1.0f, INFINITY, 0.0f}, {2.0f, 2.0f, nan}};
    for (const auto& pose : cases)
    {
        Kolvi::GameObject& object = Make("Lost", {"Transform", "Rigidbody2D"}, Vector3f(4, 4, 0));
        Rigidbody2D& body = BodyOf(object);
        Box2DLayer::SetTransform(*body.GetBody(), Vector2f(pose[0], pose[1]), pose[2]);
        Step();
        const Vector3f position = TransformOf(object).GetPosition();
        EXPECT_EQ(position.x, 0.0f);
        EXPECT_EQ(position.y, 0.0f);
        EXPECT_EQ(Box2DLayer::GetAngle(*body.GetBody()), 0.0f);
        // Gravity acts on this body during the step, so a velocity of exactly zero shows that the
        // reset comes after the solver has run.
        EXPECT_EQ(body.GetVelocity(), Vector2f(0.0f, 0.0f));
        DestroyGameObjectHierarchy(object);
    }
}

TEST_F(Physics2DManagerTest, ASleepingBodysTransformIsNotWritten)
{
    Kolvi::GameObject& object = Make("Sleeper", {"Transform", "Rigidbody2D"});
    Rigidbody2D& body = BodyOf(object);
    body.SetSleeping(true);
    // Moved under the sleeping body without telling it.
    TransformOf(object).SetPositionWithoutNotification(Vector3f(9.0f, 9.0f, 0.0f));
    Step();
    // A write would have brought back the body's own x in place of 9.
    EXPECT_EQ(TransformOf(object).GetPosition().x, 9.0f);
}

TEST_F(Physics2DManagerTest, InterpolationPlacesTheTransformBetweenTheLastTwoSteps)
{
    Kolvi::GameObject& object = Make("Smooth", {"Transform", "Rigidbody2D"}, Vector3f(0, 10, 3));
    Rigidbody2D& body = BodyOf(object);
    body.SetInterpolation(kInterpolate);
    // Two steps are needed to have two poses to blend; the transform read after each is the
    // reference for the cases below.
    Step();
    const Vector3f before = TransformOf(object).GetPosition();
    Step();
    const Vector3f after = TransformOf(object).GetPosition();
    // Without a fall between the steps every share would give the same height and the cases would
    // prove nothing.
    ASSERT_LT(after.y, before.y);

    struct Case
    {
        float elapsed;
        float share;
    };
    // The share is elapsed / 0.02 held within 0..1: 0.01 gives 0.5, 0.05 would give 2.5 and stays
    // at 1, -0.01 stays at 0.
    for (const Case& c : {Case{0.01f, 0.5f}, Case{0.02f, 1.0f}, Case{0.05f, 1.0f}, Case{-0.01f, 0.0f}})
    {
        GetPhysics2DManager()->InterpolateRigidbodies(c.elapsed, 0.02f);
        const Vector3f position = TransformOf(object).GetPosition();
        EXPECT_NEAR(position.y, before.y + (after.y - before.y) * c.share, 1e-5f) << c.elapsed;
        EXPECT_FLOAT_EQ(position.z, 3.0f);
    }
    // The transform's own writes by the manager do not teleport the body.
    EXPECT_NEAR(Box2DLayer::GetPosition(*body.GetBody()).y, after.y, 1e-6f);
}

TEST_F(Physics2DManagerTest, ExtrapolationRunsAheadAtTheBodysVelocities)
{
    Kolvi::GameObject& object = Make("Spinner", {"Transform", "Rigidbody2D"});
    Rigidbody2D& body = BodyOf(object);
    body.SetInterpolation(kExtrapolate);
    body.SetGravityScale(0.0f);
    Box2DLayer::SetAngularVelocity(*body.GetBody(), 90.0f * kDeg2Rad);
    Box2DLayer::SetLinearVelocity(*body.GetBody(), Vector2f(2.0f, 0.0f));
    // The first step lists the body; from the second its poses are valid.
    Step(2);
    const Quaternionf current = TransformOf(object).GetRotation();
    const Vector3f position = TransformOf(object).GetPosition();
    // The speed is read back after the steps, as it need not be exactly the 90 degrees per second
    // that were set.
    const float speed = body.GetAngularVelocity();
    ASSERT_NEAR(speed, 90.0f, 0.2f);
    GetPhysics2DManager()->InterpolateRigidbodies(0.01f, 0.02f);
    // The body has turned by a few degrees only, so the difference of the two angles does not
    // cross the jump at a half turn. At 90 degrees per second, 0.01 s adds about 0.9 degrees.
    const float turned = ZAngleOfRotation(TransformOf(object).GetRotation()) - ZAngleOfRotation(current);
    EXPECT_NEAR(turned * kRad2Deg, speed * 0.01f, 1e-3f);
    EXPECT_NEAR(TransformOf(object).GetPosition().x, position.x + body.GetVelocity().x * 0.01f, 1e-5f);
}

TEST_F(Physics2DManagerTest, WithoutInterpolatingBodiesTheFrameHookTouchesNoTransform)
{
    Kolvi::GameObject& object = Make("Plain", {"Transform", "Rigidbody2D"});
    Step();
    // A head that is not linked is an empty list.
    ASSERT_FALSE(GetPhysics2DManager()->GetInterpolationList().IsLinked());
    TransformOf(object).SetPositionWithoutNotification(Vector3f(5.0f, 5.0f, 5.0f));
    GetPhysics2DManager()->InterpolateRigidbodies(0.01f, 0.02f);
    // The body is still elsewhere, so any write by the interpolation would move the transform off
    // (5, 5, 5).
    EXPECT_EQ(TransformOf(object).GetPosition(), Vector3f(5.0f, 5.0f, 5.0f));
}

TEST_F(Physics2DManagerTest, TheHooksStepWithTheTimeManagersFixedStep)
{
    FakeClock clock(10.0);
    FakeMachineClock machineClock(clock);
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    // The hooks take no arguments, so the step length has to come from the manager in this slot.
    SetManagerAt(kTimeManagerSlot, time);
    time->SetFixedDeltaTime(0.05f);
    Kolvi::GameObject& ball = Make("Ball", {"Transform", "Rigidbody2D"});
    BodyOf(ball).SetInterpolation(kInterpolate);
    // The fixed step runs ahead of the interpolation, since the step is what puts the body on the
    // interpolation list.
    GetPlayerLoopHooks().Physics2DFixedUpdate();
    // One step of 0.05 s under gravity: v = g t.
    EXPECT_NEAR(BodyOf(ball).GetVelocity().y, -9.81f * 0.05f, 1e-4f);
    GetPlayerLoopHooks().Physics2DInterpolation();
    // After a single step there is no earlier pose to blend from, so the transform stays on the
    // body.
    ExpectTransformOnBody(ball);
    // The slot is emptied before the destroy, so that nothing can reach the dead manager through
    // it.
    SetManagerAt(kTimeManagerSlot, nullptr);
    Object::DestroySingle(time);
}

TEST_F(Physics2DManagerTest, AScriptMoveTeleportsTheBody)
{
    Kolvi::GameObject& object = Make("Moved", {"Transform", "Rigidbody2D"});
    Rigidbody2D& body = BodyOf(object);
    TransformOf(object).SetPosition(Vector3f(3.0f, -2.0f, 0.0f));
    // No step runs in between: SetPosition notifies the rigidbody, which moves its body at once.
    EXPECT_EQ(Box2DLayer::GetPosition(*body.GetBody()), Vector2f(3.0f, -2.0f));
    TransformOf(object).SetLocalRotation(RotationAboutZ(0.5f));
    EXPECT_NEAR(Box2DLayer::GetAngle(*body.GetBody()), 0.5f, 1e-5f);
}

// The switch works on the message table by class, not on single objects, so the table is asked
// directly for every collider class listed.
TEST_F(Physics2DManagerTest, TheColliderClassesMissTransformMessagesOnlyWhileTheSwitchIsOff)
{
    const MessageTable& table = *GetMessageTable();
    const int32_t colliders[] = {kClassID_BoxCollider2D, kClassID_CircleCollider2D, kClassID_EdgeCollider2D,
                                 kClassID_PolygonCollider2D};
    Physics2DManager& manager = *GetPhysics2DManager();
    manager.SetColliderTransformMessagesEnabled(false);
    EXPECT_FALSE(manager.GetTransformMessagesEnabled());
    for (const int32_t classID : colliders)
        EXPECT_FALSE(table.IsSupported(classID, kOnTransformChanged.messageID)) << classID;
    // The rigidbody's own message has to stay on, as the switch covers colliders alone.
    EXPECT_TRUE(table.IsSupported(Rigidbody2D::kClassID, kOnTransformChanged.messageID));
    // Switching back on also matters beyond this test, because the table is shared and later tests
    // would otherwise run with deaf colliders.
    manager.SetColliderTransformMessagesEnabled(true);
    for (const int32_t classID : colliders)
        EXPECT_TRUE(table.IsSupported(classID, kOnTransformChanged.messageID)) << classID;
    // A step and an interpolation leave every switch on.
    Kolvi::GameObject& object = Make("Falling", {"Transform", "Rigidbody2D", "BoxCollider2D"});
    BodyOf(object).SetInterpolation(kInterpolate);
    Step(2);
    manager.InterpolateRigidbodies(0.01f, 0.02f);
    EXPECT_TRUE(manager.GetTransformMessagesEnabled());
    EXPECT_TRUE(table.IsSupported(kClassID_BoxCollider2D, kOnTransformChanged.messageID));
    EXPECT_TRUE(table.IsSupported(Rigidbody2D::kClassID, kOnTransformChanged.messageID));
}
