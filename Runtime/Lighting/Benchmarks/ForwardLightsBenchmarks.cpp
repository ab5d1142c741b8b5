// The forward light assignment of 2,000 objects of 8 lights each into one block buffer reserved at
// 160 bytes an object, beside a plain version of the same rules with a vector per kind of light;
// and the scene culling jobs over 10,000 and 100,000 nodes on 4 workers (and none), beside the same node
// tests run over every list in one loop on the calling thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Camera/Culling/CullSceneTestSupport.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/SceneCullingJobs.h"

namespace forwardlightsbenchmarks
{

// Times two pieces of rendering work, each beside a simpler loop fed the same input. For the light
// blocks, ForwardLightsScene lays the objects' ranked lights back to back, so object n starts at
// pairs + n * 8, and both builders append one block an object to one buffer: a header, then the
// pixel light pointers, then the vertex light pointers. After its timed loop the block buffer's
// last output is compared with the plain builder's. The two culling benchmarks make their scenes
// from the same count and seed, so their times can be set side by side.
constexpr int32_t kObjects = 2000;
constexpr int32_t kLightsPerObject = 8;
// Makes a reservation of 2,000 * 160 = 320,000 bytes; the bytes_per_object counter shows how much
// of the 160 an object really takes.
constexpr size_t kReservedBytesPerObject = 160;

// Per object: the main directional light, four more directional lights, one always-per-pixel
// point light and two automatic point lights, ranked as the per-object lists rank them; with no
// automatic pixel light allowed, each block holds three light pointers.
class ForwardLightsScene
{
public:
    ForwardLightsScene()
    {
        // The fixed seed gives both block benchmarks the same lights and objects, which the
        // comparison of their blocks relies on.
        std::mt19937 random(89);
        std::uniform_real_distribution<float> position(-20.0f, 20.0f);
        active.lights.reserve(kLightsPerObject);
        active.hasMainLight = true;
        for (int32_t k = 0; k < kLightsPerObject; ++k)
        {
            SharedLightData* light = KV_NEW(SharedLightData, kMemRenderer);
            // Indices 0 to 4 are directional and 5 to 7 are points; index 0 has to stay
            // directional because it serves as the main light.
            light->m_Type = k < 5 ? kLightDirectional : kLightPoint;
            light->m_Range = 8.0f;
            light->m_LocalToWorld.SetTranslate(Vector3f(position(random), position(random), position(random)));
            light->ComputeRenderData();
            // Keeps the pointer for the destructor, which gives up one reference per light; the
            // ActiveLight record below holds a plain copy of the pointer.
            m_Owned.push_back(light);
            ActiveLight record;
            record.light = light;
            record.cullingMask = ~0u;
            // Index 5, the first point light, is the one that becomes a pixel light whatever the
            // pixel light limit.
            record.renderMode = k == 5 ? kLightRenderModeImportant : kLightRenderModeAuto;
            active.lights.push_back(record);
        }
        // With a limit of 0 the test "pixel.size() < maxPixelLights" fails from the start, so
        // automatic lights fall through to vertex lights or spherical harmonics.
        settings.maxPixelLights = 0;
        settings.ambientSH.AddAmbient(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        for (int32_t n = 0; n < kObjects; ++n)
        {
            ForwardLitObject object;
            object.bounds = AABB{Vector3f(position(random), position(random), position(random)), Vector3f(0.5f, 0.5f, 0.5f)};
            objects.push_back(object);
            std::vector<LightImportancePair> ranked;
            // Importance falls from 8 for light 0 to 1 for light 7 before the render mode's bias
            // is added, so the ranking is the same for each object.
            for (int32_t k = 0; k < kLightsPerObject; ++k)
                ranked.push_back(LightImportancePair{k, float(kLightsPerObject - k) +
                                                            GetRenderModeImportanceBias(active.lights[size_t(k)].renderMode)});
            // Highest importance first; a stable sort keeps lights of equal importance in index
            // order, so the list is repeatable.
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const LightImportancePair& a, const LightImportancePair& b) { return a.importance > b.importance; });
            // Appends exactly kLightsPerObject entries, which is what lets the benchmarks find
            // object n's list by multiplication.
            pairs.insert(pairs.end(), ranked.begin(), ranked.end());
        }
    }
    ~ForwardLightsScene()
    {
        for (SharedLightData* light : m_Owned)
            light->ReleaseReference();
    }
    // A copy would release the same lights a second time in its destructor.
    ForwardLightsScene(const ForwardLightsScene&) = delete;
    ForwardLightsScene& operator=(const ForwardLightsScene&) = delete;

    // Blocks hold pointers to entries of active.lights, so that vector must not grow or be
    // reordered while any block is in use.
    ActiveLights active;
    ForwardLightSettings settings;
    std::vector<ForwardLitObject> objects;
    std::vector<LightImportancePair> pairs;

private:
    std::vector<SharedLightData*> m_Owned;
};

// The same rules written plainly for this scene's lights (no lightmaps, probes or off-screen
// lights): a vector of pixel lights and one of vertex lights per object, then the block copied out.
void BuildBlockPlainly(std::vector<uint8_t>& out, const LightImportancePair* lights, int32_t count,
                       const ActiveLights& active, const ForwardLitObject& object, const ForwardLightSettings& settings)
{
    ForwardLightsBlock block;
    block.sh = settings.ambientSH;
    // The main light, when there is one, is entry 0 of the active lights; its place in the ranked
    // list does not matter.
    if (active.hasMainLight)
        block.mainLight = &active.lights[0];
    std::vector<const ActiveLight*> pixel, vertex;
    for (int32_t j = 0; j < count; ++j)
    {
        const ActiveLight& light = active.lights[size_t(lights[j].lightIndex)];
        // Compares addresses, which works because both point into active.lights. The main light
        // has its own header field and must not be listed twice.
        if (&light == block.mainLight)
            continue;
        const bool directional = light.light->m_Type == kLightDirectional;
        // Decides each light's kind in ranked order, so higher ranked automatic lights take free
        // pixel places first. In this scene light 0 is skipped as the main light, 1 to 4 are
        // directional and go into the spherical harmonics, 5 is a pixel light, and 6 and 7 become
        // vertex lights.
        if (light.renderMode == kLightRenderModeImportant ||
            (light.renderMode == kLightRenderModeAuto && int32_t(pixel.size()) < settings.maxPixelLights))
            pixel.push_back(&light);
        else if (directional || vertex.size() >= size_t(kMaxForwardVertexLights))
            AddLightToSH(object, *light.light, block.sh, 1.0f);
        else
            vertex.push_back(&light);
    }
    block.pixelLightCount = int32_t(pixel.size());
    block.vertexLightCount = int32_t(vertex.size());
    // The last vertex light fades against the light after position n of the list.
    const int32_t n = block.pixelLightCount + block.vertexLightCount - 1;
    // The bounds on n keep both neighbours inside the list: 1 pixel and 2 vertex lights give n = 2
    // of 8. Three neighbouring importances of 8, 7 and 6 give a fade of 1 / 2.001, about 0.5. The
    // added 0.001 keeps the divisor above zero when the importances are equal, and a gap of 1000
    // or more leaves the fade at its default.
    if (!vertex.empty() && n >= 1 && n < count - 1 && lights[n - 1].importance - lights[n + 1].importance < 1000.0f)
        block.lastVertexLightFade = std::clamp((lights[n].importance - lights[n + 1].importance) /
                                                   (lights[n - 1].importance - lights[n + 1].importance + 0.001f),
                                               0.0f, 1.0f);
    // An offset rather than a pointer, since the resize may move the bytes already written.
    const size_t start = out.size();
    out.resize(start + sizeof(block) + sizeof(const ActiveLight*) * (pixel.size() + vertex.size()));
    std::memcpy(out.data() + start, &block, sizeof(block));
    std::memcpy(out.data() + start + sizeof(block), pixel.data(), sizeof(const ActiveLight*) * pixel.size());
    std::memcpy(out.data() + start + sizeof(block) + sizeof(const ActiveLight*) * pixel.size(), vertex.data(),
                sizeof(const ActiveLight*) * vertex.size());
}

// Field by field, so that the headers' padding does not count.
bool SameBlocks(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize)
{
    // Equal sizes let the loop walk both buffers with one offset.
    if (aSize != bSize)
        return false;
    size_t offset = 0;
    while (offset < aSize)
    {
        const auto& x = *reinterpret_cast<const ForwardLightsBlock*>(a + offset);
        const auto& y = *reinterpret_cast<const ForwardLightsBlock*>(b + offset);
        if (!(x.sh == y.sh) || x.mainLight != y.mainLight || x.pixelLightCount != y.pixelLightCount ||
            x.vertexLightCount != y.vertexLightCount || x.lastPixelLightFade != y.lastPixelLightFade ||
            x.lastVertexLightFade != y.lastVertexLightFade)
            return false;
        // Taking the counts from x alone is enough, as y's were just found equal; otherwise the
        // pointer comparison could run past y's list.
        const int32_t lights = x.pixelLightCount + x.vertexLightCount;
        if (!std::equal(x.GetLights(), x.GetLights() + lights, y.GetLights()))
            return false;
        // Blocks vary in length, so the next header is found from this block's own light count.
        offset += sizeof(ForwardLightsBlock) + sizeof(const ActiveLight*) * size_t(lights);
    }
    return true;
}

void BM_ForwardLightsBlocksPlain(benchmark::State& state)
{
    const ForwardLightsScene scene;
    std::vector<uint8_t> blocks;
    for (auto _ : state)
    {
        // Clearing keeps the vector's capacity, so growth is paid for in the first iteration and
        // not in later ones.
        blocks.clear();
        for (int32_t n = 0; n < kObjects; ++n)
            BuildBlockPlainly(blocks, scene.pairs.data() + size_t(n) * kLightsPerObject, kLightsPerObject, scene.active,
                              scene.objects[size_t(n)], scene.settings);
        benchmark::DoNotOptimize(blocks.data());
    }
}
BENCHMARK(BM_ForwardLightsBlocksPlain)->Unit(benchmark::kMicrosecond);

void BM_BuildForwardLightsBlock(benchmark::State& state)
{
    const ForwardLightsScene scene;
    ForwardLightsBlockBuffer blocks(kMemTempAlloc);
    std::vector<uint8_t> plain;
    int64_t reallocations = 0;
    for (auto _ : state)
    {
        blocks.clear();
        blocks.reserve(size_t(kObjects) * kReservedBytesPerObject);
        // Read after the reserve and compared after the build: a changed capacity means the blocks
        // outgrew the reservation in that iteration.
        const size_t reserved = blocks.capacity();
        for (int32_t n = 0; n < kObjects; ++n)
            BuildForwardLightsBlock(blocks, scene.pairs.data() + size_t(n) * kLightsPerObject, kLightsPerObject,
                                    scene.active, scene.objects[size_t(n)], scene.settings);
        reallocations += blocks.capacity() != reserved ? 1 : 0;
        benchmark::DoNotOptimize(blocks.data());
    }
    // Runs after the timed loop, so the check costs the measurement nothing; blocks still holds
    // the last iteration's output.
    for (int32_t n = 0; n < kObjects; ++n)
        BuildBlockPlainly(plain, scene.pairs.data() + size_t(n) * kLightsPerObject, kLightsPerObject, scene.active,
                          scene.objects[size_t(n)], scene.settings);
    if (!SameBlocks(plain.data(), plain.size(), blocks.data(), blocks.size()))
        state.SkipWithError("the blocks differ from the plain version's");
    state.counters["reallocations"] = double(reallocations);
    state.counters["bytes_per_object"] = double(blocks.size()) / kObjects;
}
BENCHMARK(BM_BuildForwardLightsBlock)->Unit(benchmark::kMicrosecond);

// The peer: every list's nodes through the same batch tests, one call per list on this thread.
void BM_SceneCullingOneLoop(benchmark::State& state)
{
    const CullTestScene scene = CullTestScene::MakeRandomSplit(state.range(0), 11);
    const SceneCullingParameters parameters = MakeCullTestParameters(kLayerCullSpherical, false);
    CullResults results;
    scene.Attach(results);
    for (auto _ : state)
    {
        // Handles the lists one after another, each as a single batch from node 0 to its count.
        for (int32_t list = 0; list < kRendererListCount; ++list)
        {
            const RendererList& nodes = results.rendererLists[list];
            VisibleNodeList& visible = results.visibleLists[list];
            CullSceneNodeBatch(parameters, nodes.nodes, nodes.bounds, 0, nodes.count, nullptr, visible);
        }
        benchmark::DoNotOptimize(results.visibleLists[1].count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Wall clock time, to match the job version, where work done on the workers would be missing from
// the calling thread's CPU time.
BENCHMARK(BM_SceneCullingOneLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ScheduleSceneCullingJobs(benchmark::State& state)
{
    const CullTestScene scene = CullTestScene::MakeRandomSplit(state.range(0), 11);
    const SceneCullingParameters parameters = MakeCullTestParameters(kLayerCullSpherical, false);
    // Built before the loop, so starting the worker threads is not timed.
    JobQueue queue(uint32_t(state.range(1)), "Cull Bench Queue", "Cull Bench Worker");
    CullResults results;
    scene.Attach(results);
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleSceneCullingJobs(fence, JobFence(), parameters, results, &queue);
        // Waits for the jobs before the counts are read and before the next iteration writes to
        // the same results.
        SyncFence(fence);
        benchmark::DoNotOptimize(results.visibleLists[1].count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Range 1: workers (0 shows the jobs' own cost on the calling thread).
BENCHMARK(BM_ScheduleSceneCullingJobs)
    ->ArgsProduct({{10000, 100000}, {0, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace forwardlightsbenchmarks
