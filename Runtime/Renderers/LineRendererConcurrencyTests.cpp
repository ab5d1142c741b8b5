// Line strips built by geometry jobs on four real workers: once the preparation returns, the chunk
// holds exactly what the same lines build without workers, lines in local space included.
#include <gtest/gtest.h>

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

std::vector<uint8_t> PrepareOnFreshDevice(const std::vector<BaseRenderer*>& lines, Camera& camera)
{
    // A new frame: every strip is stale, so all of them are built again.
    AdvanceDynamicVBOFrame();
    auto* device = new RecordingGfxDevice(kGfxRendererOpenGLES3x);
    SetGfxDevice(device);
    PrepareLineRenderers(lines.data(), int32_t(lines.size()), camera);
    std::vector<uint8_t> bytes;
    for (const RecordedDynamicVBOChunk& chunk : device->GetRecordingDynamicVBO().GetChunks())
        bytes.insert(bytes.end(), chunk.vertices.begin(), chunk.vertices.end());
    DestroyGfxDevice();
    return bytes;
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
    Kolvi::GameObject& holder = CreateGameObject("Camera", {"Transform", "Camera"});
    holder.QueryTransform()->SetPosition(Vector3f(3, 20, -40));
    Camera& camera = *holder.QueryComponent<Camera>();
    camera.AwakeFromLoad(kDefaultAwakeFromLoad);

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
