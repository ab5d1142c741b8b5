#pragma once
// Carving of the live mesh: one slot per carving obstacle, the regions to carve again, and the
// tiles an obstacle's change touches, each rebuilt by one job (BuildCarvedTile) on the workers
// between the obstacle update and the next navigation update, whose results the main thread
// swaps into the mesh. Main thread, except the jobs, which read the manager's build settings and
// baked tiles and write only their own result.
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Navigation/Carving/CarveShape.h"

class NavigationManager;

// What carving reads of an obstacle: a counter that changes whenever its shape must be read
// again, and the shape. The obstacle component gives them.
class CarveShapeSource
{
public:
    virtual int32_t GetCarveVersion() const = 0;
    virtual void GetCarveShape(CarveShape& outShape) const = 0;

protected:
    ~CarveShapeSource() = default;
};

class CarveRegistry
{
public:
    explicit CarveRegistry(NavigationManager& manager);
    // Waits for a batch in flight and frees what it made.
    ~CarveRegistry();
    CarveRegistry(const CarveRegistry&) = delete;
    CarveRegistry& operator=(const CarveRegistry&) = delete;

    // The slot index (the most recently freed one first); the obstacle's shape is read at the
    // next collection.
    int32_t AddObstacle(const CarveShapeSource* obstacle);
    // The slot's last region is carved again without it; the handle becomes -1, and a handle of
    // no owned slot changes nothing.
    void RemoveObstacle(int32_t& handle);
    // A surface just loaded: its tiles under registered shapes are carved at the next collection.
    void AddSurface(int32_t surfaceId);

    void CollectCarveTiles();
    void ScheduleCarveJobs();
    // Waits for the batch and swaps its results into the live mesh.
    void ApplyCarveResults();

    int GetCarveTileCount() const { return int(m_Tiles.size()); }

private:
    struct CarveObstacle
    {
        CarveShape shape;
        MinMaxAABB bounds; // the region its last carving affected; zero until read
        const CarveShapeSource* obstacle; // null: a free slot
        int32_t version; // -1: not read yet
    };
    struct CarveTile
    {
        int32_t surfaceId;
        int32_t tileX;
        int32_t tileY;
        std::vector<CarveShape> shapes;
    };
    struct CarveResult
    {
        uint8_t* data;
        int32_t dataSize;
        int32_t status;
    };

    // What the jobs of a batch receive: job index 0 is carve tile first (a batch collected while
    // earlier tiles waited to be applied starts behind them).
    struct JobBlock
    {
        CarveRegistry* registry;
        int first;
    };

    static void CarveTileJob(void* jobData, unsigned index);
    void CarveOneTile(int index);
    void WaitForJobs();

    NavigationManager& m_Manager;
    JobFence m_Fence;
    dynamic_array<CarveObstacle> m_Slots = dynamic_array<CarveObstacle>(kMemDynamicArray);
    dynamic_array<int32_t> m_FreeSlots = dynamic_array<int32_t>(kMemDynamicArray);
    dynamic_array<MinMaxAABB> m_DirtyBounds = dynamic_array<MinMaxAABB>(kMemDynamicArray);
    std::set<int32_t> m_NewSurfaces;
    std::vector<CarveTile> m_Tiles;
    dynamic_array<CarveResult> m_Results = dynamic_array<CarveResult>(kMemDynamicArray);
    // Tiles before this one have been handed to jobs already.
    int m_Scheduled = 0;
    JobBlock m_JobBlock {this, 0};
};
