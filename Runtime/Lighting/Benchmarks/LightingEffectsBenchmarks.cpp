// The jobs of halos and lens flares on 4 workers beside the same work in one loop on the
// calling thread: 1,000 halos' 21 vertices each written into one chunk of the (recording)
// dynamic buffer, in batches of 64 by one geometry job or in one loop, and 1,000 flares' occlusion rays cast by jobs of 10 against a raycast
// double that tests each ray against a field of spheres.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Lighting/EffectGeometry.h"
#include "Runtime/Lighting/FlareManager.h"
#include "Runtime/Lighting/HaloManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace lightingeffectsbenchmarks
{
// Times halo vertex writing and flare occlusion, each once on the calling thread and once with
// worker threads. The halo pair share MakeHaloBatches and differ in who fills the vertex chunk;
// each iteration then ends the dynamic buffer's frame with the clock paused. The flare pair make
// the very same UpdateVisibility call on the same scene, and what differs is whether a
// ScopedWorkerQueue is alive around it. Random input comes from fixed seeds, so both sides of a
// pair do equal work.
constexpr int32_t kEffectCount = 1000;
constexpr int kWorkers = 4;

// The process-wide queue with four workers, for the length of a benchmark.
class ScopedWorkerQueue
{
public:
    ScopedWorkerQueue()
    {
        // One more than the workers, 5 for 4, and set before the queue is created because the
        // queue takes its worker count from it.
        SetProcessorCountOverride(kWorkers + 1);
        CreateJobQueue("Effects Benchmark Queue", "Effects Worker");
    }
    ~ScopedWorkerQueue()
    {
        // Taken down in reverse: the queue goes first, then 0 lifts the override so later
        // benchmarks see the real count.
        DestroyJobQueue();
        SetProcessorCountOverride(0);
    }
    // The queue is process-wide, so a copied guard would destroy it twice.
    ScopedWorkerQueue(const ScopedWorkerQueue&) = delete;
    ScopedWorkerQueue& operator=(const ScopedWorkerQueue&) = delete;
};

// Halos scattered in front of a camera at the origin, in batches of 64 as the manager packs them.
std::vector<HaloBatch> MakeHaloBatches()
{
    std::mt19937 random(92);
    std::uniform_real_distribution<float> across(-20.0f, 20.0f);
    std::uniform_real_distribution<float> depth(-80.0f, -3.0f);
    // Rounds up so that a part-filled batch gets its place: 1,000 halos in batches of 64 need
    // 1,063 / 64 = 16, the last holding 40.
    std::vector<HaloBatch> batches((kEffectCount + HaloManager::kHalosPerJob - 1) / HaloManager::kHalosPerJob);
    for (int32_t i = 0; i < kEffectCount; ++i)
    {
        // Fills the batches in order; halo 130 goes to batch 2, slot 2.
        HaloBatch& batch = batches[size_t(i / HaloManager::kHalosPerJob)];
        HaloRecord& halo = batch.halos[batch.count++];
        // Depth is negative because view space looks down the negative z axis here.
        halo.viewPosition = Vector3f(across(random), across(random), depth(random));
        halo.size = 1.0f;
        halo.color = ColorRGBA32(200, 180, 160, 255);
    }
    return batches;
}

void BM_HaloVerticesOneLoop(benchmark::State& state)
{
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    DynamicVBO& vbo = *device.GetDynamicVBO();
    const std::vector<HaloBatch> batches = MakeHaloBatches();
    // 1,000 halos of 21 vertices make 21,000, asked for as one chunk.
    const uint32_t vertexCount = uint32_t(kEffectCount) * HaloManager::kVerticesPerHalo;
    for (auto _ : state)
    {
        DynamicVBOChunkHandle chunk;
        if (!vbo.GetChunk(sizeof(EffectVertex), vertexCount, 0, kPrimitiveTriangleStrip, chunk))
            state.SkipWithError("no chunk");
        auto* out = reinterpret_cast<EffectVertex*>(chunk.vertices);
        // The out pointer runs on across batches, so the halos lie back to back in the chunk with
        // no gap after the short last batch.
        for (const HaloBatch& batch : batches)
            for (int32_t i = 0; i < batch.count; ++i, out += HaloManager::kVerticesPerHalo)
                HaloManager::WriteHaloVertices(batch.halos[i], false, out);
        vbo.ReleaseChunk(chunk, vertexCount, 0);
        benchmark::DoNotOptimize(chunk.vertices);
        // Ending the frame is upkeep of the buffer and not part of writing vertices, so it stays
        // outside the timing.
        state.PauseTiming();
        device.GetRecordingDynamicVBO().EndFrame(AdvanceDynamicVBOFrame());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEffectCount);
}
BENCHMARK(BM_HaloVerticesOneLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HaloGeometryJobs(benchmark::State& state)
{
    // Declared first and so destroyed last, after the device and the batches.
    ScopedWorkerQueue queue;
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    std::vector<HaloBatch> batches = MakeHaloBatches();
    std::vector<void*> jobData;
    std::vector<uint32_t> vertexCounts;
    for (HaloBatch& batch : batches)
    {
        // Points into the batches vector, which must therefore keep its size until the last job
        // has run.
        jobData.push_back(&batch);
        vertexCounts.push_back(uint32_t(batch.count) * HaloManager::kVerticesPerHalo);
    }
    for (auto _ : state)
    {
        DynamicVBOChunkHandle chunk;
        RunHaloGeometryJobs(device, jobData.data(), vertexCounts.data(), int32_t(batches.size()), chunk);
        benchmark::DoNotOptimize(chunk.vertices);
        state.PauseTiming();
        device.GetRecordingDynamicVBO().EndFrame(AdvanceDynamicVBOFrame());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEffectCount);
}
BENCHMARK(BM_HaloGeometryJobs)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Rays against 128 spheres, the nearest hit within the distance: a stand-in for the physics
// query's cost. Read-only, so the jobs share it.
class SphereFieldRaycast : public IRaycast
{
public:
    SphereFieldRaycast()
    {
        // Fixed seed, so both flare benchmarks cast against the same field.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-30.0f, 30.0f);
        std::uniform_real_distribution<float> depth(5.0f, 90.0f);
        for (int i = 0; i < 128; ++i)
            m_Spheres.push_back({Vector3f(across(random), across(random), depth(random)), 0.5f});
    }
    // The two unnamed arguments are ignored: a ray is tested against each sphere whatever they
    // hold.
    bool Raycast(const Ray& ray, uint32_t, int32_t, RaycastHit& hit, float maxDistance) override
    {
        bool found = false;
        for (const Sphere& sphere : m_Spheres)
        {
            const Vector3f offset = sphere.centre - ray.m_Origin;
            // Distance along the ray to the point nearest the sphere's centre; this needs a
            // direction of unit length.
            const float along = offset.x * ray.m_Direction.x + offset.y * ray.m_Direction.y + offset.z * ray.m_Direction.z;
            // Squared distance from the centre to the ray, by Pythagoras. A centre at offset (0.3,
            // 0, 10) from a ray along z gives along = 10 and squared = 0.09, a hit since the
            // squared radius is 0.25.
            const float squared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z - along * along;
            if (along < 0.0f || along > maxDistance || squared > sphere.radius * sphere.radius)
                continue;
            // The caller's hit may hold an old distance, so it is compared with only once a sphere
            // has been found. The stored distance is that of the nearest point to the centre, not
            // of the sphere's surface.
            if (!found || along < hit.m_Distance)
                hit.m_Distance = along;
            found = true;
        }
        return found;
    }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }

private:
    struct Sphere
    {
        Vector3f centre;
        float radius;
    };
    std::vector<Sphere> m_Spheres;
};

void RegisterFlareBenchmarkClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterCameraClasses(registry);
    RegisterLightingClasses(registry);
}

// A camera with fades for 1,000 flares in front of it.
class FlareScene
{
public:
    FlareScene() : m_Environment(&RegisterFlareBenchmarkClasses)
    {
        // The display size is global state, which is why the destructor sets it back to zero.
        GetCameraManager().SetDisplaySize(Vector2f(1280.0f, 720.0f));
        camera = CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>();
        FlareManager& flares = GetFlareManager();
        // The camera is registered with the flare manager before the flares are added, and
        // UpdateVisibility is later called for this same camera.
        flares.AddCamera(*camera);
        std::mt19937 random(123);
        std::uniform_real_distribution<float> across(-40.0f, 40.0f);
        std::uniform_real_distribution<float> depth(5.0f, 120.0f);
        for (int32_t i = 0; i < kEffectCount; ++i)
        {
            const int32_t slot = flares.AddFlare();
            flares.UpdateFlare(slot, 0, Vector3f(across(random), across(random), depth(random)), false,
                               ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1u, 6u, 1.0f, 3.0f);
        }
    }
    ~FlareScene()
    {
        // Runs in the destructor's body, so the objects are gone before the environment member is
        // torn down; the camera pointer is not owned here.
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
    }

    // Declared first so that it is built before the constructor's body creates objects and
    // outlives the other members.
    ObjectModelEnvironment m_Environment;
    Camera* camera = nullptr;
    SphereFieldRaycast raycast;
};

void BM_FlareOcclusionOneLoop(benchmark::State& state)
{
    // No worker queue is created here, which makes this the single-threaded side of the pair.
    FlareScene scene;
    for (auto _ : state)
        GetFlareManager().UpdateVisibility(*scene.camera, 0.016f, &scene.raycast);
    state.SetItemsProcessed(int64_t(state.iterations()) * kEffectCount);
}
BENCHMARK(BM_FlareOcclusionOneLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FlareOcclusionJobs(benchmark::State& state)
{
    FlareScene scene;
    // Created after the scene and so destroyed before it, which leaves no workers running when the
    // scene's objects go.
    ScopedWorkerQueue queue;
    for (auto _ : state)
        GetFlareManager().UpdateVisibility(*scene.camera, 0.016f, &scene.raycast);
    state.SetItemsProcessed(int64_t(state.iterations()) * kEffectCount);
}
BENCHMARK(BM_FlareOcclusionJobs)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace lightingeffectsbenchmarks
