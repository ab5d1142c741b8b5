// The skinned mesh renderer on the OpenGL ES device (Mesa's software rasteriser): the frame
// batch's transform-feedback skin equals the CPU's, and the bent arm draws where its bones put it.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Renderers/Skinning/SkinnedArmTestSupport.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

using namespace skinnedarm;

namespace
{
using fullscreentest::kBlue;
using fullscreentest::kSize;
using glestest::ExpectPixelNear;
using glestest::Pixel;
using glestest::ReadPixel;
// The colour expected wherever the default shader's pass covers a pixel. It differs from kBlue,
// which the draw test expects where no geometry lands.
const Pixel kMagenta = {255, 0, 255, 255};

void RegisterSkinnedDrawClasses(ClassRegistry& registry)
{
    fullscreentest::RegisterFullScreenDrawClasses(registry);
    RegisterAnimatorClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

class SkinnedMeshRendererGLESTest : public fullscreentest::BuiltinShadersGLESTest
{
protected:
    SkinnedMeshRendererGLESTest() : BuiltinShadersGLESTest(&RegisterSkinnedDrawClasses) {}
    void SetUp() override
    {
        BuiltinShadersGLESTest::SetUp();
        // The queue starts once the base fixture is up and goes last in TearDown, so it is still
        // there while the renderer list is cleared and the base fixture is torn down.
        CreateJobQueue("Skinning Test", "Skinning Worker");
        m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
        // Reset runs before the flag is set, so it cannot overwrite the gpuSkinning value the
        // tests depend on.
        m_Settings->Reset();
        m_Settings->gpuSkinning = true;
        SetManagerAt(kPlayerSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        // The slot is emptied first, so that a lookup during the rest of the teardown does not
        // find this test's settings.
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        SkinnedRendererList::Clear();
        BuiltinShadersGLESTest::TearDown();
        DestroyJobQueue();
    }
    // What the renderer's output buffer holds, read back from the device.
    std::vector<Vector3f> OutputPositions(SkinnedMeshRenderer& renderer)
    {
        // The skin job has to finish before the buffer is mapped, or the read could see vertices
        // that are not yet written.
        renderer.WaitForSkinJob();
        // The output buffer is read with the stride of the source mesh's stream 0, because the
        // deformed vertices take the place of that stream.
        const uint32_t stride = renderer.GetCachedMesh()->GetVertexData().GetStream(0).stride;
        std::vector<uint8_t> bytes(size_t(stride) * kVertexCount);
        DataBufferGLES* buffer = GetDataBufferGLES(renderer.GetOutputVertexBuffer());
        // An empty result reaches the caller as a size mismatch, so its ASSERT on kVertexCount
        // stops the test before anything is indexed.
        if (!buffer)
            return {};
        if (const void* mapped = buffer->Map(0, int32_t(bytes.size()), GL_MAP_READ_BIT))
            std::memcpy(bytes.data(), mapped, bytes.size());
        buffer->Unmap();
        return PositionsOf(bytes.data(), stride);
    }
    // Gives the reference for the comparison: the bake writes its result into a mesh of its own,
    // so the positions come from there and not from the output buffer that the batch filled.
    static std::vector<Vector3f> BakedPositions(SkinnedMeshRenderer& renderer)
    {
        Mesh& baked = *CreateObject<Mesh>(kMemBaseObject);
        renderer.BakeMesh(baked);
        std::vector<Vector3f> positions(baked.GetVertexCount());
        baked.GetVertices(positions.data());
        return positions;
    }
    const ChannelAssignments* ApplyMagenta()
    {
        ShaderLang::RuntimeShader* runtime = Shader::GetDefault()->GetRuntimeShader();
        return runtime->GetSubShader(0).GetPass(0).ApplyPass(Device(), 0, nullptr, m_Context, runtime);
    }

    PlayerSettings* m_Settings = nullptr;
    PassApplyContext m_Context;
};

TEST_F(SkinnedMeshRendererGLESTest, TheFrameBatchSkinsByTransformFeedbackAsTheCPUDoes)
{
    // Without the capability the batch would have no GPU path to take and the comparison below
    // would prove nothing, so the test stops here.
    ASSERT_TRUE(GetGraphicsCaps().hasGPUSkinning);
    for (const int32_t bonesPerVertex : {1, 2, 4})
    {
        SCOPED_TRACE(bonesPerVertex);
        ArmRig rig = NewArmRig(Vector3f(0.25f, -0.5f, 1.0f), 90.0f, bonesPerVertex);
        // Becoming visible puts the renderer in the skin list with a skin requested, which is what
        // the batch looks for.
        rig.renderer->HandleBecameVisible();
        // The counter runs on across the three iterations, so the check is on its growth by one
        // and not on an absolute value.
        const int32_t skinnedBefore = Device().GetFrameStats().gpuSkinnedMeshes;
        SkinnedMeshRenderer::SkinVisibleRenderers(1, nullptr);
        EXPECT_EQ(Device().GetFrameStats().gpuSkinnedMeshes, skinnedBefore + 1) << "on the GPU";
        const std::vector<Vector3f> gpu = OutputPositions(*rig.renderer);
        const std::vector<Vector3f> cpu = BakedPositions(*rig.renderer);
        ASSERT_EQ(gpu.size(), size_t(kVertexCount));
        ASSERT_EQ(cpu.size(), size_t(kVertexCount));
        // The tolerance is 1e-4 per axis, wider than the 1e-5 used for CPU results, because the
        // two paths do their arithmetic separately.
        for (int32_t v = 0; v < kVertexCount; ++v)
            for (int32_t axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(gpu[size_t(v)][axis], cpu[size_t(v)][axis], 1e-4f) << "vertex " << v << " axis " << axis;
        // The renderer leaves the list so that the next bone count is batched alone and its
        // counter grows by exactly one.
        SkinnedRendererList::Remove(*rig.renderer);
    }
}

TEST_F(SkinnedMeshRendererGLESTest, TheBentArmDrawsWhereItsForearmTurnedAndNotWhereItLay)
{
    // From x = -0.5: the upper arm to the elbow at 0, the forearm turned up over y 0..0.5.
    ArmRig rig = NewArmRig(Vector3f(-0.5f, 0.0f, 0.0f), 90.0f, 4);
    m_Drawing.Clear(1.0f);
    const ChannelAssignments* channels = ApplyMagenta();
    ASSERT_NE(channels, nullptr);
    // The deformed vertices are relative to the renderer's root, so the world matrix must be set
    // before the draw to place the arm at x = -0.5.
    Device().SetWorldMatrix(rig.renderer->GetTransformInfo().worldMatrix);
    rig.renderer->Render(0, *channels);
    // Maps -1..1 to 0..kSize on either axis: 0 lands at half of kSize, and 0.3 at 0.65 of it.
    const auto pixelOf = [](float world) { return int32_t((world + 1.0f) * 0.5f * float(kSize)); };
    ExpectPixelNear(ReadPixel(pixelOf(0.0f), pixelOf(0.3f)), kMagenta);   // inside the bent forearm
    ExpectPixelNear(ReadPixel(pixelOf(-0.25f), pixelOf(0.0f)), kMagenta); // the upper arm
    // A straight arm would cover x from 0 to 0.5 here. Blue at x = 0.3 shows that the undeformed
    // vertices were not drawn.
    ExpectPixelNear(ReadPixel(pixelOf(0.3f), pixelOf(0.0f)), kBlue);      // where the straight forearm lay
}
} // namespace
