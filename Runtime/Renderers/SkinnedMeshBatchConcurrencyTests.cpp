// The per-frame skinning batch on four workers: thirty arms, their deformations running on the
// workers into their own output buffers, each equal to the arm's analytic shape, frame after frame.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Renderers/Skinning/SkinnedArmTestSupport.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

using namespace skinnedarm;

namespace
{
void RegisterBatchClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

TEST(SkinnedMeshBatchConcurrency, ThirtyArmsDeformedOnFourWorkersEachTakeTheirOwnShape)
{
    ObjectModelEnvironment environment(&RegisterBatchClasses);
    SetProcessorCountOverride(5);
    CreateJobQueue("Skinning Test", "Skinning Worker");
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
    std::vector<ArmRig> rigs;
    for (int32_t i = 0; i < 30; ++i)
    {
        // Every third arm with one, two or four bones a vertex, the elbow turned by its own angle.
        rigs.push_back(NewArmRig(Vector3f(float(i), 0, 0), float(10 * i), 1 << (i % 3)));
        rigs.back().renderer->HandleBecameVisible();
    }
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        SkinnedMeshRenderer::SkinVisibleRenderers(1, nullptr);
        for (int32_t i = 0; i < 30; ++i)
        {
            SkinnedMeshRenderer& renderer = *rigs[size_t(i)].renderer;
            renderer.WaitForSkinJob();
            const uint32_t stride = renderer.GetCachedMesh()->GetVertexData().GetStream(0).stride;
            const std::vector<Vector3f> positions =
                PositionsOf(RecordingGfxDevice::GetBufferBytes(*renderer.GetOutputVertexBuffer()).data(), stride);
            for (int32_t v = 0; v < kVertexCount; ++v)
            {
                const Vector3f expected = ExpectedPosition(v, 1 << (i % 3), float(10 * i));
                EXPECT_NEAR(positions[size_t(v)].x, expected.x, 1e-5f) << "arm " << i << " vertex " << v;
                EXPECT_NEAR(positions[size_t(v)].y, expected.y, 1e-5f) << "arm " << i << " vertex " << v;
            }
        }
        GetGfxDevice().EndGeometryJobFrame();
    }
    SkinnedRendererList::Clear();
    DestroyAllLiveObjects();
    DestroyGfxDevice();
    DestroyJobQueue();
    SetProcessorCountOverride(0);
}
} // namespace
