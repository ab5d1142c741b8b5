#include "Runtime/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Transform/TransformChangeMask.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelSetRegistry.h"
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

WheelCollider::~WheelCollider()
{
    if (GetKitPhysics())
        DestroyShape();
}

void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_WheelIndex != -1)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionSpring(m_SuspensionSpring);
        SetSuspensionDistance(m_SuspensionDistance);
        SetForceAppPointDistance(m_ForceAppPointDistance);
        SetMass(m_Mass);
        SetWheelDampingRate(m_WheelDampingRate);
        SetForwardFriction(m_Tire.forward);
        SetSidewaysFriction(m_Tire.sideways);
    }
    Super::AwakeFromLoad(mode);
}

physicskit::VehicleNoDrive* WheelCollider::LiveWheelSet() const
{
    if (m_WheelIndex == -1 || !m_AttachedRigidbody || !m_AttachedRigidbody->GetActor())
        return nullptr;
    return m_AttachedRigidbody->GetWheelSet();
}

void WheelCollider::WakeBody() const
{
    if (m_AttachedRigidbody && m_AttachedRigidbody->IsInScene())
        m_AttachedRigidbody->WakeUp();
}

void WheelCollider::PushForcePoints(physicskit::VehicleNoDrive& wheelSet) const
{
    physicskit::VehicleWheelsSimData& sim = wheelSet.mWheelsSimData;
    const uint32_t slot = uint32_t(m_WheelIndex);
    const Vector3f travel = FromKit(sim.getSuspTravelDirection(slot));
    const Vector3f point = FromKit(sim.getWheelCentreOffset(slot)) +
                           travel * (GetScaledRadius() - GetScaledForceAppPointDistance());
    sim.setSuspForceAppPointOffset(slot, ToKit(point));
    sim.setTireForceAppPointOffset(slot, ToKit(point));
}

void WheelCollider::PushTravel(physicskit::VehicleNoDrive& wheelSet) const
{
    const uint32_t slot = uint32_t(m_WheelIndex);
    physicskit::VehicleSuspensionData suspension = wheelSet.mWheelsSimData.getSuspensionData(slot);
    const float d = GetScaledSuspensionDistance(), t = m_SuspensionSpring.targetPosition;
    suspension.maxCompression = d * (1.0f - t);
    suspension.maxDroop = d * t;
    wheelSet.mWheelsSimData.setSuspensionData(slot, suspension);
}

void WheelCollider::PushWheelMass(physicskit::VehicleNoDrive& wheelSet) const
{
    const uint32_t slot = uint32_t(m_WheelIndex);
    physicskit::VehicleWheelData wheel = wheelSet.mWheelsSimData.getWheelData(slot);
    const float r = GetScaledRadius();
    wheel.radius = r;
    wheel.mass = m_Mass;
    wheel.moi = 0.5f * m_Mass * r * r;
    wheelSet.mWheelsSimData.setWheelData(slot, wheel);
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    if (!(center == m_Center))
        m_Center = center;
    if (LiveWheelSet())
        TransformChanged(kPositionAndRotationChanged);
}

void WheelCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    if (physicskit::VehicleNoDrive* wheelSet = LiveWheelSet())
    {
        PushForcePoints(*wheelSet);
        PushWheelMass(*wheelSet);
        WakeBody();
    }
}

void WheelCollider::SetSuspensionSpring(const Kolvi::JointSpring& spring)
{
    m_SuspensionSpring = spring;
    if (physicskit::VehicleNoDrive* wheelSet = LiveWheelSet())
    {
        UpdateWheelGeometry();
        physicskit::VehicleSuspensionData suspension = wheelSet->mWheelsSimData.getSuspensionData(uint32_t(m_WheelIndex));
        suspension.springStrength = spring.spring;
        suspension.springDamperRate = spring.damper;
        wheelSet->mWheelsSimData.setSuspensionData(uint32_t(m_WheelIndex), suspension);
        PushTravel(*wheelSet);
        WakeBody();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance != m_SuspensionDistance)
        m_SuspensionDistance = distance;
    if (physicskit::VehicleNoDrive* wheelSet = LiveWheelSet())
    {
        UpdateWheelGeometry();
        PushTravel(*wheelSet);
        WakeBody();
    }
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    if (distance != m_ForceAppPointDistance)
        m_ForceAppPointDistance = distance;
    if (physicskit::VehicleNoDrive* wheelSet = LiveWheelSet())
    {
        PushForcePoints(*wheelSet);
        WakeBody();
    }
}

void WheelCollider::SetMass(float mass)
{
    m_Mass = std::max(mass, kMinimumWheelMass);
    if (physicskit::VehicleNoDrive* wheelSet = LiveWheelSet())
    {
        PushWheelMass(*wheelSet);
        WakeBody();
    }
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    m_WheelDampingRate = std::max(rate, kMinimumDampingRate);
    if (physicskit::VehicleNoDrive* wheelSet = LiveWheelSet())
    {
        physicskit::VehicleWheelData wheel = wheelSet->mWheelsSimData.getWheelData(uint32_t(m_WheelIndex));
        wheel.dampingRate = m_WheelDampingRate;
        wheelSet->mWheelsSimData.setWheelData(uint32_t(m_WheelIndex), wheel);
        WakeBody();
    }
}

// The kit holds a pointer to the curves, so a new curve acts at once.
void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    m_Tire.forward = curve;
    WakeBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_Tire.sideways = curve;
    WakeBody();
}

void WheelCollider::UpdateLayer()
{
    physicskit::VehicleNoDrive* wheelSet = LiveWheelSet();
    if (!wheelSet)
        return;
    physicskit::FilterData data = wheelSet->mWheelsSimData.getSceneQueryFilterData(uint32_t(m_WheelIndex));
    data.word0 = uint32_t(GetGameObject().GetLayer());
    wheelSet->mWheelsSimData.setSceneQueryFilterData(uint32_t(m_WheelIndex), data);
}

Rigidbody* WheelCollider::FindRigidbody(Rigidbody* skip) const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return nullptr;
    if (Rigidbody* own = gameObject->QueryComponent<Rigidbody>(); own && own != skip)
        return own;
    const Transform* transform = gameObject->QueryTransform();
    for (const Transform* parent = transform ? transform->GetParent() : nullptr; parent; parent = parent->GetParent())
        if (Rigidbody* body = parent->GetGameObject().QueryComponent<Rigidbody>(); body && body != skip)
            return body;
    return nullptr;
}

int32_t WheelCollider::EnsureWheel()
{
    if (m_WheelIndex == -1 && GetKitPhysics() && IsEnabledAndActive())
        Create(nullptr);
    return m_WheelIndex;
}

void WheelCollider::Create(Rigidbody* skip)
{
    if (m_WheelIndex != -1)
        DestroyShape();
    if (!FindRigidbody(skip))
    {
        LogMessage("WheelCollider requires an attached Rigidbody to function.", 0, __FILE__, __LINE__,
                   kLogModeWarning, GetInstanceID());
        return;
    }
    CreateWheel(skip);
}

void WheelCollider::CreateWheel(Rigidbody* skip)
{
    Rigidbody* body = FindRigidbody(skip);
    if (!body)
        return;
    body->Create(true);
    m_AttachedRigidbody = body;
    if (!body->GetActor())
    {
        LogMessage("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", 0,
                   __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    physicskit::VehicleNoDrive* wheelSet = body->GetWheelSet();
    if (wheelSet && wheelSet->getNbWheels() > 0)
        for (uint32_t slot = 0; slot < wheelSet->getNbWheels(); ++slot)
            if (wheelSet->mWheelsSimData.getIsWheelDisabled(slot))
            {
                InitWheel(*body, *wheelSet, slot);
                GetWheelSetRegistry().MarkWheelSetDirty(uint32_t(body->GetWheelSetIndex()));
                return;
            }
    AddWheelToWheelSet(*body);
}

namespace
{
physicskit::TireForceOutput KitTireForce(const void* data, float longitudinalSlip, float lateralSlip,
                                         float wheelRadius, float tireLoad)
{
    const TireForces forces = WheelCollider::ComputeTireForce(*static_cast<const WheelTireData*>(data),
                                                              longitudinalSlip, lateralSlip, wheelRadius, tireLoad);
    return {forces.longitudinal, forces.lateral, forces.wheelTorque};
}

physicskit::FilterData WheelQueryFilter(const WheelCollider& wheel, int32_t registryIndex)
{
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(&wheel));
    return {uint32_t(wheel.GetGameObject().GetLayer()), uint32_t(address), uint32_t(registryIndex + 1) << 16,
            uint32_t(address >> 32)};
}

// A new wheel's record: in the air, no surface.
physicskit::WheelQueryResult NewWheelResult()
{
    physicskit::WheelQueryResult result;
    result.isInAir = true;
    result.tireSurfaceType = 0xFFFFFFFFu;
    return result;
}
} // namespace

void WheelCollider::InitWheel(Rigidbody& body, physicskit::VehicleNoDrive& wheelSet, uint32_t slot)
{
    physicskit::VehicleWheelsSimData& sim = wheelSet.mWheelsSimData;
    sim.enableWheel(slot);
    sim.setSubStepCount(5.0f, 5, 1);
    m_WheelIndex = int32_t(slot);
    const float r = GetScaledRadius(), d = GetScaledSuspensionDistance(), t = m_SuspensionSpring.targetPosition;
    physicskit::VehicleSuspensionData suspension;
    suspension.springStrength = m_SuspensionSpring.spring;
    suspension.springDamperRate = m_SuspensionSpring.damper;
    suspension.maxCompression = d * (1.0f - t);
    suspension.maxDroop = d * t;
    suspension.sprungMass = body.GetActor()->getMass();
    sim.setSuspensionData(slot, suspension);
    physicskit::VehicleWheelData wheel;
    wheel.radius = r;
    wheel.width = 0.1f;
    wheel.mass = std::max(m_Mass, kMinimumWheelMass);
    wheel.moi = 0.5f * wheel.mass * r * r;
    wheel.dampingRate = 0.25f;
    wheel.maxBrakeTorque = 1500.0f;
    sim.setWheelData(slot, wheel);
    sim.setTireData(slot, physicskit::VehicleTireData{});
    sim.setSuspTravelDirection(slot, {0.0f, -1.0f, 0.0f});
    UpdateWheelGeometry();
    wheelSet.mWheelsDynData.setUserData(slot, this);
    sim.setWheelShapeMapping(slot, -1);
    sim.setSceneQueryFilterData(slot, WheelQueryFilter(*this, body.GetWheelSetIndex()));
    UpdateSprungMasses(wheelSet, body.GetActor()->getMass());
    wheelSet.mWheelsDynData.setTireForceShaderData(slot, &m_Tire);
}

void WheelCollider::AddWheelToWheelSet(Rigidbody& body)
{
    physicskit::VehicleNoDrive* oldSet = body.GetWheelSet();
    const uint32_t n = oldSet ? oldSet->getNbWheels() : 0;
    if (n == physicskit::kMaxWheelsPerVehicle)
    {
        LogMessage("Could not create wheel collider.  Maximum number of wheels per actor is 20.", 0, __FILE__,
                   __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    physicskit::VehicleNoDrive* newSet = physicskit::VehicleNoDrive::allocate(n + 1);
    if (!newSet)
        return;
    std::vector<physicskit::WheelQueryResult> results(n + 1, NewWheelResult());
    std::vector<physicskit::WheelQueryResult>& oldResults = body.GetWheelResults();
    std::copy_n(oldResults.begin(), std::min<size_t>(n, oldResults.size()), results.begin());
    oldResults.swap(results);
    const int32_t oldIndex = body.GetWheelSetIndex();
    body.SetWheelSet(newSet);
    const int32_t index = GetWheelSetRegistry().RegisterWheelSet(newSet, n + 1, body.GetWheelResults().data());
    body.SetWheelSetIndex(index);
    m_WheelIndex = int32_t(n);

    physicskit::VehicleWheelsSimData& sim = newSet->mWheelsSimData;
    sim.setMinLongSlipDenominator(4.0f);
    for (uint32_t wheel = 0; wheel < n; ++wheel)
    {
        sim.copy(oldSet->mWheelsSimData, wheel, wheel);
        newSet->mWheelsDynData.setUserData(wheel, oldSet->mWheelsDynData.getUserData(wheel));
        physicskit::FilterData data = sim.getSceneQueryFilterData(wheel);
        data.word2 = (data.word2 & 0xFFFFu) | (uint32_t(index + 1) << 16);
        sim.setSceneQueryFilterData(wheel, data);
    }
    InitWheel(body, *newSet, n);
    newSet->setup(*GetKitPhysics(), body.GetActor(), sim);
    newSet->setToRestState();
    for (uint32_t wheel = 0; wheel < n; ++wheel)
    {
        newSet->mWheelsDynData.setWheelRotationSpeed(wheel, oldSet->mWheelsDynData.getWheelRotationSpeed(wheel));
        newSet->mWheelsDynData.setWheelRotationAngle(wheel, oldSet->mWheelsDynData.getWheelRotationAngle(wheel));
        newSet->mWheelsDynData.setTireForceShaderData(wheel, oldSet->mWheelsDynData.getTireForceShaderData(wheel));
    }
    newSet->mWheelsDynData.setTireForceShaderData(n, &m_Tire);
    newSet->mWheelsDynData.setTireForceShaderFunction(&KitTireForce);
    if (oldSet)
    {
        GetWheelSetRegistry().UnregisterWheelSet(oldSet, oldIndex);
        // The new set may move into the old one's place; the registry tells the body.
        oldSet->free();
    }
}

void WheelCollider::UpdateWheelGeometry()
{
    physicskit::VehicleNoDrive* wheelSet = LiveWheelSet();
    const Transform* transform = GetTransformPtr();
    const Transform* bodyTransform = wheelSet ? m_AttachedRigidbody->GetGameObject().QueryTransform() : nullptr;
    if (!wheelSet || !transform || !bodyTransform)
        return;
    const uint32_t slot = uint32_t(m_WheelIndex);
    physicskit::VehicleWheelsSimData& sim = wheelSet->mWheelsSimData;
    const Vector3f centreOfMass =
        bodyTransform->GetLocalToWorldMatrixNoScale().MultiplyPoint3(m_AttachedRigidbody->GetCenterOfMass());
    const Vector3f wheelPoint = transform->TransformPoint(m_Center);
    const Vector3f local = bodyTransform->GetWorldToLocalMatrixNoScale().MultiplyVector3(wheelPoint - centreOfMass);
    const Vector3f travel = FromKit(sim.getSuspTravelDirection(slot));
    const float d = GetScaledSuspensionDistance(), t = m_SuspensionSpring.targetPosition;
    const Vector3f centre = local + travel * (d * (1.0f - t));
    const Vector3f point = centre + travel * (GetScaledRadius() - GetScaledForceAppPointDistance());
    sim.setWheelCentreOffset(slot, ToKit(centre));
    sim.setSuspForceAppPointOffset(slot, ToKit(point));
    sim.setTireForceAppPointOffset(slot, ToKit(point));
}

void WheelCollider::UpdateSprungMasses(physicskit::VehicleNoDrive& wheelSet, float totalMass)
{
    physicskit::Vec3 offsets[physicskit::kMaxWheelsPerVehicle];
    uint32_t slots[physicskit::kMaxWheelsPerVehicle];
    uint32_t count = 0;
    physicskit::VehicleWheelsSimData& sim = wheelSet.mWheelsSimData;
    for (uint32_t wheel = 0; wheel < sim.getNbWheels() && count < physicskit::kMaxWheelsPerVehicle; ++wheel)
    {
        if (sim.getIsWheelDisabled(wheel))
            continue;
        if (WheelCollider* collider = static_cast<WheelCollider*>(wheelSet.mWheelsDynData.getUserData(wheel)))
            collider->UpdateWheelGeometry();
        offsets[count] = sim.getWheelCentreOffset(wheel);
        slots[count++] = wheel;
    }
    if (count == 0)
        return;
    float masses[physicskit::kMaxWheelsPerVehicle];
    physicskit::VehicleComputeSprungMasses(count, offsets, {}, totalMass, 1, masses);
    if (std::any_of(masses, masses + count, [](float mass) { return mass < 0.0f; }))
        std::fill(masses, masses + count, totalMass / float(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        physicskit::VehicleSuspensionData suspension = sim.getSuspensionData(slots[i]);
        suspension.sprungMass = std::max(masses[i], kMinimumWheelMass);
        sim.setSuspensionData(slots[i], suspension);
    }
}

void WheelCollider::DestroyShape()
{
    if (m_WheelIndex == -1)
        return;
    Rigidbody* body = m_AttachedRigidbody;
    if (physicskit::VehicleNoDrive* wheelSet = body ? body->GetWheelSet() : nullptr;
        wheelSet && uint32_t(m_WheelIndex) < wheelSet->getNbWheels())
    {
        const uint32_t slot = uint32_t(m_WheelIndex);
        wheelSet->mWheelsDynData.setUserData(slot, nullptr);
        wheelSet->mWheelsSimData.disableWheel(slot);
        wheelSet->mWheelsSimData.setSceneQueryFilterData(slot, {});
        bool anyEnabled = false;
        for (uint32_t wheel = 0; wheel < wheelSet->getNbWheels(); ++wheel)
            anyEnabled = anyEnabled || !wheelSet->mWheelsSimData.getIsWheelDisabled(wheel);
        if (!anyEnabled)
        {
            GetWheelSetRegistry().UnregisterWheelSet(wheelSet, body->GetWheelSetIndex());
            wheelSet->free();
            body->SetWheelSetIndex(-1);
            body->SetWheelSet(nullptr);
        }
    }
    m_WheelIndex = -1;
    m_AttachedRigidbody = nullptr;
}

void WheelCollider::TransformChanged(uint32_t mask)
{
    if (mask & kParentChanged)
    {
        if (m_AttachedRigidbody != FindRigidbody(nullptr) && IsEnabledAndActive())
            Create(nullptr);
        return;
    }
    physicskit::VehicleNoDrive* wheelSet = LiveWheelSet();
    if (!wheelSet)
        return;
    UpdateWheelGeometry();
    UpdateSprungMasses(*wheelSet, m_AttachedRigidbody->GetActor()->getMass());
    if (mask & kScaleChanged)
    {
        PushWheelMass(*wheelSet);
        PushTravel(*wheelSet);
    }
    WakeBody();
}
