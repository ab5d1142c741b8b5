// A million points to the screen through the camera beside the bare multiply by its cached
// world-to-clip matrix with the same division, and the culling parameters beside the plane
// extraction they start with.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// Shared by the three point benchmarks, which each report this many items an iteration, so their
// rates compare directly.
constexpr size_t kPointCount = 1000000;

// Handed to the environment as its registration callback, because the scene below creates its
// camera component by class name.
void RegisterBenchmarkCameraClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
}

// A camera on a 1280 x 720 screen, moved and turned, with its matrices cached.
class CameraScene
{
public:
    // The environment is the first member, so it is built before the other members and destroyed
    // after them.
    CameraScene() : m_Environment(&RegisterBenchmarkCameraClasses)
    {
        GetCameraManager().SetDisplaySize(Vector2f(1280.0f, 720.0f));
        camera = CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>();
        Transform& transform = *camera->GetGameObject().QueryTransform();
        transform.SetPosition(Vector3f(3.0f, 1.5f, -8.0f));
        transform.SetRotation(AxisAngleToQuaternion(Normalize(Vector3f(0.2f, 1.0f, 0.0f)), 0.4f));
        // Both results are dropped: the calls are here to fill the camera's matrix caches before
        // any timed loop runs.
        camera->GetWorldToClipMatrix();
        camera->GetCameraToWorldMatrix();
        // The fixed seed gives every benchmark the same points. With z from -20 to 20 and the
        // camera at z -8, they lie on both sides of it.
        std::mt19937 random(60);
        std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
        // Both arrays get their full size here, so the timed loops write in place and never
        // allocate.
        points.resize(kPointCount);
        screen.resize(kPointCount);
        for (Vector3f& point : points)
            point = Vector3f(coordinate(random), coordinate(random), coordinate(random));
    }
    ~CameraScene()
    {
        // This runs in the destructor's body, while the environment member is still alive. The
        // display size is held by the camera manager and not by this class, so it is cleared by
        // hand.
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
    }

    ObjectModelEnvironment m_Environment;
    Camera* camera = nullptr;
    std::vector<Vector3f> points;
    std::vector<Vector3f> screen;
};

void BM_CameraWorldToScreenPoints(benchmark::State& state)
{
    CameraScene scene;
    for (auto _ : state)
    {
        scene.camera->WorldToScreenPoints(scene.points.data(), scene.screen.data(), kPointCount);
        // These two calls make the compiler treat the written array as read, so it can't drop the
        // stores or merge iterations.
        benchmark::DoNotOptimize(scene.screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPointCount));
}
BENCHMARK(BM_CameraWorldToScreenPoints)->Unit(benchmark::kMillisecond);

// The peer: the cached world-to-clip matrix times each point, divided by w onto the viewport.
void BM_WorldToClipMultiplyAndDivide(benchmark::State& state)
{
    CameraScene scene;
    // The matrix and viewport are fetched once outside the loop, leaving only the arithmetic to be
    // timed.
    const Matrix4x4f worldToClip = scene.camera->GetWorldToClipMatrix();
    const RectInt viewport = scene.camera->GetPixelRect();
    // For a viewport 1280 wide at x 0, halfWidth is 640, and x / w of -1, 0 and 1 lands at 0, 640
    // and 1280.
    const float halfWidth = float(viewport.width) * 0.5f, halfHeight = float(viewport.height) * 0.5f;
    for (auto _ : state)
    {
        const Matrix4x4f& m = worldToClip;
        for (size_t i = 0; i < kPointCount; ++i)
        {
            const Vector3f& p = scene.points[i];
            const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
            const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
            const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
            const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
            // Only x and y are divided by w; z is stored as the matrix's third row gives it.
            scene.screen[i] = Vector3f(float(viewport.x) + (x / w + 1.0f) * halfWidth,
                                       float(viewport.y) + (y / w + 1.0f) * halfHeight, z);
        }
        benchmark::DoNotOptimize(scene.screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPointCount));
}
BENCHMARK(BM_WorldToClipMultiplyAndDivide)->Unit(benchmark::kMillisecond);

// One call a point, for scale.
void BM_CameraWorldToScreenPointEach(benchmark::State& state)
{
    CameraScene scene;
    // Each result goes straight to DoNotOptimize and not into the screen array, so this loop has
    // no array store to pay for.
    for (auto _ : state)
        for (const Vector3f& point : scene.points)
            benchmark::DoNotOptimize(scene.camera->WorldToScreenPoint(point));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPointCount));
}
BENCHMARK(BM_CameraWorldToScreenPointEach)->Unit(benchmark::kMillisecond);

void BM_CameraCalculateCullingParameters(benchmark::State& state)
{
    CameraScene scene;
    // Declared outside the loop and refilled by each call, so its construction isn't timed.
    SceneCullingParameters parameters;
    for (auto _ : state)
    {
        scene.camera->CalculateCullingParameters(parameters);
        benchmark::DoNotOptimize(parameters);
    }
}
BENCHMARK(BM_CameraCalculateCullingParameters);

// The peer: the six planes of the camera's cached world-to-clip matrix.
void BM_ExtractProjectionPlanes(benchmark::State& state)
{
    CameraScene scene;
    const Matrix4x4f worldToClip = scene.camera->GetWorldToClipMatrix();
    // One array is overwritten by each iteration. No item count is set here or in the culling
    // benchmark above, so both are compared by time per call.
    Plane planes[kFrustumPlaneCount];
    for (auto _ : state)
    {
        ExtractProjectionPlanes(worldToClip, planes);
        benchmark::DoNotOptimize(planes);
    }
}
BENCHMARK(BM_ExtractProjectionPlanes);

} // namespace
