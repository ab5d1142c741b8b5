// The per-camera level choice of a 4097 x 4097 terrain (levels 8) with its four neighbours over a
// 1,000-frame flythrough: the terrain renderers' choice and neighbour rule beside a brute-force
// oracle judging every patch of the five terrains by its own error each frame. The neighbours
// share the centre's data, placed around it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Terrain/Benchmarks/TerrainBenchmarkSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Testing/ObjectModelEnvironment.h"

namespace flythrough
{
constexpr int32_t kLevels = 8;
constexpr int32_t kFrames = 1000;
constexpr float kSize = 4096.0f;
constexpr float kPixelError = 5.0f;

TerrainLODView ViewAt(int32_t frame)
{
    TerrainLODView view;
    const float t = float(frame) / float(kFrames);
    view.position = Vector3f(kSize * (0.1f + 0.8f * t), 120.0f, kSize * (0.5f + 0.3f * std::sin(t * 6.2831853f)));
    view.nearClip = 0.3f;
    view.fieldOfView = 60.0f;
    view.viewportHeight = 1080.0f;
    return view;
}

class FlythroughScene
{
public:
    FlythroughScene()
    {
        m_Data = LoadBenchmarkHills(kLevels, 600.0f);
        const Vector3f corners[5] = {{0, 0, 0}, {-kSize, 0, 0}, {0, 0, kSize}, {kSize, 0, 0}, {0, 0, -kSize}};
        for (const Vector3f& corner : corners)
            m_Renderers.push_back(std::make_unique<TerrainRenderer>(0, m_Data->GetInstanceID(), corner));
    }
    // The centre first, then -x, +z, +x and -z.
    TerrainRenderer& At(size_t index) { return *m_Renderers[index]; }
    const Heightmap& GetHeightmap() const { return m_Data->GetHeightmap(); }

    void ChooseLevels(const TerrainLODView& view)
    {
        for (auto& renderer : m_Renderers)
            renderer->SelectLOD(view, -1, kPixelError, 0.0f);
        TerrainRenderer& centre = At(0);
        centre.SetNeighbors(&At(1), &At(2), &At(3), &At(4));
        At(1).SetNeighbors(nullptr, nullptr, &centre, nullptr);
        At(2).SetNeighbors(nullptr, nullptr, nullptr, &centre);
        At(3).SetNeighbors(&centre, nullptr, nullptr, nullptr);
        At(4).SetNeighbors(nullptr, &centre, nullptr, nullptr);
        for (auto& renderer : m_Renderers)
            renderer->EnforceNeighborLevels();
    }

private:
    ObjectModelEnvironment m_Environment{&RegisterTerrainClasses};
    TerrainData* m_Data = nullptr;
    std::vector<std::unique_ptr<TerrainRenderer>> m_Renderers;
};

void BM_TerrainRendererFlythrough(benchmark::State& state)
{
    FlythroughScene scene;
    int64_t drawn = 0;
    for (auto _ : state)
        for (int32_t frame = 0; frame < kFrames; ++frame)
        {
            scene.ChooseLevels(ViewAt(frame));
            drawn += scene.At(0).GetRoot().state;
        }
    benchmark::DoNotOptimize(drawn);
}
BENCHMARK(BM_TerrainRendererFlythrough)->Unit(benchmark::kMillisecond);

// The peer: every patch of every terrain judged by its own error each frame, then drawn where it
// stops splitting below patches that split.
void BM_TerrainRendererFlythroughOracle(benchmark::State& state)
{
    FlythroughScene scene;
    const Heightmap& heightmap = scene.GetHeightmap();
    const dynamic_array<QuadTreeNode>& patches = scene.At(0).GetPatches();
    std::vector<uint8_t> splits(patches.size());
    std::vector<uint8_t> chain(patches.size());
    const Vector3f corners[5] = {{0, 0, 0}, {-kSize, 0, 0}, {0, 0, kSize}, {kSize, 0, 0}, {0, 0, -kSize}};
    int64_t drawn = 0;
    for (auto _ : state)
        for (int32_t frame = 0; frame < kFrames; ++frame)
        {
            const TerrainLODView view = ViewAt(frame);
            const float halfAngle = view.fieldOfView * 0.5f / 360.0f * 2.0f * 3.14159265f;
            const float factor = (1.0f / std::tan(halfAngle)) / (2.0f * kPixelError / view.viewportHeight);
            for (const Vector3f& corner : corners)
            {
                for (size_t i = 0; i < patches.size(); ++i)
                {
                    const QuadTreeNode& patch = patches[i];
                    const float limit = factor * heightmap.GetPrecomputedError(patch.x, patch.z, patch.level);
                    AABB box = heightmap.GetPatchBounds(patch.x, patch.z, patch.level);
                    box.m_Center += corner;
                    splits[i] = patch.level > 0 && CalculateSqrDistance(view.position, box) <= limit * limit;
                }
                // From the root down: a patch is drawn where it stops splitting below splits.
                for (size_t i = patches.size(); i-- > 0;)
                {
                    const QuadTreeNode& patch = patches[i];
                    const bool parentSplits =
                        patch.level == kLevels ||
                        chain[size_t(heightmap.GetPatchIndex(patch.x / 2, patch.z / 2, patch.level + 1))];
                    chain[i] = parentSplits && splits[i];
                    drawn += parentSplits && !splits[i];
                }
            }
        }
    benchmark::DoNotOptimize(drawn);
}
BENCHMARK(BM_TerrainRendererFlythroughOracle)->Unit(benchmark::kMillisecond);
} // namespace flythrough
