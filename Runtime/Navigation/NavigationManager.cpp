#include "Runtime/Navigation/NavigationManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Navigation/Carving/CarveRegistry.h"
#include "Runtime/Navigation/Crowd/CrowdSimulation.h"
#include "Runtime/Navigation/NavMesh/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/NavMeshTileFormat.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMesh/dtNavMeshQuery.h"
#include "Runtime/Navigation/NavMeshData.h"

namespace
{
NavigationManager* g_NavigationManager = nullptr;

constexpr int kQueryNodes = 4096;

void LogError(const char* message)
{
    LogMessage(message, 0, nullptr, 0, kLogModeError);
}

// The navigation layer's memory goes through the engine allocator under "AI" (its scratch under
// "TempJobAlloc", the carve jobs running on workers), 16-aligned.
void* ManagerAllocate(size_t size)
{
    return AllocateMemory(size, 16, kMemAI, kAllocateOptionNone, __FILE__, __LINE__);
}
void ManagerFree(void* block)
{
    FreeMemory(block, kMemAI);
}
void* ManagerTempAllocate(size_t size)
{
    return AllocateMemory(size, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}
void ManagerTempFree(void* block)
{
    FreeMemory(block, kMemTempJobAlloc);
}
void* ManagerReallocate(void* block, size_t size)
{
    return ReallocateMemory(block, size, 16, kMemAI, kAllocateOptionNone, __FILE__, __LINE__);
}
constexpr NavAllocHooks kManagerHooks = {&ManagerAllocate, &ManagerFree, &ManagerTempAllocate, &ManagerTempFree, &ManagerReallocate};

const NavTileHeader* HeaderOf(const NavMeshTileData& tile)
{
    return tile.m_MeshData.size() >= sizeof(NavTileHeader) ? reinterpret_cast<const NavTileHeader*>(tile.m_MeshData.data()) : nullptr;
}
} // namespace

NavigationManager::NavigationManager()
{
    SetNavAllocHooks(&kManagerHooks);
}

NavigationManager::~NavigationManager()
{
    ClearNavigationData();
    KV_DELETE(m_Crowd, kMemAI);
    m_Crowd = nullptr;
    KV_DELETE(m_Carving, kMemAI);
    m_Carving = nullptr;
    SetNavAllocHooks(nullptr);
}

void NavigationManager::AddDataOwner(int32_t owner, NavMeshData* data)
{
    if (data == nullptr)
        return;
    // Loaded once: an owner dropped with other data may have left this data loaded unowned.
    bool loaded = false;
    for (const NavDataOwner& entry : m_Owners)
        loaded = loaded || entry.data == data;
    for (const auto& [id, surface] : m_Surfaces)
        loaded = loaded || surface.data == data;
    if (!loaded)
        LoadData(data);
    m_Owners.push_back({owner, data});
}

void NavigationManager::RemoveDataOwner(int32_t owner)
{
    dynamic_array<NavMeshData*> dropped(kMemTempAlloc);
    for (size_t i = 0; i < m_Owners.size();)
    {
        if (m_Owners[i].owner != owner)
        {
            ++i;
            continue;
        }
        dropped.push_back(m_Owners[i].data);
        m_Owners[i] = m_Owners.back();
        m_Owners.pop_back();
    }
    for (NavMeshData* data : dropped)
    {
        bool stillNamed = false;
        for (const NavDataOwner& entry : m_Owners)
            stillNamed = stillNamed || entry.data == data;
        if (!stillNamed)
            UnloadData(data);
    }
}

int32_t NavigationManager::LoadData(NavMeshData* data)
{
    if (data == nullptr)
        return 0;
    // No carve job may read the surfaces while they change.
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
    if (m_Mesh == nullptr)
    {
        if (!CreateNavMesh(*data))
            return 0;
    }
    else if (!AreBuildSettingsCompatible(*data))
    {
        LogError("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.");
        return 0;
    }
    const int32_t surfaceId = InsertData(*data);
    if (surfaceId == 0)
    {
        if (m_Surfaces.empty())
            ClearNavigationData();
        return 0;
    }
    return surfaceId;
}

bool NavigationManager::CreateNavMesh(const NavMeshData& data)
{
    ClearNavigationData();
    if (data.m_NavMeshTiles.empty())
        return false;
    const NavMeshParams& params = data.m_NavMeshParams;
    m_TileSize = params.tileSize;
    m_WalkableHeight = params.walkableHeight;
    m_WalkableRadius = params.walkableRadius;
    m_WalkableClimb = params.walkableClimb;
    m_CellSize = params.cellSize;
    const char* failure = nullptr;
    m_Mesh = createNavMesh();
    if (m_Mesh == nullptr)
        failure = "Out of memory";
    else if (NavStatusIsFailure(m_Mesh->setup({m_TileSize, m_WalkableHeight, m_WalkableRadius, m_WalkableClimb, m_CellSize})))
        failure = "Initialization";
    else if ((m_Query = createNavMeshQuery(m_Mesh, kQueryNodes)) == nullptr)
        failure = "Query allocation";
    else if ((m_HeightQuery = KV_NEW(HeightMeshQuery, kMemAI)) == nullptr)
        failure = "Height query allocation";
    else
    {
        m_HeightQuery->Setup(m_WalkableClimb * 1.05f, m_CellSize);
        if (!InitCrowd(m_WalkableRadius * 10.0f))
            failure = "Crowd initialization";
        else if (m_Carving == nullptr && (m_Carving = KV_NEW(CarveRegistry, kMemAI, *this)) == nullptr)
            failure = "Out of memory";
    }
    if (failure == nullptr)
        return true;
    char message[96];
    std::snprintf(message, sizeof message, "Creating NavMesh failed: '%s'", failure);
    LogError(message);
    ClearNavigationData();
    return false;
}

bool NavigationManager::InitCrowd(float maxAgentRadius)
{
    if (m_Crowd == nullptr)
    {
        m_Crowd = KV_NEW(CrowdSimulation, kMemAI);
        if (m_Crowd == nullptr || !m_Crowd->Init(4))
            return false;
        struct Row
        {
            uint8_t divisions, rings, depth;
        };
        constexpr Row kRows[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int row = 1; row <= 4; ++row)
        {
            ObstacleAvoidanceParams params = m_Crowd->GetAvoidanceParams(0);
            params.divisions = kRows[row - 1].divisions;
            params.rings = kRows[row - 1].rings;
            params.depth = kRows[row - 1].depth;
            m_Crowd->SetAvoidanceParams(row, params);
        }
    }
    m_Crowd->SetAvoidanceHorizon(m_AvoidanceHorizon);
    m_Crowd->SetPathSearchBudget(m_PathSearchBudget);
    return m_Crowd->InitNavigation(m_Mesh, m_HeightQuery, kQueryNodes, maxAgentRadius);
}

bool NavigationManager::AreBuildSettingsCompatible(const NavMeshData& data) const
{
    const NavMeshParams& params = data.m_NavMeshParams;
    return std::fabs(params.tileSize - m_TileSize) <= 1e-5f && std::fabs(params.walkableHeight - m_WalkableHeight) <= 1e-5f &&
           std::fabs(params.walkableRadius - m_WalkableRadius) <= 1e-5f && std::fabs(params.walkableClimb - m_WalkableClimb) <= 1e-5f;
}

int32_t NavigationManager::InsertData(NavMeshData& data)
{
    if (m_NextSurfaceId == 0)
        m_NextSurfaceId = 1;
    const int32_t surfaceId = m_NextSurfaceId++;
    LoadedSurface surface;
    surface.data = &data;
    for (size_t i = 0; i < data.m_NavMeshTiles.size(); ++i)
    {
        dynamic_array<uint8_t>& blob = data.m_NavMeshTiles[i].m_MeshData;
        if (blob.empty())
            continue;
        PolyRef tileRef = 0;
        const NavStatus status = m_Mesh->insertTile(blob.data(), int32_t(blob.size()), 0, surfaceId, &tileRef);
        if (NavStatusIsFailure(status))
        {
            // The tiles already in point into the data's memory and belong to no surface: they go
            // before anything is reported.
            for (const TileCoord& tile : surface.tiles)
            {
                const PolyRef inserted = m_Mesh->tileRefAt(surfaceId, tile.x, tile.y);
                if (inserted != 0)
                    m_Mesh->eraseTile(inserted, nullptr, nullptr);
            }
            if ((status & (NavStatusBadMagic | NavStatusBadVersion)) != 0)
                LogError("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
            else if ((status & NavStatusNoMemory) != 0)
                LogError("Loading NavMesh failed - out of memory.");
            else
            {
                char message[96];
                std::snprintf(message, sizeof message, "Loading NavMesh tile #%i failed. Error code: %x", int(i), unsigned(status));
                LogError(message);
            }
            return 0;
        }
        const NavTileHeader& header = *m_Mesh->tileByRef(tileRef)->header;
        surface.tiles.push_back({header.tileX, header.tileY});
    }
    m_HeightQuery->AddData(surfaceId, data);
    for (const AutoOffMeshLinkData& link : data.m_OffMeshLinks)
    {
        NavConnectionParams params {};
        std::memcpy(params.start, &link.m_Start.x, sizeof params.start);
        std::memcpy(params.end, &link.m_End.x, sizeof params.end);
        params.radius = link.m_Radius;
        params.costOverride = -1.0f;
        params.direction = link.m_LinkDirection;
        params.flags = 1u << (link.m_Area & 31);
        params.area = link.m_Area;
        params.linkType = link.m_LinkType;
        const PolyRef ref = m_Mesh->addConnection(params);
        if (ref != 0)
            surface.connections.push_back(ref);
    }
    m_Surfaces.emplace(surfaceId, std::move(surface));
    if (m_Carving != nullptr)
        m_Carving->AddSurface(surfaceId);
    return surfaceId;
}

void NavigationManager::UnloadSurface(int32_t surfaceId)
{
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
    const auto found = m_Surfaces.find(surfaceId);
    if (found == m_Surfaces.end())
        return;
    m_HeightQuery->RemoveData(surfaceId);
    for (const TileCoord& tile : found->second.tiles)
    {
        const PolyRef live = m_Mesh->tileRefAt(surfaceId, tile.x, tile.y);
        if (live != 0)
            m_Mesh->eraseTile(live, nullptr, nullptr);
    }
    for (PolyRef connection : found->second.connections)
        m_Mesh->removeConnection(connection);
    m_Surfaces.erase(found);
    if (m_Surfaces.empty())
        ClearNavigationData();
}

void NavigationManager::UnloadData(const NavMeshData* data)
{
    dynamic_array<int32_t> surfaces(kMemTempAlloc);
    for (const auto& [id, surface] : m_Surfaces)
        if (surface.data == data)
            surfaces.push_back(id);
    for (int32_t id : surfaces)
        UnloadSurface(id);
    dynamic_array<int32_t> owners(kMemTempAlloc);
    for (const NavDataOwner& entry : m_Owners)
        if (entry.data == data)
            owners.push_back(entry.owner);
    for (int32_t owner : owners)
        for (size_t i = 0; i < m_Owners.size();)
        {
            if (m_Owners[i].owner == owner)
            {
                m_Owners[i] = m_Owners.back();
                m_Owners.pop_back();
            }
            else
                ++i;
        }
}

void NavigationManager::DestroyMeshObjects()
{
    destroyNavMeshQuery(m_Query);
    m_Query = nullptr;
    destroyNavMesh(m_Mesh);
    m_Mesh = nullptr;
    KV_DELETE(m_HeightQuery, kMemAI);
    m_HeightQuery = nullptr;
}

void NavigationManager::ClearNavigationData()
{
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
    // The crowd lets go of the mesh before it goes.
    if (m_Crowd != nullptr && m_Mesh != nullptr)
        m_Crowd->InitNavigation(nullptr, nullptr, kQueryNodes, 0.0f);
    DestroyMeshObjects();
    m_NextSurfaceId = 0;
    m_Surfaces.clear();
    m_AvoidanceHorizon = 2.0f;
    m_PathSearchBudget = 100;
}

int32_t NavigationManager::GetLoadedDataInstanceID(int index) const
{
    if (index < 0 || index >= GetSurfaceCount())
        return 0;
    auto it = m_Surfaces.begin();
    std::advance(it, index);
    return it->second.data->GetInstanceID();
}

PolyRef NavigationManager::AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userId, uint8_t bidirectional, uint8_t area)
{
    if (m_Mesh == nullptr)
        return 0;
    NavConnectionParams params {};
    std::memcpy(params.start, &start.x, sizeof params.start);
    std::memcpy(params.end, &end.x, sizeof params.end);
    params.radius = m_WalkableRadius;
    params.costOverride = -1.0f;
    params.direction = bidirectional;
    params.flags = 1u << (area & 31);
    params.area = area;
    params.userId = uint32_t(userId);
    return m_Mesh->addConnection(params);
}

NavStatus NavigationManager::RemoveOffMeshConnection(PolyRef ref)
{
    return m_Mesh != nullptr ? m_Mesh->removeConnection(ref) : NavStatusFailed;
}

NavStatus NavigationManager::SetOffMeshConnectionCost(PolyRef ref, float cost)
{
    return m_Mesh != nullptr ? m_Mesh->setConnectionCost(ref, cost) : NavStatusFailed;
}

void NavigationManager::SetOffMeshConnectionActive(PolyRef ref, bool active)
{
    if (m_Mesh == nullptr)
        return;
    uint32_t flags = 0;
    uint8_t area = 0;
    m_Mesh->polyFlagsAndArea(ref, &flags, &area);
    if (active && flags == 0)
        m_Mesh->setConnectionFlags(ref, 1u << (area & 31));
    else if (!active && flags != 0)
        m_Mesh->setConnectionFlags(ref, 0);
}

bool NavigationManager::GetOffMeshConnectionInfo(PolyRef ref, Vector3f* outStart, Vector3f* outEnd, float* outRadius) const
{
    const NavConnection* connection = m_Mesh != nullptr ? m_Mesh->connectionByRef(ref) : nullptr;
    if (connection == nullptr)
        return false;
    *outStart = Vector3f(connection->startPos[0], connection->startPos[1], connection->startPos[2]);
    *outEnd = Vector3f(connection->endPos[0], connection->endPos[1], connection->endPos[2]);
    *outRadius = connection->radius;
    return true;
}

void NavigationManager::GetSurfaceTiles(dynamic_array<SurfaceTileInfo>& out) const
{
    out.clear();
    size_t total = 0;
    for (const auto& [id, surface] : m_Surfaces)
        total += surface.data->m_NavMeshTiles.size();
    out.reserve(total);
    for (const auto& [id, surface] : m_Surfaces)
        for (const NavMeshTileData& tile : surface.data->m_NavMeshTiles)
        {
            const NavTileHeader* header = HeaderOf(tile);
            if (header == nullptr)
                continue;
            SurfaceTileInfo info {};
            std::memcpy(info.bmin, header->boundsMin, sizeof info.bmin);
            std::memcpy(info.bmax, header->boundsMax, sizeof info.bmax);
            info.tileX = header->tileX;
            info.tileY = header->tileY;
            info.surfaceId = id;
            out.push_back(info);
        }
}

const NavMeshTileData* NavigationManager::FindBakedTile(int32_t surfaceId, int32_t tileX, int32_t tileY) const
{
    const auto found = m_Surfaces.find(surfaceId);
    if (found == m_Surfaces.end())
        return nullptr;
    for (const NavMeshTileData& tile : found->second.data->m_NavMeshTiles)
    {
        const NavTileHeader* header = HeaderOf(tile);
        if (header != nullptr && header->tileX == tileX && header->tileY == tileY)
            return &tile;
    }
    return nullptr;
}

void NavigationManager::EraseLiveTile(int32_t surfaceId, int32_t tileX, int32_t tileY)
{
    const PolyRef live = m_Mesh != nullptr ? m_Mesh->tileRefAt(surfaceId, tileX, tileY) : 0;
    if (live != 0)
        m_Mesh->eraseTile(live, nullptr, nullptr);
}

void NavigationManager::RestoreBakedTile(int32_t surfaceId, int32_t tileX, int32_t tileY)
{
    const NavMeshTileData* baked = FindBakedTile(surfaceId, tileX, tileY);
    if (m_Mesh == nullptr || baked == nullptr || baked->m_MeshData.empty())
        return;
    const PolyRef live = m_Mesh->tileRefAt(surfaceId, tileX, tileY);
    if (live != 0)
    {
        if (m_Mesh->tileByRef(live)->data == baked->m_MeshData.data())
            return;
        m_Mesh->eraseTile(live, nullptr, nullptr);
    }
    // The mesh reads the blob in place and never writes it (flags 0: the data keeps it).
    auto* blob = const_cast<uint8_t*>(baked->m_MeshData.data());
    m_Mesh->insertTile(blob, int32_t(baked->m_MeshData.size()), 0, surfaceId, nullptr);
}

void NavigationManager::InsertCarvedTile(uint8_t* blob, int32_t size, int32_t surfaceId)
{
    if (m_Mesh == nullptr || NavStatusIsFailure(m_Mesh->insertTile(blob, size, NavTileFreeData, surfaceId, nullptr)))
        NavFree(blob);
}

void CreateNavigationManager()
{
    if (g_NavigationManager == nullptr)
        g_NavigationManager = KV_NEW(NavigationManager, kMemAI);
}

void DestroyNavigationManager()
{
    KV_DELETE(g_NavigationManager, kMemAI);
    g_NavigationManager = nullptr;
}

NavigationManager* GetNavigationManager()
{
    return g_NavigationManager;
}
