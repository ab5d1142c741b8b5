/*
 * Turns the stored degrees and flags into a revolute joint that works in radians. CreateJoint
 * builds the definition and the base class keeps the joint. DestroyJoint saves the reference angle
 * before the joint goes, so that the next CreateJoint measures the limits from the same zero. The
 * setters only store, so a change takes effect when the joint is next made.
 */
#include "Runtime/Physics2D/HingeJoint2D.h"

#include <type_traits>

#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DJoints.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_Motor = JointMotor2D();
    m_AngleLimits = JointAngleLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.Clamp();
    m_AngleLimits.Clamp();
}

template <class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        // Pads after the lone flag so that the motor's floats start aligned; moving this changes
        // the stored layout.
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_AngleLimits, "m_AngleLimits");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(HingeJoint2D)

void HingeJoint2D::DestroyJoint(bool discardSavedState)
{
    m_ReferenceAngle.Keep(GetLiveJoint(), discardSavedState);
    Super::DestroyJoint(discardSavedState);
}

void HingeJoint2D::CreateJoint()
{
    const Box2DLayer::JointBodies bodies = PrepareBodies();
    if (!bodies.bodyA)
        return;
    Box2DLayer::RevoluteJointDefinition definition;
    ComputeLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.referenceAngle = m_ReferenceAngle.Or(MeasureReferenceAngle());
    definition.enableLimit = m_UseLimits;
    // The library needs the lower angle first, while the stored pair may come in either order: 90
    // and -45 become -0.785 and 1.571 radians.
    definition.lowerAngle = std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kDegreesToRadians;
    definition.upperAngle = std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kDegreesToRadians;
    definition.enableMotor = m_UseMotor;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    AdoptJoint(Box2DLayer::CreateRevoluteJoint(*GetWorld2D(), bodies, definition), bodies);
}
