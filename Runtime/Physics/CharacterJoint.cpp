/*
 * Turns stored twist and swing limits in degrees into the motions, limit records and radians of a
 * six-degree kit joint. A limit setter clamps its argument, stores it and, once the kit joint
 * exists, pushes it; Create makes that joint and then feeds the stored fields through the same
 * setters. The kit keeps both twist ends in one pair and both swings in one cone, so a push reads
 * the record back, alters its own part and writes the whole again.
 */
#include "Runtime/Physics/CharacterJoint.h"

#include "Host/PhysicsKit/Joint.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/JointTransfer.h"

namespace Kolvi
{
namespace
{

// The cast is unchecked and holds because Create makes the kit joint as a D6Joint. The pointer is
// dereferenced, so callers test m_KitJoint for null first.
physicskit::D6Joint& AsD6(physicskit::Joint* joint)
{
    return *static_cast<physicskit::D6Joint*>(joint);
}

// The angle is taken as given, because its range depends on the kind of limit and the caller has
// clamped it already. Contact distance gets a lower bound but no upper one.
SoftJointLimit ClampedRecord(float limit, const SoftJointLimit& from)
{
    return {limit, ClampJointValue(from.bounciness, 0.0f, 1.0f), ClampJointValue(from.contactDistance, 0.0f)};
}

SoftJointLimitSpring ClampedSpring(const SoftJointLimitSpring& spring)
{
    return {ClampJointValue(spring.spring, 0.0f), ClampJointValue(spring.damper, 0.0f)};
}

// A swing limit's cone angle: π/2 for 0.
float ConeAngle(const SoftJointLimit& limit)
{
    // A limit of 0 is held by locking the axis, not by the cone. The quarter turn keeps the locked
    // half-angle from deciding the minimum taken in PushSwingLimit: swings of 0 and 40 degrees
    // give 40 there, not 0.
    return limit.limit == 0.0f ? kQuarterTurnRadians : JointRadians(limit.limit);
}
} // namespace

void CharacterJoint::Reset()
{
    Super::Reset();
    m_TwistLimitSpring = {};
    m_LowTwistLimit = {-20.0f, 0.0f, 0.0f};
    m_HighTwistLimit = {70.0f, 0.0f, 0.0f};
    m_SwingLimitSpring = {};
    m_Swing1Limit = {40.0f, 0.0f, 0.0f};
    m_Swing2Limit = {40.0f, 0.0f, 0.0f};
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
}

// The order of the calls is the stored layout, so moving a field changes what existing data is
// read into.
template <class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferHead(transfer, kJointHeadWithAxis);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis", 0x200000);
    // The old layout is handled for the checked reader alone; for the other transfer types this
    // block is discarded at compile time and they go straight to the version 2 fields.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        if (transfer.IsVersion(1))
        {
            // Version 1 kept a spring in each limit: the pair's larger spring and damper.
            LegacySoftJointLimit low, high, swing1, swing2;
            transfer.Transfer(low, "m_LowTwistLimit");
            transfer.Transfer(high, "m_HighTwistLimit");
            transfer.Transfer(swing1, "m_Swing1Limit");
            transfer.Transfer(swing2, "m_Swing2Limit");
            m_LowTwistLimit = low.Limit();
            m_HighTwistLimit = high.Limit();
            m_Swing1Limit = swing1.Limit();
            m_Swing2Limit = swing2.Limit();
            // Both limits must be read before their springs can be compared, hence the locals.
            // Spring and damper are picked separately: 5 and 1 against 2 and 3 give a spring of 5
            // with a damper of 3.
            m_TwistLimitSpring = LargerSpringOf(low, high);
            m_SwingLimitSpring = LargerSpringOf(swing1, swing2);
            transfer.Transfer(m_EnableProjection, "m_EnableProjection");
            transfer.Align();
            transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
            transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
            TransferTail(transfer);
            return;
        }
    }
    transfer.Transfer(m_TwistLimitSpring, "m_TwistLimitSpring");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_SwingLimitSpring, "m_SwingLimitSpring");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    transfer.Transfer(m_EnableProjection, "m_EnableProjection");
    transfer.Align();
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    TransferTail(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(CharacterJoint)

SoftJointLimit CharacterJoint::ClampTwistLimits(const SoftJointLimit& low, const SoftJointLimit& high, int which)
{
    // Ends in the wrong order are not rejected: low 50 and high 10 yield 10 for which 0 and 50 for
    // which 1. The angle alone can cross over; bounciness and contact distance stay with the end
    // asked for.
    const float lowLimit = ClampJointValue(low.limit, -kAngularLimitDegrees, kAngularLimitDegrees);
    const float highLimit = ClampJointValue(high.limit, -kAngularLimitDegrees, kAngularLimitDegrees);
    if (which == 0)
        return ClampedRecord(std::min(lowLimit, highLimit), low);
    return ClampedRecord(std::max(lowLimit, highLimit), high);
}

SoftJointLimit CharacterJoint::ClampSwingLimit(const SoftJointLimit& limit)
{
    // An exact 0 means a locked axis, so it has to bypass the range, which would turn it into 3.
    // Other small values do become 3, such as 1.5 or -5.
    const float value = limit.limit == 0.0f ? 0.0f : ClampJointValue(limit.limit, 3.0f, kAngularLimitDegrees);
    return ClampedRecord(value, limit);
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // The second call sees the low end already corrected, so crossed ends meet instead of
    // swapping: 50 and 10 become 10, and the high end is then the larger of 10 and 10.
    m_LowTwistLimit = ClampTwistLimits(m_LowTwistLimit, m_HighTwistLimit, 0);
    m_HighTwistLimit = ClampTwistLimits(m_LowTwistLimit, m_HighTwistLimit, 1);
    m_Swing1Limit = ClampSwingLimit(m_Swing1Limit);
    m_Swing2Limit = ClampSwingLimit(m_Swing2Limit);
    m_TwistLimitSpring = ClampedSpring(m_TwistLimitSpring);
    m_SwingLimitSpring = ClampedSpring(m_SwingLimitSpring);
    m_ProjectionDistance = ClampJointValue(m_ProjectionDistance, 0.0f);
    m_ProjectionAngle = ClampJointValue(m_ProjectionAngle, 0.0f, 180.0f);
}

void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = *GetGameObject().QueryTransform();
    anchor = transform.TransformPoint(m_Anchor);
    // An axis with a squared length under 1e-5, about 0.003 long, has no usable direction, so the
    // x axis stands in. The work is done on the out parameters, which leaves m_Axis as stored.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    normal = m_SwingAxis;
    OrthonormaliseJointAxes(axis, normal);
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    // Stored as given, neither normalised nor made perpendicular to m_Axis:
    // CalculateGlobalHingeSpace does that on its own copies.
    m_SwingAxis = axis;
    UpdateFrames(kJointFrameOrientations);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    // The stored high end bounds the new low one and does not move: with a high end of 70, a low
    // of 90 is stored as 70.
    m_LowTwistLimit = ClampTwistLimits(limit, m_HighTwistLimit, 0);
    PushTwistLimit(m_LowTwistLimit, true);
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = ClampTwistLimits(m_LowTwistLimit, limit, 1);
    PushTwistLimit(m_HighTwistLimit, false);
}

void CharacterJoint::PushTwistLimit(const SoftJointLimit& limit, bool low)
{
    if (!m_KitJoint)
        return;
    physicskit::D6Joint& joint = AsD6(m_KitJoint);
    // Starting from the kit's pair keeps the other end and the spring values. Restitution is one
    // value for the pair, so the end pushed last decides it.
    physicskit::JointAngularLimitPair pair = joint.getTwistLimit();
    pair.restitution = limit.bounciness;
    if (low)
        pair.lower = std::min(JointRadians(limit.limit), pair.upper);
    else
        pair.upper = std::max(JointRadians(limit.limit), pair.lower);
    pair.contactDistance = LimitContactDistance(limit.contactDistance, limit.bounciness, pair.upper - pair.lower);
    // Limited comes first to undo a lock left by an earlier push. Below, the exact comparison is
    // enough, since an end cut back to the other one is a copy of its value.
    joint.setMotion(physicskit::kD6Twist, physicskit::kD6Limited);
    joint.setTwistLimit(pair);
    if (pair.upper == pair.lower)
        joint.setMotion(physicskit::kD6Twist, physicskit::kD6Locked);
}

void CharacterJoint::PushSwingLimit(const SoftJointLimit& limit, bool first)
{
    if (!m_KitJoint)
        return;
    physicskit::D6Joint& joint = AsD6(m_KitJoint);
    physicskit::JointLimitCone cone = joint.getSwingLimit();
    cone.restitution = limit.bounciness;
    (first ? cone.yAngle : cone.zAngle) = ConeAngle(limit);
    // One contact distance serves both half-angles, so it is worked out from the narrower.
    cone.contactDistance = LimitContactDistance(limit.contactDistance, limit.bounciness, std::min(cone.yAngle, cone.zAngle));
    const physicskit::D6Axis axis = first ? physicskit::kD6Swing1 : physicskit::kD6Swing2;
    joint.setMotion(axis, physicskit::kD6Limited);
    joint.setSwingLimit(cone);
    // This tests the stored limit and not the cone, whose angle is a quarter turn for 0.
    if (limit.limit == 0.0f)
        joint.setMotion(axis, physicskit::kD6Locked);
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = ClampSwingLimit(limit);
    PushSwingLimit(m_Swing1Limit, true);
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = ClampSwingLimit(limit);
    PushSwingLimit(m_Swing2Limit, false);
}

void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    m_TwistLimitSpring = ClampedSpring(spring);
    if (!m_KitJoint)
        return;
    physicskit::D6Joint& joint = AsD6(m_KitJoint);
    physicskit::JointAngularLimitPair pair = joint.getTwistLimit();
    pair.stiffness = m_TwistLimitSpring.spring;
    pair.damping = m_TwistLimitSpring.damper;
    pair.contactDistance =
        LimitContactDistance(m_LowTwistLimit.contactDistance, pair.restitution, pair.upper - pair.lower);
    joint.setTwistLimit(pair);
}

void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    m_SwingLimitSpring = ClampedSpring(spring);
    if (!m_KitJoint)
        return;
    physicskit::D6Joint& joint = AsD6(m_KitJoint);
    physicskit::JointLimitCone cone = joint.getSwingLimit();
    cone.stiffness = m_SwingLimitSpring.spring;
    cone.damping = m_SwingLimitSpring.damper;
    joint.setSwingLimit(cone);
}

void CharacterJoint::Create()
{
    // Without a kit joint the stored fields stay as they are, and the setters go on storing
    // without pushing.
    physicskit::D6Joint* made = EnsureKitJoint<physicskit::D6Joint>();
    if (!made)
        return;
    physicskit::D6Joint& joint = *made;
    for (physicskit::D6Axis axis : {physicskit::kD6X, physicskit::kD6Y, physicskit::kD6Z})
        joint.setMotion(axis, physicskit::kD6Locked);
    for (physicskit::D6Axis axis : {physicskit::kD6Twist, physicskit::kD6Swing1, physicskit::kD6Swing2})
        joint.setMotion(axis, physicskit::kD6Limited);
    joint.setProjectionLinearTolerance(m_ProjectionDistance);
    joint.setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    joint.setConstraintFlag(physicskit::kConstraintProjection, m_EnableProjection);
    // Limits go before springs, because SetTwistLimitSpring works out a contact distance from the
    // width and restitution of the pair already pushed. Passing a member to its own setter works
    // since the clamp builds a new record before the assignment.
    SetLowTwistLimit(m_LowTwistLimit);
    SetHighTwistLimit(m_HighTwistLimit);
    SetSwing1Limit(m_Swing1Limit);
    SetSwing2Limit(m_Swing2Limit);
    SetTwistLimitSpring(m_TwistLimitSpring);
    SetSwingLimitSpring(m_SwingLimitSpring);
    FinalizeCreate(0);
}
} // namespace Kolvi
