#pragma once
// OffMeshLink (class 191): an off-mesh connection of the navigation mesh from one Transform's
// position to another's, made through the navigation manager while the link is enabled and
// active, and made again (with a new reference) when asked or, with automatic updates, when an
// end moved farther than the connection's radius. Main thread.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Navigation/NavMesh/PolyRef.h"

class Transform;

class OffMeshLink : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(OffMeshLink, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    OffMeshLink(MemoryLabel label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    Transform* GetStartTransform() const { return m_Start; }
    void SetStartTransform(Transform* start) { m_Start = start; }
    Transform* GetEndTransform() const { return m_End; }
    void SetEndTransform(Transform* end) { m_End = end; }
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost) { m_CostOverride = cost; }
    uint32_t GetAreaIndex() const { return m_AreaIndex; }
    void SetAreaIndex(uint32_t area) { m_AreaIndex = area; }
    bool GetBiDirectional() const { return m_BiDirectional; }
    void SetBiDirectional(bool both) { m_BiDirectional = both; }
    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool activated) { m_Activated = activated; }
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool automatic) { m_AutoUpdatePositions = automatic; }

    PolyRef GetConnectionRef() const { return m_ConnectionRef; }
    const Vector3f& GetStartPosition() const { return m_StartPosition; }
    const Vector3f& GetEndPosition() const { return m_EndPosition; }
    int32_t& ManagerIndex() { return m_ManagerIndex; }

    // Removes and makes the connection again, while enabled and active.
    void Rebuild();
    void RemoveConnection();
    // Once a frame while a mesh exists.
    void UpdatePositions();

protected:
    ~OffMeshLink() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void CreateConnection();
    bool EndPointsMoved() const;

    PolyRef m_ConnectionRef = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    Vector3f m_EndPosition;
    Vector3f m_StartPosition;
    float m_ConnectionRadius = 0.5f;
    float m_CostOverride = -1.0f;
    uint32_t m_AreaIndex = 0;
    int32_t m_ManagerIndex = -1;
    bool m_AutoUpdatePositions = false;
    bool m_NeedsRebuild = false;
    bool m_BiDirectional = true;
    bool m_Activated = true;
};
