// 1,000 lines of 10 points made camera-facing for one camera: prepared as the render loop does,
// by one geometry job into one chunk on 4 workers (recording device, so the job, the records and
// the chunk are measured), beside the same strips built by BuildCameraFacingStrip in one loop on
// the calling thread.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr int32_t kLineCount = 1000;
constexpr int32_t kPointsPerLine = 10;

void RegisterLineBenchmarkClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterCameraClasses(registry);
    RegisterRendererClasses(registry);
}

std::vector<Vector3f> ZigZag(int32_t line)
{
    std::vector<Vector3f> points;
    for (int32_t i = 0; i < kPointsPerLine; ++i)
        points.emplace_back(float(i), float(line % 40) + float(i % 2), float(line / 40));
    return points;
}

// The scene of the job benchmark: one game object per line, and a camera. The pointers in
// renderers are not owned and stay valid until the destructor destroys all live objects.
struct LineField
{
    ObjectModelEnvironment environment{&RegisterLineBenchmarkClasses};
    std::vector<BaseRenderer*> renderers;
    Camera* camera = nullptr;

    LineField()
    {
        InitializeFastPropertyNames();
        for (int32_t line = 0; line < kLineCount; ++line)
        {
            LineRenderer& renderer =
                *CreateGameObject("Line", {"Transform", "LineRenderer"}).QueryComponent<LineRenderer>();
            renderer.SetPositions(ZigZag(line));
            renderers.push_back(&renderer);
        }
        Kolvi::GameObject& holder = CreateGameObject("Camera", {"Transform", "Camera"});
        holder.QueryTransform()->SetPosition(Vector3f(5, 20, -50));
        camera = holder.QueryComponent<Camera>();
        camera->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~LineField()
    {
        DestroyAllLiveObjects();
        CleanupFastPropertyNames();
    }
};

void BM_LineStripsPreparedByJobs(benchmark::State& state)
{
    // Set before the queue is created, so that the queue starts under it. Arg(4) gives 5
    // processors: four workers and the calling thread.
    SetProcessorCountOverride(int(state.range(0)) + 1);
    CreateJobQueue("LineBenchmark", "Line Worker");
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
    {
        // The inner block ends the field's life before the device and the job queue are destroyed
        // below.
        LineField field;
        for (auto _ : state)
        {
            PrepareLineRenderers(field.renderers.data(), int32_t(field.renderers.size()), *field.camera);
            // A new frame: every strip is stale again.
            GfxDevice& device = GetGfxDevice();
            // These calls are timed together with the preparation. Without a new frame, later
            // iterations could find the strips already prepared and measure almost nothing.
            device.EndGeometryJobFrame();
            device.EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kLineCount);
    }
    DestroyGfxDevice();
    DestroyJobQueue();
    // Takes the override back, so that it does not carry over into benchmarks that run later in
    // the process.
    SetProcessorCountOverride(0);
}
// Wall time is used because the CPU time of the calling thread would leave out what the workers
// do. The loop benchmark uses it as well, so the figures compare.
BENCHMARK(BM_LineStripsPreparedByJobs)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The baseline: the same points go straight to the strip builder, with no game objects, job queue
// or device.
void BM_LineStripsBuiltInOneLoop(benchmark::State& state)
{
    std::vector<std::vector<Vector3f>> lines;
    for (int32_t line = 0; line < kLineCount; ++line)
        lines.push_back(ZigZag(line));
    // Plain translations, each the inverse of the other, for an unrotated camera where LineField
    // puts its own: the world point (5, 20, -50) lands on the origin.
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    worldToCamera.SetTranslate(Vector3f(-5, -20, 50));
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    cameraToWorld.SetTranslate(Vector3f(5, 20, -50));
    // Two vertices per point make 1000 * 2 * 10 = 20,000. They are allocated once, outside the
    // timed loop.
    std::vector<StripVertex> vertices(size_t(kLineCount) * 2 * kPointsPerLine);
    for (auto _ : state)
    {
        LineParameters parameters;
        MinMaxAABB bounds;
        parameters.outBounds = &bounds;
        parameters.worldToCamera = worldToCamera;
        parameters.cameraToWorld = cameraToWorld;
        StripVertex* out = vertices.data();
        for (const std::vector<Vector3f>& points : lines)
        {
            parameters.outVertices = out;
            BuildCameraFacingStrip(parameters, points.data(), uint32_t(points.size()));
            out += 2 * points.size();
        }
        // Nothing reads the vertices afterwards, so these two calls keep the optimiser from
        // removing the work being measured.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLineCount);
}
BENCHMARK(BM_LineStripsBuiltInOneLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
