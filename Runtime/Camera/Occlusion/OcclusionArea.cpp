/*
 * Stores an area's box and flag and puts them back to their defaults, letting the base class go
 * first in both.
 */
#include "Runtime/Camera/Occlusion/OcclusionArea.h"

#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr int32_t kOcclusionAreaVersion = 2;
constexpr uint32_t kAreaPlacementMetaFlags = 0x200000;
} // namespace

template <class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kOcclusionAreaVersion);
    transfer.Transfer(m_Size, "m_Size", kAreaPlacementMetaFlags);
    transfer.Transfer(m_Center, "m_Center", kAreaPlacementMetaFlags);
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    // Pads after the one-byte flag, so what follows starts aligned.
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(OcclusionArea)

void OcclusionArea::Reset()
{
    Super::Reset();
    // The same values as the header's member initialisers; change both together.
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f::zero;
    m_IsViewVolume = true;
}
