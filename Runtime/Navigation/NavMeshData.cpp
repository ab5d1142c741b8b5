/*
 * Streams a baked navigation mesh asset and its nested records field by field, so the order of the
 * calls is the order of the data. The same templates serve reading and writing, and a change to
 * one changes both. Tile blobs alone need work after a read, when data of the other byte order has
 * to be brought into native order. Cleanup takes the asset out of the navigation manager before
 * the base class cleans up.
 */
#include "Runtime/Navigation/NavMeshData.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Navigation/NavMesh/NavMeshTileFormat.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/AlignedByteArray.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr uint32_t kPlacementFlag = 0x200000;

// A blob read from data of the other byte order is converted in place: header first, then the
// sections it sizes. A conversion that fails leaves the bytes as read; the manager then refuses
// the tile as being of the wrong format.
void ConvertForeignTileBlob(dynamic_array<uint8_t>& blob)
{
    // A slot without data has no header to convert, and that is no error.
    if (blob.empty())
        return;
    if (!dtNavMeshHeaderSwapEndian(blob.data(), blob.size()))
    {
        LogMessage("!dtNavMeshHeaderSwapEndian (&data[0])", 0, nullptr, 0, kLogModeError);
        return;
    }
    if (!dtNavMeshDataSwapEndian(blob.data(), blob.size()))
        LogMessage("!dtNavMeshDataSwapEndian (&data[0], data.size ())", 0, nullptr, 0, kLogModeError);
}
} // namespace

template <class TransferFunction>
void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    TransferAlignedBytes(transfer, m_MeshData, "m_MeshData");
    if constexpr (TransferFunction::kIsReading)
    {
        // The transfer sees the blob as plain bytes, so the multi-byte values inside it are still
        // in the order of the stream here.
        if (ReadsOtherByteOrder(transfer))
            ConvertForeignTileBlob(m_MeshData);
    }
}

template <class TransferFunction>
void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position", kPlacementFlag);
    transfer.Transfer(terrainData, "terrainData");
}

template <class TransferFunction>
void HeightMeshBVNode::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", kPlacementFlag);
    transfer.Transfer(max, "max", kPlacementFlag);
    transfer.Transfer(i, "i");
    transfer.Transfer(n, "n");
}

template <class TransferFunction>
void HeightMeshData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Vertices, "m_Vertices", kPlacementFlag);
    transfer.Transfer(m_Indices, "m_Indices");
    // The stream has the bounds before the nodes, although the struct declares them the other way
    // round. Reordering these calls to match would misread data already written.
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_Nodes, "m_Nodes");
}

template <class TransferFunction>
void AutoOffMeshLinkData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Start, "m_Start", kPlacementFlag);
    transfer.Transfer(m_End, "m_End", kPlacementFlag);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_LinkType, "m_LinkType");
    transfer.Transfer(m_Area, "m_Area");
    transfer.Transfer(m_LinkDirection, "m_LinkDirection");
}

template <class TransferFunction>
void NavMeshData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Tiles come before the settings, again unlike the declaration. With no tiles and an empty
    // name the settings start at byte 8: 4 for the name's length and 4 for the tile count.
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    transfer.Transfer(m_NavMeshParams, "m_NavMeshParams");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
}
KV_IMPLEMENT_OBJECT_TRANSFER(NavMeshData)

void RegisterNavigationDataClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<NavMeshAreas>(registry);
    RegisterClassCallbacksOf<NavMeshData>(registry);
}

void NavMeshData::Cleanup()
{
    // The run-time mesh points into this asset's blobs, so it has to let go of them while they
    // still exist.
    if (NavigationManager* manager = GetNavigationManager())
        manager->UnloadData(this);
    Super::Cleanup();
}
