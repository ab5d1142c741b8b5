// The batch renderer over 2,000 render nodes of 20 materials on the recording device, beside the
// same draws issued directly (the world matrix and type, then the renderer's Render). Two orders:
// the forward loop's, each object's base pass and then one additive pass for each of 5 lights
// (every draw changes the pass, so every draw flushes a batch of one), and the base pass alone
// (runs of 100 objects of one material become one batch).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRendererTestSupport.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr int32_t kObjects = 2000;
constexpr int32_t kMaterials = 20;
constexpr int32_t kLights = 5;
constexpr int32_t kPassesPerMaterial = 1 + kLights;

struct BatchBenchmarkScene
{
    std::vector<std::unique_ptr<BatchTestRenderer>> renderers;
    RenderNodeQueue queue;
    // Material m's pass p at [m * kPassesPerMaterial + p].
    std::vector<ChannelAssignments> passes;

    BatchBenchmarkScene()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetGfxDevice().Initialize();
        passes.assign(size_t(kMaterials * kPassesPerMaterial), MakeBatchTestChannels(true));
        for (int32_t i = 0; i < kObjects; ++i)
        {
            renderers.push_back(std::make_unique<BatchTestRenderer>(1, true, nullptr));
            AppendBatchTestNode(queue, *renderers.back(), 1, float(i));
        }
    }
    ~BatchBenchmarkScene()
    {
        queue.Cleanup();
        DestroyGfxDevice();
    }
    // Objects are sorted by material: 100 in a row share one.
    const ChannelAssignments& Pass(int32_t object, int32_t pass) const
    {
        return passes[size_t((object * kMaterials / kObjects) * kPassesPerMaterial + pass)];
    }
    static RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
};

void DrawDirectly(BatchBenchmarkScene& scene, int32_t object, int32_t pass)
{
    const RenderNode& node = scene.queue.GetNode(size_t(object));
    GetGfxDevice().SetWorldMatrixAndType(node.worldMatrix, uint32_t(node.transformType));
    node.renderer->Render(0, scene.Pass(object, pass));
}

// Every object's passes 0 .. passes - 1 through the batch renderer, flushed at the end.
void RunBatchRenderer(benchmark::State& state, int32_t passes)
{
    BatchBenchmarkScene scene;
    RenderStateKey stateCache;
    for (auto _ : state)
    {
        BatchBenchmarkScene::Device().ClearCalls();
        BatchRenderer batch(&stateCache);
        batch.SetRenderNodeQueue(&scene.queue);
        for (int32_t object = 0; object < kObjects; ++object)
            for (int32_t pass = 0; pass < passes; ++pass)
                batch.AddRenderNode(object, 0, scene.Pass(object, pass));
        batch.Flush();
    }
    state.SetItemsProcessed(state.iterations() * kObjects * passes);
}

// The same draws issued directly: the peer.
void RunDirect(benchmark::State& state, int32_t passes)
{
    BatchBenchmarkScene scene;
    for (auto _ : state)
    {
        BatchBenchmarkScene::Device().ClearCalls();
        for (int32_t object = 0; object < kObjects; ++object)
            for (int32_t pass = 0; pass < passes; ++pass)
                DrawDirectly(scene, object, pass);
    }
    state.SetItemsProcessed(state.iterations() * kObjects * passes);
}

// The forward order: each object's base pass and its additive light passes, so every draw
// flushes a batch of one.
void BM_BatchRendererForwardOrder(benchmark::State& state) { RunBatchRenderer(state, kPassesPerMaterial); }
BENCHMARK(BM_BatchRendererForwardOrder)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_DirectForwardOrder(benchmark::State& state) { RunDirect(state, kPassesPerMaterial); }
BENCHMARK(BM_DirectForwardOrder)->Repetitions(5)->ReportAggregatesOnly(true);

// The base pass alone: runs of one material batch.
void BM_BatchRendererBasePass(benchmark::State& state) { RunBatchRenderer(state, 1); }
BENCHMARK(BM_BatchRendererBasePass)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_DirectBasePass(benchmark::State& state) { RunDirect(state, 1); }
BENCHMARK(BM_DirectBasePass)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace
