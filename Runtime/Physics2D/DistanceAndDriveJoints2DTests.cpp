/*
 * Exercises the distance, spring, relative, target and friction joints on live bodies. Most tests
 * build a body with its joint, change settings, call ReCreate so that a new Box2D joint takes them
 * up, and then read that joint's limits or step the world and watch the motion. Expected numbers
 * follow from the starting poses, so moving a body's start position means working them out again.
 */
#include <cmath>
#include <string>

#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DJoints.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/FrictionJoint2D.h"
#include "Runtime/Physics2D/Joint2DTestSupport.h"
#include "Runtime/Physics2D/RelativeJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/TargetJoint2D.h"

namespace
{
using DistanceAndDriveJoints2DTest = Physics2DTest;



// Ignores z. It equals the joint's length in tests whose connected anchor lies at the origin and
// whose own anchor is the body's position.
float DistanceFromOrigin(const Kolvi::GameObject& object)
{
    const Vector3f p = object.QueryTransform()->GetPosition();
    return std::sqrt(p.x * p.x + p.y * p.y);
}
} // namespace

TEST_F(DistanceAndDriveJoints2DTest, ADistanceJointMeasuresItsDistanceToTheConnectedAnchor)
{
    // The connected anchor (0, 0) on the ground: the distance to the origin.
    DistanceJoint2D& measured = JointedBody<DistanceJoint2D>("Measured", Vector3f(3.0f, 4.0f, 0.0f));
    ASSERT_NE(measured.GetLiveJoint(), nullptr);
    EXPECT_NEAR(measured.GetDistance(), 5.0f, 1e-5f);
    // A rigid joint has equal limits, so the length can neither shrink nor grow.
    EXPECT_FLOAT_EQ(Box2DLayer::GetDistanceMinLength(*measured.GetLiveJoint()), 5.0f);
    EXPECT_FLOAT_EQ(Box2DLayer::GetDistanceMaxLength(*measured.GetLiveJoint()), 5.0f);

    // Both measured: the anchors meet, and the shortest distance is kept.
    DistanceJoint2D& both = JointedBody<DistanceJoint2D>("Both", Vector3f(3.0f, 4.0f, 0.0f));
    both.SetAutoConfigureConnectedAnchor(true);
    // The setters of the distance joint only store values; the live joint keeps its old ones until
    // it is made again.
    both.ReCreate(false);
    EXPECT_FLOAT_EQ(both.GetDistance(), 0.005f);
}

TEST_F(DistanceAndDriveJoints2DTest, ARopeLetsTheBodyCloserButNeverFarther)
{
    DistanceJoint2D& rope = JointedBody<DistanceJoint2D>("Rope", Vector3f(0.0f, -2.0f, 0.0f), true);
    rope.SetMaxDistanceOnly(true);
    rope.ReCreate(false);
    ASSERT_NE(rope.GetLiveJoint(), nullptr);
    EXPECT_NEAR(Box2DLayer::GetDistanceMaxLength(*rope.GetLiveJoint()), 2.0f, 1e-5f);
    // A rope differs from the rigid joint in its lower limit alone, which drops to the smallest
    // distance while the upper one stays at the measured 2.
    EXPECT_LE(Box2DLayer::GetDistanceMinLength(*rope.GetLiveJoint()), 0.005f + 1e-6f);

    // Thrown up towards the anchor it moves closer freely; falling back it stops at the rope's length.
    Rigidbody2D& body = BodyOf(rope.GetGameObject());
    // The 1 selects an impulse: on a mass of 1 it gives a speed of 4 at once. Under gravity of
    // about 9.8 that rises some 0.8, to about 1.2 from the anchor, well inside the 1.5 checked
    // below.
    body.AddForce(Vector2f(0.0f, 4.0f), 1);
    float closest = 2.0f;
    float farthest = 0.0f;
    for (int i = 0; i < 150; ++i)
    {
        Step();
        closest = std::min(closest, DistanceFromOrigin(rope.GetGameObject()));
        farthest = std::max(farthest, DistanceFromOrigin(rope.GetGameObject()));
    }
    EXPECT_LT(closest, 1.5f);
    // The solver may overshoot the limit a little, hence 0.02 beyond the length of 2.
    EXPECT_LT(farthest, 2.02f);
}

TEST_F(DistanceAndDriveJoints2DTest, ASpringKeepsItsFrequencyWhenTheMassChanges)
{
    // 2 Hz about a rest length of 1 on a weightless body pulled 0.5 out, over 5 s: the frequency
    // from the first and last crossing of the rest length, in steps of 5 ms.
    constexpr float kStep = 0.005f;
    // With a fixed stiffness, four times the mass would halve the frequency to 1 Hz. Both masses
    // must give 2 Hz, although the mass is set after the joint was made.
    for (const float mass : {1.0f, 4.0f})
    {
        SCOPED_TRACE(mass);
        SpringJoint2D& spring = JointedBody<SpringJoint2D>("Spring", Vector3f(1.5f, 0.0f, 0.0f));
        // Otherwise making the joint would measure 1.5 as the rest length, and the spring would
        // start without any stretch.
        spring.SetAutoConfigureDistance(false);
        spring.SetDistance(1.0f);
        spring.SetFrequency(2.0f);
        spring.ReCreate(false);
        BodyOf(spring.GetGameObject()).SetMass(mass);
        int crossings = 0;
        float first = 0.0f;
        float last = 0.0f;
        // The starting stretch: position 1.5 less the rest length 1.
        float previous = 0.5f;
        for (int i = 1; i <= 1000; ++i)
        {
            GetPhysics2DManager()->Step(kStep);
            const float stretch = TransformOf(spring.GetGameObject()).GetPosition().x - 1.0f;
            // A change of sign marks a crossing between two samples. With 0.01 at step 24 and
            // -0.03 at step 25, the line crosses zero at 25 - 0.75 = 24.25 steps, or 0.12125 s.
            if ((stretch < 0.0f) != (previous < 0.0f))
            {
                // Where the line between the two samples crosses zero.
                const float at = (float(i) - stretch / (stretch - previous)) * kStep;
                first = crossings == 0 ? at : first;
                last = at;
                ++crossings;
            }
            previous = stretch;
        }
        // One crossing spans no time, and the division below would be by zero.
        ASSERT_GE(crossings, 2);
        // Neighbouring crossings lie half a period apart. At 2 Hz about 20 crossings fit into 5 s:
        // 19 half periods over 4.75 s give 19 / 9.5 = 2.
        const float frequency = float(crossings - 1) / (2.0f * (last - first));
        EXPECT_NEAR(frequency, 2.0f, 0.1f);
        // The next mass starts from the same place and must not meet this body.
        DestroyGameObjectHierarchy(spring.GetGameObject());
    }
}

TEST_F(DistanceAndDriveJoints2DTest, ASpringOfFrequencyZeroIsRigid)
{
    SpringJoint2D& spring = JointedBody<SpringJoint2D>("Stiff", Vector3f(0.0f, -1.0f, 0.0f), true);
    spring.SetFrequency(0.0f);
    spring.ReCreate(false);
    ASSERT_NE(spring.GetLiveJoint(), nullptr);
    EXPECT_FLOAT_EQ(Box2DLayer::GetDistanceMaxLength(*spring.GetLiveJoint()), 1.0f);
    Step(50);
    // A soft spring would sag under the body's weight; a rigid one holds the length of 1.
    EXPECT_NEAR(DistanceFromOrigin(spring.GetGameObject()), 1.0f, 0.01f);
}

TEST_F(DistanceAndDriveJoints2DTest, ARelativeJointMeasuresItsOffsetsFromTheBodies)
{
    RelativeJoint2D& relative = JointedBody<RelativeJoint2D>("Driver", Vector3f(1.0f, 1.0f, 0.0f));
    Kolvi::GameObject& other = Make("Driven", {"Transform", "Rigidbody2D"}, Vector3f(3.0f, 1.0f, 0.0f));
    // Half angles again: 0.25 in the sine and cosine is a turn of 0.5 radians.
    TransformOf(other).SetRotation(Quaternionf(0.0f, 0.0f, std::sin(0.25f), std::cos(0.25f)));
    relative.SetConnectedBody(&BodyOf(other));
    relative.ReCreate(false);
    ASSERT_NE(relative.GetLiveJoint(), nullptr);
    // The offset runs from the joint's own body to the connected one: 3 - 1 = 2 in x and 1 - 1 = 0
    // in y. The angle is in radians.
    EXPECT_NEAR(relative.GetLinearOffset().x, 2.0f, 1e-5f);
    EXPECT_NEAR(relative.GetLinearOffset().y, 0.0f, 1e-5f);
    EXPECT_NEAR(relative.GetAngularOffset(), 0.5f, 1e-5f);
    EXPECT_NEAR(Box2DLayer::GetMotorAngularOffset(*relative.GetLiveJoint()), 0.5f, 1e-5f);
}

TEST_F(DistanceAndDriveJoints2DTest, ATargetJointHoldsItsBodyWhereItIsAndFollowsItWhenMadeAgain)
{
    Kolvi::GameObject& object =
        Make("Held", {"Transform", "Rigidbody2D", "BoxCollider2D"}, Vector3f(2.0f, 3.0f, 0.0f));
    TargetJoint2D& target = AddAtRunTime<TargetJoint2D>(object);
    // Added at run time, the joint is live at once, without a call to ReCreate.
    ASSERT_NE(target.GetLiveJoint(), nullptr);
    EXPECT_EQ(target.GetTarget(), Vector2f(2.0f, 3.0f));
    EXPECT_EQ(Box2DLayer::GetJointBodyB(*target.GetLiveJoint()), BodyOf(object).GetBody());
    Step(100);
    // The hold is elastic, so the body may settle somewhat below its target.
    EXPECT_NEAR(TransformOf(object).GetPosition().y, 3.0f, 0.5f);
    EXPECT_GT(TransformOf(object).GetPosition().y, 2.0f);

    // Moved and made again: the target follows.
    TransformOf(object).SetPosition(Vector3f(-1.0f, 0.0f, 0.0f));
    target.ReCreate(false);
    EXPECT_EQ(target.GetTarget(), Vector2f(-1.0f, 0.0f));
    // A stored target counts only without the measurement.
    target.SetAutoConfigureTarget(false);
    target.SetTarget(Vector2f(5.0f, 5.0f));
    target.ReCreate(false);
    EXPECT_EQ(Box2DLayer::GetMouseTarget(*target.GetLiveJoint()), Vector2f(5.0f, 5.0f));

    // A connected body is never kept.
    Kolvi::GameObject& other = Make("Other", {"Transform", "Rigidbody2D"});
    target.SetConnectedBody(&BodyOf(other));
    target.SetEnableCollision(false);
    target.ReCreate(false);
    // Making the joint again clears the connected body and turns collision back on, whatever was
    // set before.
    EXPECT_EQ(target.GetConnectedRigidbody(), nullptr);
    EXPECT_TRUE(target.GetEnableCollision());
}

TEST_F(DistanceAndDriveJoints2DTest, AFrictionJointSlowsTheRelativeMotion)
{
    FrictionJoint2D& friction = JointedBody<FrictionJoint2D>("Sliding", Vector3f::zero);
    friction.SetMaxForce(5.0f);
    friction.ReCreate(false);
    Rigidbody2D& body = BodyOf(friction.GetGameObject());
    body.AddForce(Vector2f(2.0f, 0.0f), 1);
    // Mass 1: a force of 5 takes 2 of speed away in 0.4 s.
    Step(15);
    // At 0.02 s a step, 15 steps take 1.5 of the speed away and leave about 0.5; the next 10 pass
    // the 0.4 s mark, and friction must then hold the body still, not push it backwards.
    EXPECT_GT(body.GetVelocity().x, 0.0f);
    Step(10);
    EXPECT_NEAR(body.GetVelocity().x, 0.0f, 1e-3f);
}
