// 10,000 closest raycasts into 1,000 box colliders through the physics manager, beside Bullet's
// own rayTest with its closest-hit callback on the same world; the kit's allocations counted.
#include <benchmark/benchmark.h>

#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "Host/PhysicsKit/Scene.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/KitAllocator.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/PhysicsTestSupport.h"

namespace
{
constexpr int kColliders = 1000;
constexpr int kRays = 10000;

// A 10 x 10 x 10 lattice of unit boxes 3 apart, made once.
void EnsureColliders()
{
    // Both benchmarks call this, and the library may call a benchmark function several times while
    // it settles on a pass count; a second lattice would lie exactly on the first and change what
    // is measured.
    static bool made = false;
    if (made)
        return;
    made = true;
    GetPhysicsBenchmarkEngine();
    for (int index = 0; index < kColliders; ++index)
    {
        Kolvi::GameObject& box = CreateGameObject("Box", {"Transform", "BoxCollider"});
        box.QueryComponent<Transform>()->SetPosition(
            Vector3f(3.0f * float(index % 10), 3.0f * float((index / 10) % 10), 3.0f * float(index / 100)));
    }
}

// Rays along z from in front of the lattice, through a column each (a third miss between them).
std::vector<Ray> Rays()
{
    std::vector<Ray> rays;
    rays.reserve(kRays);
    for (int index = 0; index < kRays; ++index)
    {
        // The rays form a 100 x 100 grid 0.3 apart. A unit box reaches 0.5 from its centre, so ray
        // 130, at x 9.0 and y 0.3, enters the column at (9, 0), while ray 102, at x 0.6, passes
        // beside one.
        const float x = float(index % 100) * 0.3f, y = float((index / 100) % 100) * 0.3f;
        rays.push_back(Ray{Vector3f(x, y, -5.0f), Vector3f::zAxis});
    }
    return rays;
}

void BM_ClosestRaycastsThroughTheManager(benchmark::State& state)
{
    EnsureColliders();
    PhysicsManager& manager = *GetPhysicsBenchmarkEngine().manager;
    const std::vector<Ray> rays = Rays();
    // Read after the boxes and the rays exist, so the counter holds only what the passes
    // themselves allocate, summed over all of them.
    const int64_t allocationsBefore = GetKitAllocator().GetAllocationCount();
    int hits = 0;
    for (auto _ : state)
    {
        for (const Ray& ray : rays)
        {
            RaycastHit hit;
            hits += manager.Raycast(ray, hit, 0xFFFFFFFFu, 0, 100.0f);
        }
    }
    benchmark::DoNotOptimize(hits);
    // Hits add up over the passes; divided by their number, the figure can be compared between the
    // two benchmarks.
    state.counters["hits_per_pass"] = double(hits) / double(state.iterations());
    state.counters["kit_allocations"] = double(GetKitAllocator().GetAllocationCount() - allocationsBefore);
}

void BM_ClosestRaycastsInBareBullet(benchmark::State& state)
{
    EnsureColliders();
    btDiscreteDynamicsWorld& world = GetKitScene()->world();
    const std::vector<Ray> rays = Rays();
    int hits = 0;
    for (auto _ : state)
    {
        for (const Ray& ray : rays)
        {
            const btVector3 from(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z);
            // The end point relies on the rays running along z, as Rays() makes them; 100 is also
            // the length given to the manager.
            const btVector3 to = from + btVector3(0, 0, 100.0f);
            // A new callback per ray, since it remembers the closest hit so far and would cut the
            // next ray short.
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            world.rayTest(from, to, closest);
            hits += closest.hasHit();
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits_per_pass"] = double(hits) / double(state.iterations());
}
} // namespace

BENCHMARK(BM_ClosestRaycastsThroughTheManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosestRaycastsInBareBullet)->Unit(benchmark::kMillisecond);
