// One frame of the player at 640x960 (a 320x480 point screen at scale 2) beside the least a
// headless OpenGL ES program does for a frame it shows, on Mesa's software rasteriser:
// - PlayerFrame/window:0: the OpenGL ES device on the main display's context clears the shell's
//   surface (colour, depth and stencil), ends the frame and presents it; the present goes through
//   the shell (the display manager, the surface's prepare and present) to the layer's read-back.
//   window:1: the same with the main screen shown in a desktop window, so every present also hands
//   the frame to the window (on the display DISPLAY names, else on an Xvfb of its own), whose own
//   thread puts it on screen, at most one frame a refresh of its display; "shown" is the share of
//   the timed frames it showed. A first frame reaches the window before the frames are timed.
// - BareClearAndReadBack/depth:0: a context of its own on the same EGL display, a framebuffer
//   over a 640x960 RGBA8 renderbuffer, a clear of it and a glReadPixels into a buffer kept
//   between frames; depth:1 also clears a depth and stencil buffer, as the player's frame does.
// Both change the clear colour every frame so that no clear is skipped as redundant. Compare them
// in one process with interleaved repetitions, pinned to one processor:
//   taskset -c 2 kolvi_shell_benchmarks --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/Kolvi/GlesHelper.h"
#include "Classes/Kolvi/OpenGLES3OnlyEntries.h"
#include "Classes/KolviAppController.h"
#include "Classes/RenderingPlatform.h"
#include "Classes/ShellEngineEntries.h"
#include "Classes/ShellState.h"
#include "Classes/UI/KolviView.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/UIKit/DesktopTestSupport.h"
#include "Host/UIKit/DesktopWindow.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/Window.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/GLES/ContextGLES.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
constexpr double kScreenWidthPoints = 320.0;
constexpr double kScreenHeightPoints = 480.0;
constexpr double kScreenScale = 2.0;
constexpr int32_t kFrameWidth = 640;
constexpr int32_t kFrameHeight = 960;
// The tests' driver settings, in place before the driver loads: both sides render on the calling
// thread, so a pinned run measures the frame and not the scheduling of rasteriser threads.
const bool kDriverSettings = glestest::kSoftwareRenderingForTests;

// A different colour every frame.
struct ClearColorCycle
{
    float shade = 0.0f;
    float Next()
    {
        shade = shade >= 1.0f ? 0.0f : shade + 1.0f / 256.0f;
        return shade;
    }
};

// The shell as the player builds it before its first frame: OpenGL ES 3 selected, the main
// screen's display with its view and surface, the engine's device started on the main display's
// context and rendering into the surface the shell made for it.
class PlayerShell
{
public:
    PlayerShell()
    {
        ResetShellState();
        ResetRenderingSelection();
        SetOSVersionFlags("9.1");
        m_Controller.selectRenderingAPI();
        uikit::Screen::ResetForTests();
        uikit::Screen::SetMain({kScreenWidthPoints, kScreenHeightPoints}, kScreenScale);
        KolviRenderingView::InitializeForAPI(kKolviRenderingAPIOpenGLES3);
        DisplayManager::DestroyForTests();
        m_Main = DisplayManager::Instance().mainDisplay();
        const uikit::Rect bounds{{}, {kScreenWidthPoints, kScreenHeightPoints}};
        auto view = std::make_shared<KolviRenderingView>(bounds);
        view->SetContentScaleFactor(kScreenScale);
        m_Main->createWithWindow(std::make_shared<uikit::Window>(bounds), view);
        m_Main->initRendering();
        InitRenderingGLES();

        GfxDevicePlatform& platform = GetGfxDevicePlatform();
        platform = GfxDevicePlatform{};
        platform.selectedRenderingAPI = &KolviSelectedRenderingAPI;
        InstallContextGLES();
        if (!InitializeGfxDevice(0))
            return;
        ShellPrepareDisplaySurface(m_Main);
        const KolviDisplaySurfaceGLES& surface = *m_Main->surfaceGLES();
        m_Device = GetGfxDeviceGLES();
        if (m_Device && surface.layer->GetDrawableWidth() == kFrameWidth &&
            surface.layer->GetDrawableHeight() == kFrameHeight)
            m_Device->SetRenderTarget(surface.renderColorBuffer, surface.renderDepthBuffer);
        else
            m_Device = nullptr;
    }

    ~PlayerShell()
    {
        if (KolviDisplaySurfaceGLES* surface = m_Main->surfaceGLES())
            DestroyEngineSurfacesGLES(surface);
        DestroyGfxDevice();
        GetGfxDevicePlatform() = GfxDevicePlatform{};
        DisplayManager::DestroyForTests();
        uikit::Screen::ResetForTests();
        ResetRenderingSelection();
        ResetShellState();
        EAGLContext::SetCurrentContext(nullptr);
    }

    // Null when the shell could not be built at the frame size.
    GfxDeviceGLES* Device() const { return m_Device; }
    const EAGLLayer& Layer() const { return *m_Main->surfaceGLES()->layer; }

private:
    const ShellEngineEntries m_Entries = EntriesAllowingOpenGLES3();
    ScopedShellEngineEntries m_Engine{m_Entries};
    KolviAppController m_Controller;
    DisplayConnection* m_Main = nullptr;
    GfxDeviceGLES* m_Device = nullptr;
};

void PlayerFrame(benchmark::State& state)
{
    benchmark::DoNotOptimize(kDriverSettings);
    const bool inAWindow = state.range(0) != 0;
    std::optional<desktoptest::VirtualDisplay> display;
    if (inAWindow && !uikit::DesktopDisplayName() && desktoptest::VirtualDisplay::Installed())
        display.emplace();
    PlayerShell shell;
    GfxDeviceGLES* device = shell.Device();
    if (!device)
    {
        state.SkipWithError("the shell's OpenGL ES surface could not be built");
        return;
    }
    std::unique_ptr<uikit::DesktopWindow> window;
    if (inAWindow)
    {
        std::string error;
        window = uikit::DesktopWindow::Open(uikit::Screen::Main(), "kolvi-present-benchmark", error);
        if (!window)
        {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    ClearColorCycle colors;
    const auto presentFrame = [&] {
        device->SetClearColor(colors.Next(), 0.5f, 0.25f, 1.0f);
        device->BeginFrame();
        device->EndFrame();
        device->PresentFrame(nullptr);
    };
    // The window and its display settle on a first frame before the frames are timed.
    presentFrame();
    if (window && !window->WaitUntilShown(1, 60))
    {
        state.SkipWithError("the first frame did not reach the window");
        return;
    }
    const uint64_t shownBefore = window ? window->ShownFrames() : 0;
    for (auto _ : state)
        presentFrame();
    // The layer shows the last frame at the full size.
    const EAGLPresentedImage last = shell.Layer().GetPresentedImage();
    const bool shown = shell.Layer().GetPresentCount() == uint64_t(state.iterations()) + 1 &&
                       last.width == kFrameWidth && last.height == kFrameHeight &&
                       last.rgba[0] == uint8_t(colors.shade * 255.0f + 0.5f) && last.rgba[1] == 128;
    if (!shown)
        state.SkipWithError("the frames did not reach the layer");
    else if (window && !window->WaitUntilShown(1, 60))
        state.SkipWithError("the frames did not reach the window");
    else if (window)
        // The share of the frames the window showed; the others gave way to newer ones.
        state.counters["shown"] = double(window->ShownFrames() - shownBefore) / double(state.iterations());
}
BENCHMARK(PlayerFrame)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// range(0) 1: the framebuffer also has a packed depth and stencil renderbuffer, cleared with the
// colour, as the player's surface has: the same drawing work as PlayerFrame, without the present.
void BareClearAndReadBack(benchmark::State& state)
{
    const bool withDepth = state.range(0) != 0;
    SharedEGLDisplay display = SharedEGLDisplay::Acquire();
    EGLContextHandles context = display.IsValid() ? CreateEGLContext(display, 3, nullptr) : EGLContextHandles{};
    if (!context.context || !MakeEGLContextCurrent(display, context))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    {
        const glestest::ShellFramebuffer target(kFrameWidth, kFrameHeight);
        GLuint depth = 0;
        if (withDepth)
        {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kFrameWidth, kFrameHeight);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        const GLbitfield buffers =
            GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0);
        glViewport(0, 0, kFrameWidth, kFrameHeight);
        std::vector<uint8_t> pixels(size_t(kFrameWidth) * kFrameHeight * 4);
        ClearColorCycle colors;
        for (auto _ : state)
        {
            glClearColor(colors.Next(), 0.5f, 0.25f, 1.0f);
            glClear(buffers);
            glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            benchmark::DoNotOptimize(pixels.data());
        }
        glDeleteRenderbuffers(1, &depth);
    }
    MakeEGLContextCurrent(display, {});
    DestroyEGLContext(display, context);
}
BENCHMARK(BareClearAndReadBack)->ArgName("depth")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
