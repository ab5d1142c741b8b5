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

// Four trees of different widths and the viewer whose angles the atlas follows.
class AtlasScene
{
public:
    AtlasScene()
    {
        if (!m_Device.Get())
            return;
        m_Trees = std::make_unique<ImposterTrees>(m_Shaders);
        if (!m_Trees->GetError().empty())
            return;
        m_Database = &m_Trees->Load({0.5f, 0.75f, 1.0f, 1.25f});
        m_Viewer = CreateGameObject("Viewer", {"Transform", "Camera"}).QueryComponent<Camera>();
    }
    ~AtlasScene()
    {
        TerrainData::DestroyAll();
        DestroyAllLiveObjects();
    }

    bool IsReady() const { return m_Database != nullptr; }
    TreeDatabase& Trees() { return *m_Database; }
    Camera& Viewer() { return *m_Viewer; }
    void Look(float pitch, float yaw) { ImposterTrees::Look(*m_Viewer, pitch, yaw); }
    void Finish() { m_Device.Get()->GetGLWrapper().gl.glFinish(); }

private:
    ImposterAtlasStartUpPasses m_Passes;
    ObjectModelEnvironment m_Environment{&RegisterImposterAtlasClasses};
    TerrainShaderEnvironment m_Shaders;
    glestest::DeviceScope m_Device;
    std::unique_ptr<ImposterTrees> m_Trees;
    TreeDatabase* m_Database = nullptr;
    Camera* m_Viewer = nullptr;
};

void BM_TreeImposterAtlasJitterThenTurn(benchmark::State& state)
{
    AtlasScene scene;
    if (!scene.IsReady())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    TreeImposterAtlas atlas(scene.Trees());
    float yaw = 0.0f;
    scene.Look(10.0f, yaw);
    atlas.Update(scene.Viewer());
    // The first render went into the still texture; a turn starts the first moving period.
    yaw += 5.0f;
    scene.Look(10.0f, yaw);
    atlas.Update(scene.Viewer());
    const int32_t rendersBefore = atlas.GetRenderCount();
    int64_t stillPeriodRenders = 0;
    for (auto _ : state)
    {
        const int32_t periodStart = atlas.GetRenderCount();
        // Within +-0.04 degree of the last render's angles.
        for (int32_t i = 0; i < kJitteredUpdates; ++i)
        {
            const float jitter = 0.04f * float((i * 7) % 5 - 2) / 2.0f;
            scene.Look(10.0f + jitter, yaw - jitter);
            atlas.Update(scene.Viewer());
        }
        stillPeriodRenders += atlas.GetRenderCount() - periodStart;
        yaw += 5.0f;
        scene.Look(10.0f, yaw);
        atlas.Update(scene.Viewer());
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
    if (!scene.IsReady())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    TreeImposterAtlas atlas(scene.Trees());
    float yaw = 0.0f;
    for (auto _ : state)
    {
        yaw += 1.0f;
        scene.Look(10.0f, yaw);
        atlas.Update(scene.Viewer());
        scene.Finish();
    }
    state.counters["renders"] = benchmark::Counter(double(atlas.GetRenderCount()) / double(state.iterations()));
}
BENCHMARK(BM_TreeImposterAtlasOneRender)->Unit(benchmark::kMillisecond);
}  // namespace
