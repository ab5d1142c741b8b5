/*
 * Keeps a billboard's drawable data in a reference-counted block that is copied before a write
 * whenever somebody else still holds it. Loading, resetting and GetWritableData all go through
 * UnshareData first, so a holder that got the block from AcquireData keeps reading unchanged
 * arrays. Loading also converts the older rotation flags and rejects index lists that point past
 * the vertices. Renderers linked in the user list get a message when the asset wakes from load and
 * when it is cleaned up, and Cleanup must send its message before it unlinks them and gives up the
 * data.
 */
#include "Runtime/Renderers/BillboardAsset.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Files at version 1 hold a separate array of rotation flags; from version 2 the signs of z and w
// carry that fact.
constexpr int32_t kBillboardAssetVersion = 2;
} // namespace

SharedBillboardData::SharedBillboardData(MemoryLabel memoryLabel)
    : label(memoryLabel), imageTexCoords(memoryLabel), vertices(memoryLabel), indices(memoryLabel)
{
}

// The base is default-constructed rather than copied, so the new block starts with its own count
// instead of inheriting the source's.
SharedBillboardData::SharedBillboardData(const SharedBillboardData& source)
    : ThreadSharedObject(), label(source.label), width(source.width), height(source.height), bottom(source.bottom),
      imageTexCoords(source.imageTexCoords), vertices(source.vertices), indices(source.indices)
{
}

// The label is passed twice: once to allocate the block and once to its constructor, which keeps
// it for the arrays and for the later release.
BillboardAsset::BillboardAsset(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Data(KV_NEW(SharedBillboardData, label, label))
{
}

BillboardAsset::~BillboardAsset()
{
    // Null when Cleanup has already run, so the reference is given up only once.
    if (m_Data)
        m_Data->Release();
}

void BillboardAsset::UnshareData()
{
    // A count of 1 is the asset's own reference, so nobody else can be reading and writing in
    // place is fine.
    if (m_Data->GetRefCount() == 1)
        return;
    // The copy is made before the release because it reads from the old block, which the other
    // holders then keep to themselves.
    SharedBillboardData* copy = KV_NEW(SharedBillboardData, m_Data->label, *m_Data);
    m_Data->Release();
    m_Data = copy;
}

SharedBillboardData& BillboardAsset::GetWritableData()
{
    UnshareData();
    return *m_Data;
}

SharedBillboardData* BillboardAsset::AcquireData() const
{
    m_Data->Retain();
    return m_Data;
}

AABB BillboardAsset::GetBounds() const
{
    // With width 2, height 4 and bottom 1 the centre is (0, 3, 0) and the extents are (1, 2, 1).
    // Half the width is used on z as well, so the box covers the billboard whichever way it turns
    // about the vertical axis.
    const SharedBillboardData& data = *m_Data;
    return AABB{Vector3f(0.0f, data.bottom + data.height * 0.5f, 0.0f),
                Vector3f(data.width * 0.5f, data.height * 0.5f, data.width * 0.5f)};
}

template <class TransferFunction>
void BillboardAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kBillboardAssetVersion);
    // Remapping concerns object references only, and the material is the single one here, so the
    // shared data is neither visited nor copied.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Material, "material");
        return;
    }
    else
    {
        // Must come before the reference to the data is taken below, since it may replace m_Data.
        if constexpr (TransferFunction::kIsReading)
            UnshareData();
        SharedBillboardData& data = *m_Data;
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.bottom, "bottom");
        transfer.Transfer(data.height, "height");
        transfer.Transfer(data.imageTexCoords, "imageTexCoords");
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersionAtMost(1))
            {
                // Older files flag rotated rectangles apart; flags past the rectangles mean nothing.
                dynamic_array<uint8_t> rotated(kMemTempAlloc);
                transfer.Transfer(rotated, "rotated");
                const size_t count = std::min(rotated.size(), data.imageTexCoords.size());
                for (size_t i = 0; i < count; ++i)
                    if (rotated[i] != 0)
                    {
                        // A flagged rectangle (0.1, 0.2, 0.3, 0.4) becomes (0.1, 0.2, -0.3, -0.4),
                        // the form that newer files store directly.
                        data.imageTexCoords[i].z = -data.imageTexCoords[i].z;
                        data.imageTexCoords[i].w = -data.imageTexCoords[i].w;
                    }
            }
        transfer.Transfer(data.vertices, "vertices");
        transfer.Transfer(data.indices, "indices");
        transfer.Align();
        transfer.Transfer(m_Material, "material");
        // Runs last because it needs both the vertices and the indices in place.
        if constexpr (TransferFunction::kIsReading)
            DropIndicesPastVertices();
    }
}

KV_IMPLEMENT_OBJECT_TRANSFER(BillboardAsset)

void BillboardAsset::DropIndicesPastVertices()
{
    SharedBillboardData& data = *m_Data;
    // Four vertices allow indices 0 to 3; a single 4 empties the whole list. This writes m_Data in
    // place, relying on Transfer having unshared it.
    const size_t vertexCount = data.vertices.size();
    if (std::any_of(data.indices.begin(), data.indices.end(),
                    [vertexCount](uint16_t index) { return size_t(index) >= vertexCount; }))
        data.indices.clear();
}

void BillboardAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NotifyBoundsChanged();
}

void BillboardAsset::Reset()
{
    Super::Reset();
    UnshareData();
    SharedBillboardData& data = *m_Data;
    data.width = data.height = data.bottom = 0.0f;
    // Swapping with an empty temporary hands the old storage to the temporary, which frees it, and
    // keeps the array under the block's own label.
    dynamic_array<Vector4f>(data.label).swap(data.imageTexCoords);
    dynamic_array<Vector2f>(data.label).swap(data.vertices);
    dynamic_array<uint16_t>(data.label).swap(data.indices);
}

void BillboardAsset::Cleanup()
{
    // Sent while the users are still linked and the data is still there; afterwards there would be
    // nobody left to tell.
    SendToUsers(kOnDidDeleteBillboard);
    // Handlers may already have unlinked themselves; this takes off whoever remains, so no node
    // points into a list head that is going away.
    while (m_Users.IsLinked())
        m_Users.GetNext()->Unlink();
    if (m_Data)
    {
        // Drops only the asset's reference; a job that still holds the block keeps it alive until
        // its own release.
        m_Data->Release();
        m_Data = nullptr;
    }
    Super::Cleanup();
}

void BillboardAsset::NotifyBoundsChanged()
{
    SendToUsers(kOnDidModifyBillboardBounds);
}

void BillboardAsset::SendToUsers(const MessageIdentifier& message)
{
    // A handler may stop using the asset: take the next node before delivering.
    for (ListNode<Object>* node = m_Users.GetNext(); node != &m_Users;)
    {
        ListNode<Object>* next = node->GetNext();
        // A message without a parameter gets empty data; otherwise the asset itself is passed
        // under the class the message names.
        MessageData data = message.parameterType == kMessageParameterNone
                               ? MessageData{}
                               : MessageData::ObjectOfClass(message.parameterType, this);
        SendMessageToObject(*node->GetOwner(), message, data);
        node = next;
    }
}
