// Metal surfaces over the recording double: the rebuild table (system size without multisampling
// wraps the drawable and draws nothing more; multisampling resolves straight into the drawable;
// another render size renders off screen and the device's final blit draws it into the drawable at
// present), depth and stencil whatever noDepthStencil says, sRGB formats, and frames without a
// drawable.
#include "Classes/Kolvi/MetalHelper.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/Player/iOS/MetalSurfaceEntryPoints.h"

namespace
{
// Each fixture installs a process-wide Metal context, platform hooks and graphics device, and its
// destructor takes them down again. Two fixtures must therefore never be alive together; the table
// test builds and drops one in each pass of its loop.
struct MetalSurfaceFixture
{
    MetalSurfaceFixture(uint32_t renderWidth, uint32_t renderHeight, int32_t samples, bool srgb = false)
    {
        surface.layer = std::make_shared<mtl::Layer>();
        surface.device = std::make_shared<mtl::Device>();
        surface.commandQueue = surface.device->NewCommandQueue();
        surface.systemWidth = 640;
        surface.systemHeight = 480;
        surface.layer->drawableWidth = 640;
        surface.layer->drawableHeight = 480;
        surface.renderWidth = renderWidth;
        surface.renderHeight = renderHeight;
        surface.sampleCount = samples;
        surface.srgbColor = srgb ? 1 : 0;
        // Set for every fixture, so the depth and stencil assertions also show that this flag
        // suppresses neither texture.
        surface.noDepthStencil = 1;
        // The sizes, sample count and colour flag above have to be in place first, because the
        // rebuild chooses its textures from them.
        RebuildSurfaceMTL(&surface, {true, true, true});
        // The Metal device over the surface's device and queue draws the final blit.
        ResetMetalContext();
        // The platform hook's lambda captures nothing, so the queue reaches it through this static
        // member.
        s_Queue = surface.commandQueue;
        GetMetalContext().device = surface.device;
        GetMetalPlatform().commandQueue = [] { return s_Queue; };
        // Created after the context's device and the queue hook are set, so both can be found from
        // the constructor on.
        SetGfxDevice(new GfxDeviceMetal());
    }
    ~MetalSurfaceFixture()
    {
        // The surface goes first, while the device still exists. Any open frame is ended before
        // the device is destroyed, and the static queue is cleared last because the hook reads it.
        DestroyEngineSurfacesMTL(&surface);
        MetalEndFrame();
        DestroyGfxDevice();
        GetMetalPlatform() = {};
        ResetMetalContext();
        s_Queue = nullptr;
    }
    // One frame: start, prepare, present, end; the committed command buffer.
    mtl::CommandBufferRef Frame()
    {
        MetalEnsureCommandBuffer();
        StartFrameRenderingMTL(&surface);
        // Taken in the middle of the frame: by the time it has ended, the surface no longer holds
        // its drawable, and the tests still need it for comparison.
        drawable = surface.drawable;
        // Copied by value, so what the end of the frame does to the surface cannot change what the
        // tests compare.
        renderColor = *static_cast<RenderSurfaceMetal*>(surface.renderColorBuffer);
        PreparePresentMTL(&surface);
        PresentSurfaceMTL(&surface);
        EndFrameRenderingMTL(&surface);
        return MetalEndFrame();
    }
    // The final blit's draw into the drawable: its pass and the texture it sampled.
    static const mtl::RenderCommandEncoder* FinalBlit(const mtl::CommandBuffer& frame)
    {
        // Finds the first pass with an indexed draw; the engine draws nothing itself in these
        // frames, so such a draw can only be the blit. The result is a bare pointer, so the caller
        // has to keep the command buffer for as long as it uses it.
        for (const mtl::RenderCommandEncoderRef& encoder : frame.RenderEncoders())
            if (!encoder->CallsOf(mtl::Selector::drawIndexedPrimitives).empty())
                return encoder.get();
        return nullptr;
    }

    static inline mtl::CommandQueueRef s_Queue;
    KolviDisplaySurfaceMTL surface;
    mtl::DrawableRef drawable;
    RenderSurfaceMetal renderColor; // as the engine saw it during the frame
};

TEST(MetalSurfaces, TheRebuildTableDecidesWhereTheEngineRendersAndWhatIsCopied)
{
    // The last two members are expectations, not input: 320x240 differs from the 640x480 system
    // size and so means off screen, and 4 samples mean multisampled, each independently of the
    // other.
    struct SurfaceCase
    {
        const char* name;
        uint32_t renderWidth;
        uint32_t renderHeight;
        int32_t samples;
        bool offScreen;
        bool multisampled;
    };
    const SurfaceCase cases[] = {
        {"system size", 640, 480, 0, false, false},
        {"system size, 4 samples", 640, 480, 4, false, true},
        {"smaller render size", 320, 240, 0, true, false},
        {"smaller render size, 4 samples", 320, 240, 4, true, true},
    };
    for (const SurfaceCase& surfaceCase : cases)
    {
        SCOPED_TRACE(surfaceCase.name);
        MetalSurfaceFixture fixture(surfaceCase.renderWidth, surfaceCase.renderHeight, surfaceCase.samples);
        KolviDisplaySurfaceMTL& surface = fixture.surface;
        EXPECT_EQ(bool(surface.targetColorRT), surfaceCase.offScreen);
        EXPECT_EQ(bool(surface.targetAAColorRT), surfaceCase.multisampled);
        EXPECT_EQ(surface.systemColorBuffer != nullptr, surfaceCase.offScreen);
        // These are assertions that stop the test, because the following lines dereference both
        // textures.
        ASSERT_TRUE(surface.depthTexture) << "made whatever noDepthStencil says";
        ASSERT_TRUE(surface.stencilTexture);
        EXPECT_EQ(surface.depthTexture->descriptor.pixelFormat, mtl::kPixelFormatDepth32Float);
        EXPECT_EQ(surface.stencilTexture->descriptor.pixelFormat, mtl::kPixelFormatStencil8);
        // A requested count of 0 becomes 1 in the texture descriptor, while 4 stays 4.
        EXPECT_EQ(surface.depthTexture->descriptor.sampleCount, surfaceCase.multisampled ? 4u : 1u);
        EXPECT_EQ(surface.depthTexture->descriptor.width, surfaceCase.renderWidth);
        if (surfaceCase.offScreen)
        {
            EXPECT_EQ(surface.targetColorRT->label, "targetColorRT");
            EXPECT_EQ(surface.targetColorRT->descriptor.width, surfaceCase.renderWidth);
        }
        if (surfaceCase.multisampled)
        {
            EXPECT_EQ(surface.targetAAColorRT->label, "targetAAColorRT");
            EXPECT_EQ(surface.targetAAColorRT->descriptor.textureType, mtl::kTextureType2DMultisample);
        }

        const mtl::CommandBufferRef frame = fixture.Frame();
        const mtl::TextureRef drawn = fixture.drawable->texture;
        const RenderSurfaceMetal& color = fixture.renderColor;
        EXPECT_EQ(color.yFlipped, 1);
        if (!surfaceCase.offScreen && !surfaceCase.multisampled)
        {
            EXPECT_EQ(color.texture, drawn) << "the drawable's texture itself";
            EXPECT_EQ(color.secondaryTexture, nullptr);
        }
        if (!surfaceCase.offScreen && surfaceCase.multisampled)
        {
            // The engine renders into the multisampled texture, and the secondary texture is where
            // the samples are resolved, so no intermediate single-sample texture is needed at
            // system size.
            EXPECT_EQ(color.texture, surface.targetAAColorRT);
            EXPECT_EQ(color.secondaryTexture, drawn) << "resolved straight into the drawable";
        }
        const mtl::RenderCommandEncoder* blit = MetalSurfaceFixture::FinalBlit(*frame);
        if (surfaceCase.offScreen)
        {
            // With 4 samples the engine draws into targetAAColorRT, yet the blit below samples
            // targetColorRT, the single-sample texture of the same render size. Without
            // multisampling the engine draws into that one directly.
            EXPECT_EQ(color.texture, surfaceCase.multisampled ? surface.targetAAColorRT : surface.targetColorRT);
            ASSERT_NE(blit, nullptr);
            EXPECT_EQ(blit->descriptor.colorAttachments[0].texture, drawn);
            // Exactly one texture may be bound, so the blit cannot have sampled the multisampled
            // one as well.
            const std::vector<mtl::EncoderCall> sampled = blit->CallsOf(mtl::Selector::setFragmentTexture);
            ASSERT_EQ(sampled.size(), 1u);
            EXPECT_EQ(sampled[0].object.get(), surface.targetColorRT.get());
        }
        else
        {
            EXPECT_EQ(blit, nullptr) << "nothing is drawn at present";
        }
        // Holds for all four cases: an off-screen image reaches the drawable through a draw, never
        // through a copy command.
        EXPECT_TRUE(frame->Copies().empty());
        ASSERT_EQ(frame->Presented().size(), 1u);
        EXPECT_EQ(frame->Presented()[0], fixture.drawable);
        EXPECT_EQ(surface.drawable, nullptr) << "dropped at the frame's end";
        EXPECT_EQ(surface.systemColorTexture, nullptr);
    }
}

TEST(MetalSurfaces, SRGBColourUsesFormat81Everywhere)
{
    // A smaller render size together with 4 samples creates both colour textures, so one fixture
    // covers them and the layer.
    MetalSurfaceFixture fixture(320, 240, 4, true);
    EXPECT_EQ(fixture.surface.layer->pixelFormat, mtl::kPixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(fixture.surface.targetColorRT->descriptor.pixelFormat, mtl::kPixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(fixture.surface.targetAAColorRT->descriptor.pixelFormat, mtl::kPixelFormatBGRA8Unorm_sRGB);
    EXPECT_FALSE(fixture.surface.layer->presentsWithTransaction);
    EXPECT_TRUE(fixture.surface.layer->drawsAsynchronously);
    // A layer that is not framebuffer-only lets its drawable textures be used for more than
    // rendering into them.
    EXPECT_FALSE(fixture.surface.layer->framebufferOnly);
}

TEST(MetalSurfaces, AFrameWithoutADrawablePresentsNothing)
{
    MetalSurfaceFixture fixture(640, 480, 0);
    // Scripted results are used up one per frame, in this order. The third frame below finds none
    // left and gets an ordinary drawable.
    fixture.surface.layer->ScriptNextFrame(mtl::Layer::ScriptedFrame::noDrawable);
    fixture.surface.layer->ScriptNextFrame(mtl::Layer::ScriptedFrame::drawableWithoutTexture);
    EXPECT_TRUE(fixture.Frame()->Presented().empty());
    // No earlier frame has run, so the colour surface has never been given a texture and is still
    // null.
    EXPECT_EQ(fixture.renderColor.texture, nullptr) << "the surfaces stay as they were";
    // Having a drawable and having its texture are separate conditions: this frame presents one
    // drawable although the engine had nothing to render into.
    const mtl::CommandBufferRef withoutTexture = fixture.Frame();
    EXPECT_EQ(fixture.renderColor.texture, nullptr);
    EXPECT_EQ(withoutTexture->Presented().size(), 1u) << "the drawable itself is still presented";
    EXPECT_NE(fixture.Frame()->Presented().size(), 0u) << "the next frame tries again";
    EXPECT_NE(fixture.renderColor.texture, nullptr);
}
} // namespace
