/*
 * Keeps one navigation mesh connection in step with the positions of two Transforms. Loading the
 * component calls Rebuild, which drops the connection and asks the manager for a new one; joining
 * the manager just sets a flag that UpdatePositions acts on. UpdatePositions also rebuilds when
 * automatic updates are on and an end has strayed from where the connection was last made. A
 * reference of 0 means there is no connection, and a rebuild that succeeds stores a new reference
 * in place of the one before.
 */
#include "Runtime/Navigation/Components/OffMeshLink.h"

#include <limits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// Subtracting this from a real position gives an infinite distance, so EndPointsMoved reports a
// link that was never built as moved, whatever the radius.
constexpr float kLinkPositionUnset = std::numeric_limits<float>::infinity();
// Area 1 is the not-walkable area: no connection is made for it.
constexpr uint32_t kLinkNotWalkableArea = 1;
} // namespace

OffMeshLink::OffMeshLink(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_EndPosition(kLinkPositionUnset, kLinkPositionUnset, kLinkPositionUnset), m_StartPosition(kLinkPositionUnset, kLinkPositionUnset, kLinkPositionUnset)
{
}

OffMeshLink::~OffMeshLink() = default;

template <class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
    }
    else
    {
        transfer.Transfer(m_AreaIndex, "m_AreaIndex");
        // Version 2 data holds the area under another name, and the checked read picks it up here.
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersion(2))
                transfer.Transfer(m_AreaIndex, "m_NavMeshLayer");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        transfer.Transfer(m_CostOverride, "m_CostOverride");
        transfer.Align();
        transfer.Transfer(m_BiDirectional, "m_BiDirectional");
        transfer.Transfer(m_Activated, "m_Activated");
        transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(OffMeshLink)

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Rebuild();
}

void OffMeshLink::AddToManager()
{
    NavigationManager* manager = GetNavigationManager();
    if (m_ManagerIndex == -1 && manager != nullptr)
    {
        manager->RegisterOffMeshLink(*this);
        m_NeedsRebuild = true;
    }
}

void OffMeshLink::RemoveFromManager()
{
    RemoveConnection();
    NavigationManager* manager = GetNavigationManager();
    if (m_ManagerIndex != -1 && manager != nullptr)
        manager->UnregisterOffMeshLink(*this);
}

void OffMeshLink::CreateConnection()
{
    const Transform* start = m_Start;
    const Transform* end = m_End;
    NavigationManager* manager = GetNavigationManager();
    if (start == nullptr || end == nullptr)
        return;
    const Vector3f from = start->GetPosition();
    const Vector3f to = end->GetPosition();
    // The area goes into a flag shift: a stored area past the 32 makes no connection either.
    const bool walkable = m_AreaIndex != kLinkNotWalkableArea && m_AreaIndex < 32;
    const PolyRef ref = manager != nullptr && walkable
                            ? manager->AddOffMeshConnection(from, to, GetInstanceID(), m_BiDirectional ? 1 : 0, uint8_t(m_AreaIndex))
                            : 0;
    if (ref == 0)
    {
        // Remembering the ends of a failed try keeps UpdatePositions from repeating it every
        // frame: the next one comes when an end moves past the radius or a rebuild is asked for.
        m_StartPosition = from;
        m_EndPosition = to;
        return;
    }
    m_ConnectionRef = ref;
    manager->SetOffMeshConnectionCost(ref, m_CostOverride);
    manager->SetOffMeshConnectionActive(ref, m_Activated);
    manager->GetOffMeshConnectionInfo(ref, &m_StartPosition, &m_EndPosition, &m_ConnectionRadius);
}

void OffMeshLink::RemoveConnection()
{
    NavigationManager* manager = GetNavigationManager();
    if (m_ConnectionRef != 0 && manager != nullptr)
        manager->RemoveOffMeshConnection(m_ConnectionRef);
    m_ConnectionRef = 0;
}

void OffMeshLink::Rebuild()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    // Returning before the flag is cleared leaves the request pending, so the link is built by the
    // first UpdatePositions after it is active and enabled again.
    if (gameObject == nullptr || !gameObject->IsActive() || !GetEnabled())
        return;
    RemoveConnection();
    CreateConnection();
    m_NeedsRebuild = false;
}

bool OffMeshLink::EndPointsMoved() const
{
    const Transform* start = m_Start;
    const Transform* end = m_End;
    if (start == nullptr || end == nullptr)
        return false;
    // Compared squared: with the starting radius of 0.5 the limit is 0.25, so a shift of 0.8
    // (0.64) counts as moved and one of 0.4 (0.16) does not.
    const float limit = m_ConnectionRadius * m_ConnectionRadius;
    return SqrMagnitude(start->GetPosition() - m_StartPosition) > limit || SqrMagnitude(end->GetPosition() - m_EndPosition) > limit;
}

void OffMeshLink::UpdatePositions()
{
    if (m_NeedsRebuild || (m_AutoUpdatePositions && EndPointsMoved()))
        Rebuild();
}
