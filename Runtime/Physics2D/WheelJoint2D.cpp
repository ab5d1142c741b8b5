/*
 * Builds a wheel joint from a suspension, a motor and two stored anchors, and reads the older form
 * in which the suspension axis was a vector. Transfer picks the form by version and converts the
 * old one to an angle at once, so the rest of the class only deals with degrees. CreateJoint then
 * converts the angle and the motor speed to radians for the solver.
 */
#include "Runtime/Physics2D/WheelJoint2D.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/Managers/StoredField.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// Version 1 stored the axis as a vector.
constexpr int32_t kLastAxisVectorVersion = 1;

// The suspension as version 1 stored it: the axis under "m_LocalAxis".
struct StoredAxisSuspension
{
    // Refers to the joint's own suspension, so the damping and frequency are read straight into
    // it; only the axis needs a temporary place.
    JointSuspension2D& suspension;
    StoredField<Vector2f> localAxis;

    // The same type name as the current suspension, as only its contents differ.
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(suspension.m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(suspension.m_Frequency, "m_Frequency");
        transfer.Transfer(localAxis, "m_LocalAxis");
    }
    // Without a stored axis the angle stays as it is.
    void ConvertAxis()
    {
        if (!localAxis.present)
            return;
        const Vector2f& axis = localAxis.value;
        // Radians to degrees: (0, 1) gives 90 and (1, 1) gives 45. The length of the vector does
        // not matter, and a non-finite axis falls back to 90, the default.
        suspension.m_Angle = std::isfinite(axis.x) && std::isfinite(axis.y)
                                 ? std::atan2(axis.y, axis.x) * 0.5f / 3.1415927f * 360.0f
                                 : 90.0f;
    }
};

Vector2f Scaled(const Vector2f& v, const Vector3f& scale)
{
    return Vector2f(v.x * scale.x, v.y * scale.y);
}
} // namespace

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_Motor = JointMotor2D();
    m_UseMotor = false;
}

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.Clamp();
    m_Suspension.Clamp();
}

template <class TransferFunction>
void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        // Stays false for transfers other than the checked read, so writing uses the current form.
        bool axisVector = false;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            axisVector = transfer.IsVersionAtMost(kLastAxisVectorVersion);
        if (axisVector)
        {
            StoredAxisSuspension stored{m_Suspension, {}};
            transfer.Transfer(stored, "m_Suspension");
            // Must follow the transfer, which fills localAxis and tells whether it was present.
            stored.ConvertAxis();
        }
        else
            transfer.Transfer(m_Suspension, "m_Suspension");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(WheelJoint2D)

void WheelJoint2D::CreateJoint()
{
    // Checked before any preparation: the joint needs a second body, and its transform is read for
    // the scale below.
    const Rigidbody2D* connected = GetConnectedRigidbody();
    if (!connected)
        return;
    const Box2DLayer::JointBodies bodies = PrepareBodies();
    if (!bodies.bodyA)
        return;
    Box2DLayer::WheelJointDefinition definition;
    definition.localAnchorA = Scaled(GetAnchor(), GetGameObject().QueryTransform()->GetLossyScale());
    // Scaled by the connected object's own transform, not by this one's. A connected anchor (1, 0)
    // on an object of scale (3, 1) becomes (3, 0).
    definition.localAnchorB =
        Scaled(GetConnectedAnchor(), connected->GetGameObject().QueryTransform()->GetLossyScale());
    // 90 degrees gives about 1.5708 radians and the axis (0, 1), up in body A's local space.
    const float radians = m_Suspension.m_Angle / 360.0f * 2.0f * 3.1415927f;
    definition.localAxisA = Vector2f(std::cos(radians), std::sin(radians));
    definition.enableMotor = m_UseMotor;
    // The wheel's motor turns, so the shared motor's force setting is used as a torque.
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    // The stored speed is in degrees per second: 360 becomes about 6.283, one turn per second.
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    // Frequency goes first here, while the stored order has damping first; swapping the two would
    // still compile.
    definition.suspension = {m_Suspension.m_Frequency, m_Suspension.m_DampingRatio};
    AdoptJoint(Box2DLayer::CreateWheelJoint(*GetWorld2D(), bodies, definition), bodies, &definition.suspension);
}
