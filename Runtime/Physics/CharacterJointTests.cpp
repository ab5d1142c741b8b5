/*
 * Checks the character joint on a box-shaped rod hung from the world: that limits are clamped and
 * arrive at the kit in radians, that version 1 data is converted, and that a simulated swing is
 * stopped by its cone. HangingRod builds the scene for the three tests, and Kit exposes the kit
 * joint whose state the first one compares with the stored limits.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Core/Math/MathUtility.h"

#include "Host/PhysicsKit/Joint.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"

namespace
{

// A version-1 character joint: each limit kept its own spring.
struct VersionOneCharacterJoint
{
    static constexpr const char* kClassName = "CharacterJoint";
    // The larger spring and the larger damper of a pair sit in different limits, 5 with 1 against
    // 2 with 3, so a conversion that took one limit's values whole would fail.
    Kolvi::LegacySoftJointLimit low{-30, 0.1f, 5, 1}, high{60, 0.2f, 2, 3}, swing1{20, 0, 7, 0}, swing2{25, 0, 1, 4};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version has to be 1 for the joint's reader to take its old branch. The names match
        // those read there; fields other than the four limits are left out of the stored layout.
        transfer.SetVersion(1);
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
        transfer.Transfer(swing1, "m_Swing1Limit");
        transfer.Transfer(swing2, "m_Swing2Limit");
    }
};

class CharacterJointTest : public PhysicsTimedTest
{
protected:
    // A rod of 1 m hanging from the world at its top, the twist axis along it.
    Kolvi::CharacterJoint& HangingRod(const Vector3f& at)
    {
        Kolvi::GameObject& object = CreateGameObject("Rod", {"Transform", "BoxCollider", "Rigidbody"});
        object.QueryTransform()->SetPosition(at);
        object.QueryComponent<BoxCollider>()->SetSize(Vector3f(0.1f, 1, 0.1f));
        std::string error;
        auto& joint = *static_cast<Kolvi::CharacterJoint*>(
            ProduceAndAttachComponent(object, Kolvi::CharacterJoint::kClassID, error));
        // Half the box's height of 1 above its centre, so a rod placed at y 5 hangs from y 5.5.
        joint.SetAnchor(Vector3f(0, 0.5f, 0));
        joint.SetAxis(Vector3f(0, -1, 0));
        joint.SetSwingAxis(Vector3f(1, 0, 0));
        return joint;
    }
    // The tests call this straight after HangingRod, so attaching the component must already have
    // made the kit joint.
    physicskit::D6Joint& Kit(Kolvi::CharacterJoint& joint) { return *static_cast<physicskit::D6Joint*>(joint.GetKitJoint()); }
};
} // namespace

TEST_F(CharacterJointTest, LimitsAreClampedAndReachTheKitInRadians)
{
    Kolvi::CharacterJoint& joint = HangingRod(Vector3f(0, 5, 0));
    physicskit::D6Joint& kit = Kit(joint);
    // The reset limits: twist -20..70, automatic contact distance 0.1 raised to 0.2; linear axes locked.
    EXPECT_NEAR(kit.getTwistLimit().lower, -20 * kPI / 180, 1e-5f);
    EXPECT_NEAR(kit.getTwistLimit().upper, 70 * kPI / 180, 1e-5f);
    EXPECT_FLOAT_EQ(kit.getTwistLimit().contactDistance, 0.2f);
    for (physicskit::D6Axis axis : {physicskit::kD6X, physicskit::kD6Y, physicskit::kD6Z})
        EXPECT_EQ(kit.getMotion(axis), physicskit::kD6Locked);

    struct Case
    {
        const char* name;
        float swing;
        // The stored value is in degrees and the kit's angle in radians; they part ways for 0,
        // which is stored as 0 but reaches the cone as a quarter turn.
        float storedSwing, kitAngle;
        physicskit::D6Motion motion;
    };
    const Case cases[] = {
        {"1.5 becomes 3", 1.5f, 3, 3 * kPI / 180, physicskit::kD6Limited},
        {"0 locks with a quarter-turn cone", 0, 0, kPI / 2, physicskit::kD6Locked},
        {"200 becomes 177", 200, 177, 177 * kPI / 180, physicskit::kD6Limited},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        joint.SetSwing1Limit({c.swing, 0, 0});
        EXPECT_EQ(joint.GetSwing1Limit().limit, c.storedSwing);
        EXPECT_NEAR(kit.getSwingLimit().yAngle, c.kitAngle, 1e-5f);
        EXPECT_EQ(kit.getMotion(physicskit::kD6Swing1), c.motion);
    }
    // With a bounciness of 0.5 the requested contact distance of 10 does not survive: the kit gets
    // 1e-5.
    joint.SetHighTwistLimit({30, 0.5f, 10});
    EXPECT_FLOAT_EQ(kit.getTwistLimit().contactDistance, 1e-5f);
    // The low end now equals the high end of 30 set just above, which locks the twist.
    joint.SetLowTwistLimit({30, 0, 0});
    EXPECT_EQ(kit.getMotion(physicskit::kD6Twist), physicskit::kD6Locked);

    // Stored low 50 and high 10: the check's low then high both become 10.
    Kolvi::SoftJointLimit low{50, 0, 0}, high{10, 0, 0};
    low = Kolvi::CharacterJoint::ClampTwistLimits(low, high, 0);
    high = Kolvi::CharacterJoint::ClampTwistLimits(low, high, 1);
    EXPECT_EQ(low.limit, 10.0f);
    EXPECT_EQ(high.limit, 10.0f);
}

TEST_F(CharacterJointTest, VersionOneLimitsGiveTheirLargerSpringsToTheLimitSprings)
{
    Kolvi::CharacterJoint& joint = HangingRod(Vector3f(0, 5, 0));
    VersionOneCharacterJoint stored;
    ReadCheckedFromStoredLayout(joint, stored);
    EXPECT_EQ(joint.GetTwistLimitSpring().spring, 5.0f);
    EXPECT_EQ(joint.GetTwistLimitSpring().damper, 3.0f);
    EXPECT_EQ(joint.GetSwingLimitSpring().spring, 7.0f);
    EXPECT_EQ(joint.GetSwingLimitSpring().damper, 4.0f);
    EXPECT_EQ(joint.GetLowTwistLimit().limit, -30.0f);
    EXPECT_FLOAT_EQ(joint.GetHighTwistLimit().bounciness, 0.2f);
    // The old limit record in this test carries no contact distance, so 0 is expected after the
    // conversion.
    EXPECT_EQ(joint.GetHighTwistLimit().contactDistance, 0.0f);
}

TEST_F(CharacterJointTest, ASwingOfFortyDegreesHoldsAKickedRod)
{
    Kolvi::CharacterJoint& joint = HangingRod(Vector3f(0, 5, 0));
    Rigidbody& body = *joint.GetOwnBody();
    // One step runs before the kick, so the rod starts from a joint that has been simulated at
    // rest.
    m_Manager->FixedUpdate();
    body.SetVelocity(Vector3f(0, 0, 2));
    float largest = 0;
    for (int step = 0; step < 100; ++step)
    {
        m_Manager->FixedUpdate();
        // How far the rod leans off the vertical.
        const Vector3f down = RotateVectorByQuat(TransformOf(joint).GetRotation(), Vector3f(0, -1, 0));
        // Rounding can push the component slightly past 1, where acos gives NaN; the clamp
        // prevents that. An upright rod has down.y of -1 and so a lean of 0.
        largest = std::max(largest, std::acos(std::clamp(-down.y, -1.0f, 1.0f)) * 180 / kPI);
    }
    // The lower bound shows that the kick really carried the rod towards its limit; without it a
    // rod that hardly moved would pass. The upper one leaves 2 degrees of overshoot beyond 40.
    EXPECT_GT(largest, 30.0f);
    EXPECT_LT(largest, 42.0f);
    // The rod's top must stay within a centimetre of y 5.5, which checks the locked linear axes
    // under load.
    EXPECT_LT(Magnitude(TransformOf(joint).TransformPoint(Vector3f(0, 0.5f, 0)) - Vector3f(0, 5.5f, 0)), 0.01f);
}
