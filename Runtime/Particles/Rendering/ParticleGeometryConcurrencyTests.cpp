// Two cameras preparing the geometry of the same systems (quads and mesh particles) each frame,
// after the frame's update jobs were scheduled: on four real workers the chunks hold exactly what the same frames write
// inline, and the geometry jobs give back every buffer reference they held.
#include "Runtime/Particles/Rendering/ParticleRendering.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
void RegisterTwoCameraClasses(ClassRegistry& registry)
{
    RegisterParticleTestClasses(registry);
    RegisterCameraClasses(registry);
}

Camera& NewCamera(const Vector3f& position, const Quaternionf& rotation, bool orthographic)
{
    Kolvi::GameObject& object = CreateGameObject("Camera", {"Transform", "Camera"});
    object.QueryTransform()->SetPositionAndRotation(position, rotation);
    Camera& camera = *object.QueryComponent<Camera>();
    camera.SetOrthographic(orthographic);
    return camera;
}

struct TwoCameraFrames
{
    std::vector<uint8_t> bytes;
    std::vector<int32_t> bufferReferences;
};

// Eight emitting systems, some sorted, over frames: the update jobs run, then the two cameras
// prepare the systems (each syncing first); what every chunk of the frame holds.
TwoCameraFrames RunFrames()
{
    TwoCameraFrames frames;
    auto* device = new RecordingGfxDevice(kGfxRendererOpenGLES3x);
    SetGfxDevice(device);
    std::vector<ParticleSystem*> systems;
    std::vector<BaseRenderer*> renderers;
    Mesh& square = *CreateObject<Mesh>(kMemBaseObject);
    const Vector3f corners[] = {{-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}};
    square.SetVertices(corners, 4);
    const uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
    square.SetTriangles(triangles, 6, 0);
    for (int i = 0; i < 8; ++i)
    {
        ParticleSystem& system = ParticleSystemFixture::NewSystem("Effect");
        system.GetMainSettings().randomSeed = uint32_t(i + 1);
        system.GetModules().shape.ResetSeed(system.GetMainSettings());
        system.GetModules().emission.rate.SetScalar(300.0f * float(i + 1));
        system.Play();
        auto& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        renderer.SetSortMode(uint16_t(i % 3));
        // Three of them mesh particles, written by jobs scheduled apart.
        renderer.SetRenderMode(i % 3 == 2 ? kParticleRenderMeshParticles
                               : i % 2 == 0 ? kParticleRenderBillboard
                                            : kParticleRenderStretched);
        renderer.SetMesh(0, PPtr<Mesh>(&square));
        renderer.UpdateCachedMeshes();
        systems.push_back(&system);
        renderers.push_back(&renderer);
    }
    Camera& front = NewCamera(Vector3f(0.0f, 0.0f, -10.0f), Quaternionf::identity, false);
    Camera& side = NewCamera(Vector3f(10.0f, 0.0f, 0.0f),
                             AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), -1.5707964f), true);
    ParticleSystemManager& manager = *GetParticleSystemManagerPtr();
    for (int frame = 0; frame < 12; ++frame)
    {
        manager.BeginFrame(1.0f / 60.0f);
        ParticleSystemRenderer::PrepareBatch(renderers.data(), int32_t(renderers.size()), front);
        ParticleSystemRenderer::PrepareBatch(renderers.data(), int32_t(renderers.size()), side);
        for (const RecordedDynamicVBOChunk& chunk : device->GetRecordingDynamicVBO().GetChunks())
        {
            frames.bytes.insert(frames.bytes.end(), chunk.vertices.begin(), chunk.vertices.end());
            const auto* indices = reinterpret_cast<const uint8_t*>(chunk.indices.data());
            frames.bytes.insert(frames.bytes.end(), indices, indices + chunk.indices.size() * sizeof(uint16_t));
        }
        manager.EndFrame();
        AdvanceDynamicVBOFrame();
    }
    for (ParticleSystem* system : systems)
    {
        frames.bufferReferences.push_back(system->GetParticles().GetRefCount());
        DestroyGameObjectHierarchy(system->GetGameObject());
    }
    DestroyGameObjectHierarchy(front.GetGameObject());
    DestroyGameObjectHierarchy(side.GetGameObject());
    DestroyGfxDevice();
    return frames;
}
} // namespace

TEST(ParticleGeometryConcurrency, TwoCamerasPreparingTheSameSystemsOnFourWorkersMatchTheInlineFrames)
{
    ObjectModelEnvironment environment(&RegisterTwoCameraClasses);
    const TwoCameraFrames inline_ = RunFrames();
    SetProcessorCountOverride(5);
    CreateJobQueue("ParticleGeometryJobs", "Particle Worker");
    ASSERT_EQ(GetJobWorkerCount(), 4u);
    const TwoCameraFrames jobs = RunFrames();
    DestroyJobQueue();
    SetProcessorCountOverride(0);

    // Twelve frames of two cameras, every system with particles: far more than one chunk a frame.
    ASSERT_GT(inline_.bytes.size(), 12u * 2u * 8u * 208u);
    EXPECT_TRUE(jobs.bytes == inline_.bytes) << "the workers' chunks are the inline ones";
    EXPECT_EQ(jobs.bufferReferences, std::vector<int32_t>(8, 1)) << "every geometry job released its buffer";
    DestroyAllLiveObjects();
}
