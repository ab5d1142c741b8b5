#pragma once
// The navigation spine, one per process: the run-time mesh made from every loaded NavMeshData (one
// surface each, all baked with the same settings), its query, the height query and the crowd
// bound to it, the carving registry, which scene keeps which data loaded, the off-mesh connections of link
// components, and what carving needs of the loaded tiles. Main thread.
#include <cstdint>
#include <map>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Navigation/NavMesh/NavStatus.h"
#include "Runtime/Navigation/NavMesh/PolyRef.h"

class CarveRegistry;
class CrowdSimulation;
class HeightMeshQuery;
class NavMeshData;
class dtNavMesh;
class dtNavMeshQuery;
struct NavMeshTileData;

// One loaded tile as carving sees it: its header's bounds and place, and its surface.
struct SurfaceTileInfo
{
    float bmin[3];
    float bmax[3];
    int32_t tileX;
    int32_t tileY;
    int32_t surfaceId;
};

class NavigationManager
{
public:
    NavigationManager();
    ~NavigationManager();
    NavigationManager(const NavigationManager&) = delete;
    NavigationManager& operator=(const NavigationManager&) = delete;

    // A scene (owner) keeps data loaded; data named by several owners is loaded once.
    void AddDataOwner(int32_t owner, NavMeshData* data);
    void RemoveDataOwner(int32_t owner);

    // The new surface id, 0 when nothing was loaded (the reason is logged).
    int32_t LoadData(NavMeshData* data);
    // Every surface of the data goes, and every owner that named it.
    void UnloadData(const NavMeshData* data);
    void UnloadSurface(int32_t surfaceId);
    void ClearNavigationData();

    int GetSurfaceCount() const { return int(m_Surfaces.size()); }
    // Of the index-th surface in ascending id order.
    int32_t GetLoadedDataInstanceID(int index) const;

    // Off-mesh connections of link components; 0 or false without a mesh.
    PolyRef AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userId, uint8_t bidirectional, uint8_t area);
    NavStatus RemoveOffMeshConnection(PolyRef ref);
    NavStatus SetOffMeshConnectionCost(PolyRef ref, float cost);
    void SetOffMeshConnectionActive(PolyRef ref, bool active);
    bool GetOffMeshConnectionInfo(PolyRef ref, Vector3f* outStart, Vector3f* outEnd, float* outRadius) const;

    // What carving reads and changes of the loaded tiles.
    void GetSurfaceTiles(dynamic_array<SurfaceTileInfo>& out) const;
    const NavMeshTileData* FindBakedTile(int32_t surfaceId, int32_t tileX, int32_t tileY) const;
    void EraseLiveTile(int32_t surfaceId, int32_t tileX, int32_t tileY);
    void RestoreBakedTile(int32_t surfaceId, int32_t tileX, int32_t tileY);
    // The mesh takes the blob (NavAlloc'd); a blob it refuses is freed.
    void InsertCarvedTile(uint8_t* blob, int32_t size, int32_t surfaceId);

    const dtNavMesh* GetNavMesh() const { return m_Mesh; }
    dtNavMeshQuery* GetNavMeshQuery() const { return m_Query; }
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }
    CrowdSimulation* GetCrowd() const { return m_Crowd; }
    // Made with the first mesh, kept until the manager goes.
    CarveRegistry* GetCarveRegistry() const { return m_Carving; }
    float GetTileSize() const { return m_TileSize; }
    float GetWalkableHeight() const { return m_WalkableHeight; }
    float GetWalkableRadius() const { return m_WalkableRadius; }

private:
    struct TileCoord
    {
        int32_t x;
        int32_t y;
    };
    struct LoadedSurface
    {
        NavMeshData* data = nullptr;
        dynamic_array<TileCoord> tiles = dynamic_array<TileCoord>(kMemDynamicArray);
        dynamic_array<PolyRef> connections = dynamic_array<PolyRef>(kMemDynamicArray);
    };
    struct NavDataOwner
    {
        int32_t owner;
        NavMeshData* data;
    };

    bool CreateNavMesh(const NavMeshData& data);
    bool AreBuildSettingsCompatible(const NavMeshData& data) const;
    int32_t InsertData(NavMeshData& data);
    bool InitCrowd(float maxAgentRadius);
    void DestroyMeshObjects();

    float m_TileSize = 0.0f;
    float m_WalkableHeight = 0.0f;
    float m_WalkableRadius = 0.0f;
    float m_WalkableClimb = 0.0f;
    float m_CellSize = 0.0f;
    float m_AvoidanceHorizon = 2.0f;
    int32_t m_PathSearchBudget = 100;
    CrowdSimulation* m_Crowd = nullptr;
    CarveRegistry* m_Carving = nullptr;
    dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
    int32_t m_NextSurfaceId = 0;
    std::map<int32_t, LoadedSurface> m_Surfaces;
    dynamic_array<NavDataOwner> m_Owners = dynamic_array<NavDataOwner>(kMemDynamicArray);
};

// The process's manager: made and destroyed by the navigation settings class's set-up and
// clean-up; null outside them.
void CreateNavigationManager();
void DestroyNavigationManager();
NavigationManager* GetNavigationManager();
