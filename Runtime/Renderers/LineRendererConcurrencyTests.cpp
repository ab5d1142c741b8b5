// Line strips built by geometry jobs on four real workers: once the preparation returns, the chunk
// holds exactly what the same lines build without workers, lines in local space included, also
// when the strips are queued long after the workers were woken.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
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
void RegisterLineConcurrencyClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterCameraClasses(registry);
    RegisterRendererClasses(registry);
}

// The chunks' bytes of one preparation on a fresh device: a new frame, so every strip is stale
// and all of them are built again.
template <class Prepare>
std::vector<uint8_t> BuildOnFreshDevice(const Prepare& prepare)
{
    AdvanceDynamicVBOFrame();
    auto* device = new RecordingGfxDevice(kGfxRendererOpenGLES3x);
    SetGfxDevice(device);
    prepare();
    std::vector<uint8_t> bytes;
    for (const RecordedDynamicVBOChunk& chunk : device->GetRecordingDynamicVBO().GetChunks())
        bytes.insert(bytes.end(), chunk.vertices.begin(), chunk.vertices.end());
    DestroyGfxDevice();
    return bytes;
}

std::vector<uint8_t> PrepareOnFreshDevice(const std::vector<BaseRenderer*>& lines, Camera& camera)
{
    return BuildOnFreshDevice([&] { PrepareLineRenderers(lines.data(), int32_t(lines.size()), camera); });
}

Camera& NewCamera()
{
    Kolvi::GameObject& holder = CreateGameObject("Camera", {"Transform", "Camera"});
    holder.QueryTransform()->SetPosition(Vector3f(3, 20, -40));
    Camera& camera = *holder.QueryComponent<Camera>();
    camera.AwakeFromLoad(kDefaultAwakeFromLoad);
    return camera;
}
} // namespace

TEST(LineRendererConcurrency, StripsBuiltOnFourWorkersMatchTheInlineBuild)
{
    ObjectModelEnvironment environment(&RegisterLineConcurrencyClasses);
    InitializeFastPropertyNames();
    std::vector<BaseRenderer*> lines;
    for (int32_t line = 0; line < 600; ++line)
    {
        Kolvi::GameObject& object = CreateGameObject("Line", {"Transform", "LineRenderer"});
        object.QueryTransform()->SetPosition(Vector3f(float(line % 7), 0, 0));
        LineRenderer& renderer = *object.QueryComponent<LineRenderer>();
        std::vector<Vector3f> points;
        for (int32_t i = 0; i < 2 + line % 13; ++i)
            points.emplace_back(float(i), float(line / 10) + float(i % 3), float(line % 10));
        renderer.SetUseWorldSpace(line % 2 == 0);
        renderer.SetWidths(0.1f * float(line % 5), 1.0f);
        renderer.SetPositions(std::move(points));
        lines.push_back(&renderer);
    }
    Camera& camera = NewCamera();

    const std::vector<uint8_t> inlineBytes = PrepareOnFreshDevice(lines, camera);
    SetProcessorCountOverride(5);
    CreateJobQueue("LineJobs", "Line Worker");
    ASSERT_EQ(GetJobWorkerCount(), 4u);
    const std::vector<uint8_t> workerBytes = PrepareOnFreshDevice(lines, camera);
    DestroyJobQueue();
    SetProcessorCountOverride(0);
    ASSERT_FALSE(inlineBytes.empty());
    EXPECT_EQ(workerBytes, inlineBytes);
    DestroyAllLiveObjects();
    CleanupFastPropertyNames();
}

TEST(LineRendererConcurrency, StripsQueuedLongAfterTheWorkersWokeAreBuiltAsInline)
{
    // The batch wakes the workers when it is made. Strips queued after the workers stopped
    // waiting for them are taken by workers scheduled again once the chunk is there; a batch that
    // builds nothing lets its woken workers go.
    ObjectModelEnvironment environment(&RegisterLineConcurrencyClasses);
    InitializeFastPropertyNames();
    Camera& camera = NewCamera();
    constexpr size_t kStrips = 300;
    std::vector<std::vector<Vector3f>> points(kStrips);
    std::vector<LineParameters> parameters(kStrips);
    std::vector<CachedStrip> strips(kStrips);
    Matrix4x4f objectToWorld = Matrix4x4f::identity;
    objectToWorld.SetTranslate(Vector3f(2, -1, 3));
    for (size_t strip = 0; strip < kStrips; ++strip)
    {
        for (size_t i = 0; i < 2 + strip % 11; ++i)
            points[strip].emplace_back(float(i), float(strip / 10) + float(i % 3), float(strip % 10));
        parameters[strip].startWidth = 0.1f * float(strip % 5);
        parameters[strip].startColor = ColorRGBA32(uint8_t(strip), 0, 255, 255);
    }
    const auto queueAfter = [&](std::chrono::microseconds pause) {
        CameraFacingStripBatch batch(camera, int32_t(kStrips));
        std::this_thread::sleep_for(pause);
        for (size_t strip = 0; strip < kStrips; ++strip)
            ASSERT_TRUE(batch.Add(strips[strip], uint32_t(points[strip].size()), parameters[strip],
                                  strip % 2 ? &objectToWorld : nullptr, points[strip].data()));
        batch.Build();
    };
    const std::vector<uint8_t> inlineBytes = BuildOnFreshDevice([&] { queueAfter(std::chrono::microseconds(0)); });

    SetProcessorCountOverride(5);
    CreateJobQueue("LineJobs", "Line Worker");
    ASSERT_EQ(GetJobWorkerCount(), 4u);
    EXPECT_TRUE(BuildOnFreshDevice([&] {
                    CameraFacingStripBatch batch(camera, int32_t(kStrips));
                    batch.Build();
                }).empty());
    // Far longer than a woken worker waits for the chunk.
    const std::vector<uint8_t> lateBytes = BuildOnFreshDevice([&] { queueAfter(std::chrono::milliseconds(2)); });
    DestroyJobQueue();
    SetProcessorCountOverride(0);
    ASSERT_FALSE(inlineBytes.empty());
    EXPECT_EQ(lateBytes, inlineBytes);
    DestroyAllLiveObjects();
    CleanupFastPropertyNames();
}
