#include "Runtime/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr float kMinimumWheelSize = 1e-5f;
constexpr float kMinimumWheelMass = 1e-5f;
constexpr float kMinimumDampingRate = 0.001f;

float SignOf(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}

// A curve's part of the friction ellipse; a zero extremum would divide by zero, so it adds nothing.
float EllipseTerm(float force, float extremumValue)
{
    if (extremumValue == 0.0f)
        return 0.0f;
    const float ratio = force / extremumValue;
    return ratio * ratio;
}
} // namespace

float WheelFrictionCurve::Evaluate(float slip) const
{
    const float magnitude = std::fabs(slip);
    if (magnitude < m_ExtremumSlip)
    {
        const float x = magnitude / m_ExtremumSlip;
        return m_ExtremumValue * (x + x * x - x * x * x);
    }
    if (magnitude < m_AsymptoteSlip)
    {
        const float x = (magnitude - m_ExtremumSlip) / (m_AsymptoteSlip - m_ExtremumSlip);
        return m_ExtremumValue + (m_AsymptoteValue - m_ExtremumValue) * (3.0f * x * x - 2.0f * x * x * x);
    }
    return m_AsymptoteValue;
}

TireForces WheelCollider::ComputeTireForce(const WheelTireData& tire, float longitudinalSlip, float lateralSlip,
                                           float wheelRadius, float tireLoad)
{
    float longitudinal = SignOf(longitudinalSlip) * tire.forward.Evaluate(longitudinalSlip);
    float lateral = -SignOf(lateralSlip) * tire.sideways.Evaluate(lateralSlip);
    const float k = EllipseTerm(longitudinal, tire.forward.m_ExtremumValue) +
                    EllipseTerm(lateral, tire.sideways.m_ExtremumValue);
    if (k > 1.0f)
    {
        const float scale = 1.0f / std::sqrt(k);
        longitudinal *= scale;
        lateral *= scale;
    }
    TireForces forces;
    forces.longitudinal = longitudinal * tireLoad * tire.forward.m_Stiffness;
    forces.lateral = lateral * tireLoad * tire.sideways.m_Stiffness;
    forces.wheelTorque = -forces.longitudinal * wheelRadius;
    return forces;
}

void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f::zero;
    m_Radius = 0.5f;
    m_SuspensionSpring = Kolvi::JointSpring{35000.0f, 4500.0f, 0.5f};
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = 20.0f;
    m_WheelDampingRate = 0.25f;
    m_Tire = WheelTireData{};
}

void WheelCollider::ResetHook()
{
    const WheelTireData defaults;
    SetCenter(Vector3f::zero);
    SetRadius(0.5f);
    SetSuspensionSpring(Kolvi::JointSpring{35000.0f, 4500.0f, 0.5f});
    SetSuspensionDistance(0.3f);
    SetForceAppPointDistance(0.0f);
    SetMass(20.0f);
    SetWheelDampingRate(0.25f);
    SetForwardFriction(defaults.forward);
    SetSidewaysFriction(defaults.sideways);
}

void WheelCollider::CheckConsistency()
{
    Super::CheckConsistency();
    m_SuspensionSpring.targetPosition = std::clamp(m_SuspensionSpring.targetPosition, 0.0f, 1.0f);
}

// Only the component part comes first; the enabled flag is stored last.
template <class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    Kolvi::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center", kVectorFieldNodeFlag);
    transfer.Transfer(m_Radius, "m_Radius", kColliderDimensionMetaFlags);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kColliderDimensionMetaFlags);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kColliderDimensionMetaFlags);
    transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance", kColliderDimensionMetaFlags);
    transfer.Transfer(m_Mass, "m_Mass", kColliderDimensionMetaFlags);
    transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate", kColliderDimensionMetaFlags);
    transfer.Transfer(m_Tire.forward, "m_ForwardFriction");
    transfer.Transfer(m_Tire.sideways, "m_SidewaysFriction");
    transfer.Transfer(EnabledField(), "m_Enabled", kColliderEnabledMetaFlags);
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(WheelCollider)

float WheelCollider::LossyScaleY() const
{
    const Transform* transform = GetTransformPtr();
    return transform ? transform->GetLossyScale().y : 1.0f;
}

float WheelCollider::GetScaledRadius() const
{
    return std::max(std::fabs(m_Radius * LossyScaleY()), kMinimumWheelSize);
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    return std::max(std::fabs(m_SuspensionDistance * LossyScaleY()), kMinimumWheelSize);
}

float WheelCollider::GetScaledForceAppPointDistance() const
{
    return m_ForceAppPointDistance * std::fabs(LossyScaleY());
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
}

void WheelCollider::SetSuspensionSpring(const Kolvi::JointSpring& spring)
{
    m_SuspensionSpring = spring;
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    m_ForceAppPointDistance = distance;
}

void WheelCollider::SetMass(float mass)
{
    m_Mass = std::max(mass, kMinimumWheelMass);
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    m_WheelDampingRate = std::max(rate, kMinimumDampingRate);
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    m_Tire.forward = curve;
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_Tire.sideways = curve;
}

void WheelCollider::Create(Rigidbody* ignore)
{
    DestroyShape();
    if (!FindNewAttachedRigidbody(ignore))
    {
        LogMessage("WheelCollider requires an attached Rigidbody to function.", 0, __FILE__, __LINE__,
                   kLogModeWarning, GetInstanceID());
        return;
    }
    // The body's vehicle of wheels is not built yet: the wheel keeps its values and no wheel.
    static bool s_Reported = false;
    if (!s_Reported)
    {
        s_Reported = true;
        LogMessage("WheelCollider: wheels on a body are unsupported.", 0, __FILE__, __LINE__, kLogModeWarning,
                   GetInstanceID());
    }
}

void WheelCollider::DestroyShape()
{
    m_AttachedRigidbody = nullptr;
    m_WheelIndex = -1;
}
