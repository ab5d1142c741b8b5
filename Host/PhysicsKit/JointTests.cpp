/*
 * Runs small scenes step by step and checks what the joints do to real bodies: where they end, how
 * fast they turn, what force is read back and when a joint breaks. The helpers build a frame
 * turned about an axis and split a rotation into its turn about an axis and its lean off it, so a
 * hinge or cone can be judged by angles. Each test first sets a joint's values, then steps the
 * scene, then reads poses or forces, because the settings act through a constraint made before a
 * step. Expected numbers follow from the geometry and the masses, with slack for an iterative
 * solver.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Host/PhysicsKit/Geometry.h"
#include "Host/PhysicsKit/Joint.h"
#include "Host/PhysicsKit/KitTestSupport.h"

using namespace physicskit;

namespace
{
constexpr float kPi = 3.1415927f;

Transform Turned(float x, float y, float z, const Vec3& axis, float angle)
{
    // A unit quaternion carries the sine and cosine of half the angle, so the axis must have
    // length one. A quarter turn about Z gives (0, 0, 0.7071, 0.7071), which takes X onto Y.
    const float s = std::sin(angle * 0.5f);
    return {{x, y, z}, {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)}};
}

// The turn of a rotation about a unit axis, and how far its own axis leans off it.
float TurnAbout(const Quat& q, const Vec3& axis)
{
    // Projecting the vector part on the axis leaves the half-angle's sine there. For (0, 0.3827,
    // 0, 0.9239) about Y this gives 2 * atan2(0.3827, 0.9239), or 45 degrees. The sign follows the
    // axis, and the result is not wrapped into half a turn.
    const float along = q.x * axis.x + q.y * axis.y + q.z * axis.z;
    return 2.0f * std::atan2(along, q.w);
}
float OffAxisLean(const Quat& q, const Vec3& axis)
{
    const float along = q.x * axis.x + q.y * axis.y + q.z * axis.z;
    // Rounding can make the difference slightly negative when the turn is wholly about the axis;
    // the clamp keeps the root from giving NaN.
    const float off = std::sqrt(std::max(0.0f, q.x * q.x + q.y * q.y + q.z * q.z - along * along));
    // Neither argument is negative, so the lean lies between 0 and pi and is the same for q and
    // -q.
    return 2.0f * std::atan2(off, std::sqrt(q.w * q.w + along * along));
}

float Distance(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class BreakRecorder : public SimulationEventCallback
{
public:
    void onContact(const ContactPair*, uint32_t) override {}
    void onTrigger(const TriggerPair*, uint32_t) override {}
    void onConstraintBreak(const ConstraintInfo* constraints, uint32_t count) override
    {
        for (uint32_t index = 0; index < count; ++index)
        {
            Vec3 linear, angular;
            constraints[index].joint->getConstraintForce(linear, angular);
            // The force's magnitude is stored with the report, so a test can check it after later
            // steps.
            breaks.push_back({constraints[index].joint, constraints[index].externalReference,
                              std::sqrt(linear.x * linear.x + linear.y * linear.y + linear.z * linear.z)});
        }
    }
    struct Break
    {
        Joint* joint;
        void* userData;
        float force;
    };
    // Adds up over the whole test and is never cleared, so its size also shows a break reported
    // twice.
    std::vector<Break> breaks;
};

class JointTest : public KitSceneTest
{
protected:
    // A door of 1 x 2 x 0.1 m (10 kg) hinged to the world about the vertical at its left edge,
    // gravity off so only the test's torque and the joint act.
    RevoluteJoint* HangDoor(RigidDynamic*& door)
    {
        m_Scene->setGravity({});
        door = AddDynamic(At(0.5f, 1, 0), BoxGeometry{{0.5f, 1, 0.05f}});
        door->setMass(10);
        // The kit's revolute axis is the frames' X: turned onto the world's Y.
        const Transform onDoor = Turned(-0.5f, 0, 0, {0, 0, 1}, kPi / 2);
        // Both frames start at the same place: the door's centre (0.5, 1, 0) plus (-0.5, 0, 0) is
        // (0, 1, 0). The joint therefore starts at angle zero with no gap to close.
        const Transform inWorld = Turned(0, 1, 0, {0, 0, 1}, kPi / 2);
        return CreateJoint<RevoluteJoint>(*m_Physics, door, onDoor, nullptr, inWorld);
    }
};
} // namespace

TEST_F(JointTest, ATorquedDoorTurnsOnlyAboutItsHinge)
{
    RigidDynamic* door = nullptr;
    ASSERT_NE(HangDoor(door), nullptr);
    for (int step = 0; step < 100; ++step)
    {
        // About the hinge and across it: only the first may turn the door.
        door->addTorque({3, 5, 5});
        Step();
    }
    const Transform pose = door->getGlobalPose();
    EXPECT_LT(OffAxisLean(pose.q, {0, 1, 0}), 1.0f * kPi / 180);
    // Guards against passing with a door that is simply stuck; the sign does not matter here.
    EXPECT_GT(std::fabs(TurnAbout(pose.q, {0, 1, 0})), 0.5f);
    // The hinge edge stays where it was.
    const float turn = TurnAbout(pose.q, {0, 1, 0});
    // The centre lies half a metre from the hinge. A turn t about Y takes (0.5, 0, 0) to (0.5 cos
    // t, 0, -0.5 sin t), so at 90 degrees it would be at z = -0.5.
    EXPECT_NEAR(pose.p.x, 0.5f * std::cos(turn), 0.01f);
    EXPECT_NEAR(pose.p.z, -0.5f * std::sin(turn), 0.01f);
}

TEST_F(JointTest, LimitsHoldTheDoorAndTheDriveTurnsItAtItsRate)
{
    struct Case
    {
        const char* name;
        float torque;
        bool drive;
        // The angle of actor 1 (the world) relative to the door at the end, or its rate.
        float expectedAngle;
        float expectedRate;
    };
    // The door is actor 0 and the world actor 1, so a negative torque on the door raises the
    // joint's angle towards the upper limit. NAN marks the angle that the driven case does not
    // compare.
    const Case cases[] = {
        {"pushed against the upper limit", -50, false, 45, 0},
        {"pushed against the lower limit", 50, false, -45, 0},
        {"driven at 90 degrees a second", 0, true, NAN, 90},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RigidDynamic* door = nullptr;
        RevoluteJoint* joint = HangDoor(door);
        if (c.drive)
        {
            joint->setDriveVelocity(c.expectedRate * kPi / 180);
            joint->setDriveForceLimit(1000);
            joint->setRevoluteJointFlag(kRevoluteDriveEnabled, true);
        }
        else
        {
            JointAngularLimitPair limit;
            limit.lower = -kPi / 4;
            limit.upper = kPi / 4;
            joint->setLimit(limit);
            joint->setRevoluteJointFlag(kRevoluteLimitEnabled, true);
        }
        for (int step = 0; step < 100; ++step)
        {
            door->addTorque({0, c.torque, 0});
            Step();
        }
        // The door's turn about the world's Y is minus the joint's angle (the world relative to it).
        if (c.drive)
            EXPECT_NEAR(-door->getAngularVelocity().y * 180 / kPi, c.expectedRate, 5.0f);
        else
            EXPECT_NEAR(-TurnAbout(door->getGlobalPose().q, {0, 1, 0}) * 180 / kPi, c.expectedAngle, 2.0f);
        // The next case hangs its door at the same spot, so both must go. Releasing the door first
        // would leave the joint with the world at both ends for a moment.
        joint->release();
        door->release();
    }
}

TEST_F(JointTest, AFixedJointHoldsTwoBodiesAndABallJointItsSwingCone)
{
    // A fixed pair hung from a static beam: the upper body on the beam, the lower one a metre
    // below on the upper one.
    RigidStatic* beam = AddStaticBox(At(0, 5, 0), {0.1f, 0.1f, 0.1f});
    RigidDynamic* upper = AddDynamic(At(0, 4, 0), BoxGeometry{{0.1f, 0.1f, 0.1f}});
    RigidDynamic* lower = AddDynamic(At(0, 3, 0), BoxGeometry{{0.1f, 0.1f, 0.1f}});
    upper->setMass(1);
    lower->setMass(1);
    // The lower body's frame lies a metre above its centre, at (0, 4, 0), which is the upper
    // body's centre. The next joint likewise meets the beam at (0, 5, 0), so neither starts with
    // an error.
    ASSERT_NE(CreateJoint<FixedJoint>(*m_Physics, upper, At(0, 0, 0), lower, At(0, 1, 0)), nullptr);
    ASSERT_NE(CreateJoint<FixedJoint>(*m_Physics, upper, At(0, 1, 0), beam, At(0, 0, 0)), nullptr);

    // The rod hangs from a point with its twist axis (the frames' X) down; it is kicked sideways.
    RigidDynamic* rod = AddDynamic(At(5, 4, 0), BoxGeometry{{0.05f, 0.5f, 0.05f}});
    // A turn of -90 degrees about Z points X down. The pivot is the rod's top end: centre height 4
    // plus 0.5 gives the 4.5 of the world frame.
    const Transform down = Turned(0, 0.5f, 0, {0, 0, 1}, -kPi / 2);
    D6Joint* ball = CreateJoint<D6Joint>(*m_Physics, rod, down, nullptr, Turned(5, 4.5f, 0, {0, 0, 1}, -kPi / 2));
    ASSERT_NE(ball, nullptr);
    // The linear axes keep their initial lock, which makes this a ball joint. With all three
    // angular axes limited and no drive set, it is simulated as a cone-twist.
    for (D6Axis axis : {kD6Twist, kD6Swing1, kD6Swing2})
        ball->setMotion(axis, kD6Limited);
    JointLimitCone cone;
    cone.yAngle = cone.zAngle = 40 * kPi / 180;
    ball->setSwingLimit(cone);
    // Enough to reach the cone: with gravity of 9.81 and no damping, the pinned rod would
    // otherwise swing to roughly 46 degrees.
    rod->setLinearVelocity({2, 0, 0});

    float largestSwing = 0;
    for (int step = 0; step < 100; ++step)
    {
        Step();
        EXPECT_LT(Distance(lower->getGlobalPose().p, {0, 3, 0}), 0.01f);
        // The rod swings back, so the peak is kept rather than the last angle.
        largestSwing = std::max(largestSwing, OffAxisLean(rod->getGlobalPose().q, {0, 1, 0}));
    }
    EXPECT_NEAR(upper->getGlobalPose().p.y, 4, 0.01f);
    EXPECT_LT(largestSwing * 180 / kPi, 42.0f);
    // The lower bound proves that the kick brought the rod near its 40 degree limit; without it a
    // rod that hardly moved would pass.
    EXPECT_GT(largestSwing * 180 / kPi, 30.0f);
}

TEST_F(JointTest, ADistanceJointBetweenTwoBodiesSettlesInsideItsRange)
{
    m_Scene->setGravity({});
    RigidDynamic* a = AddDynamic(At(0, 0, 0), SphereGeometry{0.1f});
    RigidDynamic* b = AddDynamic(At(3, 0, 0), SphereGeometry{0.1f});
    DistanceJoint* joint = CreateJoint<DistanceJoint>(*m_Physics, a, At(0, 0, 0), b, At(0, 0, 0));
    ASSERT_NE(joint, nullptr);
    joint->setMinDistance(1);
    joint->setMaxDistance(2);
    joint->setStiffness(50);
    joint->setDamping(5);
    joint->setDistanceJointFlags(kDistanceMaxEnabled | kDistanceMinEnabled | kDistanceSpringEnabled);
    // Measured from the poses alone, so it is right before any step has made a constraint.
    EXPECT_FLOAT_EQ(joint->getDistance(), 3);
    Step(250);
    EXPECT_GE(joint->getDistance(), 1 - joint->getTolerance());
    EXPECT_LE(joint->getDistance(), 2 + joint->getTolerance() + 0.02f);
    // Without the spring the maximum is a hard stop.
    b->setGlobalPose(At(4, 0, 0));
    // The call replaces the whole set of flags, so the minimum and the spring are both switched
    // off.
    joint->setDistanceJointFlags(kDistanceMaxEnabled);
    b->setLinearVelocity({5, 0, 0});
    Step(5);
    EXPECT_LE(joint->getDistance(), 2 + joint->getTolerance() + 0.05f);
}

TEST_F(JointTest, AJointBreaksOnceAboveItsForceAndNeverAtTheLargestFloat)
{
    BreakRecorder recorder;
    m_Scene->setSimulationEventCallback(&recorder);
    RigidDynamic* heavy = AddDynamic(At(0, 2, 0), BoxGeometry{{0.2f, 0.2f, 0.2f}});
    heavy->setMass(10);
    RigidDynamic* kept = AddDynamic(At(3, 2, 0), BoxGeometry{{0.2f, 0.2f, 0.2f}});
    kept->setMass(10);
    FixedJoint* breaking = CreateJoint<FixedJoint>(*m_Physics, heavy, At(0, 0, 0), nullptr, At(0, 2, 0));
    FixedJoint* holding = CreateJoint<FixedJoint>(*m_Physics, kept, At(0, 0, 0), nullptr, At(3, 2, 0));
    int marker = 0;
    breaking->userData = &marker;
    // Holding 10 kg takes about 98.1 N, well above 50, so the first step must break it. The torque
    // threshold stays out of play.
    breaking->setBreakForce(50, kMaxFloat);
    float force = 0, torque = 0;
    holding->getBreakForce(force, torque);
    EXPECT_EQ(force, kMaxFloat);
    EXPECT_EQ(torque, kMaxFloat);

    Step();
    ASSERT_EQ(recorder.breaks.size(), 1u);
    EXPECT_EQ(recorder.breaks[0].joint, breaking);
    EXPECT_EQ(recorder.breaks[0].userData, &marker);
    EXPECT_NEAR(recorder.breaks[0].force, 98.1f, 15.0f);
    EXPECT_TRUE(breaking->getConstraintFlags() & kConstraintBroken);
    Step(50);
    // Fifty more steps add no second report for the broken joint.
    EXPECT_EQ(recorder.breaks.size(), 1u);
    EXPECT_LT(heavy->getGlobalPose().p.y, 0);
    EXPECT_NEAR(kept->getGlobalPose().p.y, 2, 0.01f);
    Vec3 linear, angular;
    holding->getConstraintForce(linear, angular);
    // The joint carries the body: its force on actor 0 points up.
    EXPECT_NEAR(linear.y, 98.1f, 1.0f);
}

TEST_F(JointTest, BadValuesAreRefusedWithOneReportAndTheOldOnesKept)
{
    RigidDynamic* body = AddDynamic(At(0, 0, 0), SphereGeometry{0.5f});
    EXPECT_EQ(CreateJoint<FixedJoint>(*m_Physics, nullptr, At(0, 0, 0), nullptr, At(0, 0, 0)), nullptr);
    EXPECT_EQ(CreateJoint<FixedJoint>(*m_Physics, body, At(0, 0, 0), body, At(0, 0, 0)), nullptr);
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 2u);

    DistanceJoint* joint = CreateJoint<DistanceJoint>(*m_Physics, body, At(0, 1, 0), nullptr, At(0, 0, 0));
    ASSERT_NE(joint, nullptr);
    joint->setLocalPose(0, At(NAN, 0, 0));
    joint->setMaxDistance(NAN);
    joint->setStiffness(-1);
    joint->setBreakForce(NAN, 1);
    // Two refused creations and four refused setters, one report each.
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 6u);
    EXPECT_EQ(joint->getLocalPose(0), At(0, 1, 0));
    EXPECT_EQ(joint->getMaxDistance(), 0);
    EXPECT_EQ(joint->getStiffness(), 0);
    float force = 0, torque = 0;
    joint->getBreakForce(force, torque);
    EXPECT_EQ(force, kMaxFloat);
}

TEST_F(JointTest, AnActorThatGoesLeavesItsJointsToTheWorld)
{
    RigidDynamic* a = AddDynamic(At(0, 2, 0), SphereGeometry{0.2f});
    RigidDynamic* b = AddDynamic(At(1, 2, 0), SphereGeometry{0.2f});
    FixedJoint* joint = CreateJoint<FixedJoint>(*m_Physics, a, At(0, 0, 0), b, At(-1, 0, 0));
    Step(2);
    b->release();
    RigidActor* actors[2] = {};
    joint->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], a);
    EXPECT_EQ(actors[1], nullptr);
    // Now held by the world at its second frame (Bullet closes a fifth of the gap a step).
    Step(40);
    // The old frame (-1, 0, 0) is now read in world space, about 2.24 m from the body's start.
    // Closing a fifth per step leaves 0.8 to the 40th of that, about 0.3 mm.
    EXPECT_NEAR(Distance(a->getGlobalPose().p, {-1, 0, 0}), 0, 0.01f);
    m_Scene->removeActor(*a);
    Step(1);
    // Taking the actor out of the scene does not end the joint; it still counts in the physics
    // object.
    EXPECT_EQ(m_Physics->getNbJoints(), 1u);
}
