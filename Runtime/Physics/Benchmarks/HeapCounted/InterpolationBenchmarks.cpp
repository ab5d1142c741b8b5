// 1,000 awake interpolating bodies, apart and moving without gravity: the fixed step (the scene
// stepped, the poses recorded and written back) and the interpolation with the reset before the
// next step, each with the heap allocations of its iterations counted.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace
{
constexpr int kBodyCount = 1000;

// The engine, and the bodies on a grid 3 apart, drifting and turning.
struct InterpolatedBodies
{
    InterpolatedBodies()
    {
        GetPhysicsBenchmarkEngine();
        for (int index = 0; index < kBodyCount; ++index)
        {
            Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "BoxCollider", "Rigidbody"});
            gameObject.QueryTransform()->SetPosition(
                Vector3f(3.0f * float(index % 10), 3.0f * float(index / 100), 3.0f * float((index / 10) % 10)));
            Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
            StoredBody stored;
            stored.gameObject = &gameObject;
            stored.useGravity = false;
            stored.interpolate = 1;
            ReadCheckedFromStoredLayout(body, stored);
            body.AwakeFromLoad(kDefaultAwakeFromLoad);
            // Above Bullet's sleeping thresholds, so every body stays awake.
            body.SetVelocity(Vector3f(0, 2, 0));
            body.SetAngularVelocity(Vector3f(0, 3, 0));
            bodies.push_back(&body);
        }
        // The first steps make what steps keep (Bullet's islands, the job queue's blocks).
        for (int step = 0; step < 3; ++step)
            GetPhysicsBenchmarkEngine().manager->FixedUpdate();
    }
    ~InterpolatedBodies()
    {
        for (Rigidbody* body : bodies)
            DestroyGameObjectHierarchy(body->GetGameObject());
    }
    std::vector<Rigidbody*> bodies;
};

InterpolatedBodies& GetBodies()
{
    static InterpolatedBodies bodies;
    return bodies;
}

double CountAwake()
{
    double awake = 0;
    for (const Rigidbody* body : GetBodies().bodies)
        awake += body->IsSleeping() ? 0 : 1;
    return awake;
}

void BM_FixedStepOfAwakeInterpolatedBodies(benchmark::State& state)
{
    PhysicsManager& manager = *GetPhysicsBenchmarkEngine().manager;
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
        manager.FixedUpdate();
    state.counters["allocations_per_step"] = double(GetHeapAllocationCount() - before) / double(state.iterations());
    state.counters["awake_bodies"] = CountAwake();
}

void BM_InterpolateAwakeBodies(benchmark::State& state)
{
    PhysicsManager& manager = *GetPhysicsBenchmarkEngine().manager;
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        manager.ResetInterpolatedTransforms();
        manager.Interpolate();
    }
    state.counters["allocations_per_frame"] = double(GetHeapAllocationCount() - before) / double(state.iterations());
    state.counters["awake_bodies"] = CountAwake();
}
} // namespace

BENCHMARK(BM_FixedStepOfAwakeInterpolatedBodies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterpolateAwakeBodies)->Unit(benchmark::kMicrosecond);
