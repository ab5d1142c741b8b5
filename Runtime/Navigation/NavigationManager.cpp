/*
 * Keeps one run-time navigation mesh in step with the loaded data and with the registered
 * components that use it. The first data loaded creates the mesh, its queries and the crowd. Later
 * data adds surfaces to the same mesh, and removing the last surface tears the mesh down again.
 * Each frame a first hook applies finished carve results, refreshes links, steps the crowd and
 * writes agents back to their Transforms; a second hook sorts obstacles between carving and crowd
 * and starts new carve jobs. Carve results must be applied before surfaces or tiles change, so
 * loading, unloading and clearing all begin with that step.
 */
#include "Runtime/Navigation/NavigationManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Navigation/Carving/CarveRegistry.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Components/OffMeshLink.h"
#include "Runtime/Navigation/Crowd/CrowdSimulation.h"
#include "Runtime/Navigation/NavMesh/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/NavMeshTileFormat.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMesh/dtNavMeshQuery.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
NavigationManager* g_NavigationManager = nullptr;

// The same node count goes to the manager's own query and to the crowd.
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
// Reallocates under the persistent label, so the block must come from ManagerAllocate and not from
// the temporary pair, whose label differs.
void* ManagerReallocate(void* block, size_t size)
{
    return ReallocateMemory(block, size, 16, kMemAI, kAllocateOptionNone, __FILE__, __LINE__);
}
constexpr NavAllocHooks kManagerHooks = {&ManagerAllocate, &ManagerFree, &ManagerTempAllocate, &ManagerTempFree, &ManagerReallocate};

// The component of a registry entry: the entry itself, or an obstacle entry's obstacle.
template <class Component>
Component* ComponentOf(Component* component)
{
    return component;
}
// Takes part in overload resolution only for types with an obstacle member. Pointer entries drop
// out of it and use the overload above, so the registry helpers below work on both kinds of array.
template <class Entry>
auto ComponentOf(const Entry& entry) -> decltype(entry.obstacle)
{
    return entry.obstacle;
}

// Whether the registry holds the component at the position it stored.
template <class Entry>
bool HoldsAt(const dynamic_array<Entry>& entries, int32_t index, const void* component)
{
    // The range tests come first, so an unregistered component's -1 never reaches the array.
    // Comparing the pointer as well rejects an index that now belongs to another component.
    return index >= 0 && size_t(index) < entries.size() && ComponentOf(entries[size_t(index)]) == component;
}

// Registries stay dense: the last entry moves into the freed position and learns it.
template <class Entry>
void MoveLastInto(dynamic_array<Entry>& entries, int32_t index)
{
    // With entries A, B, C and index 0 the result is C, B, and C learns 0. When the freed entry is
    // itself the last, it is copied onto itself and gets its old index back, so callers set the
    // removed component's index to -1 only afterwards.
    entries[size_t(index)] = entries.back();
    ComponentOf(entries[size_t(index)])->ManagerIndex() = index;
    entries.pop_back();
}

// Reads the header in place at the start of the blob. A blob too short to hold one gives null,
// which callers treat as a tile to skip.
const NavTileHeader* HeaderOf(const NavMeshTileData& tile)
{
    return tile.m_MeshData.size() >= sizeof(NavTileHeader) ? reinterpret_cast<const NavTileHeader*>(tile.m_MeshData.data()) : nullptr;
}
} // namespace

NavigationManager::NavigationManager()
{
    // The hooks are set before any mesh object exists; the mesh itself waits for the first data.
    SetNavAllocHooks(&kManagerHooks);
}

NavigationManager::~NavigationManager()
{
    // Runs while the crowd and the carving registry still exist, because clearing uses both.
    ClearNavigationData();
    // Components outlive the manager at shutdown: none keeps a position in a registry that went.
    for (NavMeshAgent* agent : m_Agents)
        agent->ManagerIndex() = -1;
    for (ObstacleEntry& entry : m_Obstacles)
        entry.obstacle->ManagerIndex() = -1;
    for (OffMeshLink* link : m_Links)
        link->ManagerIndex() = -1;
    KV_DELETE(m_Crowd, kMemAI);
    m_Crowd = nullptr;
    KV_DELETE(m_Carving, kMemAI);
    m_Carving = nullptr;
    // The hooks go only after the objects created under them have been destroyed.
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
    // One entry per call: naming the same data twice for one owner stores two entries, and
    // RemoveDataOwner takes out both.
    m_Owners.push_back({owner, data});
}

void NavigationManager::RemoveDataOwner(int32_t owner)
{
    // The data is collected first and unloaded in a second pass, since UnloadData edits m_Owners
    // itself.
    dynamic_array<NavMeshData*> dropped(kMemTempAlloc);
    for (size_t i = 0; i < m_Owners.size();)
    {
        if (m_Owners[i].owner != owner)
        {
            ++i;
            continue;
        }
        dropped.push_back(m_Owners[i].data);
        // The last entry fills the gap and i stays put, so the entry just moved in is tested too.
        m_Owners[i] = m_Owners.back();
        m_Owners.pop_back();
    }
    for (NavMeshData* data : dropped)
    {
        // Data that another owner still names stays loaded. If the dropped list holds the same
        // data twice, the second UnloadData finds no surface left and changes nothing.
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
    // The first data decides the bake settings of the mesh; anything loaded while that mesh lives
    // has to match them.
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
        // A mesh without surfaces is not kept. Tearing it down lets the next data bring different
        // bake settings.
        if (m_Surfaces.empty())
            ClearNavigationData();
        return 0;
    }
    // Agents that could not join the crowd before join it now.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->EnsureCrowdAgent();
    return surfaceId;
}

// Each step runs only if the one before succeeded, and the failure text doubles as the result
// flag. Any failure ends in ClearNavigationData, so a half-built set of mesh, query and height
// query does not remain.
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
        // The height query gets five percent more than the climb: a climb of 0.4 gives 0.42.
        m_HeightQuery->Setup(m_WalkableClimb * 1.05f, m_CellSize);
        // The crowd accepts radii up to ten times the baked one, so a baked 0.5 gives a limit of
        // 5. The carving registry survives clearing and is reused if it already exists.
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
    // The crowd is made and given its avoidance presets once; later meshes only bind to it again
    // through InitNavigation.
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
            // Presets 1 to 4 start as copies of preset 0 and replace three values. Row 3, for
            // example, takes 7 divisions, 2 rings and depth 3 from kRows[2]; preset 0 keeps its
            // own values.
            ObstacleAvoidanceParams params = m_Crowd->GetAvoidanceParams(0);
            params.divisions = kRows[row - 1].divisions;
            params.rings = kRows[row - 1].rings;
            params.depth = kRows[row - 1].depth;
            m_Crowd->SetAvoidanceParams(row, params);
        }
    }
    // Passed on for every new mesh, because ClearNavigationData puts both members back to their
    // defaults while the crowd lives on.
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

// Puts in the tiles first, then the height data, the connections, the map entry and the carving
// surface. Only the tile step can fail the load, so undoing a failure means erasing tiles and
// nothing else.
int32_t NavigationManager::InsertData(NavMeshData& data)
{
    // Ids start at 1 because 0 reports failure. Clearing resets the counter, so numbering begins
    // again with the next mesh.
    if (m_NextSurfaceId == 0)
        m_NextSurfaceId = 1;
    // The id is used up even if a tile fails below. With surfaces 1 and 2 loaded, a failed load
    // consumes 3 and the next one gets 4.
    const int32_t surfaceId = m_NextSurfaceId++;
    LoadedSurface surface;
    surface.data = &data;
    for (size_t i = 0; i < data.m_NavMeshTiles.size(); ++i)
    {
        dynamic_array<uint8_t>& blob = data.m_NavMeshTiles[i].m_MeshData;
        // Empty blobs are passed over but still counted by i, so the number in the error message
        // is the position in m_NavMeshTiles.
        if (blob.empty())
            continue;
        PolyRef tileRef = 0;
        // Flags of 0 leave the blob's memory with the data, so the data must stay alive and its
        // blobs must not move while the surface is loaded.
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
            // The format bits are tested before the memory bit, so a status carrying both is
            // reported as a wrong format. Other failures are logged with the raw status in
            // hexadecimal.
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
        // The place is recorded and not the tile's ref: carving can erase or replace the tile
        // there, and unloading must remove whatever lives at that place by then.
        const NavTileHeader& header = *m_Mesh->tileByRef(tileRef)->header;
        surface.tiles.push_back({header.tileX, header.tileY});
    }
    m_HeightQuery->AddData(surfaceId, data);
    for (const AutoOffMeshLinkData& link : data.m_OffMeshLinks)
    {
        NavConnectionParams params {};
        // Copies from x onward, relying on the vector's components lying next to each other in
        // memory.
        std::memcpy(params.start, &link.m_Start.x, sizeof params.start);
        std::memcpy(params.end, &link.m_End.x, sizeof params.end);
        params.radius = link.m_Radius;
        params.costOverride = -1.0f;
        params.direction = link.m_LinkDirection;
        // Each area gets one flag bit: area 3 gives 8. The mask keeps the shift within 32 bits, so
        // area 35 also gives 8.
        params.flags = 1u << (link.m_Area & 31);
        params.area = link.m_Area;
        params.linkType = link.m_LinkType;
        // userId stays 0 from the initialiser, which is how Update tells baked connections from
        // those of link components.
        const PolyRef ref = m_Mesh->addConnection(params);
        // A refused connection is left out without failing the load, so the list holds no zero
        // refs.
        if (ref != 0)
            surface.connections.push_back(ref);
    }
    // The surface is moved into the map, so the local one must not be used after this. Carving
    // hears of the id only once FindBakedTile and GetSurfaceTiles can find it.
    m_Surfaces.emplace(surfaceId, std::move(surface));
    if (m_Carving != nullptr)
        m_Carving->AddSurface(surfaceId);
    return surfaceId;
}

void NavigationManager::UnloadSurface(int32_t surfaceId)
{
    // Finished carving may still swap tiles, so it is applied before the live tiles are looked up.
    // This happens even when the id turns out to be unknown.
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
    const auto found = m_Surfaces.find(surfaceId);
    if (found == m_Surfaces.end())
        return;
    m_HeightQuery->RemoveData(surfaceId);
    for (const TileCoord& tile : found->second.tiles)
    {
        // Looked up by place, so a carved replacement is removed as well. Zero means nothing lives
        // there, for instance after EraseLiveTile.
        const PolyRef live = m_Mesh->tileRefAt(surfaceId, tile.x, tile.y);
        if (live != 0)
            m_Mesh->eraseTile(live, nullptr, nullptr);
    }
    for (PolyRef connection : found->second.connections)
        m_Mesh->removeConnection(connection);
    m_Surfaces.erase(found);
    // The last surface takes the mesh and its queries with it.
    if (m_Surfaces.empty())
        ClearNavigationData();
}

void NavigationManager::UnloadData(const NavMeshData* data)
{
    // The ids are copied out first because UnloadSurface erases from the map being walked.
    dynamic_array<int32_t> surfaces(kMemTempAlloc);
    for (const auto& [id, surface] : m_Surfaces)
        if (surface.data == data)
            surfaces.push_back(id);
    for (int32_t id : surfaces)
        UnloadSurface(id);
    // Every entry of these owners goes, including entries for other data. If owner 7 named A and
    // B, unloading A drops both entries while B stays loaded; AddDataOwner therefore also searches
    // the surfaces.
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

// The query goes before the mesh it was made on. The pointers are set to null because other
// methods read a null mesh or query as nothing being loaded.
void NavigationManager::DestroyMeshObjects()
{
    destroyNavMeshQuery(m_Query);
    m_Query = nullptr;
    destroyNavMesh(m_Mesh);
    m_Mesh = nullptr;
    KV_DELETE(m_HeightQuery, kMemAI);
    m_HeightQuery = nullptr;
}

// Works from the users of the mesh inward: carve results, agents, links, crowd, then the mesh
// objects. Components stay registered and m_Owners is left alone; the crowd and carving objects
// are kept for the next mesh.
void NavigationManager::ClearNavigationData()
{
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
    // Agents leave the crowd and links drop their connections while the mesh can still answer for
    // their refs.
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveCrowdAgent();
    for (OffMeshLink* link : m_Links)
        link->RemoveConnection();
    // The crowd lets go of the mesh before it goes.
    if (m_Crowd != nullptr && m_Mesh != nullptr)
        m_Crowd->InitNavigation(nullptr, nullptr, kQueryNodes, 0.0f);
    DestroyMeshObjects();
    m_NextSurfaceId = 0;
    m_Surfaces.clear();
    m_AvoidanceHorizon = 2.0f;
    m_PathSearchBudget = 100;
}

// An index out of range gives 0. The map is walked from its start, so the cost grows with the
// index.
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
    // Stores the link's instance ID as unsigned. Update casts it back to find the link, so
    // negative IDs survive the round trip.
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

// Zero flags mark a connection as inactive. Activating rebuilds the flag from the area, so nothing
// has to be remembered: area 2 gives 4 again. Flags are written only when the state really
// changes.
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

// On false the three outputs are left as the caller had them.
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

// Lists the baked tiles and not the live ones, so a tile that carving has erased or replaced still
// appears with its baked bounds.
void NavigationManager::GetSurfaceTiles(dynamic_array<SurfaceTileInfo>& out) const
{
    out.clear();
    // An upper bound for the reservation, as tiles without a readable header are skipped below.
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

// Searches the surface's tiles one by one. The result points into the loaded data, so it must not
// be kept past that data's unloading.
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

// Takes the tile out of the mesh only; the baked blob stays in the data, from which
// RestoreBakedTile can put it back.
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
        // The same address means the live tile already is the baked one, so there is nothing to
        // do. A carved tile has a blob of its own and is erased first to free the place.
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
    // NavTileFreeData hands the blob to the mesh. Whether it is taken or freed here, the caller
    // must not use the pointer afterwards.
    if (m_Mesh == nullptr || NavStatusIsFailure(m_Mesh->insertTile(blob, size, NavTileFreeData, surfaceId, nullptr)))
        NavFree(blob);
}

void NavigationManager::WarnAgentAndObstacleTogether(const Object& component, int32_t otherClassID) const
{
    const Kolvi::Component& own = static_cast<const Kolvi::Component&>(component);
    const Kolvi::GameObject* gameObject = own.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Kolvi::Component* other = gameObject->QueryComponentDerivedFrom(otherClassID);
    if (other == nullptr)
        return;
    // An index of -1 means the other component is not registered, so the warning comes from
    // whichever of the two registers second.
    const bool registered = otherClassID == NavMeshAgent::kClassID ? static_cast<NavMeshAgent*>(other)->ManagerIndex() != -1
                                                                    : static_cast<NavMeshObstacle*>(other)->ManagerIndex() != -1;
    if (registered)
        LogMessage("NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.",
                   0, nullptr, 0, kLogModeWarning, gameObject->GetInstanceID());
}

void NavigationManager::RegisterAgent(NavMeshAgent& agent)
{
    // The size before the push is the new entry's position: the third agent gets 2. The agent must
    // not be registered already.
    agent.ManagerIndex() = int32_t(m_Agents.size());
    m_Agents.push_back(&agent);
    WarnAgentAndObstacleTogether(agent, NavMeshObstacle::kClassID);
}

void NavigationManager::UnregisterAgent(NavMeshAgent& agent)
{
    if (!HoldsAt(m_Agents, agent.ManagerIndex(), &agent))
        return;
    MoveLastInto(m_Agents, agent.ManagerIndex());
    // Must follow the move, which writes the old index back into this agent when it was the last
    // entry.
    agent.ManagerIndex() = -1;
}

void NavigationManager::RegisterObstacle(NavMeshObstacle& obstacle)
{
    obstacle.ManagerIndex() = int32_t(m_Obstacles.size());
    // Both slots start empty; UpdateObstacles later assigns a carve slot or a crowd obstacle.
    m_Obstacles.push_back({&obstacle, -1, -1});
    WarnAgentAndObstacleTogether(obstacle, NavMeshAgent::kClassID);
}

void NavigationManager::UnregisterObstacle(NavMeshObstacle& obstacle)
{
    const int32_t index = obstacle.ManagerIndex();
    if (!HoldsAt(m_Obstacles, index, &obstacle))
        return;
    // The slots live in the entry, so they are released before the last entry overwrites it. Each
    // needs its owner to exist still, hence the null tests.
    ObstacleEntry& entry = m_Obstacles[size_t(index)];
    if (entry.carveSlot != -1 && m_Carving != nullptr)
        m_Carving->RemoveObstacle(entry.carveSlot);
    if (entry.crowdObstacle != -1 && m_Crowd != nullptr)
        m_Crowd->RemoveObstacle(&entry.crowdObstacle);
    MoveLastInto(m_Obstacles, index);
    obstacle.ManagerIndex() = -1;
}

void NavigationManager::RegisterOffMeshLink(OffMeshLink& link)
{
    link.ManagerIndex() = int32_t(m_Links.size());
    m_Links.push_back(&link);
}

void NavigationManager::UnregisterOffMeshLink(OffMeshLink& link)
{
    if (!HoldsAt(m_Links, link.ManagerIndex(), &link))
        return;
    MoveLastInto(m_Links, link.ManagerIndex());
    link.ManagerIndex() = -1;
}

void NavigationManager::Update()
{
    // The query exists only together with the mesh, so this one test covers both.
    if (m_Query == nullptr)
        return;
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
    // Agents crossing a link's connection: the link may make it again below.
    m_CrossingAgents.clear();
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        // Only connections with a user ID are noted, since those belong to link components and may
        // get a new ref in UpdateOffMeshLinks. The link's ID is kept because the old ref may be
        // dead by then.
        const PolyRef ref = m_Agents[i]->GetCurrentOffMeshLink();
        uint32_t userId = 0;
        if (ref != 0 && !NavStatusIsFailure(m_Mesh->connectionUserId(ref, &userId)) && userId != 0)
            m_CrossingAgents.push_back({int32_t(i), int32_t(userId)});
    }
    UpdateOffMeshLinks();
    for (const CrossingAgent& crossing : m_CrossingAgents)
    {
        // Resolved again through the instance ID: a link that is gone or has no connection now is
        // skipped, and the agent is not given a new ref.
        const OffMeshLink* link = PPtr<OffMeshLink>(crossing.linkInstanceID).Dereference();
        if (link != nullptr && link->GetConnectionRef() != 0 && size_t(crossing.agentIndex) < m_Agents.size())
            m_Agents[size_t(crossing.agentIndex)]->SetCurrentOffMeshLink(link->GetConnectionRef());
    }
    UpdateCrowd();
}

void NavigationManager::UpdateOffMeshLinks()
{
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->UpdatePositions();
}

// For 25 agents there are 3 runs of 8, 8 and 9, as the rounding remainder drifts to the later
// runs. The limit of 16 is reached at 150 agents; 0 agents give one run of 0.
int NavigationManager::SplitWriteBackRuns(int agentCount, int32_t counts[16])
{
    const int runs = agentCount / 10 + 1 < 16 ? agentCount / 10 + 1 : 16;
    int left = agentCount;
    for (int run = 0; run < runs; ++run)
    {
        counts[run] = left / (runs - run);
        left -= counts[run];
    }
    return runs;
}

// Climbs from every agent's parent to the root and stops at the first ancestor whose agent has a
// crowd handle. Ancestor agents outside the crowd do not count.
bool NavigationManager::AgentsAreNested() const
{
    for (const NavMeshAgent* agent : m_Agents)
    {
        const Transform* transform = agent->GetGameObjectPtr() != nullptr ? agent->GetGameObject().QueryTransform() : nullptr;
        for (const Transform* up = transform != nullptr ? transform->GetParent() : nullptr; up != nullptr; up = up->GetParent())
        {
            const Kolvi::GameObject* above = up->GetGameObjectPtr();
            const auto* other = above != nullptr ? static_cast<NavMeshAgent*>(above->QueryComponentDerivedFrom(NavMeshAgent::kClassID)) : nullptr;
            if (other != nullptr && other->GetCrowdHandle() != -1)
                return true;
        }
    }
    return false;
}

// The runs cover separate index ranges, so each job writes its own elements of the shared arrays
// and needs no lock. The registry and both arrays must keep their size until the runs are done.
void NavigationManager::UpdateAgentTransformsJob(void* block, unsigned run)
{
    const WriteBackRun& record = static_cast<WriteBackRun*>(block)[run];
    NavigationManager& manager = *record.manager;
    for (int32_t i = record.first; i < record.first + record.count; ++i)
    {
        // Starts as null so that the notification pass can skip an agent for which no Transform
        // was reported.
        Transform* transform = nullptr;
        manager.m_WrittenMasks[size_t(i)] = manager.m_Agents[size_t(i)]->UpdateTransform(record.dt, transform);
        manager.m_WrittenTransforms[size_t(i)] = transform;
    }
}

void NavigationManager::UpdateCrowd()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A delta time of 0, also used when there is no time manager, skips both the crowd step and
    // the write-back; the values of the last write-back then stay as they were.
    if (dt == 0.0f || m_Agents.empty() || m_Crowd == nullptr)
        return;
    m_Crowd->Update(dt);
    WriteBackAgents(dt);
}

void NavigationManager::WriteBackAgents(float dt)
{
    const size_t count = m_Agents.size();
    // Left uninitialised because the runs together cover every index exactly once before anything
    // is read.
    m_WrittenTransforms.resize_uninitialized(count);
    m_WrittenMasks.resize_uninitialized(count);
    int32_t counts[16];
    m_WriteBackRunCount = SplitWriteBackRuns(int(count), counts);
    int32_t first = 0;
    for (int run = 0; run < m_WriteBackRunCount; ++run)
    {
        m_WriteBackRuns[run] = {this, first, counts[run], dt};
        first += counts[run];
    }
    // A Transform under another agent's is written by the same run as its ancestor's or not at
    // all in parallel: the Transform does not promise that a nested pair may be written from two threads.
    m_WriteBackSerial = !JobQueueExists() || GetJobWorkerCount() == 0 || AgentsAreNested();
    if (m_WriteBackSerial)
    {
        for (int run = 0; run < m_WriteBackRunCount; ++run)
            UpdateAgentTransformsJob(m_WriteBackRuns, unsigned(run));
    }
    else
    {
        // Waiting here ensures that all masks and Transforms are filled in before the main thread
        // reads them below.
        JobFence fence;
        ScheduleParallelJob(fence, &UpdateAgentTransformsJob, m_WriteBackRuns, m_WriteBackRunCount, nullptr, kJobStartImmediately);
        SyncFence(fence);
    }

    // The agents do not hear their own write-back; their game objects' other components and
    // the children do.
    SetClassMessageEnabled(NavMeshAgent::kClassID, kOnTransformChanged, false);
    // Notifications wait until every agent is written, so a listener never sees some agents moved
    // and others not.
    for (size_t i = 0; i < count; ++i)
        if (m_WrittenMasks[i] != 0 && m_WrittenTransforms[i] != nullptr)
            m_WrittenTransforms[i]->SendTransformChanged(m_WrittenMasks[i]);
    SetClassMessageEnabled(NavMeshAgent::kClassID, kOnTransformChanged, true);
}

void NavigationManager::UpdateObstacles()
{
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
    {
        ObstacleEntry& entry = m_Obstacles[i];
        NavMeshObstacle& obstacle = *entry.obstacle;
        // Refreshes the obstacle's state first, because the choice below depends on whether it is
        // moving.
        obstacle.UpdateState();
        const bool carves = obstacle.GetCarving() && !obstacle.IsMoving();
        if (m_Carving != nullptr)
        {
            // A slot of -1 means not in carving, so an obstacle is added only on the frame it
            // begins to qualify and removed when it stops.
            if (carves && entry.carveSlot == -1)
                entry.carveSlot = m_Carving->AddObstacle(&obstacle);
            else if (!carves && entry.carveSlot != -1)
            {
                m_Carving->RemoveObstacle(entry.carveSlot);
            }
        }
        if (m_Crowd == nullptr)
            continue;
        // A carving obstacle already shapes the mesh, so its crowd obstacle is given up and the
        // crowd does not handle it as well.
        if (carves)
        {
            if (entry.crowdObstacle != -1)
                m_Crowd->RemoveObstacle(&entry.crowdObstacle);
            continue;
        }
        // If the crowd refuses, the slot goes back to -1 and the next frame tries again.
        if (entry.crowdObstacle == -1 && !m_Crowd->AddObstacle(&entry.crowdObstacle))
        {
            entry.crowdObstacle = -1;
            continue;
        }
        Vector3f center;
        Vector3f axes[3];
        obstacle.GetWorldCenterAndAxes(center, axes);
        // Position, velocity and shape are sent every frame, so changes to a registered obstacle
        // reach the crowd without extra tracking. Any shape other than a box is passed as a
        // capsule.
        m_Crowd->SetObstacleMotion(entry.crowdObstacle, center, obstacle.GetVelocity());
        const Vector3f extents = obstacle.GetScaledExtents();
        if (obstacle.GetShape() == NavMeshObstacle::kShapeBox)
            m_Crowd->SetObstacleBox(entry.crowdObstacle, extents, axes[0], axes[1], axes[2]);
        else
            m_Crowd->SetObstacleCapsule(entry.crowdObstacle, extents, axes[0], axes[1], axes[2]);
    }
}

void NavigationManager::UpdateCarving()
{
    if (m_Carving == nullptr)
        return;
    // Tiles are collected before the jobs for them are scheduled. The results go live at the next
    // ApplyCarveResults, normally in the following Update.
    m_Carving->CollectCarveTiles();
    m_Carving->ScheduleCarveJobs();
}

namespace
{
void NavigationUpdateHook()
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->Update();
}

void NavigationObstacleHook()
{
    if (NavigationManager* manager = GetNavigationManager())
    {
        // Obstacles go first, so that slots gained or lost this frame are known when the carve
        // tiles are collected.
        manager->UpdateObstacles();
        manager->UpdateCarving();
    }
}
} // namespace

void CreateNavigationManager()
{
    // A second call keeps the existing manager and its hooks.
    if (g_NavigationManager != nullptr)
        return;
    g_NavigationManager = KV_NEW(NavigationManager, kMemAI);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.NavigationPreUpdate = &NavigationUpdateHook;
    hooks.NavigationPostUpdate = &NavigationObstacleHook;
}

void DestroyNavigationManager()
{
    // The hooks are cleared before the manager is destroyed, so the player loop has no way left to
    // call into it. The global pointer is reset only after the destructor has run.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.NavigationPreUpdate = nullptr;
    hooks.NavigationPostUpdate = nullptr;
    KV_DELETE(g_NavigationManager, kMemAI);
    g_NavigationManager = nullptr;
}

NavigationManager* GetNavigationManager()
{
    return g_NavigationManager;
}
