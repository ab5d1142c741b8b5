/*
 * Keeps the live navigation mesh carved in three repeating steps: collection finds the tiles
 * touched by changed obstacles or new surfaces, scheduling hands them to jobs, and applying swaps
 * the finished tiles into the mesh. Tiles and results are two arrays sharing one index, and
 * m_Scheduled divides them into a front part given to jobs and a rest still waiting. Jobs work
 * directly in both arrays, so the steps that grow or shrink them wait on the fence first. Each
 * collected tile holds copies of its shapes, so jobs do not go back to the obstacles.
 */
#include "Runtime/Navigation/Carving/CarveRegistry.h"

#include <algorithm>

#include "Runtime/Navigation/Carving/CarvedTileBuilder.h"
#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavigationManager.h"

namespace
{
// Touching boxes overlap.
bool Overlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return a.m_Min.x <= b.m_Max.x && a.m_Max.x >= b.m_Min.x && a.m_Min.y <= b.m_Max.y && a.m_Max.y >= b.m_Min.y && a.m_Min.z <= b.m_Max.z &&
           a.m_Max.z >= b.m_Min.z;
}

const MinMaxAABB kZeroBounds {Vector3f::zero, Vector3f::zero};
} // namespace

CarveRegistry::CarveRegistry(NavigationManager& manager) : m_Manager(manager)
{
}

CarveRegistry::~CarveRegistry()
{
    WaitForJobs();
    for (const CarveResult& result : m_Results)
        NavFree(result.data);
}

void CarveRegistry::WaitForJobs()
{
    if (m_Fence.group != nullptr)
        SyncFence(m_Fence);
}

int32_t CarveRegistry::AddObstacle(const CarveShapeSource* obstacle)
{
    int32_t slot;
    if (!m_FreeSlots.empty())
    {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        slot = int32_t(m_Slots.size());
        m_Slots.push_back({});
    }
    // Overwrites all that a former owner left. An obstacle must not report -1 as its version, or
    // its first shape would not be read.
    m_Slots[slot] = {CarveShape {}, kZeroBounds, obstacle, -1};
    m_Slots[slot].shape.bounds = kZeroBounds;
    return slot;
}

void CarveRegistry::RemoveObstacle(int32_t& handle)
{
    const int32_t slot = handle;
    // The null check also stops a slot from entering the free list twice, which would give two
    // obstacles the same slot.
    if (slot < 0 || slot >= int32_t(m_Slots.size()) || m_Slots[slot].obstacle == nullptr)
        return;
    m_DirtyBounds.push_back(m_Slots[slot].bounds);
    m_Slots[slot].obstacle = nullptr;
    m_FreeSlots.push_back(slot);
    handle = -1;
}

void CarveRegistry::AddSurface(int32_t surfaceId)
{
    m_NewSurfaces.insert(surfaceId);
}

void CarveRegistry::CollectCarveTiles()
{
    // Returning here keeps m_NewSurfaces, so a surface loaded before there is any obstacle still
    // counts as new when the first one arrives.
    const bool anyObstacle = std::any_of(m_Slots.begin(), m_Slots.end(), [](const CarveObstacle& slot) { return slot.obstacle != nullptr; });
    if (!anyObstacle && m_DirtyBounds.empty())
        return;
    // Jobs still in flight read the tile list that grows below.
    WaitForJobs();
    dynamic_array<MinMaxAABB> moved(kMemTempAlloc);
    for (CarveObstacle& slot : m_Slots)
    {
        if (slot.obstacle == nullptr || slot.obstacle->GetCarveVersion() == slot.version)
            continue;
        slot.version = slot.obstacle->GetCarveVersion();
        // The old region is saved before it is overwritten: an obstacle that moves from one tile
        // to another has both rebuilt.
        m_DirtyBounds.push_back(slot.bounds);
        slot.obstacle->GetCarveShape(slot.shape);
        slot.bounds = slot.shape.bounds;
        moved.push_back(slot.bounds);
    }
    if (moved.empty() && m_DirtyBounds.empty() && m_NewSurfaces.empty())
        return;
    dynamic_array<SurfaceTileInfo> tiles(kMemTempAlloc);
    m_Manager.GetSurfaceTiles(tiles);
    // Just over the square root of 2, so the margin covers the diagonal of a square whose side is
    // the radius: 0.5 gives 0.7075.
    const float side = m_Manager.GetWalkableRadius() * 1.415f;
    for (const SurfaceTileInfo& info : tiles)
    {
        MinMaxAABB box {Vector3f(info.bmin[0] - side, info.bmin[1], info.bmin[2] - side),
            Vector3f(info.bmax[0] + side, info.bmax[1] + m_Manager.GetWalkableHeight(), info.bmax[2] + side)};
        const bool isNew = m_NewSurfaces.count(info.surfaceId) != 0;
        if (!isNew)
        {
            const auto touches = [&](const MinMaxAABB& bounds) { return Overlap(bounds, box); };
            if (std::none_of(m_DirtyBounds.begin(), m_DirtyBounds.end(), touches) && std::none_of(moved.begin(), moved.end(), touches))
                continue;
        }
        CarveTile tile {info.surfaceId, info.tileX, info.tileY, {}};
        for (const CarveObstacle& slot : m_Slots)
            if (slot.obstacle != nullptr && Overlap(slot.bounds, box))
                tile.shapes.push_back(slot.shape);
        // A new surface's tile without shapes is already as baked. An older tile without shapes is
        // kept, since it may have to return to its baked form.
        if (isNew && tile.shapes.empty())
            continue;
        m_Tiles.push_back(std::move(tile));
    }
    m_Results.resize(m_Tiles.size(), CarveResult {nullptr, 0, 0});
    m_NewSurfaces.clear();
    m_DirtyBounds.clear();
}

void CarveRegistry::CarveOneTile(int index)
{
    CarveResult& result = m_Results[index];
    // Set to failed beforehand, so a tile whose baked data is gone is erased from the live mesh
    // when results are applied.
    result = {nullptr, 0, kCarvedTileFailed};
    CarveTile& tile = m_Tiles[size_t(index)];
    const NavMeshTileData* baked = m_Manager.FindBakedTile(tile.surfaceId, tile.tileX, tile.tileY);
    if (baked == nullptr)
        return;
    // Sorting makes the outcome independent of the order in which obstacles were registered.
    std::sort(tile.shapes.begin(), tile.shapes.end(), CompareCarveShapes);
    result.status = BuildCarvedTile(&result.data, &result.dataSize, baked->m_MeshData.data(), baked->m_MeshData.size(), int(tile.shapes.size()),
        tile.shapes.data(), m_Manager.GetWalkableHeight(), m_Manager.GetWalkableRadius(), m_Manager.GetTileSize());
}

void CarveRegistry::CarveTileJob(void* jobData, unsigned index)
{
    const auto& block = *static_cast<const JobBlock*>(jobData);
    block.registry->CarveOneTile(block.first + int(index));
}

void CarveRegistry::ScheduleCarveJobs()
{
    const int count = int(m_Tiles.size()) - m_Scheduled;
    if (count <= 0)
        return;
    WaitForJobs();
    // One batch in flight at a time, so one block serves every batch of this registry.
    m_JobBlock = {this, m_Scheduled};
    m_Scheduled = int(m_Tiles.size());
    if (!JobQueueExists())
    {
        for (int i = 0; i < count; ++i)
            CarveTileJob(&m_JobBlock, unsigned(i));
        return;
    }
    ScheduleParallelJob(m_Fence, &CarveTileJob, &m_JobBlock, count, nullptr, kJobStartImmediately);
}

void CarveRegistry::ApplyCarveResults()
{
    WaitForJobs();
    // Goes in order of collection, so when a tile was collected twice the later result stands.
    for (size_t i = 0; i < m_Tiles.size(); ++i)
    {
        const CarveTile& tile = m_Tiles[i];
        CarveResult& result = m_Results[i];
        if (int(i) >= m_Scheduled)
            continue; // collected, never handed to a job: carved at the next batch
        if (result.status == kCarvedTileUnchanged)
            m_Manager.RestoreBakedTile(tile.surfaceId, tile.tileX, tile.tileY);
        else
        {
            m_Manager.EraseLiveTile(tile.surfaceId, tile.tileX, tile.tileY);
            // A carved blob passes to the manager here and is not freed. An empty or failed result
            // leaves the place without a tile.
            if (result.status == kCarvedTileCarved && result.data != nullptr && result.dataSize > 0)
                m_Manager.InsertCarvedTile(result.data, result.dataSize, tile.surfaceId);
            else
                NavFree(result.data);
        }
        result.data = nullptr;
    }
    // Only the applied front goes. With 5 tiles collected and 3 scheduled, the other 2 move to
    // indexes 0 and 1, which is why the count restarts at 0.
    m_Tiles.erase(m_Tiles.begin(), m_Tiles.begin() + m_Scheduled);
    m_Results.erase(m_Results.begin(), m_Results.begin() + m_Scheduled);
    m_Scheduled = 0;
}
