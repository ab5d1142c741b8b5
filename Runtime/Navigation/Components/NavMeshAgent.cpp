/*
 * Ties a component's settings and Transform to one slot of the crowd simulation. Settings flow
 * outward: crowd setters, loading and scale changes end in UpdateCrowdParameters, which repairs
 * the fields and pushes them to the slot. Motion flows back through UpdateTransform, which turns
 * the slot's position and velocity into a Transform position and yaw. m_CrowdHandle is the shared
 * state: -1 means no slot, and GetCrowdPosition and UpdateRotation rely on their callers having
 * checked it. Registration comes before the slot, so an agent that found no mesh can still get one
 * through EnsureCrowdAgent.
 */
#include "Runtime/Navigation/Components/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Transform/TransformChangeMask.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Navigation/Crowd/CrowdSimulation.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Renderers/RendererAABB.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// Infinity marks the yaw as not cached. It compares equal to itself, so a plain == finds it, which
// NaN would not allow, and no real heading has this value.
constexpr float kAgentYawUnknown = std::numeric_limits<float>::infinity();

CrowdSimulation* CrowdOfManager()
{
    NavigationManager* manager = GetNavigationManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}
} // namespace

NavMeshAgent::NavMeshAgent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_CachedYaw(kAgentYawUnknown)
{
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kOnTransformChanged.parameterType);
}

template <class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    // For RemapTransfer the walk stops after the base class, as the fields below are plain numbers
    // and flags. Their names and order form the stored layout. m_UpdateFlags is not among them, so
    // switching off position or rotation updates is not saved.
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Acceleration, "m_Acceleration");
        transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
        transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
        transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
        transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
        transfer.Transfer(m_AutoBraking, "m_AutoBraking");
        transfer.Transfer(m_AutoRepath, "m_AutoRepath");
        transfer.Align();
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_BaseOffset, "m_BaseOffset");
        transfer.Transfer(m_WalkableMask, "m_WalkableMask");
        transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(NavMeshAgent)

void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCrowdParameters();
}

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    // Keeps 99 - priority within 0 to 99 in FillCrowdParameters, where a stored 120 would give -21
    // and wrap to 235 in the uint8_t cast.
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, int32_t(0), int32_t(99));
    // The type picks a row of the crowd's five avoidance rows: a stored value outside them must not.
    m_ObstacleAvoidanceType = std::clamp(m_ObstacleAvoidanceType, int32_t(0), int32_t(CrowdSimulation::kAvoidanceRows - 1));
    // NaN fails every comparison: each clamp below is written so that it lands on the bound.
    m_Speed = m_Speed > 0.0f ? std::min(m_Speed, 1e15f) : 0.0f;
    m_StoppingDistance = m_StoppingDistance > 0.0f ? m_StoppingDistance : 0.0f;
    m_Acceleration = m_Acceleration > 0.0f ? m_Acceleration : 0.0f;
    m_AngularSpeed = m_AngularSpeed > 0.0f ? m_AngularSpeed : 0.0f;
    m_Height = m_Height >= 1e-5f ? m_Height : 1e-5f;
    m_Radius = m_Radius >= 1e-5f ? m_Radius : 1e-5f;
}

void NavMeshAgent::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_CachedYaw = kAgentYawUnknown;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_UpdateFlags = kUpdatePosition | kUpdateRotation;
}

void NavMeshAgent::ResetHook()
{
    AABB box;
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateRendererAABB(*gameObject, box))
    {
        const Vector3f& c = box.m_Center;
        const Vector3f& e = box.m_Extent;
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
        SetBaseOffset(c.y + e.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
    SetBaseOffset(0.0f);
}

void NavMeshAgent::SetRadius(float radius)
{
    // Stores first, then UpdateCrowdParameters clamps the field and pushes it, so the getter
    // returns the repaired value at once: SetRadius(-1) reads back 1e-5. The setters below work
    // the same way, up to SetAutoRepath.
    m_Radius = radius;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetHeight(float height)
{
    m_Height = height;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetSpeed(float speed)
{
    m_Speed = speed;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetAcceleration(float acceleration)
{
    m_Acceleration = acceleration;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetAngularSpeed(float degreesPerSecond)
{
    m_AngularSpeed = degreesPerSecond;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetStoppingDistance(float distance)
{
    m_StoppingDistance = distance;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetAvoidancePriority(int32_t priority)
{
    m_AvoidancePriority = priority;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetObstacleAvoidanceType(int32_t type)
{
    m_ObstacleAvoidanceType = type;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetWalkableMask(uint32_t mask)
{
    m_WalkableMask = mask;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetAutoTraverseOffMeshLink(bool on)
{
    m_AutoTraverseOffMeshLink = on;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetAutoBraking(bool on)
{
    m_AutoBraking = on;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetAutoRepath(bool on)
{
    m_AutoRepath = on;
    UpdateCrowdParameters();
}
void NavMeshAgent::SetUpdatePosition(bool on)
{
    // No push to the crowd is needed: UpdateTransform and OnTransformChanged read these flags each
    // time they run.
    m_UpdateFlags = uint8_t(on ? m_UpdateFlags | kUpdatePosition : m_UpdateFlags & ~kUpdatePosition);
}
void NavMeshAgent::SetUpdateRotation(bool on)
{
    m_UpdateFlags = uint8_t(on ? m_UpdateFlags | kUpdateRotation : m_UpdateFlags & ~kUpdateRotation);
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (m_CrowdHandle == -1 || !GetUpdatePosition() || transform == nullptr)
        return;
    // Shifts the Transform by the gap between crowd position and offset point. With both crowd and
    // an unscaled Transform at (5, 0, 5) and offset 1, the offset point is (5, -1, 5), so the
    // Transform rises to (5, 1, 5).
    transform->SetPosition(GetCrowdPosition() - GetOffsetPoint(*transform) + transform->GetPosition());
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    CrowdSimulation* crowd = CrowdOfManager();
    if (m_CrowdHandle == -1 || crowd == nullptr)
        return false;
    return crowd->RequestMoveTarget(m_CrowdHandle, target);
}

void NavMeshAgent::GetScaleFactors(float& horizontal, float& vertical) const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    horizontal = std::max(std::fabs(scale.x), std::fabs(scale.z));
    vertical = std::fabs(scale.y);
}

CrowdAgentParams NavMeshAgent::FillCrowdParameters() const
{
    float horizontal = 1.0f;
    float vertical = 1.0f;
    GetScaleFactors(horizontal, vertical);
    CrowdAgentParams params;
    // The floor is applied again after scaling, since a scale of 0 would bring a valid radius or
    // height to 0.
    params.radius = std::max(m_Radius * horizontal, 1e-5f);
    params.height = std::max(m_Height * vertical, 1e-5f);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    params.walkableMask = m_WalkableMask;
    // The crowd's scale runs the other way: setting 0 becomes 99, 50 becomes 49 and 99 becomes 0.
    params.priority = uint8_t(99 - m_AvoidancePriority);
    params.avoidanceQuality = uint8_t(m_ObstacleAvoidanceType);
    params.updateFlags = uint8_t((m_ObstacleAvoidanceType != 0 ? kCrowdObstacleAvoidance : 0) |
                                 (m_AutoTraverseOffMeshLink ? kCrowdAutoTraverseOffMeshLink : 0) |
                                 (m_AutoBraking ? kCrowdAutoBraking : 0) | (m_AutoRepath ? kCrowdAutoRepath : 0));
    return params;
}

void NavMeshAgent::UpdateCrowdParameters()
{
    // Repairs before anything is pushed, and does so without a slot too, so that the fields are
    // already in range when CreateCrowdAgent fills the parameters.
    CheckConsistency();
    CrowdSimulation* crowd = CrowdOfManager();
    if (m_CrowdHandle != -1 && crowd != nullptr)
        crowd->UpdateAgentParameters(m_CrowdHandle, FillCrowdParameters());
}

void NavMeshAgent::AddToManager()
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->RegisterAgent(*this);
    CreateCrowdAgent();
}

void NavMeshAgent::RemoveFromManager()
{
    RemoveCrowdAgent();
    if (NavigationManager* manager = GetNavigationManager())
        manager->UnregisterAgent(*this);
}

// Expects no slot to be held: AddAgent gets the address of m_CrowdHandle, and an old handle
// overwritten there could no longer be used to remove its slot. Each early return leaves the
// handle at -1, so EnsureCrowdAgent can try again.
void NavMeshAgent::CreateCrowdAgent()
{
    if (!GetEnabled())
        return;
    NavigationManager* manager = GetNavigationManager();
    if (manager == nullptr || manager->GetNavMesh() == nullptr || manager->GetCrowd() == nullptr)
    {
        LogMessage("Failed to create agent because there is no valid NavMesh", 0, nullptr, 0, kLogModeWarning);
        return;
    }
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    CrowdSimulation& crowd = *manager->GetCrowd();
    if (!crowd.AddAgent(GetOffsetPoint(*transform), FillCrowdParameters(), &m_CrowdHandle))
    {
        m_CrowdHandle = -1;
        LogMessage("Failed to create agent because it is not close enough to the NavMesh", 0, nullptr, 0, kLogModeWarning,
                   GetInstanceID());
        return;
    }
    // A new slot starts from the Transform's own heading, not from one cached for an earlier slot.
    m_CachedYaw = kAgentYawUnknown;
    float costs[32];
    const NavMeshAreas* areas = GetNavMeshAreas();
    for (uint32_t area = 0; area < 32; ++area)
        costs[area] = areas != nullptr ? areas->GetAreaCost(area) : 1.0f;
    crowd.SetAgentAreaCosts(m_CrowdHandle, costs, 32);
}

void NavMeshAgent::EnsureCrowdAgent()
{
    if (m_CrowdHandle == -1)
        CreateCrowdAgent();
}

void NavMeshAgent::RemoveCrowdAgent()
{
    CrowdSimulation* crowd = CrowdOfManager();
    if (m_CrowdHandle != -1 && crowd != nullptr)
        crowd->RemoveAgent(&m_CrowdHandle);
    // Also needed when the crowd is already gone: a kept handle would be used on the next crowd,
    // where it may belong to another agent.
    m_CrowdHandle = -1;
}

PolyRef NavMeshAgent::GetCurrentOffMeshLink() const
{
    CrowdSimulation* crowd = CrowdOfManager();
    return m_CrowdHandle != -1 && crowd != nullptr ? crowd->Traversal(m_CrowdHandle).connection : 0;
}

void NavMeshAgent::SetCurrentOffMeshLink(PolyRef ref)
{
    CrowdSimulation* crowd = CrowdOfManager();
    if (m_CrowdHandle != -1 && crowd != nullptr)
        crowd->Traversal(m_CrowdHandle).connection = ref;
}

Vector3f NavMeshAgent::GetCrowdPosition() const
{
    return CrowdOfManager()->Agent(m_CrowdHandle).position;
}

Vector3f NavMeshAgent::GetOffsetPoint(const Transform& transform) const
{
    return transform.TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

uint32_t NavMeshAgent::UpdateTransform(float dt, Transform*& outTransform)
{
    outTransform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    // An agent without a slot or Transform writes nothing and reports 0. This check also covers
    // the slot reads in GetCrowdPosition and UpdateRotation.
    if (m_CrowdHandle == -1 || outTransform == nullptr)
        return 0;
    Transform& transform = *outTransform;
    uint32_t mask = 0;
    if (GetUpdatePosition())
    {
        transform.SetPositionWithoutNotification(GetCrowdPosition() - GetOffsetPoint(transform) + transform.GetPosition());
        mask |= kPositionChanged;
    }
    if (GetUpdateRotation())
    {
        UpdateRotation(dt, transform);
        mask |= kRotationChanged;
    }
    return mask;
}

void NavMeshAgent::UpdateRotation(float dt, Transform& transform)
{
    float yaw = m_CachedYaw;
    if (yaw == kAgentYawUnknown)
        yaw = QuaternionToEuler(transform.GetRotation(), kRotationOrderZXY).y;
    const Vector3f& v = CrowdOfManager()->Agent(m_CrowdHandle).velocity;
    const float speedSquared = v.x * v.x + v.z * v.z;
    // The direction of a near-zero velocity is arbitrary, so under about 0.032 units per second
    // the yaw holds.
    if (speedSquared > 0.001f)
    {
        float d = std::atan2(v.x, v.z) - yaw;
        // Brings the difference into (-pi, pi] for the shorter way round. Yaw 3 and heading -3
        // differ by -6; adding 2 pi gives 0.283, a small positive turn.
        d -= std::floor(d / (2.0f * kPI)) * (2.0f * kPI);
        if (d > kPI)
            d -= (2.0f * kPI);
        const float turn = std::fabs(d);
        // Three limits: the angular speed, a slow-down near the target heading, and the remaining
        // turn, which stops overshoot. With 120 degrees per second (2.094 rad), turn 1.571, speed
        // 1 and dt 0.02, the second limit is 3.142, so the step is 2.094 * 0.02 = 0.042. At turn
        // 0.5 the second limit is 1.0 and the step 0.02.
        const float step = std::min(std::min(m_AngularSpeed / 360.0f * (2.0f * kPI), turn * (std::sqrt(speedSquared) + 1.0f)) * dt, turn);
        yaw += d < 0.0f ? -step : step;
    }
    m_CachedYaw = yaw;
    // A rotation about Y alone: pitch or roll the Transform had is dropped, even in a frame where
    // the yaw held.
    transform.SetRotationWithoutNotification(Quaternionf(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f)));
}

void NavMeshAgent::HandleTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<NavMeshAgent&>(receiver).OnTransformChanged(uint32_t(data.GetInt()));
}

void NavMeshAgent::OnTransformChanged(uint32_t mask)
{
    CrowdSimulation* crowd = CrowdOfManager();
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (m_CrowdHandle == -1 || crowd == nullptr || transform == nullptr)
        return;
    // With position updates off, moving the Transform leaves the crowd agent where it is.
    if ((mask & kPositionChanged) != 0 && GetUpdatePosition())
        crowd->WarpAgent(m_CrowdHandle, GetOffsetPoint(*transform));
    // Makes the next UpdateRotation start from the heading just set; the stale cache would
    // otherwise turn the Transform straight back.
    if ((mask & kRotationChanged) != 0 && GetUpdateRotation())
        m_CachedYaw = kAgentYawUnknown;
    if ((mask & kScaleChanged) != 0)
        UpdateCrowdParameters();
}
