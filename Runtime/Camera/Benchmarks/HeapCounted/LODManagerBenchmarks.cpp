// The LOD selection of 10,000 groups of three levels for four cameras beside the plain loop it
// compares with: per group the camera distance scaled by the projection factor, then the first
// level whose distance lies beyond it. Both count their heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Camera/LODGroup/LODManager.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Both benchmarks take their group positions, camera positions and level heights from the same
// helpers and constants, so they face the same geometry. The manager's row first registers its
// groups and runs every camera once, and only then reads the allocation counter and starts timing.
// The plain loop prepares flat arrays up front and writes one mask byte per group and camera. An
// item is one group seen by one camera, 40,000 per iteration in either row.
constexpr int32_t kGroupCount = 10000;
constexpr int32_t kCameraCount = 4;
// Heights must fall from level to level: the plain loop divides 2 by them and relies on the
// resulting distances rising, since it stops at the first match.
constexpr float kLevelHeights[] = {0.6f, 0.3f, 0.1f};

// A 100 x 100 grid with a spacing of 3: group 250 stands at x = 150, z = 6.
Vector3f GroupPosition(int32_t group)
{
    return Vector3f(float(group % 100) * 3.0f, 0.0f, float(group / 100) * 3.0f);
}

Vector3f CameraPosition(int32_t camera)
{
    return Vector3f(50.0f * float(camera), 2.0f, -10.0f);
}

void RegisterLODBenchmarkClasses(ClassRegistry& registry)
{
    RegisterLODGroupClass(registry);
}

void BM_LODManagerComputeLODs(benchmark::State& state)
{
    // Has to exist before the first CreateObject below, as it registers the LODGroup class.
    ObjectModelEnvironment environment(&RegisterLODBenchmarkClasses);
    FakeClock clock;
    FakeMachineClock machineClock(clock);
    GetTimeSinceStartup();
    LODManager manager;
    std::vector<LODGroup::LOD> lods(3);
    for (size_t i = 0; i < lods.size(); ++i)
        lods[i].screenRelativeHeight = kLevelHeights[i];
    for (int32_t group = 0; group < kGroupCount; ++group)
    {
        LODGroup& owner = *CreateObject<LODGroup>(kMemBaseObject);
        owner.SetLODs(lods);
        // The size of 2 is the same 2 that the plain loop divides by the level heights.
        manager.AddLODGroup(owner, GroupPosition(group), 2.0f);
    }
    // Cameras are told apart by address only.
    const char cameraKeys[kCameraCount] = {};
    // These pointers lead to single chars, not cameras, so they may be compared but never
    // followed.
    const Camera* cameras[kCameraCount];
    for (int32_t camera = 0; camera < kCameraCount; ++camera)
        cameras[camera] = reinterpret_cast<const Camera*>(&cameraKeys[camera]);
    CameraLODInputs inputs;
    // A warm-up pass for each camera, so that whatever the manager sets up on first meeting a
    // camera is not counted as a per-iteration allocation.
    for (int32_t camera = 0; camera < kCameraCount; ++camera)
    {
        clock.Advance(0.01);
        inputs.position = CameraPosition(camera);
        manager.ComputeLODs(inputs, cameras[camera], 0.02f);
    }
    const uint64_t allocationsBefore = GetHeapAllocationCount();
    for (auto _ : state)
    {
        // Time moves once per iteration, so the four cameras are evaluated at the same moment, as
        // in one frame.
        clock.Advance(0.01);
        for (int32_t camera = 0; camera < kCameraCount; ++camera)
        {
            inputs.position = CameraPosition(camera);
            const LODResults results = manager.ComputeLODs(inputs, cameras[camera], 0.02f);
            benchmark::DoNotOptimize(results.stateMasks);
        }
    }
    // The lower bound of 1 keeps the division defined when no iteration has run.
    state.counters["allocations/iteration"] =
        double(GetHeapAllocationCount() - allocationsBefore) / double(std::max<int64_t>(state.iterations(), 1));
    state.SetItemsProcessed(state.iterations() * kGroupCount * kCameraCount);
    // The groups go while the manager, the clock and the environment are still alive; those end
    // only when the function returns.
    DestroyAllLiveObjects();
}
BENCHMARK(BM_LODManagerComputeLODs)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer: the same distances and thresholds in flat arrays, one pass per camera.
void BM_PlainDistanceThresholdLoop(benchmark::State& state)
{
    std::vector<Vector3f> positions(kGroupCount);
    // Three thresholds per group, side by side: 2/0.6 = 3.33, 2/0.3 = 6.67 and 2/0.1 = 20.
    std::vector<float> thresholds(size_t(kGroupCount) * 3);
    for (int32_t group = 0; group < kGroupCount; ++group)
    {
        positions[size_t(group)] = GroupPosition(group);
        for (int32_t level = 0; level < 3; ++level)
            thresholds[size_t(group) * 3 + size_t(level)] = 2.0f / kLevelHeights[level];
    }
    std::vector<uint8_t> masks(size_t(kGroupCount) * kCameraCount);
    // Twice the tangent of half a 60 degree field of view, about 1.155.
    const float factor = 2.0f * std::tan(60.0f * 3.1415927f / 360.0f);
    const uint64_t allocationsBefore = GetHeapAllocationCount();
    for (auto _ : state)
    {
        for (int32_t camera = 0; camera < kCameraCount; ++camera)
        {
            const Vector3f eye = CameraPosition(camera);
            // Each camera owns a run of 10,000 bytes; camera 2 starts at byte 20,000.
            uint8_t* cameraMasks = masks.data() + size_t(camera) * kGroupCount;
            for (int32_t group = 0; group < kGroupCount; ++group)
            {
                // Equals the factor times the distance. Group 0 seen by camera 0 has a squared
                // distance of 104, which gives about 11.78; that passes 3.33 and 6.67 but not 20,
                // so level 2 is chosen and the mask is 4.
                const float distance = std::sqrt(factor * factor * SqrMagnitude(positions[size_t(group)] - eye));
                const float* levels = &thresholds[size_t(group) * 3];
                // Stays 0 when the scaled distance reaches the last threshold, meaning no level is
                // shown.
                uint8_t mask = 0;
                for (int32_t level = 0; level < 3; ++level)
                    if (levels[level] > distance)
                    {
                        mask = uint8_t(1u << level);
                        break;
                    }
                cameraMasks[group] = mask;
            }
        }
        // Makes the mask writes observable, so the compiler can't drop the loop.
        benchmark::DoNotOptimize(masks.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocations/iteration"] =
        double(GetHeapAllocationCount() - allocationsBefore) / double(std::max<int64_t>(state.iterations(), 1));
    state.SetItemsProcessed(state.iterations() * kGroupCount * kCameraCount);
}
BENCHMARK(BM_PlainDistanceThresholdLoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
} // namespace
