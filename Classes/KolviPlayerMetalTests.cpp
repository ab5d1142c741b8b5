// The whole player on Metal: the rendering platform of the test offers the Metal double's device,
// the build offers Metal alone, and the real shell runs the demo bundle in this process while a
// module of the test clears the target in the player loop's rendering step. Every frame commits
// one command buffer with its completion handler and the drawable presented on it, and nothing
// waits for the GPU; once the display renders at another size than its drawable, the final blit
// draws the off-screen target into the drawable. Nothing rasterises: the checks read the
// double's record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/RenderingPlatform.h"
#include "Classes/ShellEngineEntries.h"
#include "Host/Metal/Metal.h"
#include "Host/UIKit/RunLoop.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
constexpr uint64_t kMetalFrames = 60;
// After this frame the display renders at half its size, into an off-screen target.
constexpr uint64_t kMetalOffscreenFromFrame = 30;

// A Metal framework whose device function gives the double's device.
class DoubleMetalPlatform final : public RenderingPlatform
{
public:
    std::shared_ptr<EAGLContext> CreateContext(EAGLRenderingAPI) override { return nullptr; }
    void* LoadFramework(const char* path) override
    {
        return std::strcmp(path, "/System/Library/Frameworks/Metal.framework") == 0 ? &s_Framework : nullptr;
    }
    void UnloadFramework(void*) override {}
    void* FindFunction(const char* name) override
    {
        return std::strcmp(name, "MTLCreateSystemDefaultDevice") == 0 ? reinterpret_cast<void*>(&CreateDevice)
                                                                       : nullptr;
    }

    static const mtl::DeviceRef& Device() { return s_Device; }

private:
    static void* CreateDevice() { return &s_Device; }
    static inline int s_Framework = 0;
    static inline mtl::DeviceRef s_Device = std::make_shared<mtl::Device>();
};

int32_t MetalOnlyRenderingAPIs(int32_t capacity, int32_t* interfaces)
{
    if (capacity < 1)
        return 0;
    interfaces[0] = kKolviRenderingAPIMetal;
    return 1;
}

// The test's module: clears the target on the Metal device each time the rendering step runs.
class ClearingModule
{
public:
    static void Install() { GetPlayerLoopHooks().CanvasRenderOverlays = &Render; }
    static uint64_t Clears() { return s_Clears; }

private:
    static void Render(int32_t)
    {
        // The module draws on its own every frame: nothing the player notes, so no frame is held.
        NotePictureChangeFromDrawing();
        if (!IsGfxDevice() || GetRealGfxDevice().GetRenderer() != kGfxRendererMetal)
            return;
        const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        GetGfxDevice().Clear(kGfxClearAll, color, 1.0f, 0);
        ++s_Clears;
    }
    static inline uint64_t s_Clears = 0;
};

bool IsFinalBlitEncoder(const mtl::RenderCommandEncoder& encoder)
{
    for (const mtl::EncoderCall& call : encoder.CallsOf(mtl::Selector::setRenderPipelineState))
        if (static_cast<const mtl::RenderPipelineState*>(call.object.get())->descriptor.label == "Final Blit")
            return true;
    return false;
}

// What one committed command buffer shows; 0 in `faults` when it is as a frame should be.
struct MetalFrameRecord
{
    bool finalBlit = false;
    int faults = 0;
};

MetalFrameRecord ReadMetalFrame(const mtl::CommandBuffer& buffer)
{
    MetalFrameRecord frame;
    frame.faults += !buffer.IsCommitted();
    frame.faults += buffer.HandlerCount() != 1;
    frame.faults += buffer.WaitCount() != 0;
    frame.faults += buffer.Presented().size() != 1;
    if (buffer.Presented().size() != 1 || buffer.RenderEncoders().empty())
        return ++frame.faults, frame;
    const mtl::TextureRef& drawable = buffer.Presented()[0]->texture;
    const mtl::TextureRef& rendered = buffer.RenderEncoders().front()->descriptor.colorAttachments[0].texture;
    const mtl::RenderCommandEncoder& last = *buffer.RenderEncoders().back();
    frame.finalBlit = IsFinalBlitEncoder(last);
    if (!frame.finalBlit)
        return frame.faults += rendered != drawable, frame;
    // The frame rendered off-screen, and the final blit draws that target into the drawable.
    const std::vector<mtl::EncoderCall> sampled = last.CallsOf(mtl::Selector::setFragmentTexture);
    frame.faults += rendered == drawable || last.descriptor.colorAttachments[0].texture != drawable;
    frame.faults += sampled.size() != 1 || sampled[0].object.get() != rendered.get();
    return frame;
}

// Runs the demo for the frames on Metal and exits 0 when every drawn frame committed exactly one
// command buffer as it should, the frames before the size change drew straight into the
// drawable, the ones after it reached the drawable through the final blit, and the module
// cleared every frame; the counts go to standard error either way.
[[noreturn]] void RunDemoOnMetalWithTheClearingModule()
{
    DoubleMetalPlatform platform;
    RenderingPlatform::Set(&platform);
    ShellEngineEntries entries = EngineEntries();
    entries.getRenderingAPIs = &MetalOnlyRenderingAPIs;
    const ScopedShellEngineEntries engine(entries);
    ClearingModule::Install();
    std::vector<mtl::CommandBufferRef> frames;
    int faults = 0;
    size_t committedBefore = 0;
    size_t blitsBeforeChange = 0;
    size_t blitsAfterChange = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        const auto* surface = main ? dynamic_cast<const KolviDisplaySurfaceMTL*>(main->surface()) : nullptr;
        if (!surface || !surface->commandQueue)
            return uikit::RunLoop::Main().Stop();
        // The Metal device takes the main display's surfaces from these.
        faults += ShellMainDisplayColorSurface() != surface->renderColorBuffer ||
                  ShellMainDisplayDepthSurface() != surface->renderDepthBuffer;
        const std::vector<mtl::CommandBufferRef>& committed = surface->commandQueue->commandBuffers;
        // Each drawn frame adds the one command buffer it committed; the frame after the size
        // change also adds the frame the rebuilt surface gets without presenting it.
        if (!frames.empty())
        {
            const bool rebuilt = frames.size() == kMetalOffscreenFromFrame;
            faults += committed.size() != committedBefore + (rebuilt ? 2 : 1);
            if (rebuilt && committed.size() >= 2)
            {
                const mtl::CommandBuffer& unpresented = *committed[committed.size() - 2];
                faults += !unpresented.IsCommitted() || unpresented.HandlerCount() != 1 ||
                          unpresented.WaitCount() != 0 || !unpresented.Presented().empty();
            }
        }
        committedBefore = committed.size();
        frames.push_back(committed.back());
        const MetalFrameRecord frame = ReadMetalFrame(*committed.back());
        faults += frame.faults;
        (frames.size() <= kMetalOffscreenFromFrame ? blitsBeforeChange : blitsAfterChange) += frame.finalBlit;
        // The engine asks for half the drawable's size: the next frames render off-screen.
        if (frames.size() == kMetalOffscreenFromFrame)
            GetScreenManager().RequestResolution(int32_t(surface->systemWidth / 2), int32_t(surface->systemHeight / 2), 1, 0);
        if (frames.size() == kMetalFrames)
            uikit::RunLoop::Main().Stop();
    });
    if (!RunDemoBundleInProcess())
        std::_Exit(2);
    if (KolviSelectedRenderingAPI() != kKolviRenderingAPIMetal)
        std::_Exit(3);
    std::fprintf(stderr, "frames %zu, faults %d, clears %llu, final blits %zu before the change and %zu after\n",
                 frames.size(), faults, (unsigned long long)ClearingModule::Clears(), blitsBeforeChange,
                 blitsAfterChange);
    const bool ok = frames.size() == kMetalFrames && faults == 0 && ClearingModule::Clears() >= kMetalFrames &&
                    blitsBeforeChange == 0 && blitsAfterChange == kMetalFrames - kMetalOffscreenFromFrame;
    std::_Exit(ok ? 0 : 4);
}

TEST(KolviPlayerMetalDeathTest, SixtyFramesOnTheMetalDoubleCommitAndPresentOneCommandBufferEachWithoutWaiting)
{
    EXPECT_EXIT(RunDemoOnMetalWithTheClearingModule(), testing::ExitedWithCode(0), "frames 60, faults 0");
}
} // namespace
