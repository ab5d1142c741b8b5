// Rendering-interface selection and the frame loop of the application delegate.
#include <dlfcn.h>

#include <chrono>
#include <optional>

#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/Kolvi/GlesHelper.h"
#include "Classes/Kolvi/MetalHelper.h"
#include "Classes/KolviAppController.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderingPlatform.h"
#include "Classes/RunLoopTimerSource.h"
#include "Classes/ShellAssert.h"
#include "Classes/ShellEngineEntries.h"
#include "Classes/ShellState.h"
#include "Classes/UI/KolviView.h"
#include "Classes/iPhone_Sensors.h"
#include "Host/EAGL/DisplayLink.h"
#include "Host/Metal/Metal.h"
#include "Host/UIKit/Application.h"
#include "Host/UIKit/RunLoop.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
constexpr const char* kMetalFrameworkPath = "/System/Library/Frameworks/Metal.framework";
constexpr const char* kCreateMetalDeviceFunction = "MTLCreateSystemDefaultDevice";
// Length of the array handed to the engine, and the limit for reading it back.
constexpr int32_t kMaxRenderingAPIs = 3;
constexpr int32_t kScreenRefreshRate = 60;

// What the selection chose and made; kept for the process.
struct RenderingSelection
{
    int32_t api = kKolviRenderingAPINone;
    std::shared_ptr<EAGLContext> context;
    void* metalFramework = nullptr;
    void* metalDevice = nullptr;
};

// Never destroyed: the context lives as long as the process, past the exit-time clean-up of the
// platform's own tables.
RenderingSelection& g_Selection = *new RenderingSelection;
// Replacement set through RenderingPlatform::Set, not owned here. While it is null, Current falls
// back to its own static instance.
RenderingPlatform* g_Platform = nullptr;

// Set with the frame interval: a link that fires at every refresh on a device with more than one
// processor handles pending input at the end of each frame instead of waiting for the next pass.
bool g_AcceptInputEachFrame = false;
// The main run loop's time at the end of the first frame, taken once.
std::optional<double> g_FirstFrameDate;

DisplayLinkFrameObserver g_FrameObserver;
PresentCounts g_PresentCounts;

// Null when there is no controller, no main display or no surface yet, so callers have one result
// to test.
KolviDisplaySurfaceBase* MainDisplaySurface()
{
    const KolviAppController* controller = KolviAppController::Shared();
    const DisplayConnection* display = controller ? controller->mainDisplay() : nullptr;
    return display ? display->surface() : nullptr;
}

// The cast gives null for a surface of another kind as well as for a missing one, so the Metal
// accessors below answer null under OpenGL ES.
KolviDisplaySurfaceMTL* MainDisplaySurfaceMTL()
{
    return dynamic_cast<KolviDisplaySurfaceMTL*>(MainDisplaySurface());
}

bool TryOpenGLES(RenderingPlatform& platform, EAGLRenderingAPI api)
{
    g_Selection.context = platform.CreateContext(api);
    return g_Selection.context != nullptr;
}

// The framework is loaded by path and its device function found by name; a framework that
// gives no device is unloaded again.
bool TryMetal(RenderingPlatform& platform)
{
    g_Selection.metalFramework = platform.LoadFramework(kMetalFrameworkPath);
    if (!g_Selection.metalFramework)
        return false;
    using CreateDevice = void* (*)();
    // A missing function leaves the device null and is handled like a function that returns no
    // device.
    if (const auto createDevice = reinterpret_cast<CreateDevice>(platform.FindFunction(kCreateMetalDeviceFunction)))
        g_Selection.metalDevice = createDevice();
    if (g_Selection.metalDevice)
        return true;
    platform.UnloadFramework(g_Selection.metalFramework);
    g_Selection.metalFramework = nullptr;
    return false;
}

// The system version is tested before anything is created or loaded, so an interface too new for
// the system costs nothing. An unknown code counts as unavailable.
bool TryRenderingAPI(RenderingPlatform& platform, int32_t api)
{
    const OSVersionFlags& system = GetOSVersionFlags();
    switch (api)
    {
    case kKolviRenderingAPIOpenGLES2:
        return TryOpenGLES(platform, kEAGLRenderingAPIOpenGLES2);
    case kKolviRenderingAPIOpenGLES3:
        return system.atLeast70 && TryOpenGLES(platform, kEAGLRenderingAPIOpenGLES3);
    case kKolviRenderingAPIMetal:
        return system.atLeast80 && TryMetal(platform);
    default:
        return false;
    }
}
} // namespace

std::shared_ptr<EAGLContext> RenderingPlatform::CreateContext(EAGLRenderingAPI api)
{
    return EAGLContext::Create(api);
}

void* RenderingPlatform::LoadFramework(const char* path)
{
    return dlopen(path, RTLD_LAZY | RTLD_LOCAL);
}

void RenderingPlatform::UnloadFramework(void* framework)
{
    dlclose(framework);
}

void* RenderingPlatform::FindFunction(const char* name)
{
    // A null path opens the running program itself instead of a library, and the name is looked up
    // through that handle.
    void* process = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    if (!process)
        return nullptr;
    void* function = dlsym(process, name);
    dlclose(process);
    return function;
}

RenderingPlatform& RenderingPlatform::Current()
{
    static RenderingPlatform platformsOwn;
    return g_Platform ? *g_Platform : platformsOwn;
}

void RenderingPlatform::Set(RenderingPlatform* platform)
{
    g_Platform = platform;
}

// Returns the choice, the input flag and the first frame's date to their starting values, so
// selectRenderingAPI may run again. The platform replacement, the frame observer and the present
// counts are kept.
void ResetRenderingSelection()
{
    g_Selection = RenderingSelection();
    g_AcceptInputEachFrame = false;
    g_FirstFrameDate.reset();
}

// Refreshes per frame, rounded down: 30 gives 2, 25 gives 60 / 25 = 2.4 and so 2, and 40 gives 1.
// A rate above 60 would come out as 0 and is raised to 1; zero and negative rates also give 1,
// which avoids the division by zero.
int32_t FrameIntervalForFrameRate(int32_t framesPerSecond)
{
    if (framesPerSecond < 1)
        return 1;
    const int32_t interval = int32_t(float(kScreenRefreshRate) / float(framesPerSecond));
    return interval < 1 ? 1 : interval;
}

void KolviAppController::selectRenderingAPI()
{
    SHELL_ASSERT(g_Selection.api == kKolviRenderingAPINone, "[KolviAppController selectRenderingAPI]",
                 "[KolviAppController selectRenderingApi] called twice");
    // Keeps the first choice even where the assertion lets execution continue.
    if (g_Selection.api != kKolviRenderingAPINone)
        return;
    int32_t allowed[kMaxRenderingAPIs] = {};
    const int32_t count = Engine().getRenderingAPIs(kMaxRenderingAPIs, allowed);
    RenderingPlatform& platform = RenderingPlatform::Current();
    // The engine's order is the order of preference, and the first interface that opens wins.
    // Given Metal, then OpenGL ES 3, a system at 7.0 but below 8.0 refuses Metal by version and
    // tries ES 3. If none opens, the choice stays at none.
    for (int32_t i = 0; i < count && i < kMaxRenderingAPIs; ++i)
    {
        if (TryRenderingAPI(platform, allowed[i]))
        {
            g_Selection.api = allowed[i];
            return;
        }
    }
}

int32_t KolviAppController::renderingAPI() const
{
    // Unlike KolviSelectedRenderingAPI, which simply returns none before the selection, this
    // accessor insists that the selection has been made.
    SHELL_ASSERT(g_Selection.api != kKolviRenderingAPINone, "[KolviAppController renderingAPI]",
                 "[KolviAppController renderingAPI] called before [KolviAppController selectRenderingApi]");
    return g_Selection.api;
}

void KolviAppController::createDisplayLink()
{
    _displayLink = std::make_unique<DisplayLink>([this](DisplayLink&) { repaintDisplayLink(); });
    // The link must exist by now, because the callback sets the interval only on an existing link.
    // Doing this before the link joins the run loop means its first tick already has the right
    // interval.
    callbackFramerateChange(Engine().targetFrameRate());
    _displayLink->AddToRunLoop(RunLoopTimerSource::Main());
}

// May run before the display link exists: the input flag is then updated alone, and
// createDisplayLink applies the interval later.
void KolviAppController::callbackFramerateChange(int32_t framesPerSecond)
{
    const int32_t interval = FrameIntervalForFrameRate(framesPerSecond);
    g_AcceptInputEachFrame = interval == 1 && ShellProcessorCount() > 1;
    if (_displayLink)
        _displayLink->SetFrameInterval(interval);
}

void KolviAppController::repaintDisplayLink()
{
    using Clock = std::chrono::steady_clock;
    // No tick is delivered while the frame is drawn.
    _displayLink->SetPaused(true);
    const Clock::time_point start = Clock::now();
    const ShellState& state = GetShellState();
    // A tick with the engine not started or the application inactive draws nothing, but is still
    // timed and reported with drawn set to false.
    const bool draw = state.engineStarted && !state.appInactive;
    if (draw)
        repaint();
    DisplayLinkFrameReport report;
    report.frame = _displayLink->GetFrameCount();
    report.frameInterval = _displayLink->GetFrameInterval();
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    report.drawn = draw;
    // The link resumes before the observer is called, so the observer's own time is in neither the
    // pause nor the reported seconds.
    _displayLink->SetPaused(false);
    if (g_FrameObserver)
        g_FrameObserver(report);
}

// Orientation and surface changes come first, so the frame is drawn to the current surface. UI
// events are delivered even to a paused engine, and the pause is asked about only afterwards, so a
// change made by an event counts for this same frame.
void KolviAppController::repaint()
{
    checkOrientationRequest();
    if (_kolviView)
        _kolviView->recreateGLESSurfaceIfNeeded();
    Engine().deliverUIEvents();
    if (!Engine().isPaused())
        RepaintFrame();
}

// Draws one frame in a fixed order: input, start of rendering, player loop, end of the displays'
// frame, end of the engine's frame. Without a main surface the same steps run with null buffers.
void RepaintFrame()
{
    KolviDisplaySurfaceBase* surface = MainDisplaySurface();
    // Under OpenGL ES the surface's context is current for the frame and the previous one
    // afterwards.
    std::optional<EAGLContextScope> contextScope;
    // Held in an optional so that it can be skipped without a surface, yet last to the end of the
    // function and cover the whole frame.
    if (surface)
        contextScope.emplace(surface);
    Engine().inputProcess();
    Engine().startFrameRendering(surface ? surface->renderColorBuffer : nullptr,
                                 surface ? surface->renderDepthBuffer : nullptr);
    Engine().playerLoop();
    DisplayManager::Instance().endFrameRendering();
    Engine().endFrameRendering();
    uikit::RunLoop& runLoop = uikit::RunLoop::Main();
    if (!g_FirstFrameDate)
        g_FirstFrameDate = runLoop.Now();
    // The date lies in the past, so only the input already pending is handled.
    const uikit::Application* application = uikit::Application::Shared();
    // Skipped while the application ignores interaction events. Without an application object
    // there is nothing to ask, and input is accepted.
    if (g_AcceptInputEachFrame && !(application && application->IsIgnoringInteractionEvents()))
        runLoop.AcceptInputBefore(*g_FirstFrameDate);
}

bool AcceptsInputEachFrame()
{
    return g_AcceptInputEachFrame;
}

std::optional<double> FirstFrameDate()
{
    return g_FirstFrameDate;
}

// Finishes the shell's side once the engine's graphics are up. The interface chosen earlier
// decides which initialisation runs, so selectRenderingAPI must come before this.
void KolviAppController::callbackGfxInited()
{
    if (g_Selection.api == kKolviRenderingAPIMetal)
        InitRenderingMTL();
    else
        InitRenderingGLES();
    GetShellState().gfxReady = true;
    shouldAttachRenderDelegate();
    KolviDisplaySurfaceBase* surface = _mainDisplay ? _mainDisplay->surface() : nullptr;
    // The delegate is told of the main display before the view recreates its surface. The surface
    // passed on may be null.
    if (_renderDelegate)
        _renderDelegate->mainDisplayInited(surface);
    if (_kolviView)
        _kolviView->recreateGLESSurface();
    if (surface)
        surface->screenshotAllowed = 1;
}

// Counts the request first, then drops it if presenting is suppressed or the application is
// inactive.
void KolviAppController::callbackPresent(const KolviFrameStats*)
{
    ++g_PresentCounts.requests;
    const ShellState& state = GetShellState();
    if (state.suppressPresent || state.appInactive)
    {
        ++g_PresentCounts.skipped;
        return;
    }
    // Holds the number of the first request that got through, with 0 meaning none yet. If two
    // requests are skipped and the third passes, it becomes 3 while skipped stays 2.
    if (g_PresentCounts.firstPresented == 0)
        g_PresentCounts.firstPresented = g_PresentCounts.requests;
    DisplayManager::Instance().present();
}

void SetDisplayLinkFrameObserver(DisplayLinkFrameObserver observer)
{
    g_FrameObserver = std::move(observer);
}

PresentCounts GetPresentCounts()
{
    return g_PresentCounts;
}

std::shared_ptr<mtl::Device> ShellMetalDevice()
{
    if (g_Selection.api != kKolviRenderingAPIMetal || !g_Selection.metalDevice)
        return nullptr;
    // The stored pointer is the address of a device reference, not of the device, so it is read
    // through once and the caller receives its own share.
    return *static_cast<const mtl::DeviceRef*>(g_Selection.metalDevice);
}

std::shared_ptr<mtl::CommandQueue> ShellMetalCommandQueue()
{
    const KolviDisplaySurfaceMTL* surface = MainDisplaySurfaceMTL();
    return surface ? surface->commandQueue : nullptr;
}

RenderSurfaceBase* ShellMainDisplayColorSurface()
{
    const KolviDisplaySurfaceMTL* surface = MainDisplaySurfaceMTL();
    return surface ? surface->renderColorBuffer : nullptr;
}

RenderSurfaceBase* ShellMainDisplayDepthSurface()
{
    const KolviDisplaySurfaceMTL* surface = MainDisplaySurfaceMTL();
    return surface ? surface->renderDepthBuffer : nullptr;
}

// Does nothing without a main Metal surface, which includes running under OpenGL ES.
void ShellPresentDrawable()
{
    if (KolviDisplaySurfaceMTL* surface = MainDisplaySurfaceMTL())
        PresentSurfaceMTL(surface);
}

std::shared_ptr<mtl::Bundle> ShellMetalBundle()
{
    // One bundle object is made at the first call and reused; it is handed out only while the
    // Metal framework is held.
    static const mtl::BundleRef bundle = std::make_shared<mtl::Bundle>();
    return g_Selection.metalFramework ? bundle : nullptr;
}

bool ShellIsOS81OrLater()
{
    return GetOSVersionFlags().atLeast81;
}

extern "C" {
// The entries in this block may be called before the controller or its display exists: they then
// do nothing or return null.
void ShellGfxInited()
{
    if (KolviAppController* controller = KolviAppController::Shared())
        controller->callbackGfxInited();
}

void ShellPresent(const KolviFrameStats* stats)
{
    if (KolviAppController* controller = KolviAppController::Shared())
        controller->callbackPresent(stats);
}

void ShellInitMainDisplayRendering()
{
    const KolviAppController* controller = KolviAppController::Shared();
    if (DisplayConnection* display = controller ? controller->mainDisplay() : nullptr)
        display->initRendering();
}

// A borrowed pointer, owned by the selection and valid until that is reset. It is null before the
// selection and when Metal was chosen.
EAGLContext* ShellEAGLContext()
{
    return g_Selection.context.get();
}

int32_t KolviSelectedRenderingAPI()
{
    return g_Selection.api;
}

// Works for either kind of surface, while ShellMainDisplayColorSurface answers only for a Metal
// one.
RenderSurfaceBase* ShellMainRenderColorBuffer()
{
    const KolviDisplaySurfaceBase* surface = MainDisplaySurface();
    return surface ? surface->renderColorBuffer : nullptr;
}

RenderSurfaceBase* ShellMainRenderDepthBuffer()
{
    const KolviDisplaySurfaceBase* surface = MainDisplaySurface();
    return surface ? surface->renderDepthBuffer : nullptr;
}
}
