// A single-hit ray cast from script against the same engine side called directly, with the heap
// allocations counted (the "allocations" counter is per call and must stay 0). The physics module
// is not part of this system yet: the engine side registered here is a one-sphere world that
// follows the engine's rules for the hit record.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Collisions.h"

namespace
{
namespace KE = KolviEngine;

sr::Ref<KE::Collider> g_Ball;

// A ball of radius 1 at (0, 0, 10) on layer 0. Kept out of line, as an engine side in the
// physics module would be, so that the direct call is neither folded into the loop nor
// specialised for its constant arguments.
[[gnu::noipa]] bool BallRaycast(KE::Vector3* origin, KE::Vector3* direction, KE::RaycastHit* hit,
                                                  float maxDistance, int32_t layerMask, KE::QueryTriggerInteraction)
{
    hit->m_Collider = nullptr;
    if (direction->get_magnitude() <= 1e-05f || (layerMask & 1) == 0)
        return false;
    const KE::Vector3 unit = KE::Vector3::Normalize(*direction);
    const KE::Vector3 toCenter = KE::Vector3(0, 0, 10) - *origin;
    const float along = KE::Vector3::Dot(toCenter, unit);
    const float apart = toCenter.get_sqrMagnitude() - along * along;
    const float distance = along - std::sqrt(std::fmax(1.0f - apart, 0.0f));
    if (apart > 1.0f || distance < 0 || distance > (std::isinf(maxDistance) ? FLT_MAX : maxDistance))
        return false;
    hit->m_Distance = distance;
    hit->m_Point[2] = origin->z + unit.z * distance;
    hit->m_Collider = g_Ball;
    return true;
}

class BallWorld
{
public:
    BallWorld()
    {
        RegisterAllInternalCalls();
        sr::RegisterInternalCall("KolviEngine.Physics::INTERNAL_CALL_Internal_Raycast", &BallRaycast);
        sr::RegisterAllClasses();
        g_Ball = sr::New<KE::SphereCollider>();
    }
    ~BallWorld() { g_Ball = nullptr; }
};

template <class Cast>
void MeasureRaycasts(benchmark::State& state, Cast cast)
{
    BallWorld world;
    KE::RaycastHit hit;
    cast(hit); // the slot resolves on its first call
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cast(hit));
        benchmark::DoNotOptimize(hit.m_Distance);
    }
    state.counters["allocations"] =
        benchmark::Counter(double(GetHeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_RaycastFromScript(benchmark::State& state)
{
    const KE::Ray ray(KE::Vector3(0, 0, 0), KE::Vector3(0, 0, 1));
    MeasureRaycasts(state, [&](KE::RaycastHit& hit) { return KE::Physics::Raycast(ray, hit); });
}
BENCHMARK(BM_RaycastFromScript);

void BM_RaycastEngineSide(benchmark::State& state)
{
    KE::Vector3 origin(0, 0, 0), direction(0, 0, 1);
    MeasureRaycasts(state, [&](KE::RaycastHit& hit) {
        return BallRaycast(&origin, &direction, &hit, INFINITY, -5, KE::QueryTriggerInteraction::UseGlobal);
    });
}
BENCHMARK(BM_RaycastEngineSide);
} // namespace
