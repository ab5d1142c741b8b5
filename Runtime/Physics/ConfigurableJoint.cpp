/*
 * Turns the joint's stored fields into a six-axis kit joint. Stored data comes in through
 * Transfer, which also converts the older layout, and CheckConsistency brings the values into
 * range. ApplySettings leads to Create, which obtains the kit joint, has PushSettings write
 * motions, limits, drives and projection into it, and ends with the base class's FinalizeCreate.
 * PushSettings sets the plain motions before the limits, because a limit that leaves no room turns
 * a limited axis into a locked one.
 */
#include "Runtime/Physics/ConfigurableJoint.h"

#include <cmath>

#include "Host/PhysicsKit/Joint.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/JointTransfer.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsStartup.h"

namespace Kolvi
{
namespace
{

physicskit::D6JointDrive KitDrive(const JointDrive& drive)
{
    physicskit::D6JointDrive kit;
    kit.stiffness = drive.positionSpring;
    kit.damping = drive.positionDamper;
    kit.forceLimit = drive.maximumForce;
    return kit;
}

void ClampDrive(JointDrive& drive)
{
    drive.positionSpring = ClampJointValue(drive.positionSpring, 0.0f);
    drive.positionDamper = ClampJointValue(drive.positionDamper, 0.0f);
    drive.maximumForce = ClampJointValue(drive.maximumForce, 0.0f);
}

void ClampLimitRest(SoftJointLimit& limit)
{
    limit.bounciness = ClampJointValue(limit.bounciness, 0.0f, 1.0f);
    limit.contactDistance = ClampJointValue(limit.contactDistance, 0.0f);
}

// 0 stays 0, anything else within [least, most].
float ClampNonZero(float value, float least, float most)
{
    // Zero is kept apart because PushSettings gives it a meaning of its own, while 0.0001 with a
    // least of 0.001 becomes 0.001. A negative value ends at the least as well.
    return value == 0.0f ? 0.0f : ClampJointValue(value, least, most);
}

Vector3f ClampVector(const Vector3f& v)
{
    return Vector3f(ClampJointValue(v.x, -kJointMaxValue), ClampJointValue(v.y, -kJointMaxValue),
                    ClampJointValue(v.z, -kJointMaxValue));
}

void ClampSpring(SoftJointLimitSpring& spring)
{
    spring.spring = ClampJointValue(spring.spring, 0.0f);
    spring.damper = ClampJointValue(spring.damper, 0.0f);
}
} // namespace

template <class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferHead(transfer, kJointHeadWithAxis);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    bool legacyLimits = false;
    // IsVersion is asked of the checked read alone; for other transfers the question is not
    // compiled in, the flag stays false and they use the current layout.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        legacyLimits = transfer.IsVersion(1);
    if (legacyLimits)
    {
        // Version 1 kept a spring in each limit.
        LegacySoftJointLimit linear, lowX, highX, y, z;
        transfer.Transfer(linear, "m_LinearLimit");
        transfer.Transfer(lowX, "m_LowAngularXLimit");
        transfer.Transfer(highX, "m_HighAngularXLimit");
        transfer.Transfer(y, "m_AngularYLimit");
        transfer.Transfer(z, "m_AngularZLimit");
        m_LinearLimit = linear.Limit();
        m_LinearLimitSpring = {linear.spring, linear.damper};
        m_LowAngularXLimit = lowX.Limit();
        m_HighAngularXLimit = highX.Limit();
        // Version 1 had a spring for each end of the X range, and now one serves both. The larger
        // spring and the larger damper are taken separately: 10 with 1 and 20 with 0.5 give 20
        // with 1.
        m_AngularXLimitSpring = LargerSpringOf(lowX, highX);
        m_AngularYLimit = y.Limit();
        m_AngularZLimit = z.Limit();
        m_AngularYZLimitSpring = LargerSpringOf(y, z);
    }
    else
    {
        transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_AngularXLimitSpring, "m_AngularXLimitSpring");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYZLimitSpring, "m_AngularYZLimitSpring");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    }
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    transfer.Align();
    TransferTail(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(ConfigurableJoint)

void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = kFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kFree;
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = {};
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = {};
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = {};
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f::zero;
    m_TargetRotation = Quaternionf::identity;
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

void ConfigurableJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_LinearLimit.limit = ClampNonZero(m_LinearLimit.limit, 0.001f, kJointMaxValue);
    ClampLimitRest(m_LinearLimit);
    // The pair may arrive in the wrong order. Each is clamped first, then the smaller goes low: 30
    // and -20 become -20 and 30. Bounciness and contact distance stay with their own record.
    const float lowX = ClampJointValue(m_LowAngularXLimit.limit, -kAngularLimitDegrees, kAngularLimitDegrees);
    const float highX = ClampJointValue(m_HighAngularXLimit.limit, -kAngularLimitDegrees, kAngularLimitDegrees);
    m_LowAngularXLimit.limit = std::min(lowX, highX);
    m_HighAngularXLimit.limit = std::max(lowX, highX);
    ClampLimitRest(m_LowAngularXLimit);
    ClampLimitRest(m_HighAngularXLimit);
    for (SoftJointLimit* limit : {&m_AngularYLimit, &m_AngularZLimit})
    {
        limit->limit = ClampNonZero(limit->limit, 3.0f, kAngularLimitDegrees);
        ClampLimitRest(*limit);
    }
    for (SoftJointLimitSpring* spring : {&m_LinearLimitSpring, &m_AngularXLimitSpring, &m_AngularYZLimitSpring})
        ClampSpring(*spring);
    for (JointDrive* drive : {&m_XDrive, &m_YDrive, &m_ZDrive, &m_AngularYZDrive, &m_AngularXDrive, &m_SlerpDrive})
        ClampDrive(*drive);
    m_ProjectionDistance = ClampJointValue(m_ProjectionDistance, 0.0f);
    m_ProjectionAngle = ClampJointValue(m_ProjectionAngle, 0.0f, 180.0f);
    m_TargetPosition = ClampVector(m_TargetPosition);
    m_TargetVelocity = ClampVector(m_TargetVelocity);
    m_TargetAngularVelocity = ClampVector(m_TargetAngularVelocity);
    // A component that is not finite would spread through the normalising in PushSettings, so the
    // whole rotation is replaced. A finite one is left as stored, whatever its length.
    const Quaternionf& q = m_TargetRotation;
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        m_TargetRotation = Quaternionf::identity;
}

// Gives the anchor in world space and two axes made orthonormal. The axes are worked on in the
// output arguments, so the stored fields keep what was set.
void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = *GetGameObject().QueryTransform();
    // An axis shorter than about 0.003, its square under 0.00001, gives no usable direction, so X
    // takes its place.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    normal = m_SecondaryAxis;
    OrthonormaliseJointAxes(axis, normal);
    anchor = transform.TransformPoint(m_Anchor);
    // The anchor is already transformed, as it is relative to the own object in both modes. With
    // this flag the axes are world directions and must not be turned again.
    if (m_ConfiguredInWorldSpace)
        return;
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    UpdateFrames(kJointFrameOrientations);
}

void ConfigurableJoint::ApplySettings()
{
    // The pointer is tested first because a joint without a game object has none to ask. On an
    // inactive object the fields are just kept.
    if (GetGameObjectPtr() && GetGameObject().IsActive())
        Create();
}

// Writes the stored fields into an existing kit joint. Where a limited axis has to be locked, the
// kit's motion changes and the stored one does not, so a wider limit at the next push makes the
// axis limited again.
void ConfigurableJoint::PushSettings()
{
    auto& joint = *static_cast<physicskit::D6Joint*>(m_KitJoint);
    const auto motion = [](int32_t value) {
        return value == kLocked ? physicskit::kD6Locked : value == kLimited ? physicskit::kD6Limited : physicskit::kD6Free;
    };
    joint.setMotion(physicskit::kD6X, motion(m_XMotion));
    joint.setMotion(physicskit::kD6Y, motion(m_YMotion));
    joint.setMotion(physicskit::kD6Z, motion(m_ZMotion));
    // The kit calls the turn about X twist and the turns about Y and Z swing, hence the crossed
    // names.
    joint.setMotion(physicskit::kD6Swing1, motion(m_AngularYMotion));
    joint.setMotion(physicskit::kD6Swing2, motion(m_AngularZMotion));
    joint.setMotion(physicskit::kD6Twist, motion(m_AngularXMotion));

    // With no distance to move in, limited linear axes lock; the motion is read back from the kit,
    // which was given it just above. Free axes stay free, and no linear limit is pushed.
    if (m_LinearLimit.limit == 0.0f)
    {
        for (physicskit::D6Axis axis : {physicskit::kD6X, physicskit::kD6Y, physicskit::kD6Z})
            if (joint.getMotion(axis) == physicskit::kD6Limited)
                joint.setMotion(axis, physicskit::kD6Locked);
    }
    else
    {
        physicskit::JointLinearLimit limit;
        limit.value = m_LinearLimit.limit;
        limit.restitution = m_LinearLimit.bounciness;
        limit.bounceThreshold = 0.0f;
        limit.stiffness = m_LinearLimitSpring.spring;
        limit.damping = m_LinearLimitSpring.damper;
        const float distance = m_LinearLimit.contactDistance > 0.0f ? m_LinearLimit.contactDistance : 0.01f;
        // A bouncy limit gets almost no contact distance. Otherwise 0.2 is the least: an unset 0
        // goes by way of 0.01 to 0.2, and 0.5 stays 0.5.
        limit.contactDistance = m_LinearLimit.bounciness > 0.0f ? 1e-5f : std::max(distance, 0.2f);
        joint.setLinearLimit(limit);
    }

    physicskit::JointLimitCone cone;
    // Both swing axes share one cone, which needs an angle on each side even if one axis has no
    // limit. A 0 is therefore passed as a quarter turn.
    cone.yAngle = m_AngularYLimit.limit == 0.0f ? kQuarterTurnRadians : JointRadians(m_AngularYLimit.limit);
    cone.zAngle = m_AngularZLimit.limit == 0.0f ? kQuarterTurnRadians : JointRadians(m_AngularZLimit.limit);
    cone.restitution = m_AngularYLimit.bounciness;
    cone.bounceThreshold = 0.5f;
    cone.stiffness = m_AngularYZLimitSpring.spring;
    cone.damping = m_AngularYZLimitSpring.damper;
    // For an unset distance and a cone of 90 by 90 degrees, 0.49 of 1.57 is 0.77, capped to 0.1,
    // and the next line raises that to 0.2. A set 30 degrees is 0.52 and stays.
    const float coneDistance = m_AngularYLimit.contactDistance > 0.0f ? JointRadians(m_AngularYLimit.contactDistance)
                                                                       : std::min(std::min(cone.yAngle, cone.zAngle) * 0.49f, 0.1f);
    cone.contactDistance = m_AngularYLimit.bounciness > 0.0f ? 1e-5f : std::max(coneDistance, 0.2f);
    joint.setSwingLimit(cone);
    // Has to follow the setMotion calls above, whose limited state it overrides; with the
    // quarter-turn cone the axis would otherwise swing widely instead of standing still.
    if (m_AngularYLimit.limit == 0.0f && m_AngularYMotion == kLimited)
        joint.setMotion(physicskit::kD6Swing1, physicskit::kD6Locked);
    if (m_AngularZLimit.limit == 0.0f && m_AngularZMotion == kLimited)
        joint.setMotion(physicskit::kD6Swing2, physicskit::kD6Locked);

    physicskit::JointAngularLimitPair twist;
    twist.upper = JointRadians(m_HighAngularXLimit.limit);
    // Lower stays no greater than upper even when CheckConsistency has not run: a low of 30 and a
    // high of -20 give -20 degrees for both.
    twist.lower = std::min(JointRadians(m_LowAngularXLimit.limit), twist.upper);
    twist.restitution = m_LowAngularXLimit.bounciness;
    twist.bounceThreshold = 0.5f;
    twist.stiffness = m_AngularXLimitSpring.spring;
    twist.damping = m_AngularXLimitSpring.damper;
    twist.contactDistance =
        LimitContactDistance(m_LowAngularXLimit.contactDistance, m_LowAngularXLimit.bounciness, twist.upper - twist.lower);
    joint.setTwistLimit(twist);
    // Equal limits, as Reset leaves them, allow no turn, so a limited twist locks.
    if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && m_AngularXMotion == kLimited)
        joint.setMotion(physicskit::kD6Twist, physicskit::kD6Locked);

    joint.setDrive(physicskit::kD6DriveX, KitDrive(m_XDrive));
    joint.setDrive(physicskit::kD6DriveY, KitDrive(m_YDrive));
    joint.setDrive(physicskit::kD6DriveZ, KitDrive(m_ZDrive));
    // Slerp drives the whole rotation at once, while mode 0 splits it into twist and swing. A mode
    // other than 0 counts as slerp.
    if (m_RotationDriveMode != 0)
    {
        joint.setDrive(physicskit::kD6DriveSlerp, KitDrive(m_SlerpDrive));
    }
    else
    {
        joint.setDrive(physicskit::kD6DriveTwist, KitDrive(m_AngularXDrive));
        joint.setDrive(physicskit::kD6DriveSwing, KitDrive(m_AngularYZDrive));
    }
    joint.setDrivePosition({ToKit(m_TargetPosition), ToKit(NormalizeSafe(m_TargetRotation))});
    joint.setDriveVelocity(ToKit(m_TargetVelocity), ToKit(m_TargetAngularVelocity));

    joint.setProjectionLinearTolerance(m_ProjectionDistance);
    joint.setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    joint.setConstraintFlag(physicskit::kConstraintProjection, m_ProjectionMode == 1);
}

void ConfigurableJoint::Create()
{
    // PushSettings casts m_KitJoint without a check, so it may run just after this call has
    // succeeded.
    if (!EnsureKitJoint<physicskit::D6Joint>())
        return;
    PushSettings();
    // The index is the side on which the own body and its frame go: 1 when swapped, with the
    // connected body at 0.
    FinalizeCreate(m_SwapBodies ? 1 : 0);
}
} // namespace Kolvi
