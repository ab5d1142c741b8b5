/*
 * Gives each transform class one templated field list that reading and writing both run, so the
 * order and names of the fields cannot drift apart between the two. Each body hands over to its
 * base class first and then passes its own fields with their meta flags.
 */
#pragma once
// The transfer bodies of Transform and UI::RectTransform.
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

// The small vectors of the placement, and the link to the parent.
inline constexpr uint32_t kPlacementMetaFlags = 0x200000;
// Works out to 0x200800, so local values carry the placement bit as well as 0x800.
inline constexpr uint32_t kLocalValueMetaFlags = 0x800 | kPlacementMetaFlags;
inline constexpr uint32_t kFatherMetaFlags = 0x10001;

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kLocalValueMetaFlags);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kLocalValueMetaFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kLocalValueMetaFlags);
    // The kind is derived from the scale and not transferred itself, so a read has to recompute
    // it, and only after m_LocalScale has arrived.
    if constexpr (TransferFunction::kIsReading)
        m_LocalScaleKind = ComputeLocalScaleKind(m_LocalScale);
    // With this flag set the links are neither written nor read, so a read leaves both as they
    // were.
    if (!transfer.HasFlag(kTransferSkipHierarchy))
    {
        transfer.Transfer(m_Children, "m_Children", kOwnerLinkMetaFlags);
        transfer.Transfer(m_Father, "m_Father", kFatherMetaFlags);
    }
}

namespace UI
{
template <class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", kPlacementMetaFlags);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", kPlacementMetaFlags);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", kPlacementMetaFlags);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", kPlacementMetaFlags);
    transfer.Transfer(m_Pivot, "m_Pivot", kPlacementMetaFlags);
}
} // namespace UI
