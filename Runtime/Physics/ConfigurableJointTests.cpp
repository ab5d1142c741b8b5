/*
 * Checks that a configurable joint's fields come out right in the kit joint and that older stored
 * data is converted. The fixture builds components with bodies; the tests write public fields,
 * push them with ApplySettings or a setter, and read the kit's side back. For stored data, small
 * structs write a version-1 layout under the real class and field names, and the joint then reads
 * it into its current fields.
 */
#include <gtest/gtest.h>

#include "Host/PhysicsKit/Joint.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"

namespace
{
// A version-1 configurable joint: each limit kept its own spring.
struct VersionOneConfigurableJoint
{
    static constexpr const char* kClassName = "ConfigurableJoint";
    // The low end has the larger damper and the high end the larger spring, so the test can tell a
    // choice made per value from a choice of one whole record.
    Kolvi::LegacySoftJointLimit linear{0.5f, 0, 3, 4}, lowX{-10, 0, 10, 1}, highX{10, 0, 20, 0.5f};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(linear, "m_LinearLimit");
        transfer.Transfer(lowX, "m_LowAngularXLimit");
        transfer.Transfer(highX, "m_HighAngularXLimit");
    }
};

// A drive as the first stored version kept it, with a force limit that no longer counts.
struct VersionOneDrive
{
    static const char* GetTypeString() { return "JointDrive"; }
    float positionSpring = 4, positionDamper = 1, maximumForce = 5;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
    }
};
// One joint with a drive of each version, both holding 4, 1 and 5, so a difference after reading
// comes from the drive's own version. The joint itself is at version 2.
struct StoredDrives
{
    static constexpr const char* kClassName = "ConfigurableJoint";
    VersionOneDrive old;
    Kolvi::JointDrive current{4, 1, 5};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(old, "m_XDrive");
        transfer.Transfer(current, "m_YDrive");
    }
};

class ConfigurableJointTest : public PhysicsTimedTest
{
protected:
    // Makes an object with a body, moves it to the given place and then attaches the joint, so the
    // joint starts out with its object already in position.
    Kolvi::ConfigurableJoint& Jointed(const char* name, const Vector3f& at)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "BoxCollider", "Rigidbody"});
        object.QueryTransform()->SetPosition(at);
        std::string error;
        return *static_cast<Kolvi::ConfigurableJoint*>(
            ProduceAndAttachComponent(object, Kolvi::ConfigurableJoint::kClassID, error));
    }
    static physicskit::D6Joint& Kit(Kolvi::ConfigurableJoint& joint)
    {
        // Asked for again at each use, since ApplySettings may make the kit joint anew. The cast
        // holds because Create asks for a D6Joint.
        return *static_cast<physicskit::D6Joint*>(joint.GetKitJoint());
    }
};
} // namespace

TEST_F(ConfigurableJointTest, ResetFreesEveryAxisAndTheFieldsReachTheKit)
{
    Kolvi::ConfigurableJoint& joint = Jointed("Joint", Vector3f(0, 0, 0));
    for (uint32_t axis = physicskit::kD6X; axis < physicskit::kD6AxisCount; ++axis)
        EXPECT_EQ(Kit(joint).getMotion(physicskit::D6Axis(axis)), physicskit::kD6Free);
    EXPECT_FLOAT_EQ(Kit(joint).getProjectionLinearTolerance(), 0.1f);
    // 180 degrees, the reset value, in radians.
    EXPECT_NEAR(Kit(joint).getProjectionAngularTolerance(), kPI, 1e-5f);
    EXPECT_EQ(joint.m_SecondaryAxis, Vector3f(0, 1, 0));

    // A limited X with no linear limit locks; a Y limit of 0 with the Y motion free gives a
    // quarter-turn cone and stays free.
    joint.m_XMotion = Kolvi::ConfigurableJoint::kLimited;
    joint.m_AngularYLimit.limit = 0;
    joint.ApplySettings();
    EXPECT_EQ(Kit(joint).getMotion(physicskit::kD6X), physicskit::kD6Locked);
    EXPECT_NEAR(Kit(joint).getSwingLimit().yAngle, kPI / 2, 1e-6f);
    EXPECT_EQ(Kit(joint).getMotion(physicskit::kD6Swing1), physicskit::kD6Free);

    // The consistency check: X limits swapped, Y raised to 3, the linear limit to 0.001.
    joint.m_LowAngularXLimit.limit = 30;
    joint.m_HighAngularXLimit.limit = -20;
    joint.m_AngularYLimit.limit = 1;
    joint.m_LinearLimit.limit = 0.0001f;
    // Called by hand because writing the fields directly runs no check.
    joint.CheckConsistency();
    EXPECT_EQ(joint.m_LowAngularXLimit.limit, -20.0f);
    EXPECT_EQ(joint.m_HighAngularXLimit.limit, 30.0f);
    EXPECT_EQ(joint.m_AngularYLimit.limit, 3.0f);
    EXPECT_FLOAT_EQ(joint.m_LinearLimit.limit, 0.001f);
    joint.ApplySettings();
    EXPECT_NEAR(Kit(joint).getTwistLimit().lower, -20 * kPI / 180, 1e-5f);
    EXPECT_FLOAT_EQ(Kit(joint).getLinearLimit().value, 0.001f);
}

TEST_F(ConfigurableJointTest, SwappedBodiesPutTheOwnFrameAtIndexOneAlsoAfterSetAnchor)
{
    Kolvi::ConfigurableJoint& other = Jointed("Other", Vector3f(3, 0, 0));
    Kolvi::ConfigurableJoint& joint = Jointed("Swapped", Vector3f(0, 0, 0));
    // Set before SetConnectedBody, so that the kit joint that call leads to already has the bodies
    // swapped.
    joint.m_SwapBodies = true;
    joint.SetConnectedBody(PPtr<Rigidbody>(other.GetOwnBody()));
    physicskit::RigidActor* actors[2] = {};
    joint.GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], other.GetOwnBody()->GetActor());
    EXPECT_EQ(actors[1], joint.GetOwnBody()->GetActor());
    joint.SetAnchor(Vector3f(0.5f, 0, 0));
    // With swapped bodies the own anchor has to be written at index 1; index 0 belongs to the
    // other body.
    EXPECT_EQ(joint.GetKitJoint()->getLocalPose(1).p, (physicskit::Vec3{0.5f, 0, 0}));
    // The connected frame is the anchor's world point in the other body: (0.5 - 3, 0, 0).
    EXPECT_EQ(joint.GetKitJoint()->getLocalPose(0).p, (physicskit::Vec3{-2.5f, 0, 0}));
}

TEST_F(ConfigurableJointTest, VersionOneLimitsGiveTheirSpringsToTheLimitSprings)
{
    Kolvi::ConfigurableJoint& joint = Jointed("Old", Vector3f(0, 0, 0));
    VersionOneConfigurableJoint stored;
    ReadCheckedFromStoredLayout(joint, stored);
    // Spring 20 comes from the high end and damper 1 from the low end, as the two values are
    // compared apart.
    EXPECT_EQ(joint.m_AngularXLimitSpring.spring, 20.0f);
    EXPECT_EQ(joint.m_AngularXLimitSpring.damper, 1.0f);
    EXPECT_EQ(joint.m_LinearLimitSpring.spring, 3.0f);
    EXPECT_FLOAT_EQ(joint.m_LinearLimit.limit, 0.5f);
    EXPECT_EQ(joint.m_HighAngularXLimit.contactDistance, 0.0f);
}

TEST_F(ConfigurableJointTest, AFirstVersionDriveGetsTheLargestForceLimit)
{
    Kolvi::ConfigurableJoint& joint = Jointed("Driven", Vector3f(0, 0, 0));
    StoredDrives stored;
    ReadCheckedFromStoredLayout(joint, stored);
    EXPECT_EQ(joint.m_XDrive.positionSpring, 4.0f);
    // The largest finite float: the 5 stored in a version-1 drive is replaced, while the version-2
    // drive below keeps its 5.
    EXPECT_EQ(joint.m_XDrive.maximumForce, 3.4028235e38f);
    EXPECT_EQ(joint.m_YDrive.maximumForce, 5.0f);
}
