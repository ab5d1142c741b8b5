// The renderer scene's additions and removals beside the same swap-remove on a plain vector of
// node records, and render nodes appended for many two-material renderers, counting allocations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kRendererCount = 100000;

class BenchmarkRenderer final : public BaseRenderer
{
public:
    BenchmarkRenderer() : BaseRenderer(3) {}
    void Render(int32_t, const ChannelAssignments&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 2; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
    void UpdateTransformInfo() override { m_TransformInfo.worldAABB = AABB{Vector3f(1, 2, 3), Vector3f(1, 1, 1)}; }
};

std::vector<int32_t> RandomRemovalOrder(int32_t count)
{
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    return order;
}

void BM_RendererSceneAddAndRemove(benchmark::State& state)
{
    std::vector<BenchmarkRenderer> renderers(kRendererCount);
    const std::vector<int32_t> order = RandomRemovalOrder(kRendererCount);
    RendererScene scene;
    for (auto _ : state)
    {
        for (BenchmarkRenderer& renderer : renderers)
            renderer.SetSceneHandle(scene.AddRenderer(renderer));
        // Removal by renderer: its handle follows every move.
        for (const int32_t index : order)
            scene.RemoveRenderer(renderers[size_t(index)].GetSceneHandle());
        benchmark::DoNotOptimize(scene.GetNodeCount());
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(BM_RendererSceneAddAndRemove)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The peer: the same records (node, bounds, flags) kept in one vector, each removal moving the
// last record into the hole and telling its owner, as the scene does.
void BM_VectorSwapRemoveOfTheSameRecords(benchmark::State& state)
{
    struct Record
    {
        SceneNode node;
        AABB bounds;
        uint8_t flags;
    };
    std::vector<BenchmarkRenderer> renderers(kRendererCount);
    const std::vector<int32_t> order = RandomRemovalOrder(kRendererCount);
    std::vector<Record> records;
    for (auto _ : state)
    {
        for (BenchmarkRenderer& renderer : renderers)
        {
            AABB bounds;
            renderer.GetWorldAABB(bounds);
            renderer.SetSceneHandle(int32_t(records.size()));
            records.push_back(Record{SceneNode{&renderer, renderer.GetLayer()}, bounds, 0});
        }
        for (const int32_t index : order)
        {
            const int32_t handle = renderers[size_t(index)].GetSceneHandle();
            if (size_t(handle) != records.size() - 1)
            {
                records[size_t(handle)] = records.back();
                records[size_t(handle)].node.renderer->SetSceneHandle(handle);
            }
            records.pop_back();
        }
        benchmark::DoNotOptimize(records.size());
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(BM_VectorSwapRemoveOfTheSameRecords)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Render nodes of 10,000 two-material renderers a frame; after the first frame the queue's
// arrays have their room and nothing is allocated.
void BM_AddAsRenderNodeTwoMaterials(benchmark::State& state)
{
    ObjectModelEnvironment environment{&RegisterShaderClasses};
    const int32_t count = int32_t(state.range(0));
    std::vector<BenchmarkRenderer> renderers(static_cast<size_t>(count));
    RenderNodeQueue queue;
    for (int32_t i = 0; i < count; ++i)
        renderers[size_t(i)].AddAsRenderNode(queue, 1, i, -1);
    queue.Cleanup();
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = GetHeapAllocationCount();
        for (int32_t i = 0; i < count; ++i)
            renderers[size_t(i)].AddAsRenderNode(queue, 1, i, -1);
        benchmark::DoNotOptimize(queue.GetNodeCount());
        queue.Cleanup();
        allocations += GetHeapAllocationCount() - before;
    }
    state.counters["allocations per frame"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddAsRenderNodeTwoMaterials)->Arg(1000)->Arg(10000)->Repetitions(5);
} // namespace
