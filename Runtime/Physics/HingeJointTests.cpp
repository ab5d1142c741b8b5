/*
 * Checks the hinge in two ways: by reading back what the kit joint received, and by running fixed
 * steps and measuring how the bodies move. Most tests start from the fixture's door and change it
 * through the setters, each of which replaces the kit joint, so a kit pointer must be fetched
 * after the last setter. Angles are written in degrees and converted where the kit or a body
 * reports radians.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Core/Math/MathUtility.h"

#include "Host/PhysicsKit/Joint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"

namespace
{

// Limits as an older build stored them: a bounce per end and no bounciness.
struct OlderJointLimits
{
    static const char* GetTypeString() { return "JointLimits"; }
    // The two bounces differ so that the test can tell which one is taken.
    float min = -10, max = 10, minBounce = 0.3f, maxBounce = 0.6f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(minBounce, "minBounce");
        transfer.Transfer(maxBounce, "maxBounce");
    }
};
// Stores nothing but the limits, so the hinge's other fields are absent from the data being read.
struct OlderHinge
{
    static constexpr const char* kClassName = "HingeJoint";
    OlderJointLimits limits;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limits, "m_Limits");
    }
};

// Fixture that builds doors, advances the simulation and measures a turn about Y.
class HingeJointTest : public PhysicsTimedTest
{
protected:
    // A door of 1 x 2 x 0.1 m (10 kg) whose hinge is its left edge, about the world's Y.
    Kolvi::HingeJoint& Door(const char* name, const Vector3f& at = Vector3f(0.5f, 1, 0))
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "BoxCollider", "Rigidbody"});
        object.QueryTransform()->SetPosition(at);
        object.QueryComponent<BoxCollider>()->SetSize(Vector3f(1, 2, 0.1f));
        object.QueryComponent<Rigidbody>()->SetMass(10);
        std::string error;
        // Attached after the Rigidbody, since a joint without one on its object creates nothing in
        // the kit.
        auto& hinge = *static_cast<Kolvi::HingeJoint*>(
            ProduceAndAttachComponent(object, Kolvi::HingeJoint::kClassID, error));
        // Half the width to the left of the centre: with the default position the hinge line is at
        // x = 0.5 - 0.5 = 0.
        hinge.SetAnchor(Vector3f(-0.5f, 0, 0));
        hinge.SetAxis(Vector3f(0, 1, 0));
        return hinge;
    }
    void FixedSteps(int count)
    {
        for (int step = 0; step < count; ++step)
            m_Manager->FixedUpdate();
    }
    // Valid for a turn about Y alone, where y and w are the sine and cosine of half the angle:
    // 0.383 and 0.924 give 45 degrees.
    static float TurnAboutY(const Quaternionf& q) { return 2.0f * std::atan2(q.y, q.w) * 180.0f / kPI; }
};
} // namespace

// One hinge goes through all cases in turn, so each case also replaces the kit joint left by the
// one before.
TEST_F(HingeJointTest, TheSettingsReachTheKitAsRevoluteOrSixDegreeJoints)
{
    Kolvi::HingeJoint& hinge = Door("Door");
    struct Case
    {
        const char* name;
        Kolvi::JointLimits limits;
        bool useSpring, useMotor;
        // Expected values as the kit holds them, with inverted signs.
        float lowerDegrees, upperDegrees, contactDistance;
    };
    // The first three ranges are symmetric and look the same after inversion; only the last, -30
    // to 60 expected as -60 to 30, shows the exchange of the ends. In the third, the bounciness of
    // 0.5 makes the contact distance 1e-5 although 10 was asked for.
    const Case cases[] = {
        {"wide limits stop at 177", {-200, 200, 0, 0.2f, 0}, false, false, -177, 177, 0.2f},
        {"a quarter turn: 0.1 automatic, raised to 0.2", {-45, 45, 0, 0.2f, 0}, false, false, -45, 45, 0.2f},
        {"bounciness: 1e-5", {-45, 45, 0.5f, 0.2f, 10}, false, false, -45, 45, 1e-5f},
        {"spring with motor: the motor's revolute joint", {-30, 60, 0, 0.2f, 0}, true, true, -60, 30, 0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hinge.SetUseSpring(c.useSpring);
        hinge.SetUseMotor(c.useMotor);
        hinge.SetLimits(c.limits);
        hinge.SetUseLimits(true);
        // An assertion that stops the test, because the cast below is valid only for this kind.
        ASSERT_EQ(hinge.GetKitJoint()->getKind(), physicskit::kJointRevolute);
        auto& revolute = *static_cast<physicskit::RevoluteJoint*>(hinge.GetKitJoint());
        EXPECT_NEAR(revolute.getLimit().lower, c.lowerDegrees * kPI / 180, 1e-5f);
        EXPECT_NEAR(revolute.getLimit().upper, c.upperDegrees * kPI / 180, 1e-5f);
        EXPECT_FLOAT_EQ(revolute.getLimit().contactDistance, c.contactDistance);
        EXPECT_EQ((revolute.getRevoluteJointFlags() & physicskit::kRevoluteDriveEnabled) != 0, c.useMotor);
    }

    // The spring alone with equal limits: the six-degree joint's twist is locked.
    hinge.SetUseMotor(false);
    // The last case left spring and limits on, so without the motor the spring is alone and the
    // kind changes to the six-degree joint.
    hinge.SetLimits({20, 20, 0, 0.2f, 0});
    ASSERT_EQ(hinge.GetKitJoint()->getKind(), physicskit::kJointD6);
    auto& d6 = *static_cast<physicskit::D6Joint*>(hinge.GetKitJoint());
    EXPECT_EQ(d6.getMotion(physicskit::kD6Twist), physicskit::kD6Locked);
    // Create sets only the twist's motion; the other axes must stay locked for the joint to act as
    // a hinge.
    EXPECT_EQ(d6.getMotion(physicskit::kD6X), physicskit::kD6Locked);
    EXPECT_EQ(d6.getMotion(physicskit::kD6Swing1), physicskit::kD6Locked);
}

// Covers reading the older record and then the clamping and ordering of bad values.
TEST_F(HingeJointTest, OlderLimitsTakeTheLargerBounceAndTheConsistencyCheckOrdersTheEnds)
{
    Kolvi::HingeJoint& hinge = Door("Door");
    OlderHinge stored;
    ReadCheckedFromStoredLayout(hinge, stored);
    // The larger of 0.3 and 0.6.
    EXPECT_FLOAT_EQ(hinge.GetLimits().bounciness, 0.6f);
    EXPECT_FLOAT_EQ(hinge.GetLimits().max, 10.0f);
    // The setter stores the values as given; the check that follows swaps the ends and raises the
    // bounciness from -1 to 0.
    hinge.SetLimits({30, -20, -1, 0.2f, 0});
    hinge.CheckConsistency();
    EXPECT_EQ(hinge.GetLimits().min, -20.0f);
    EXPECT_EQ(hinge.GetLimits().max, 30.0f);
    EXPECT_EQ(hinge.GetLimits().bounciness, 0.0f);
}

// Runs the simulation for a limit and for a motor, one after the other in the same scene.
TEST_F(HingeJointTest, AHangingBodySwingsToRestUnderItsLimitAndAMotorTurnsADoor)
{
    // A rod hanging from the world on a hinge about Z whose limits keep it 10 to 40 degrees off the
    // vertical, kicked the other way: it swings back and rests against the nearer limit.
    Kolvi::GameObject& rod = CreateGameObject("Rod", {"Transform", "BoxCollider", "Rigidbody"});
    rod.QueryComponent<BoxCollider>()->SetSize(Vector3f(0.1f, 1, 0.1f));
    // The drag takes the swing's energy away, so that the rod is at rest when it is measured.
    rod.QueryComponent<Rigidbody>()->SetAngularDrag(2);
    std::string error;
    auto& hinge = *static_cast<Kolvi::HingeJoint*>(ProduceAndAttachComponent(rod, Kolvi::HingeJoint::kClassID, error));
    // The rod is 1 m long, so this is its top end.
    hinge.SetAnchor(Vector3f(0, 0.5f, 0));
    hinge.SetAxis(Vector3f(0, 0, 1));
    hinge.SetLimits({10, 40, 0, 0.2f, 0});
    hinge.SetUseLimits(true);
    FixedSteps(1);
    rod.QueryComponent<Rigidbody>()->SetAngularVelocity(Vector3f(0, 0, 4));
    FixedSteps(250);
    const Quaternionf q = TransformOf(hinge).GetRotation();
    // The half-angle formula again, here for a turn about Z.
    const float angle = 2.0f * std::atan2(q.z, q.w) * 180.0f / kPI;
    // Only the size of the angle is compared, so either side of the vertical passes.
    EXPECT_NEAR(std::fabs(angle), 10.0f, 2.0f);
    EXPECT_LT(Magnitude(rod.QueryComponent<Rigidbody>()->GetAngularVelocity()), 0.5f);

    // Its hinge line is at x = 5, well clear of the rod at the origin.
    Kolvi::HingeJoint& door = Door("Door", Vector3f(5.5f, 1, 0));
    // Switched off only now, because the rod needed gravity to swing back.
    m_Manager->SetGravity(Vector3f::zero);
    door.SetMotor({90, 1000, 0});
    door.SetUseMotor(true);
    FixedSteps(50);
    // The expected speed is positive although Create gives the kit a negative one: the inversion
    // cancels out for the caller.
    EXPECT_NEAR(door.GetOwnBody()->GetAngularVelocity().y * 180 / kPI, 90.0f, 5.0f);
    // Hardly any spin about the other axes shows that the door turns about its hinge alone.
    EXPECT_LT(std::fabs(door.GetOwnBody()->GetAngularVelocity().x) + std::fabs(door.GetOwnBody()->GetAngularVelocity().z), 0.02f);
}

// Pushes a door against its limit for 100 steps and expects it to stop there.
TEST_F(HingeJointTest, LimitsOfAQuarterTurnHoldADoorPushedHard)
{
    m_Manager->SetGravity(Vector3f::zero);
    Kolvi::HingeJoint& door = Door("Door");
    door.SetLimits({-45, 45, 0, 0.2f, 0});
    door.SetUseLimits(true);
    for (int step = 0; step < 100; ++step)
    {
        // Applied before every step, since a torque acts for one step only.
        door.GetOwnBody()->AddTorque(Vector3f(0, 50, 0), 0);
        FixedSteps(1);
    }
    // A positive torque ends at max, +45, not at min.
    EXPECT_NEAR(TurnAboutY(TransformOf(door).GetRotation()), 45.0f, 2.0f);
}
