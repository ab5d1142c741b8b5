/*
 * Turns the hinge's stored settings into a kit joint. Each setter stores its value and calls
 * Recreate, which runs Create only on an active object. Create readies both actors, replaces the
 * kit joint while carrying its local poses over, applies the limits and then either the spring or
 * the motor. It ends in the base class's FinalizeCreate, which computes new frames only if they
 * are dirty or the actors differ.
 */
#include "Runtime/Physics/HingeJoint.h"

#include <algorithm>

#include "Host/PhysicsKit/Joint.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Physics/JointTransfer.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsStartup.h"

namespace Kolvi
{
namespace
{
void Wake(physicskit::RigidActor* actor)
{
    // The kit allows waking only for a dynamic, non-kinematic actor in a scene; null, the world's
    // side of a joint, is skipped too.
    if (actor && actor->getType() == physicskit::kActorTypeRigidDynamic && actor->getScene())
    {
        auto* body = static_cast<physicskit::RigidDynamic*>(actor);
        if (!body->isKinematic())
            body->wakeUp();
    }
}

Quaternionf RotationOf(physicskit::RigidActor* actor)
{
    // No actor means the world, which has no turn of its own.
    return actor ? FromKit(actor->getGlobalPose().q) : Quaternionf::identity;
}
} // namespace

template <class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, kJointHeadWithAxis);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    // Pads after the single bool so that the record behind it starts aligned; the same holds for
    // the two below.
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferTail(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(HingeJoint)

void HingeJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.targetVelocity = ClampJointValue(m_Motor.targetVelocity, -kJointMaxValue);
    m_Motor.force = ClampJointValue(m_Motor.force, 0.0f);
    m_Limits.min = ClampJointValue(m_Limits.min, -kJointMaxValue);
    m_Limits.max = ClampJointValue(m_Limits.max, -kJointMaxValue);
    // Swapped after both ends are clamped, so min <= max holds from here on: 30 and -20 become -20
    // and 30.
    if (m_Limits.max < m_Limits.min)
        std::swap(m_Limits.min, m_Limits.max);
    m_Limits.bounciness = ClampJointValue(m_Limits.bounciness, 0.0f);
    m_Limits.bounceMinVelocity = ClampJointValue(m_Limits.bounceMinVelocity, 0.0f);
    m_Limits.contactDistance = ClampJointValue(m_Limits.contactDistance, 0.0f);
    m_Spring.spring = ClampJointValue(m_Spring.spring, 0.0f);
    m_Spring.damper = ClampJointValue(m_Spring.damper, 0.0f);
    m_Spring.targetPosition = ClampJointValue(m_Spring.targetPosition, -180.0f, 180.0f);
}

void HingeJoint::Recreate()
{
    // An inactive object keeps only the stored value; Create reads all fields when it next runs.
    if (GetGameObjectPtr() && GetGameObject().IsActive())
        Create();
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    Recreate();
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    Recreate();
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    Recreate();
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    Recreate();
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    Recreate();
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    Recreate();
}

void HingeJoint::KitLimitAngles(float& lower, float& upper) const
{
    // Inverting the sign also exchanges the ends, so max gives the lower one: -30 to 60 degrees
    // becomes -60 to 30, and -200 to 200 is cut to -177 to 177. With min <= max the result is
    // ordered as well.
    lower = JointRadians(-std::clamp(m_Limits.max, -kAngularLimitDegrees, kAngularLimitDegrees));
    upper = JointRadians(-std::clamp(m_Limits.min, -kAngularLimitDegrees, kAngularLimitDegrees));
}

void HingeJoint::Create()
{
    physicskit::Physics* physics = GetKitPhysics();
    if (!physics)
        return;
    // The motor wins when both are on: the spring then has no effect and the revolute joint is
    // used.
    m_SpringOnly = m_UseSpring && !m_UseMotor;
    physicskit::RigidDynamic* own = PrepareOwnActor();
    if (!own)
        return;
    physicskit::RigidActor* connected = PrepareConnectedActor();
    // Every creation builds the joint anew (its kind may change) and keeps its frames.
    physicskit::Transform poses[2];
    physicskit::RigidActor* oldActors[2] = {};
    if (m_KitJoint)
    {
        // Read before release, since the old joint is gone afterwards. Keeping the poses keeps the
        // angle from which limits and spring are measured; new frames taken from a half-open door
        // would make that position the new zero.
        poses[0] = m_KitJoint->getLocalPose(0);
        poses[1] = m_KitJoint->getLocalPose(1);
        m_KitJoint->getActors(oldActors[0], oldActors[1]);
        m_KitJoint->release();
        m_KitJoint = nullptr;
    }
    physicskit::D6Joint* d6 = nullptr;
    physicskit::RevoluteJoint* revolute = nullptr;
    if (m_SpringOnly)
    {
        d6 = physicskit::CreateJoint<physicskit::D6Joint>(*physics, own, {}, connected, {});
        m_KitJoint = d6;
    }
    else
    {
        revolute = physicskit::CreateJoint<physicskit::RevoluteJoint>(*physics, own, {}, connected, {});
        m_KitJoint = revolute;
    }
    if (!m_KitJoint)
        return;
    // A first creation has null old actors, which never equal own, so its frames are always
    // computed. The same happens when the connected body changes.
    if (oldActors[0] != own || oldActors[1] != connected)
        m_FramesDirty = true;

    float lower = 0.0f, upper = 0.0f;
    KitLimitAngles(lower, upper);
    if (d6)
    {
        // Equal ends leave no range to move in, so the twist is locked: limits of 20 and 20 give
        // -20 degrees twice.
        d6->setMotion(physicskit::kD6Twist, !m_UseLimits      ? physicskit::kD6Free
                                            : lower == upper ? physicskit::kD6Locked
                                                             : physicskit::kD6Limited);
    }
    else
    {
        revolute->setRevoluteJointFlag(physicskit::kRevoluteLimitEnabled, m_UseLimits);
    }
    if (m_UseLimits)
    {
        physicskit::JointAngularLimitPair limit;
        limit.lower = lower;
        limit.upper = upper;
        // The last argument is the width of the range in radians, about 1.571 for -45 to 45
        // degrees.
        limit.contactDistance = LimitContactDistance(m_Limits.contactDistance, m_Limits.bounciness, upper - lower);
        limit.restitution = m_Limits.bounciness;
        limit.bounceThreshold = m_Limits.bounceMinVelocity;
        if (d6)
            d6->setTwistLimit(limit);
        else
            revolute->setLimit(limit);
    }
    if (d6)
    {
        physicskit::D6JointDrive drive;
        drive.stiffness = m_Spring.spring;
        drive.damping = m_Spring.damper;
        d6->setDrive(physicskit::kD6DriveTwist, drive);
        // The twist is the turn about the joint frame's X axis, so the target is a turn about X,
        // with the sign inverted like the limits: 90 degrees becomes -1.571 radians.
        const Quaternionf target = AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), -JointRadians(m_Spring.targetPosition));
        d6->setDrivePosition({{}, ToKit(target)});
    }
    else
    {
        revolute->setRevoluteJointFlag(physicskit::kRevoluteDriveEnabled, m_UseMotor);
        // Degrees per second to radians per second, inverted: 90 becomes about -1.571.
        revolute->setDriveVelocity(-JointRadians(m_Motor.targetVelocity));
        revolute->setDriveForceLimit(m_Motor.force);
        revolute->setRevoluteJointFlag(physicskit::kRevoluteDriveFreeSpin, m_Motor.freeSpin != 0);
    }
    // Must come before FinalizeCreate, which overwrites these poses if the frames are dirty.
    m_KitJoint->setLocalPose(0, poses[0]);
    m_KitJoint->setLocalPose(1, poses[1]);
    // A sleeping body would not react to the changed limits, spring or motor.
    Wake(own);
    Wake(connected);
    FinalizeCreate(0);
    m_InitialRelativeRotation = RotationOf(connected) * Conjugate(RotationOf(own));
}
} // namespace Kolvi
