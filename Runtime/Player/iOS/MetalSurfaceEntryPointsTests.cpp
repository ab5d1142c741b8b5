// The player's Metal frame through the entry points, on the recording shell and the Metal double:
// the shell offers a Metal device, device selection makes the Metal device of kind 16, and every
// frame commits one command buffer with its completion handler, never waiting; an off-screen
// colour target reaches the drawable through the final blit.
#include "Runtime/Player/iOS/MetalSurfaceEntryPoints.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Testing/FakeShell/FakeShell.h"
#include "Testing/LogCapture.h"

namespace
{
// The fixture plays the shell: it supplies the Metal double's device and queue, 64 by 48 textures
// and the main colour and depth surfaces, then installs the seams. It stops short of making the
// graphics device, so a test can still change what the shell offers before it calls
// InitializeGfxDevice.
class MetalEntryPointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMetalContext();
        FakeShell::Get().Reset();
        FakeShell::Get().SetMetal(metal, queue, std::make_shared<mtl::Bundle>());
        mtl::TextureDescriptor descriptor;
        descriptor.width = 64;
        descriptor.height = 48;
        drawable = metal->NewTexture(descriptor);
        offscreen = metal->NewTexture(descriptor);
        // The depth texture reuses the descriptor, so the format changes after the two colour
        // textures are made; moved higher, this line would give them the depth format as well.
        descriptor.pixelFormat = mtl::kPixelFormatDepth32Float;
        color = CreateRenderSurfaceFromTexture(nullptr, true, offscreen, nullptr, {64, 48, 1});
        depth = CreateRenderSurfaceFromTexture(nullptr, false, metal->NewTexture(descriptor), nullptr, {64, 48, 1});
        system = CreateRenderSurfaceFromTexture(nullptr, true, drawable, nullptr, {64, 48, 1});
        FakeShell::Get().SetMainRenderBuffers(color, depth);
        InstallMetalPlatform();
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return 4; };
    }
    void TearDown() override
    {
        // The device goes first, while the surfaces and platform functions it was set up with
        // still exist. The resets after it keep this test's lambdas and surfaces out of the next
        // one.
        DestroyGfxDevice();
        for (RenderSurfaceBase* surface : {color, depth, system})
            AppReleaseMetalSurface(surface);
        GetGfxDevicePlatform() = {};
        GetMetalPlatform() = {};
        FakeShell::Get().Reset();
        ResetMetalContext();
        GetGraphicsCaps() = GraphicsCaps{};
    }

    LogCapture log;
    // Members are initialised in declaration order and the initialiser of queue calls metal, so
    // metal has to stay above it.
    mtl::DeviceRef metal = std::make_shared<mtl::Device>();
    mtl::CommandQueueRef queue = metal->NewCommandQueue();
    mtl::TextureRef drawable;
    mtl::TextureRef offscreen;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    RenderSurfaceBase* system = nullptr;
};
} // namespace

TEST_F(MetalEntryPointsTest, SixtyFramesCommitSixtyBuffersWithHandlersAndNoWait)
{
    GfxDevice* device = InitializeGfxDevice(0);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellInitMainDisplayRendering"), 1u);
    constexpr int kFrames = 60;
    const float clearColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int frame = 0; frame < kFrames; ++frame)
    {
        AppStartFrameRendering(color, depth);
        device->BeginFrame();
        device->Clear(kGfxClearAll, clearColor, 1.0f, 0);
        device->EndFrame();
        device->PresentFrame(nullptr);
        // The drawable's surface has to become the target before the blit draws. Both calls come
        // before AppEndFrameRendering, and the checks below expect the blit in the same command
        // buffer as the clear.
        PrepareMainDisplayTarget(system);
        BlitToMainDisplay(color);
        AppEndFrameRendering();
    }
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellStartFrameRendering"), size_t(kFrames));
    ASSERT_EQ(queue->commandBuffers.size(), size_t(kFrames));
    for (const mtl::CommandBufferRef& buffer : queue->commandBuffers)
    {
        EXPECT_TRUE(buffer->IsCommitted());
        EXPECT_EQ(buffer->HandlerCount(), 1u);
        EXPECT_EQ(buffer->WaitCount(), 0);
        // The cleared pass into the target, then the final blit into the drawable.
        ASSERT_EQ(buffer->RenderEncoders().size(), 2u);
        EXPECT_EQ(buffer->RenderEncoders()[0]->descriptor.colorAttachments[0].loadAction, mtl::kLoadActionClear);
        const mtl::RenderCommandEncoder& blit = *buffer->RenderEncoders()[1];
        EXPECT_EQ(blit.descriptor.colorAttachments[0].texture, drawable);
        const std::vector<mtl::EncoderCall> sampled = blit.CallsOf(mtl::Selector::setFragmentTexture);
        ASSERT_EQ(sampled.size(), 1u);
        // The colour surface was made without a resolve texture, so the blit has to sample the
        // off-screen texture itself.
        EXPECT_EQ(sampled[0].object.get(), offscreen.get());
    }
    EXPECT_EQ(GetMetalContext().frameCounter.load(), kFrames);
    // This is the one buffer the test completes, yet the last completed frame is expected to be
    // 60: the value is a frame number, not a count of the completions made here, which would be 1.
    queue->commandBuffers.back()->Complete();
    EXPECT_EQ(GetMetalContext().lastCompletedFrame.load(), kFrames);
    // One final-blit pipeline for the whole run.
    size_t finalBlits = 0;
    // The comparison adds 1 for a matching label and 0 otherwise; a pipeline built anew in each
    // frame would bring the sum to 60.
    for (const mtl::RenderPipelineStateRef& pipeline : metal->Pipelines())
        finalBlits += pipeline->descriptor.label == "Final Blit";
    EXPECT_EQ(finalBlits, 1u);
}

TEST_F(MetalEntryPointsTest, WithoutAMetalDeviceTheShellGetsNoDevice)
{
    // Replaces the device that SetUp offered. The fixture still holds its own queue, so the test
    // can see that starting and ending a frame without a device puts no buffer into it.
    FakeShell::Get().SetMetal(nullptr, nullptr, nullptr);
    EXPECT_EQ(InitializeGfxDevice(0), nullptr);
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellMetalDevice"), 1u);
    AppStartFrameRendering(color, depth);
    AppEndFrameRendering();
    EXPECT_TRUE(queue->commandBuffers.empty());
}
