// Carving the live mesh: only the tiles under an obstacle's old and new bounds are rebuilt, the
// baked tiles come back when it leaves, a surface loaded while obstacles carve is carved at the
// next collection, order and workers change nothing, a tile carved away leaves the mesh, a freed
// slot is taken again and read afresh.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Navigation/Carving/CarveRegistry.h"
#include "Runtime/Navigation/Carving/CarvingTestObjects.h"
#include "Runtime/Navigation/Crowd/CrowdTestSupport.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/Obstacles/ObstacleHulls.h"
#include "Testing/ObjectModelEnvironment.h"

namespace carve_registry_tests
{
namespace
{
using TestBox = MovableCarveShape;

// A narrow reach in x and z, so that Walkable asks about the spot itself and does not find the
// floor beside a carved hole.
const float kReach[3] = {0.1f, 1.0f, 0.1f};
} // namespace

class CarveRegistryTest : public ::testing::Test
{
protected:
    static void RegisterClasses(ClassRegistry& registry) { RegisterNavigationDataClasses(registry); }
    // Runs after the test's body has ended, so a manager declared there is gone before the data
    // objects it loaded are destroyed.
    ~CarveRegistryTest() override { DestroyAllLiveObjects(); }

    // 3 x 3 tiles of 4 x 4 cells of 1.
    NavMeshData* Grid() { return CreateNavMeshDataOf(WriteTiledGrid(3, 4, [](int, int) { return false; }), {4.0f, 2.0f, 0.25f, 0.4f, 1.0f}); }

    // One full round on the calling thread's schedule. The count is taken before the results are
    // applied, as applying removes the scheduled tiles from the list.
    void Carve(NavigationManager& manager)
    {
        CarveRegistry& carving = *manager.GetCarveRegistry();
        carving.CollectCarveTiles();
        m_Collected = carving.GetCarveTileCount();
        carving.ScheduleCarveJobs();
        carving.ApplyCarveResults();
    }

    // The live tile's blob at (x, y) of surface 1, empty when there is none.
    static std::vector<uint8_t> LiveTile(const NavigationManager& manager, int x, int y, int32_t surfaceId = 1)
    {
        const dtNavMesh& mesh = *manager.GetNavMesh();
        const PolyRef ref = mesh.tileRefAt(surfaceId, x, y);
        if (ref == 0)
            return {};
        const dtMeshTile* tile = mesh.tileByRef(ref);
        return std::vector<uint8_t>(tile->data, tile->data + tile->dataSize);
    }

    // Compares addresses, not bytes: a baked tile in the live mesh points straight into the data's
    // blob, while a carved one has a buffer of its own. Tiles are stored row by row, so (1, 2) is
    // entry 1 + 3 * 2 = 7.
    static bool IsBaked(const NavigationManager& manager, const NavMeshData& data, int x, int y)
    {
        const dtNavMesh& mesh = *manager.GetNavMesh();
        const PolyRef ref = mesh.tileRefAt(1, x, y);
        return ref != 0 && mesh.tileByRef(ref)->data == data.m_NavMeshTiles[size_t(x + 3 * y)].m_MeshData.data();
    }

    static bool Walkable(const NavigationManager& manager, float x, float z)
    {
        const float at[3] = {x, 0.0f, z};
        return manager.GetNavMesh()->findNearestPoly(at, kReach, nullptr) != 0;
    }

    // The grid loaded, the box registered, and its first batch on the workers, not yet applied.
    NavMeshData* LoadWithABatchInFlight(NavigationManager& manager, TestBox& box)
    {
        NavMeshData* data = Grid();
        EXPECT_EQ(manager.LoadData(data), 1);
        CarveRegistry& carving = *manager.GetCarveRegistry();
        carving.AddObstacle(&box);
        carving.CollectCarveTiles();
        // Without a job queue the batch would run right here and nothing would be in flight, so
        // the callers create a queue with workers first.
        carving.ScheduleCarveJobs();
        return data;
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
    int m_Collected = 0;
};

// Tiles are 4 units wide, so the middle one spans 4 to 8 and the box, 5.5 to 6.5, lies well inside
// it. Moved to x = 10 it spans 9.5 to 10.5, inside the next tile, which spans 8 to 12.
TEST_F(CarveRegistryTest, AnObstacleRebuildsOnlyTheTilesUnderItsOldAndNewBounds)
{
    NavigationManager manager;
    NavMeshData* data = Grid();
    ASSERT_EQ(manager.LoadData(data), 1);
    CarveRegistry& carving = *manager.GetCarveRegistry();
    Carve(manager);
    EXPECT_EQ(m_Collected, 0) << "nothing registered: nothing collected, the new surface waits";

    TestBox box(Vector3f(6, 0.5f, 6), Vector3f(0.5f, 0.5f, 0.5f));
    int32_t slot = carving.AddObstacle(&box);
    Carve(manager);
    EXPECT_EQ(m_Collected, 1) << "inside the middle tile, with the radius' reach";
    EXPECT_FALSE(IsBaked(manager, *data, 1, 1));
    EXPECT_FALSE(Walkable(manager, 6, 6));
    EXPECT_TRUE(IsBaked(manager, *data, 0, 1));

    Carve(manager);
    EXPECT_EQ(m_Collected, 0) << "an unchanged version costs nothing";

    box.MoveTo(Vector3f(10, 0.5f, 6), Vector3f(0.5f, 0.5f, 0.5f));
    Carve(manager);
    EXPECT_EQ(m_Collected, 2) << "the old tile and the new one";
    EXPECT_TRUE(IsBaked(manager, *data, 1, 1)) << "the old tile has no shape left: baked again";
    EXPECT_FALSE(Walkable(manager, 10, 6));
    EXPECT_TRUE(Walkable(manager, 6, 6));

    carving.RemoveObstacle(slot);
    Carve(manager);
    EXPECT_EQ(m_Collected, 1);
    // After the removal all nine tiles must again be the data's own blobs, not rebuilt copies that
    // look alike.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(IsBaked(manager, *data, x, y)) << x << ", " << y;
}

TEST_F(CarveRegistryTest, ASurfaceLoadedWhileObstaclesCarveIsCarvedAtTheNextCollection)
{
    NavigationManager manager;
    ASSERT_EQ(manager.LoadData(Grid()), 1);
    CarveRegistry& carving = *manager.GetCarveRegistry();
    TestBox box(Vector3f(2, 0.5f, 2), Vector3f(0.5f, 0.5f, 0.5f));
    carving.AddObstacle(&box);
    // Carves the first surface and uses up the box's version, so the next collection has no moved
    // obstacle and only the new surface gives it work.
    Carve(manager);
    NavMeshData* second = Grid();
    ASSERT_EQ(manager.LoadData(second), 2);
    Carve(manager);
    EXPECT_EQ(m_Collected, 1) << "only the new surface's tile under the box";
    const dtNavMesh& mesh = *manager.GetNavMesh();
    // Surface 2 lies over surface 1 at the same tile coordinates. The box spans 1.5 to 2.5 and
    // touches only tile (0, 0), so that one has a new buffer and tile (1, 0) still points into the
    // baked data.
    EXPECT_NE(mesh.tileByRef(mesh.tileRefAt(2, 0, 0))->data, second->m_NavMeshTiles[0].m_MeshData.data());
    EXPECT_EQ(mesh.tileByRef(mesh.tileRefAt(2, 1, 0))->data, second->m_NavMeshTiles[1].m_MeshData.data());
}

// The boxes overlap, with x from 5 to 6 and from 5.9 to 7.1, so cutting them in a different order
// could give different polygons. Both orders run with 0 and with 3 workers, and the four tiles
// must match byte for byte.
TEST_F(CarveRegistryTest, RegistrationOrderAndWorkersChangeNothing)
{
    std::vector<std::vector<uint8_t>> results;
    for (const int workers : {0, 3})
        for (const bool reversed : {false, true})
        {
            // Declared before the manager and so destroyed after it: the queue is still there
            // while the manager and its registry shut down.
            ScopedCrowdJobQueue queue(workers);
            NavigationManager manager;
            ASSERT_EQ(manager.LoadData(Grid()), 1);
            TestBox a(Vector3f(5.5f, 0.5f, 6), Vector3f(0.5f, 0.5f, 1));
            TestBox b(Vector3f(6.5f, 0.5f, 6.5f), Vector3f(0.6f, 0.5f, 0.6f));
            CarveRegistry& carving = *manager.GetCarveRegistry();
            carving.AddObstacle(reversed ? &b : &a);
            carving.AddObstacle(reversed ? &a : &b);
            Carve(manager);
            results.push_back(LiveTile(manager, 1, 1));
            // Four empty tiles would also be equal, so each run must first prove that it left a
            // tile.
            ASSERT_FALSE(results.back().empty());
        }
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i], results[0]) << i;
}

// The box spans 3.5 to 8.5 and covers the whole middle tile, 4 to 8. No polygon remains, so the
// tile is erased and 8 of 9 are left; the neighbours lose only a strip and stay.
TEST_F(CarveRegistryTest, ATileCarvedAwayLeavesTheLiveMeshUntilItComesBack)
{
    NavigationManager manager;
    NavMeshData* data = Grid();
    ASSERT_EQ(manager.LoadData(data), 1);
    CarveRegistry& carving = *manager.GetCarveRegistry();
    TestBox cover(Vector3f(6, 0.5f, 6), Vector3f(2.5f, 0.5f, 2.5f));
    int32_t slot = carving.AddObstacle(&cover);
    Carve(manager);
    EXPECT_TRUE(LiveTile(manager, 1, 1).empty());
    EXPECT_EQ(manager.GetNavMesh()->tileCount(), 8);
    carving.RemoveObstacle(slot);
    Carve(manager);
    EXPECT_TRUE(IsBaked(manager, *data, 1, 1));
    EXPECT_EQ(manager.GetNavMesh()->tileCount(), 9);
}

TEST_F(CarveRegistryTest, AFreedSlotIsTakenAgainAndReadAfresh)
{
    TestBox first(Vector3f(2, 0.5f, 2), Vector3f(0.5f, 0.5f, 0.5f));
    TestBox second(Vector3f(10, 0.5f, 10), Vector3f(0.5f, 0.5f, 0.5f));
    NavigationManager manager;
    NavMeshData* data = Grid();
    ASSERT_EQ(manager.LoadData(data), 1);
    CarveRegistry& carving = *manager.GetCarveRegistry();
    int32_t firstSlot = carving.AddObstacle(&first);
    int32_t secondSlot = carving.AddObstacle(&second);
    EXPECT_EQ(firstSlot, 0);
    EXPECT_EQ(secondSlot, 1);
    Carve(manager);
    EXPECT_FALSE(Walkable(manager, 2, 2));

    carving.RemoveObstacle(firstSlot);
    EXPECT_EQ(firstSlot, -1);
    // The handle is -1 by now and is turned away by the range check; the slot must not enter the
    // free list a second time, or two later obstacles would share it.
    carving.RemoveObstacle(firstSlot); // a cleared handle changes nothing
    Carve(manager);
    EXPECT_EQ(m_Collected, 1) << "only the freed region";
    EXPECT_TRUE(IsBaked(manager, *data, 0, 0));
    EXPECT_FALSE(Walkable(manager, 10, 10));

    // The newcomer has the same carve version the freed slot last read: it is read all the same.
    TestBox third(Vector3f(6, 0.5f, 6), Vector3f(0.5f, 0.5f, 0.5f));
    ASSERT_EQ(third.GetCarveVersion(), first.GetCarveVersion());
    EXPECT_EQ(carving.AddObstacle(&third), 0) << "the freed slot";
    Carve(manager);
    // A fresh slot has zero bounds, a single point at the origin, and its first reading queues
    // them as the old region. The point lies in tile (0, 0), which has no shape over it and so
    // comes back baked.
    EXPECT_EQ(m_Collected, 2) << "its tile, and the corner tile under the zero region a slot not read yet gives as its old one";
    EXPECT_TRUE(IsBaked(manager, *data, 0, 0));
    EXPECT_FALSE(Walkable(manager, 6, 6));
    EXPECT_TRUE(Walkable(manager, 2, 2));
    TestBox fourth(Vector3f(2, 0.5f, 10), Vector3f(0.5f, 0.5f, 0.5f));
    // The third box took slot 0 and the second still holds slot 1, so the list grows by one.
    EXPECT_EQ(carving.AddObstacle(&fourth), 2) << "no free slot left: a new one";
}

// The middle tile is in the list twice: carved at index 0 by the first batch, and without a shape
// at index 1 after the box has left. The second batch starts at index 1, and both batches are
// applied by one call.
TEST_F(CarveRegistryTest, TilesCollectedBeforeTheLastBatchWasAppliedFollowIt)
{
    ScopedCrowdJobQueue queue(3);
    NavigationManager manager;
    TestBox box(Vector3f(6, 0.5f, 6), Vector3f(0.5f, 0.5f, 0.5f));
    NavMeshData* data = LoadWithABatchInFlight(manager, box);
    CarveRegistry& carving = *manager.GetCarveRegistry();
    box.MoveTo(Vector3f(10, 0.5f, 6), Vector3f(0.5f, 0.5f, 0.5f));
    // Waits for the first batch before the list grows, but does not apply it; its result stays at
    // the front.
    carving.CollectCarveTiles();
    EXPECT_EQ(carving.GetCarveTileCount(), 3) << "the first batch's tile, then the old and new tiles";
    carving.ScheduleCarveJobs();
    carving.ApplyCarveResults();
    EXPECT_EQ(carving.GetCarveTileCount(), 0);
    EXPECT_TRUE(IsBaked(manager, *data, 1, 1)) << "the later result for the middle tile wins";
    EXPECT_FALSE(Walkable(manager, 10, 6));
}

// The data is the only surface, so no live mesh remains after it is unloaded. The empty tile list
// shows that no result is left over to be applied later to a mesh that is gone.
TEST_F(CarveRegistryTest, UnloadingWaitsForTheBatchInFlight)
{
    ScopedCrowdJobQueue queue(3);
    NavigationManager manager;
    TestBox box(Vector3f(6, 0.5f, 6), Vector3f(0.5f, 0.5f, 0.5f));
    NavMeshData* data = LoadWithABatchInFlight(manager, box);
    CarveRegistry& carving = *manager.GetCarveRegistry();
    // The jobs read the data's blobs: unloading completes the batch before the surface goes.
    manager.UnloadData(data);
    EXPECT_EQ(manager.GetNavMesh(), nullptr);
    EXPECT_EQ(carving.GetCarveTileCount(), 0);
}
} // namespace carve_registry_tests
