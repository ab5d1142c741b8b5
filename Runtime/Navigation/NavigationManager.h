#pragma once
// The navigation spine, one per process: the run-time mesh made from every loaded NavMeshData (one
// surface each, all baked with the same settings), its query, the height query and the crowd
// bound to it, the carving registry, which scene keeps which data loaded, the off-mesh connections of link
// components, what carving needs of the loaded tiles, and the registries of the agent, obstacle
// and link components, which it drives from two player-loop hooks. Main thread (the write-back
// and crowd passes on job workers, waited for within the frame's update).
#include <cstdint>
#include <map>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Navigation/NavMesh/NavStatus.h"
#include "Runtime/Navigation/NavMesh/PolyRef.h"

class CarveRegistry;
class Object;
class CrowdSimulation;
class HeightMeshQuery;
class NavMeshAgent;
class NavMeshData;
class NavMeshObstacle;
class OffMeshLink;
class Transform;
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

    // Dense registries: a component stores its position; removal moves the last entry there.
    void RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(NavMeshAgent& agent);
    void RegisterObstacle(NavMeshObstacle& obstacle);
    void UnregisterObstacle(NavMeshObstacle& obstacle);
    void RegisterOffMeshLink(OffMeshLink& link);
    void UnregisterOffMeshLink(OffMeshLink& link);
    int GetAgentCount() const { return int(m_Agents.size()); }
    NavMeshAgent* GetAgent(int index) const { return m_Agents[size_t(index)]; }
    int GetObstacleCount() const { return int(m_Obstacles.size()); }
    // Its carve slot and crowd obstacle, -1 for none.
    int32_t GetObstacleCarveSlot(int index) const { return m_Obstacles[size_t(index)].carveSlot; }
    int32_t GetObstacleCrowdSlot(int index) const { return m_Obstacles[size_t(index)].crowdObstacle; }
    int GetOffMeshLinkCount() const { return int(m_Links.size()); }

    // Hook 0, before the scripts' Update: the carving of the last frame goes live, links whose
    // ends moved are made again (agents crossing them keep crossing), the crowd steps and the
    // agents write their Transforms. Nothing without a mesh.
    void Update();
    void UpdateOffMeshLinks();
    void UpdateCrowd();
    // UpdateCrowd's second half: every agent's crowd position and heading into its Transform,
    // then the notifications.
    void WriteBackAgents(float dt);
    // Hook 1, after the scripts' Update: obstacles decide whether they move, carving ones that
    // stand still go to carving and the others to the crowd; then the carve jobs start.
    void UpdateObstacles();
    void UpdateCarving();

    // The write-back's runs: one job, one more for every full ten agents, at most 16; runs of
    // (agents left) / (runs left). Fills counts and returns the number of runs.
    static int SplitWriteBackRuns(int agentCount, int32_t counts[16]);
    // Of the last frame's write-back: its runs, and whether it ran serially because an agent's
    // Transform lay under another agent's.
    int LastWriteBackRunCount() const { return m_WriteBackRunCount; }
    bool LastWriteBackWasSerial() const { return m_WriteBackSerial; }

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
    struct ObstacleEntry
    {
        NavMeshObstacle* obstacle;
        int32_t carveSlot;
        int32_t crowdObstacle;
    };
    struct WriteBackRun
    {
        NavigationManager* manager;
        int32_t first;
        int32_t count;
        float dt;
    };

    static void UpdateAgentTransformsJob(void* block, unsigned run);
    bool AgentsAreNested() const;
    void WarnAgentAndObstacleTogether(const Object& component, int32_t otherClassID) const;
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
    dynamic_array<NavMeshAgent*> m_Agents = dynamic_array<NavMeshAgent*>(kMemDynamicArray);
    dynamic_array<ObstacleEntry> m_Obstacles = dynamic_array<ObstacleEntry>(kMemDynamicArray);
    dynamic_array<OffMeshLink*> m_Links = dynamic_array<OffMeshLink*>(kMemDynamicArray);
    // The write-back's frame arrays, kept between frames so a frame allocates nothing.
    dynamic_array<Transform*> m_WrittenTransforms = dynamic_array<Transform*>(kMemTempAlloc);
    dynamic_array<uint32_t> m_WrittenMasks = dynamic_array<uint32_t>(kMemTempAlloc);
    struct CrossingAgent
    {
        int32_t agentIndex;
        int32_t linkInstanceID;
    };
    dynamic_array<CrossingAgent> m_CrossingAgents = dynamic_array<CrossingAgent>(kMemTempAlloc);
    WriteBackRun m_WriteBackRuns[16] = {};
    int m_WriteBackRunCount = 0;
    bool m_WriteBackSerial = false;
};

// The process's manager: made and destroyed by the navigation settings class's set-up and
// clean-up; null outside them. Making it installs the player loop's navigation hooks (slots 0
// and 1); destroying it clears them.
void CreateNavigationManager();
void DestroyNavigationManager();
NavigationManager* GetNavigationManager();
