#pragma once
// NavMeshAgent (class 195): puts its game object into the navigation crowd. While enabled and
// active it holds one crowd slot whose parameters come from its settings; the navigation manager
// steps the crowd and has every agent write its crowd position and heading back into its
// Transform. Moving the Transform from outside warps the crowd agent. Main thread, except
// UpdateTransform, which the write-back jobs run for their own agents.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/NavMesh/PolyRef.h"

class Transform;
struct CrowdAgentParams;

class NavMeshAgent : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    NavMeshAgent(MemoryLabel label, ObjectCreationMode mode);

    // Registers the transform-changed handler.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Sized to the game object's renderer box.
    void ResetHook() override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetBaseOffset() const { return m_BaseOffset; }
    // Moves the Transform so that the offset point stays on the crowd position.
    void SetBaseOffset(float offset);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float degreesPerSecond);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance);
    int32_t GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int32_t priority);
    int32_t GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int32_t type);
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool on);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool on);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool on);
    bool GetUpdatePosition() const { return (m_UpdateFlags & kUpdatePosition) != 0; }
    void SetUpdatePosition(bool on);
    bool GetUpdateRotation() const { return (m_UpdateFlags & kUpdateRotation) != 0; }
    void SetUpdateRotation(bool on);

    // The crowd slot, -1 outside the crowd; the registry position, -1 when not registered.
    int32_t GetCrowdHandle() const { return m_CrowdHandle; }
    int32_t& ManagerIndex() { return m_ManagerIndex; }

    // The game code's entry for a destination: false outside the crowd or with no polygon near it.
    bool SetDestination(const Vector3f& target);

    // The crowd parameters of the settings and the Transform's scale.
    CrowdAgentParams FillCrowdParameters() const;
    // max(|sx|, |sz|) and |sy| of the lossy scale.
    void GetScaleFactors(float& horizontal, float& vertical) const;
    void UpdateCrowdParameters();

    void EnsureCrowdAgent();
    void RemoveCrowdAgent();
    PolyRef GetCurrentOffMeshLink() const;
    void SetCurrentOffMeshLink(PolyRef ref);

    // The frame's write-back: bit 0 position, bit 1 rotation; the Transform is written without
    // notification and returned for the main thread's notification.
    uint32_t UpdateTransform(float dt, Transform*& outTransform);

protected:
    ~NavMeshAgent() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static constexpr uint8_t kUpdatePosition = 1;
    static constexpr uint8_t kUpdateRotation = 2;

    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);
    void OnTransformChanged(uint32_t mask);
    void CreateCrowdAgent();
    void UpdateRotation(float dt, Transform& transform);
    Vector3f GetCrowdPosition() const;
    // World position of the Transform's point (0, -offset, 0).
    Vector3f GetOffsetPoint(const Transform& transform) const;

    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_BaseOffset = 0.0f;
    float m_Speed = 3.5f;
    float m_AngularSpeed = 120.0f;
    float m_CachedYaw;
    float m_Acceleration = 8.0f;
    float m_StoppingDistance = 0.0f;
    int32_t m_CrowdHandle = -1;
    int32_t m_ManagerIndex = -1;
    int32_t m_ObstacleAvoidanceType = 4;
    uint32_t m_WalkableMask = 0xFFFFFFFFu;
    int32_t m_AvoidancePriority = 50;
    bool m_AutoTraverseOffMeshLink = true;
    bool m_AutoBraking = true;
    bool m_AutoRepath = true;
    uint8_t m_UpdateFlags = kUpdatePosition | kUpdateRotation;
};
