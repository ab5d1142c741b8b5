// The imposter atlas of four tree prototypes on the OpenGL ES device (Mesa): 100 updates of a
// camera jittering below 0.1 degree, then one turn (the atlas should render once for the turn and
// once, mip-mapped, in the still period), beside one render of the atlas (a turn each update).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/Terrain/TreeImposterAtlas.h"
#include "Runtime/Terrain/TreeImposterAtlasTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kJitteredUpdates = 100;

// Four trees of different widths, their atlas and the viewer whose angles it follows.
class AtlasScene
{
public:
    AtlasScene()
    {
        if (ImposterTrees* trees = m_Scene.GetTrees())
        {
            m_Atlas = std::make_unique<TreeImposterAtlas>(trees->Load({0.5f, 0.75f, 1.0f, 1.25f}));
            m_Viewer = CreateGameObject("Viewer", {"Transform", "Camera"}).QueryComponent<Camera>();
        }
    }
    ~AtlasScene() { m_Atlas.reset(); }

    // False, with the benchmark skipped, without a device.
    bool Ready(benchmark::State& state)
    {
        if (!m_Atlas)
            state.SkipWithError("no OpenGL ES device");
        return m_Atlas != nullptr;
    }
    TreeImposterAtlas& Atlas() { return *m_Atlas; }
    // The viewer at the angles (degrees), then the atlas's update.
    void LookAndUpdate(float pitch, float yaw)
    {
        ImposterTrees::Look(*m_Viewer, pitch, yaw);
        m_Atlas->Update(*m_Viewer);
    }
    void Finish() { m_Scene.GetDevice().Get()->GetGLWrapper().gl.glFinish(); }

private:
    ImposterBenchmarkScene m_Scene;
    std::unique_ptr<TreeImposterAtlas> m_Atlas;
    Camera* m_Viewer = nullptr;
};

void BM_TreeImposterAtlasJitterThenTurn(benchmark::State& state)
{
    AtlasScene scene;
    if (!scene.Ready(state))
        return;
    TreeImposterAtlas& atlas = scene.Atlas();
    // The first render goes into the still texture; a turn starts the first moving period.
    float yaw = 0.0f;
    scene.LookAndUpdate(10.0f, yaw);
    yaw += 5.0f;
    scene.LookAndUpdate(10.0f, yaw);
    const int32_t rendersBefore = atlas.GetRenderCount();
    int64_t stillPeriodRenders = 0;
    for (auto _ : state)
    {
        const int32_t periodStart = atlas.GetRenderCount();
        // Within +-0.04 degree of the last render's angles.
        for (int32_t i = 0; i < kJitteredUpdates; ++i)
        {
            const float jitter = 0.04f * float((i * 7) % 5 - 2) / 2.0f;
            scene.LookAndUpdate(10.0f + jitter, yaw - jitter);
        }
        stillPeriodRenders += atlas.GetRenderCount() - periodStart;
        yaw += 5.0f;
        scene.LookAndUpdate(10.0f, yaw);
        scene.Finish();
    }
    state.counters["renders_per_period"] =
        benchmark::Counter(double(atlas.GetRenderCount() - rendersBefore) / double(state.iterations()));
    state.counters["still_period_renders"] =
        benchmark::Counter(double(stillPeriodRenders) / double(state.iterations()));
}
BENCHMARK(BM_TreeImposterAtlasJitterThenTurn)->Unit(benchmark::kMillisecond);

// The peer: every update a turn, so every update renders the atlas once.
void BM_TreeImposterAtlasOneRender(benchmark::State& state)
{
    AtlasScene scene;
    if (!scene.Ready(state))
        return;
    float yaw = 0.0f;
    for (auto _ : state)
    {
        yaw += 1.0f;
        scene.LookAndUpdate(10.0f, yaw);
        scene.Finish();
    }
    state.counters["renders"] =
        benchmark::Counter(double(scene.Atlas().GetRenderCount()) / double(state.iterations()));
}
BENCHMARK(BM_TreeImposterAtlasOneRender)->Unit(benchmark::kMillisecond);
}  // namespace
