// 50,000 single mesh trees on a 1000 x 1000 terrain and a camera orbiting its middle for 1,000
// frames: the tree renderer's per-camera work (distances through the instance tree, near meshes
// and their fade, billboard batches, the atlas kept up) beside a brute-force loop computing every
// tree's distance and fade each frame. Both count the trees drawn as meshes every frame; the
// counters report frames whose splits differ and leaf re-sorts per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/Terrain/TreeImposterAtlasTestSupport.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kTrees = 50000;
constexpr int32_t kFrames = 1000;
constexpr float kSpacing = 62.5f;
constexpr float kSize = 16.0f * kSpacing;
constexpr float kTreeDistance = 2000.0f;
constexpr float kBillboardDistance = 50.0f;
constexpr float kCrossFade = 5.0f;
constexpr float kOrbitRadius = 300.0f;

class ForestScene
{
public:
    ForestScene()
    {
        ImposterTrees* trees = m_Scene.GetTrees();
        if (!trees)
            return;
        m_Scene.GetShaders().AddShader("Hidden/TerrainEngine/BillboardTree",
                                       "Properties { _MainTex (\"T\", 2D) = \"white\" {} }");
        std::vector<TerrainTreeInstanceDescription> instances(kTrees);
        uint32_t seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (TerrainTreeInstanceDescription& tree : instances)
            tree.position = {next(), 0.0f, next()};
        m_Database = &trees->Load({1.0f}, instances, 0, kSpacing);
        m_Renderer = std::make_unique<TreeRenderer>(*m_Database, Vector3f::zero);
        m_Viewer = CreateGameObject("Viewer", {"Transform", "Camera"}).QueryComponent<Camera>();
    }
    ~ForestScene() { m_Renderer.reset(); }

    bool Ready(benchmark::State& state)
    {
        if (!m_Renderer)
            state.SkipWithError("no OpenGL ES device");
        return m_Renderer != nullptr;
    }
    // The camera on the orbit at the frame, 1.7 above the ground, looking at the middle.
    Vector3f Place(int32_t frame)
    {
        const float angle = 2.0f * kPI * float(frame) / float(kFrames);
        const Vector3f position(kSize / 2 + kOrbitRadius * std::cos(angle), 1.7f,
                                kSize / 2 + kOrbitRadius * std::sin(angle));
        Transform& transform = *m_Viewer->GetGameObject().QueryComponent<Transform>();
        transform.SetPosition(position);
        // Facing the middle: the yaw of the direction inwards.
        const float yaw = std::atan2(-std::cos(angle), -std::sin(angle));
        transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, yaw, 0.0f), kRotationOrderDefault));
        return position;
    }
    int32_t DrawTrees()
    {
        m_Renderer->Draw(*m_Viewer, {}, 1000, 0, kTreeDistance, kBillboardDistance, kCrossFade);
        // What the frame's end does: the one-frame batches go.
        m_Viewer->GetIntermediateRenderers().Clear(0);
        return int32_t(m_Renderer->GetNearInstances().size());
    }
    TreeRenderer& Renderer() { return *m_Renderer; }
    const TreeDatabase& Database() const { return *m_Database; }

private:
    ImposterBenchmarkScene m_Scene;
    TreeDatabase* m_Database = nullptr;
    std::unique_ptr<TreeRenderer> m_Renderer;
    Camera* m_Viewer = nullptr;
};

// The peer: every tree's XZ distance and fade each frame; answers the trees drawn as meshes.
int32_t BruteForceSplit(const TreeDatabase& database, const Vector3f& camera, std::vector<float>& fades)
{
    const float start = std::min(kTreeDistance, kBillboardDistance);
    const float fade = std::min(kCrossFade, kTreeDistance - start);
    const float nearSquared = (start + fade) * (start + fade);
    const float farSquared = kTreeDistance * kTreeDistance;
    int32_t meshes = 0;
    const dynamic_array<TreeInstance>& instances = database.GetInstances();
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const float dx = instances[i].position.x * kSize - camera.x;
        const float dz = instances[i].position.z * kSize - camera.z;
        const float distanceSquared = dx * dx + dz * dz;
        float s = 0.0f;
        if (distanceSquared < nearSquared)
        {
            const float x = std::clamp((start + fade - std::sqrt(distanceSquared)) / fade, 0.0f, 1.0f);
            s = 3.0f * x * x - 2.0f * x * x * x;
            ++meshes;
        }
        else if (distanceSquared < farSquared)
        {
            s = -1.0f;
        }
        fades[i] = s;
    }
    return meshes;
}

void BM_TreeRendererOrbit(benchmark::State& state)
{
    ForestScene scene;
    if (!scene.Ready(state))
        return;
    std::vector<float> fades(kTrees);
    // The expected split of every frame, from the peer, outside the timing.
    std::vector<int32_t> expected(kFrames);
    for (int32_t frame = 0; frame < kFrames; ++frame)
        expected[size_t(frame)] = BruteForceSplit(scene.Database(), scene.Place(frame), fades);
    int64_t mismatches = 0;
    const int32_t sortsBefore = scene.Renderer().GetLeafSortCount();
    for (auto _ : state)
        for (int32_t frame = 0; frame < kFrames; ++frame)
        {
            scene.Place(frame);
            mismatches += scene.DrawTrees() != expected[size_t(frame)];
        }
    const double frames = double(state.iterations()) * kFrames;
    state.counters["split_mismatch_frames"] = benchmark::Counter(double(mismatches));
    state.counters["leaf_sorts_per_frame"] =
        benchmark::Counter(double(scene.Renderer().GetLeafSortCount() - sortsBefore) / frames);
}
BENCHMARK(BM_TreeRendererOrbit)->Unit(benchmark::kMillisecond);

void BM_TreeRendererOrbitBruteForce(benchmark::State& state)
{
    ForestScene scene;
    if (!scene.Ready(state))
        return;
    std::vector<float> fades(kTrees);
    int64_t meshes = 0;
    for (auto _ : state)
        for (int32_t frame = 0; frame < kFrames; ++frame)
            meshes += BruteForceSplit(scene.Database(), scene.Place(frame), fades);
    benchmark::DoNotOptimize(meshes);
    benchmark::DoNotOptimize(fades.data());
}
BENCHMARK(BM_TreeRendererOrbitBruteForce)->Unit(benchmark::kMillisecond);
}  // namespace
