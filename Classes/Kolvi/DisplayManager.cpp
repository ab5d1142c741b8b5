/*
 * Tracks the connected screens and drives the rendering surface of each through a frame.
 * Registering a screen creates its connection; the window, view and surface record follow when
 * launch code or ShellPrepareDisplaySurface asks for them, and a disconnect destroys the
 * connection with what it owns. Frame start, present and frame end visit the connections that have
 * a record, and the record's dynamic type picks the GLES or the Metal helpers. The record also
 * keeps the sizes and options of its last build, which recreateSurface compares with new
 * parameters. The C functions pass screens to and from the engine as raw pointers, which are the
 * lookup keys.
 */
#include "Classes/Kolvi/DisplayManager.h"

#include <algorithm>
#include <cmath>

#include "Classes/Kolvi/GlesHelper.h"
#include "Classes/Kolvi/MetalHelper.h"
#include "Classes/ShellAssert.h"
#include "Classes/ShellState.h"
#include "Classes/UI/KolviView.h"
#include "Host/EAGL/EAGLContext.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/Window.h"
#include "Runtime/Player/Screen/DisplayRenderingTable.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/PlatformQueries.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Player/iOS/SurfaceEntryPoints.h"

namespace
{
// Kept to the end of the process (only tests end it): its surfaces hold contexts and engine
// surfaces that must not be torn down by the process's exit, after the engine's clean-up and in
// whatever order the other process-wide objects go.
DisplayManager* g_DisplayManager = nullptr;

// Reads through the pointer without a check, so callers rule out a null surface first.
bool IsMetal(const KolviDisplaySurfaceBase* surface)
{
    return surface->api == kKolviRenderingAPIMetal;
}

// The layer an OpenGL ES surface presents to: the rendering view's, none for a plain view.
std::shared_ptr<EAGLLayer> RenderingLayerOf(uikit::View* view)
{
    // The cast also yields null for a null view, so a connection without a view gets no layer
    // here.
    auto* renderingView = dynamic_cast<KolviRenderingView*>(view);
    return renderingView ? renderingView->layer() : nullptr;
}

// The view's layer follows the view's bounds.
uikit::Size LayerBoundsSize(const uikit::View* view)
{
    return view ? view->Bounds().size : uikit::Size{};
}

// A requested render size above 0 must match the current one; otherwise the current one must
// still be the (old) system size.
bool RenderSizeChanged(int32_t requested, uint32_t current, uint32_t oldSystem)
{
    // With a system width of 64, a current width of 32 and a request of -1, the test is 32 != 64
    // and the target is rebuilt; a current width of 64 would be kept. Passing the new system size
    // instead would compare values from two different builds.
    return requested > 0 ? static_cast<uint32_t>(requested) != current : current != oldSystem;
}

// Turns a request into pixels: 32 stays 32, while 0 and -1 both give the system size.
// RenderSizeChanged uses the same > 0 test, and the two have to agree on what counts as a request.
uint32_t RenderSize(int32_t requested, uint32_t system)
{
    return requested > 0 ? static_cast<uint32_t>(requested) : system;
}
} // namespace

// ---- DisplayConnection ----

void DisplayConnection::init(std::shared_ptr<uikit::Screen> screen)
{
    _screen = std::move(screen);
    _screen->SetCurrentMode(_screen->PreferredMode());
    _screen->SetOverscanCompensation(uikit::OverscanCompensation::None);
    // A mode's size is already in pixels, so no scale is applied here, unlike the sizes taken from
    // a view.
    _screenSize = _screen->CurrentMode().size;
    _needRecreateSurface = false;
    _requestedRenderingSize = {-1.0, -1.0};
}

// The surface goes first, while the screen, window and view are still held. The screen is given a
// bare window pointer, so it is cleared before this connection lets go of the window, but only if
// the screen still shows this window and not one assigned later.
DisplayConnection::~DisplayConnection()
{
    destroySurface();
    if (_screen && _window && _screen->AssignedWindow() == _window.get())
        _screen->AssignWindow(nullptr);
}

void DisplayConnection::destroySurface()
{
    if (!_surface)
        return;
    if (KolviDisplaySurfaceGLES* surface = dynamic_cast<KolviDisplaySurfaceGLES*>(_surface.get()))
    {
        // GL names and engine surfaces are plain numbers and pointers in the record, so resetting
        // the record frees none of them. These calls need the record, and the context it holds, to
        // be alive still.
        DestroySystemSurfaceGLES(surface);
        DestroyRenderTargetsGLES(surface);
        DestroyDepthBufferGLES(surface);
        DestroyEngineSurfacesGLES(surface);
    }
    _surface.reset();
}

void DisplayConnection::createWithWindow(std::shared_ptr<uikit::Window> window, std::shared_ptr<uikit::View> view)
{
    _window = std::move(window);
    _view = std::move(view);
    const uikit::Size bounds = LayerBoundsSize(_view.get());
    const double scale = _view ? _view->ContentScaleFactor() : 1.0;
    // Points are rounded before scaling: 32.4 points at scale 2 give 64 pixels, where rounding
    // afterwards would give 65. Without a view the size is 0 by 0.
    _screenSize = {std::round(static_cast<float>(bounds.width)) * scale,
                   std::round(static_cast<float>(bounds.height)) * scale};
}

void DisplayConnection::createView(bool rendering, bool showRightAway)
{
    // Checked before the test for an existing view, so calling this for the main display raises
    // the assertion even when its view is already set; nothing is changed.
    if (_screen.get() == &uikit::Screen::Main())
    {
        SHELL_ASSERT(false, "[DisplayConnection createView:showRightAway:]",
                     "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    if (_view)
        return;
    const uikit::Rect bounds = _screen->Bounds();
    auto window = std::make_shared<uikit::Window>(bounds);
    _screen->AssignWindow(window.get());
    std::shared_ptr<uikit::View> view;
    if (rendering)
        view = std::make_shared<KolviRenderingView>(bounds);
    else
        view = std::make_shared<uikit::View>(bounds);
    // Has to come before createWithWindow, which reads the view's scale to work out the screen
    // size in pixels. A 40 by 30 point screen at scale 2 then gives 80 by 60.
    view->SetContentScaleFactor(ScreenScaleFactor(*_screen));
    createWithWindow(window, view);
    if (showRightAway)
    {
        _window->AddSubview(_view);
        _window->MakeKeyAndVisible();
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (!_window)
        return;
    if (!show)
        _window->SetHidden(true);
    _screen->AssignWindow(show ? _window.get() : nullptr);
}

void DisplayConnection::initRendering()
{
    if (_surface)
        return;
    // The choice is made once per record: a later change of the selected interface has no effect
    // on a connection that already has a surface.
    const int32_t api = KolviSelectedRenderingAPI();
    if (api == kKolviRenderingAPIMetal)
    {
        // The selection's device renders every display; each display has a queue and a layer.
        auto surface = std::make_unique<KolviDisplaySurfaceMTL>();
        surface->device = ShellMetalDevice();
        // Without a device the record is still created, but with no queue or layer, and
        // recreateSurface then skips the build.
        if (surface->device)
        {
            surface->commandQueue = surface->device->NewCommandQueue();
            surface->layer = std::make_shared<mtl::Layer>();
        }
        _surface = std::move(surface);
    }
    else
    {
        auto surface = std::make_unique<KolviDisplaySurfaceGLES>();
        surface->layer = RenderingLayerOf(_view.get());
        // What the layer presents is what this display's screen shows.
        if (surface->layer)
            surface->layer->SetScreen(_screen.get());
        // The selected code doubles as the EAGL interface version, so the values of the selection
        // other than Metal must stay equal to those of EAGLRenderingAPI.
        surface->context = CreateSharedEAGLContext(ShellEAGLContext(), static_cast<EAGLRenderingAPI>(api));
        _surface = std::move(surface);
    }
    // Needed for both kinds of record: IsMetal, and through it the assertions in surfaceGLES and
    // surfaceMTL, goes by this code and not by the record's type.
    _surface->api = api;
}

KolviDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (!_surface)
        return nullptr;
    // A missing record is a normal state and returns null quietly; only asking for the wrong
    // interface raises the assertion. The cast then gives null as well, so callers must still
    // check the result where an assertion does not stop the program.
    SHELL_ASSERT(!IsMetal(_surface.get()), "[DisplayConnection surfaceGLES]", "_surface->api != apiMetal");
    return dynamic_cast<KolviDisplaySurfaceGLES*>(_surface.get());
}

KolviDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (!_surface)
        return nullptr;
    SHELL_ASSERT(IsMetal(_surface.get()), "[DisplayConnection surfaceMTL]", "_surface->api == apiMetal");
    return dynamic_cast<KolviDisplaySurfaceMTL*>(_surface.get());
}

void DisplayConnection::recreateSurface(RenderingSurfaceParams params)
{
    // Guarantees that _surface is set before it is dereferenced on the next line.
    initRendering();
    KolviDisplaySurfaceBase& surface = *_surface;

    const double scale = ScreenScaleFactor(*_screen);
    const uikit::Size bounds = LayerBoundsSize(_view.get());
    const double systemWidth = bounds.width * scale;
    const double systemHeight = bounds.height * scale;
    _screenSize = {systemWidth, systemHeight};

    const bool msaaSupported = GetShellState().msaaSupported;
    // These comparisons need the values of the previous build, so they must all be made before the
    // record is overwritten below.
    const bool systemChanged = systemWidth != static_cast<double>(surface.systemWidth) ||
                               systemHeight != static_cast<double>(surface.systemHeight);
    // Without multisampling support the record holds 0 samples, so comparing it with a request for
    // 4 would report a change on every call; the support flag prevents that.
    const bool msaaChanged = msaaSupported && surface.sampleCount != params.sampleCount;
    const bool rebuildAll = systemChanged ||
                            RenderSizeChanged(params.renderWidth, surface.renderWidth, surface.systemWidth) ||
                            RenderSizeChanged(params.renderHeight, surface.renderHeight, surface.systemHeight);
    // Targets and depth each have one option that concerns them alone: the video cache flag
    // rebuilds only the targets, the depth flag only the depth buffer. A new size or sample count
    // rebuilds both, because attachments of one framebuffer have to match in these.
    const bool rebuildTargets =
        rebuildAll || msaaChanged || surface.useVideoTextureCache != params.useVideoTextureCache;
    const bool rebuildDepth = rebuildAll || msaaChanged || surface.noDepthStencil != params.noDepthStencil;

    surface.noDepthStencil = params.noDepthStencil;
    surface.systemWidth = static_cast<uint32_t>(systemWidth);
    surface.systemHeight = static_cast<uint32_t>(systemHeight);
    surface.renderWidth = RenderSize(params.renderWidth, surface.systemWidth);
    surface.renderHeight = RenderSize(params.renderHeight, surface.systemHeight);
    surface.sampleCount = msaaSupported ? params.sampleCount : 0;
    surface.useVideoTextureCache = params.useVideoTextureCache;
    surface.srgbColor = params.srgbColor;

    if (KolviDisplaySurfaceMTL* metal = dynamic_cast<KolviDisplaySurfaceMTL*>(&surface))
    {
        // Only a surface whose layer and device the view gave can be built.
        if (metal->layer && metal->device)
            RebuildSurfaceMTL(metal, {systemChanged || !metal->renderColorBuffer, rebuildTargets, rebuildDepth});
        return;
    }
    KolviDisplaySurfaceGLES* gles = dynamic_cast<KolviDisplaySurfaceGLES*>(&surface);
    if (!gles)
        return;
    // The name test catches a record that has never been built although its sizes already match,
    // such as a new one for an empty view, whose sizes are 0 on both sides.
    const bool rebuildSystem = systemChanged || gles->systemFramebuffer == 0;
    RebuildSurfaceGLES(gles, {rebuildSystem, rebuildTargets, rebuildDepth});
}

void DisplayConnection::present()
{
    if (KolviDisplaySurfaceGLES* gles = dynamic_cast<KolviDisplaySurfaceGLES*>(_surface.get()))
    {
        PreparePresentGLES(gles);
        PresentSurfaceGLES(gles);
    }
    if (KolviDisplaySurfaceMTL* metal = dynamic_cast<KolviDisplaySurfaceMTL*>(_surface.get()))
    {
        PreparePresentMTL(metal);
        PresentSurfaceMTL(metal);
    }
    // A new resolution waits until the frame has been presented, because the rebuild may replace
    // the buffers that frame was drawn into.
    if (!_needRecreateSurface)
        return;
    initRendering();
    // The reference stays valid through recreateSurface, which updates an existing record in place
    // and does not replace it.
    const KolviDisplaySurfaceBase& surface = *_surface;
    recreateSurface({surface.sampleCount, static_cast<int32_t>(_requestedRenderingSize.width),
                     static_cast<int32_t>(_requestedRenderingSize.height), surface.srgbColor, surface.noDepthStencil,
                     surface.videoTextureCache != nullptr});
    _needRecreateSurface = false;
    // The request is overwritten with the size in use: asking for -1 by -1 on a 64 by 48 display
    // reads back as 64 by 48.
    _requestedRenderingSize = {static_cast<double>(surface.renderWidth), static_cast<double>(surface.renderHeight)};
}

// Only notes the size; present applies it. Of several requests made before the next present, the
// last one counts.
void DisplayConnection::requestRenderingResolution(uikit::Size size)
{
    _requestedRenderingSize = size;
    _needRecreateSurface = true;
}

// ---- DisplayManager ----

void DisplayManager::Initialize()
{
    SHELL_ASSERT(!g_DisplayManager, "[DisplayManager Initialize]",
                 "[DisplayManager Initialize] called after creating handler");
    if (!g_DisplayManager)
        g_DisplayManager = new DisplayManager();
}

DisplayManager& DisplayManager::Instance()
{
    // The pointer is set only after the constructor has returned, so nothing the constructor runs
    // may call Instance(): it would find null and start building a second manager.
    if (!g_DisplayManager)
        g_DisplayManager = new DisplayManager();
    return *g_DisplayManager;
}

// Pointers obtained from display() or mainDisplay() dangle after this; the next Instance() builds
// a new manager from the screens present at that time.
void DisplayManager::DestroyForTests()
{
    delete g_DisplayManager;
    g_DisplayManager = nullptr;
}

DisplayManager::DisplayManager()
{
    uikit::NotificationCenter& center = uikit::NotificationCenter::Default();
    center.AddObserver(this, uikit::kScreenDidConnectNotification, nullptr,
                       [this](const uikit::Notification& notification) { screenDidConnect(notification); });
    center.AddObserver(this, uikit::kScreenDidDisconnectNotification, nullptr,
                       [this](const uikit::Notification& notification) { screenDidDisconnect(notification); });
    for (std::shared_ptr<uikit::Screen>& screen : uikit::Screen::Screens())
        registerScreen(std::move(screen));
    // Must follow the loop, since display() finds registered screens only. The pointer survives
    // growth of the list because the vector holds unique_ptrs and the connections themselves do
    // not move.
    _mainDisplay = display(&uikit::Screen::Main());
}

DisplayManager::~DisplayManager()
{
    // The observers registered in the constructor capture this, so they must not outlive the
    // manager.
    uikit::NotificationCenter::Default().RemoveObserver(this);
}

DisplayConnection* DisplayManager::display(const void* screen) const
{
    const auto found = std::find_if(_displayConnection.begin(), _displayConnection.end(),
                                    [screen](const auto& connection) { return connection->screen() == screen; });
    if (found != _displayConnection.end())
        return found->get();
    // Reached only when no connection matches. A pointer to a real screen that has no connection
    // returns null quietly; null, or a pointer that is no screen, raises the assertion first.
    SHELL_ASSERT(screen && uikit::Screen::Find(screen), "[DisplayManager objectForKeyedSubscript:]",
                 "DisplayManager allows only UIScreen as subscript");
    return nullptr;
}

void DisplayManager::registerScreen(std::shared_ptr<uikit::Screen> screen)
{
    auto connection = std::make_unique<DisplayConnection>();
    connection->init(std::move(screen));
    _displayConnection.push_back(std::move(connection));
}

void DisplayManager::updateDisplayListInKolvi()
{
    AppUpdateDisplayList(this);
}

// Walks the live list, so the block must not register or remove a display: that could invalidate
// the iteration.
void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block) const
{
    for (const auto& connection : _displayConnection)
        if (connection->surface())
            block(*connection);
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) {
        if (KolviDisplaySurfaceGLES* gles = dynamic_cast<KolviDisplaySurfaceGLES*>(connection.surface()))
            StartFrameRenderingGLES(gles);
        else if (KolviDisplaySurfaceMTL* metal = dynamic_cast<KolviDisplaySurfaceMTL*>(connection.surface()))
            StartFrameRenderingMTL(metal);
    });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) {
        if (KolviDisplaySurfaceGLES* gles = dynamic_cast<KolviDisplaySurfaceGLES*>(connection.surface()))
            EndFrameRenderingGLES(gles);
        else if (KolviDisplaySurfaceMTL* metal = dynamic_cast<KolviDisplaySurfaceMTL*>(connection.surface()))
            EndFrameRenderingMTL(metal);
    });
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) { connection.present(); });
}

void DisplayManager::screenDidConnect(const uikit::Notification& notification)
{
    if (std::shared_ptr<uikit::Screen> screen = uikit::Screen::Find(notification.object))
        registerScreen(std::move(screen));
    // Runs even when the screen was not found, so the engine's list is refreshed after each
    // connect notification.
    updateDisplayListInKolvi();
}

void DisplayManager::screenDidDisconnect(const uikit::Notification& notification)
{
    // Searches directly and not through display(), so a notification for an unknown screen raises
    // no assertion.
    const auto found =
        std::find_if(_displayConnection.begin(), _displayConnection.end(),
                     [&notification](const auto& connection) { return connection->screen() == notification.object; });
    if (found != _displayConnection.end())
    {
        // Cameras must be detached before the erase, which runs the connection's destructor and
        // with it the destruction of a GLES display's engine surfaces.
        if (const KolviDisplaySurfaceBase* surface = (*found)->surface())
            AppDetachCamerasFromSurfaces(surface->renderColorBuffer, surface->renderDepthBuffer);
        _displayConnection.erase(found);
    }
    updateDisplayListInKolvi();
}

float ScreenScaleFactor(const uikit::Screen& screen)
{
    if (!screen.HasNativeScale())
        return static_cast<float>(screen.Scale());
    return std::isnan(screen.NativeScale()) ? 1.0f : static_cast<float>(screen.NativeScale());
}

// ---- Display functions for the engine ----

void ShellPrepareDisplaySurface(DisplayConnection* connection)
{
    if (!connection->view())
        connection->createView(true);
    const KolviDisplaySurfaceBase* surface = connection->surface();
    // A GLES record may exist without having been built, so its framebuffer name decides; a Metal
    // record counts as built once it exists. Testing IsMetal first keeps surfaceGLES() from
    // raising its assertion.
    const bool built = surface && (IsMetal(surface) || connection->surfaceGLES()->systemFramebuffer != 0);
    if (built)
        return;
    RenderingSurfaceParams params;
    params.sampleCount = 0;
    params.renderWidth = -1;
    params.renderHeight = -1;
    params.srgbColor = 0;
    params.noDepthStencil = AppDisableDepthAndStencil() ? 1 : 0;
    params.useVideoTextureCache = 0;
    connection->recreateSurface(params);
    const KolviDisplaySurfaceBase* mainSurface = DisplayManager::Instance().mainDisplay()->surface();
    // A main display without a record, or one on Metal, has no GL context to go back to.
    if (!mainSurface || IsMetal(mainSurface))
        return;
    // Puts the main display's context back after the build for another display, then starts the
    // main display's frame again.
    SetCurrentEAGLContext(ShellMainContextGLES());
    StartFrameRenderingGLES(DisplayManager::Instance().mainDisplay()->surfaceGLES());
}

void InitRenderingMTL()
{
    // Lets recreateSurface keep the requested sample count, which it otherwise stores as 0.
    GetShellState().msaaSupported = true;
}

extern "C" {

int32_t ShellDisplayCount()
{
    return static_cast<int32_t>(DisplayManager::Instance().displayCount());
}

bool ShellDisplayAvailable(void* screen)
{
    return DisplayManager::Instance().displayAvailable(screen);
}

// A size query with a side effect: it builds the display's view and surface if they are missing.
// When it returns false, width and height are left untouched.
bool ShellDisplayRenderingSize(void* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (!connection)
        return false;
    ShellPrepareDisplaySurface(connection);
    *width = static_cast<int32_t>(connection->surface()->renderWidth);
    *height = static_cast<int32_t>(connection->surface()->renderHeight);
    return true;
}

// Null until the main display has a surface record. The connection keeps ownership, so the pointer
// must not be kept beyond it.
EAGLContext* ShellMainContextGLES()
{
    const KolviDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    return surface ? surface->context.get() : nullptr;
}

EAGLContext* ShellRenderContextGLES()
{
    return ShellMainContextGLES();
}

void ShellStartFrameRendering()
{
    DisplayManager::Instance().startFrameRendering();
}

// Counts the host's screens, whereas ShellDisplayCount counts the connections made for them.
int32_t ShellScreenCount()
{
    return static_cast<int32_t>(uikit::Screen::Screens().size());
}

// Valid indexes run from 0 to the count minus 1; others give null. The result is a non-owning
// pointer that the ShellDisplay functions accept as their screen argument.
void* ShellScreenAtIndex(int32_t index)
{
    const std::vector<std::shared_ptr<uikit::Screen>> screens = uikit::Screen::Screens();
    if (index < 0 || static_cast<size_t>(index) >= screens.size())
        return nullptr;
    return screens[static_cast<size_t>(index)].get();
}

} // extern "C"
