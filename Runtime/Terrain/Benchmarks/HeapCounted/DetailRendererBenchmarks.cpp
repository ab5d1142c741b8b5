// A camera turning on the spot in the middle of a 512-wide terrain of 16 x 16 grass patches, 100
// frames after the first: the detail renderer's frame (the window, the culling, the waving
// parameters, one queued renderer a visible patch) with the queued renderers drawn, beside the
// same patch meshes drawn directly each frame (the peer). Counters: the patch meshes built again
// after the first frame and the heap allocations a frame; a camera looking at the sky shows the
// renderer's own share of them (it queues nothing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TreeImposterAtlasTestSupport.h"

namespace
{
constexpr int32_t kFrames = 100;
constexpr int32_t kPatches = 16;
constexpr float kSide = 512.0f;
constexpr float kDetailDistance = 80.0f;

class MeadowScene
{
public:
    MeadowScene()
    {
        if (!m_Scene.GetTrees())
            return;
        for (const char* name : {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                 "Hidden/TerrainEngine/Details/Vertexlit", "Hidden/TerrainEngine/Details/WavingDoublePass"})
            m_Scene.GetShaders().AddShader(name, "Properties { _MainTex (\"T\", 2D) = \"white\" {} }");
        const TerrainDataDescription d = GrassTerrain(
            kSide, [](int32_t x, int32_t z) { return int16_t((x * 37 + z * 53) % 400); }, kPatches, 8, 2);
        TerrainData& data = *LoadTerrainData(d);
        data.AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Renderer = std::make_unique<DetailRenderer>(PPtr<TerrainData>(&data), Vector3f::zero);
        m_Viewer = CreateGameObject("Viewer", {"Transform", "Camera"}).QueryComponent<Camera>();
        m_Viewer->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(kSide / 2, 2.0f, kSide / 2));
        m_Channels.channelMask = 0x1B;
    }
    ~MeadowScene() { m_Renderer.reset(); }

    bool Ready(benchmark::State& state)
    {
        if (!m_Renderer)
            state.SkipWithError("no OpenGL ES device");
        return m_Renderer != nullptr;
    }
    // The camera turned a full circle over the frames, level, or up at the sky.
    void Turn(int32_t frame, bool atTheSky = false)
    {
        const float yaw = 2.0f * kPI * float(frame) / float(kFrames);
        m_Viewer->GetGameObject().QueryComponent<Transform>()->SetRotation(
            EulerToQuaternion(Vector3f(atTheSky ? -kPI / 2.0f : 0.0f, yaw, 0.0f), kRotationOrderDefault));
    }
    // The renderer's frame without drawing; answers the renderers queued.
    size_t Queue()
    {
        m_Viewer->GetIntermediateRenderers().Clear(0);
        m_Renderer->Render(*m_Viewer, 0, true, kDetailDistance, 1.0f);
        return m_Viewer->GetIntermediateRenderers().GetCount();
    }
    // The renderer's frame with what it queued drawn.
    size_t DrawQueued()
    {
        const size_t queued = Queue();
        const IntermediateRenderers& list = m_Viewer->GetIntermediateRenderers();
        for (size_t i = 0; i < queued; ++i)
            static_cast<MeshIntermediateRenderer*>(list.GetNodes()[i].renderer)->Render(0, m_Channels);
        return queued;
    }
    // The meshes the renderer draws at the frame, from a frame of its own outside the timing.
    std::vector<Mesh*> VisibleMeshes()
    {
        Queue();
        std::vector<Mesh*> meshes;
        for (int32_t mode = 0; mode < DetailRenderer::kRenderModeCount; ++mode)
            for (const auto& [key, record] : m_Renderer->GetPatches(mode))
                if (record.visible)
                    meshes.push_back(record.mesh.Dereference());
        return meshes;
    }
    void DrawDirectly(const std::vector<Mesh*>& meshes)
    {
        for (Mesh* mesh : meshes)
            DrawMesh(m_Channels, *mesh, 0);
    }
    // Every record's mesh identifier, to tell a mesh built again.
    std::vector<int32_t> MeshIdentifiers() const
    {
        std::vector<int32_t> identifiers;
        for (int32_t mode = 0; mode < DetailRenderer::kRenderModeCount; ++mode)
            for (const auto& [key, record] : m_Renderer->GetPatches(mode))
                identifiers.push_back(record.mesh.GetInstanceID());
        return identifiers;
    }

private:
    ImposterBenchmarkScene m_Scene;
    std::unique_ptr<DetailRenderer> m_Renderer;
    Camera* m_Viewer = nullptr;
    ChannelAssignments m_Channels{};
};

int64_t CountChanged(const std::vector<int32_t>& before, const std::vector<int32_t>& after)
{
    int64_t changed = before.size() == after.size() ? 0 : 1;
    for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        changed += before[i] != after[i];
    return changed;
}

// Argument 1: the camera looks at the sky, so the renderer's own work is left (it queues nothing).
void BM_DetailRendererTurning(benchmark::State& state)
{
    MeadowScene scene;
    if (!scene.Ready(state))
        return;
    const bool atTheSky = state.range(0) != 0;
    scene.Turn(0, atTheSky);
    scene.DrawQueued();
    const std::vector<int32_t> built = scene.MeshIdentifiers();
    size_t queued = 0;
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
        for (int32_t frame = 1; frame <= kFrames; ++frame)
        {
            scene.Turn(frame, atTheSky);
            queued += scene.DrawQueued();
        }
    const double frames = double(state.iterations()) * kFrames;
    state.counters["allocations_per_frame"] = benchmark::Counter(double(GetHeapAllocationCount() - before) / frames);
    state.counters["queued_per_frame"] = benchmark::Counter(double(queued) / frames);
    state.counters["rebuilds"] = benchmark::Counter(double(CountChanged(built, scene.MeshIdentifiers())));
}
BENCHMARK(BM_DetailRendererTurning)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: the meshes each frame draws, found outside the timing, drawn directly.
void BM_DetailPatchesDrawnDirectly(benchmark::State& state)
{
    MeadowScene scene;
    if (!scene.Ready(state))
        return;
    std::vector<std::vector<Mesh*>> frames;
    for (int32_t frame = 1; frame <= kFrames; ++frame)
    {
        scene.Turn(frame);
        frames.push_back(scene.VisibleMeshes());
    }
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
        for (const std::vector<Mesh*>& meshes : frames)
            scene.DrawDirectly(meshes);
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(GetHeapAllocationCount() - before) / (double(state.iterations()) * kFrames));
}
BENCHMARK(BM_DetailPatchesDrawnDirectly)->Unit(benchmark::kMillisecond);
} // namespace
