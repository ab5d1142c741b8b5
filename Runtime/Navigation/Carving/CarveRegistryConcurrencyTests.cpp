// Live carving on job workers: 40 boxes wandering over 8 x 8 tiles for 30 frames, carved from
// the obstacle update of one frame to the navigation update of the next, give the live mesh the
// same tiles byte for byte as carving on the calling thread alone (each job writes only its own
// result; the main thread waits before it reads them).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/Navigation/Carving/CarveRegistry.h"
#include "Runtime/Navigation/Carving/CarvingTestObjects.h"
#include "Runtime/Navigation/Crowd/CrowdTestSupport.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"
#include "Runtime/Navigation/NavMesh/NavMeshTileFormat.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Testing/ObjectModelEnvironment.h"

namespace carve_registry_concurrency_tests
{
namespace
{
void RegisterClasses(ClassRegistry& registry)
{
    RegisterNavigationDataClasses(registry);
}

std::vector<std::vector<uint8_t>> RunCarving(int workers)
{
    ScopedCrowdJobQueue jobs(workers);
    ObjectModelEnvironment environment {&RegisterClasses};
    std::vector<std::vector<uint8_t>> live;
    {
        NavigationManager manager;
        NavMeshData* data = CreateNavMeshDataOf(WriteTiledGrid(8, 8, [](int x, int z) { return (x * 7 + z * 3) % 23 == 0; }),
            {8.0f, 2.0f, 0.3f, 0.4f, 1.0f});
        EXPECT_EQ(manager.LoadData(data), 1);
        CarveRegistry& carving = *manager.GetCarveRegistry();
        std::mt19937 random(99);
        // Boxes and capsules by turns, anywhere on the mesh, of random sizes.
        auto wander = [kind = 0](MovableCarveShape& shape, std::mt19937& random) mutable {
            std::uniform_real_distribution<float> across(0.5f, 63.5f), size(0.3f, 1.5f);
            const float half = size(random);
            const float x = across(random);
            const float z = across(random);
            shape.MoveTo(Vector3f(x, 0.5f, z), Vector3f(half, 0.5f, half), (kind++ % 2) ? kCarveShapeBox : kCarveShapeCapsule);
        };
        std::vector<MovableCarveShape> boxes(40);
        std::vector<int32_t> slots;
        for (MovableCarveShape& box : boxes)
        {
            wander(box, random);
            slots.push_back(carving.AddObstacle(&box));
        }
        for (int frame = 0; frame < 30; ++frame)
        {
            carving.ApplyCarveResults(); // the navigation update
            for (int k = 0; k < 6; ++k)
            {
                MovableCarveShape& box = boxes[size_t(random() % boxes.size())];
                wander(box, random);
            }
            if (frame == 10)
                carving.RemoveObstacle(slots[3]);
            carving.CollectCarveTiles(); // the obstacle update
            carving.ScheduleCarveJobs();
        }
        carving.ApplyCarveResults();
        const dtNavMesh& mesh = *manager.GetNavMesh();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const PolyRef ref = mesh.tileRefAt(1, x, y);
                const dtMeshTile* tile = ref != 0 ? mesh.tileByRef(ref) : nullptr;
                live.push_back(tile != nullptr ? std::vector<uint8_t>(tile->data, tile->data + tile->dataSize) : std::vector<uint8_t>());
            }
    }
    DestroyAllLiveObjects();
    return live;
}
} // namespace

TEST(CarveRegistryConcurrencyTest, JobWorkersCarveTheSameTilesAsTheCallingThread)
{
    const std::vector<std::vector<uint8_t>> alone = RunCarving(0);
    const std::vector<std::vector<uint8_t>> workers = RunCarving(3);
    ASSERT_EQ(alone.size(), workers.size());
    int carved = 0;
    for (const std::vector<uint8_t>& tile : alone)
        carved += !tile.empty() && reinterpret_cast<const NavTileHeader*>(tile.data())->boxNodeCount == 0 ? 1 : 0;
    EXPECT_GT(carved, 10) << "carved tiles have no box tree; the baked ones have";
    for (size_t t = 0; t < alone.size(); ++t)
        EXPECT_EQ(alone[t], workers[t]) << "tile " << t;
}
} // namespace carve_registry_concurrency_tests
