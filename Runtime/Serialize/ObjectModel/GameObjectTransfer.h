#pragma once
// The transfer bodies of Kolvi::Component and Kolvi::GameObject, for the component classes' bodies too.
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

// The links from an owner to what it owns and back (components, a component's game object, a
// transform's children).
inline constexpr uint32_t kOwnerLinkMetaFlags = 0x10041;
// The stored version whose active flag came with this meaning; older persistent game objects
// were stored as active.
inline constexpr int32_t kGameObjectSerializedVersion = 4;

// One component entry: a "pair" of the recorded class identifier and the reference.
template <>
struct SerializeTraits<Kolvi::GameObject::ComponentPair>
{
    static const char* GetTypeString() { return CommonString::pair; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(Kolvi::GameObject::ComponentPair& entry, TransferFunction& transfer)
    {
        transfer.Transfer(entry.classID, "first");
        transfer.Transfer(entry.component, "second");
    }
};

namespace Kolvi
{
template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (!transfer.HasFlag(kTransferSkipHierarchy))
        transfer.Transfer(m_GameObject, "m_GameObject", kOwnerLinkMetaFlags);
}

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kGameObjectSerializedVersion);
    if (!transfer.HasFlag(kTransferSkipHierarchy))
    {
        transfer.Transfer(m_Component, "m_Component", kOwnerLinkMetaFlags);
        if constexpr (TransferFunction::kIsReading)
            ComponentSetChanged();
    }
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    // Only a checked read meets an older stored version.
    if constexpr (TransferFunction::kIsReading)
        if (IsPersistent() && !transfer.IsCurrentVersion() && transfer.IsVersionAtMost(kGameObjectSerializedVersion - 1))
            m_IsActive = true;
}
} // namespace Kolvi
