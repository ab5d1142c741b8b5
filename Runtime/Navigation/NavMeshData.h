#pragma once
// NavMeshData (class 238): one baked navigation mesh as an asset: its tile blobs, the settings
// they were baked with, the height data that corrects agents' heights and the off-mesh links the
// bake found. The asset owns all of it; the run-time mesh only points into the blobs. Loading
// puts nothing into the mesh (the scene's settings do). Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

class ClassRegistry;

// The bake's settings as "NavMeshParams": five floats in declaration order.
template <>
struct SerializeTraits<NavMeshParams>
{
    static const char* GetTypeString() { return "NavMeshParams"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(NavMeshParams& params, TransferFunction& transfer)
    {
        transfer.Transfer(params.tileSize, "tileSize");
        transfer.Transfer(params.walkableHeight, "walkableHeight");
        transfer.Transfer(params.walkableRadius, "walkableRadius");
        transfer.Transfer(params.walkableClimb, "walkableClimb");
        transfer.Transfer(params.cellSize, "cellSize");
    }
};

// One tile blob in native byte order; empty for a slot without data.
struct NavMeshTileData
{
    dynamic_array<uint8_t> m_MeshData = dynamic_array<uint8_t>(kMemDynamicArray);

    static const char* GetTypeString() { return "NavMeshTileData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HeightmapData
{
    Vector3f position = Vector3f::zero;
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HeightMeshBVNode
{
    Vector3f min = Vector3f::zero;
    Vector3f max = Vector3f::zero;
    int32_t i = 0;
    int32_t n = 0;

    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HeightMeshData
{
    dynamic_array<Vector3f> m_Vertices = dynamic_array<Vector3f>(kMemDynamicArray);
    dynamic_array<int32_t> m_Indices = dynamic_array<int32_t>(kMemDynamicArray);
    dynamic_array<HeightMeshBVNode> m_Nodes = dynamic_array<HeightMeshBVNode>(kMemDynamicArray);
    AABB m_Bounds = AABB::zero;

    static const char* GetTypeString() { return "HeightMeshData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AutoOffMeshLinkData
{
    Vector3f m_Start = Vector3f::zero;
    Vector3f m_End = Vector3f::zero;
    float m_Radius = 0.0f;
    uint16_t m_LinkType = 0;
    uint8_t m_Area = 0;
    // Bit 0: the link may also be taken from its end to its start.
    uint8_t m_LinkDirection = 0;

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class NavMeshData : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(NavMeshData, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    NavMeshData(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Leaves the navigation mesh, when a manager still exists (not after shutdown).
    void Cleanup() override;

    NavMeshParams m_NavMeshParams{};
    std::vector<NavMeshTileData> m_NavMeshTiles;
    dynamic_array<HeightmapData> m_Heightmaps = dynamic_array<HeightmapData>(kMemDynamicArray);
    std::vector<HeightMeshData> m_HeightMeshes;
    std::vector<AutoOffMeshLinkData> m_OffMeshLinks;

protected:
    ~NavMeshData() override = default;
};

// NavMeshAreas and NavMeshData, for the module's registration list.
void RegisterNavigationDataClasses(ClassRegistry& registry);
