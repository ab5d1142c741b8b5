/*
 * Stores a portal's open flag and box, and pushes its effective state to the renderer scene once
 * an index has been assigned. Loading sends the result of IsOpen(), deactivation sends open
 * outright.
 */
#include "Runtime/Camera/Occlusion/OcclusionPortal.h"

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr uint32_t kPortalPlacementMetaFlags = 0x200000;

void SetScenePortalState(int32_t index, bool open)
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetPortalState(uint32_t(index), open);
}
} // namespace

template <class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    // Pads the stream after the one-byte flag so that the vectors start aligned; without it, every
    // later field would be read from the wrong offset.
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", kPortalPlacementMetaFlags);
    transfer.Transfer(m_Size, "m_Size", kPortalPlacementMetaFlags);
}
KV_IMPLEMENT_OBJECT_TRANSFER(OcclusionPortal)

bool OcclusionPortal::IsOpen() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return gameObject == nullptr || !gameObject->IsActive() || m_Open;
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Unmapped portals must stop here: cast to unsigned, -1 would become index 4294967295.
    if (m_PortalIndex != -1)
        SetScenePortalState(m_PortalIndex, IsOpen());
}

void OcclusionPortal::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Passes true rather than IsOpen(), so the result does not depend on whether the game object
    // still counts as active.
    if (m_PortalIndex != -1)
        SetScenePortalState(m_PortalIndex, true);
}
