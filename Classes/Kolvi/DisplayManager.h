#pragma once
// Every screen the device has gets one DisplayConnection, which owns the screen's window, its
// view and its rendering surface record; DisplayManager is the process-wide list of them. A
// surface is (re)built from RenderingSurfaceParams, and only the pieces whose inputs changed are
// rebuilt (the building itself is in GlesHelper). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Classes/Kolvi/CVTextureCache.h"
#include "Host/Metal/Metal.h"
#include "Host/UIKit/Geometry.h"
#include "Host/UIKit/NotificationCenter.h"

class EAGLContext;
class EAGLLayer;
struct RenderSurfaceBase;

namespace uikit
{
class Screen;
class View;
class Window;
} // namespace uikit

// One display's rendering surface, common to both interfaces. Engine surfaces are owned through
// the engine's surface entries. The video texture cache fields are set while the off-screen
// target is backed by the cache.
struct KolviDisplaySurfaceBase
{
    virtual ~KolviDisplaySurfaceBase() = default;

    // What the engine renders colour into: the multisampled buffer, else the off-screen target,
    // else the displayable buffer.
    RenderSurfaceBase* renderColorBuffer = nullptr;
    RenderSurfaceBase* renderDepthBuffer = nullptr;
    // Over the displayable buffer, only while rendering goes to an off-screen buffer.
    RenderSurfaceBase* systemColorBuffer = nullptr;
    // Depth without storage paired with systemColorBuffer.
    RenderSurfaceBase* systemDepthBuffer = nullptr;
    TextureCacheRef videoTextureCache;
    CacheTextureRef videoCacheTexture;
    PixelBufferRef videoPixelBuffer;
    // Sizes in pixels: what the engine renders at and what is displayed.
    uint32_t renderWidth = 0;
    uint32_t renderHeight = 0;
    uint32_t systemWidth = 0;
    uint32_t systemHeight = 0;
    // 0 or 1: no multisampling.
    int32_t sampleCount = 0;
    int32_t useVideoTextureCache = 0;
    int32_t srgbColor = 0;
    int32_t noDepthStencil = 0;
    // Screenshots may be read from this surface (the main display only).
    int32_t screenshotAllowed = 0;
    // A KolviRenderingAPI code.
    int32_t api = 0;
};

// OpenGL ES names are 0 when absent.
struct KolviDisplaySurfaceGLES : KolviDisplaySurfaceBase
{
    std::shared_ptr<EAGLLayer> layer;
    std::shared_ptr<EAGLContext> context;
    uint32_t systemFramebuffer = 0;
    uint32_t systemColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0;
    uint32_t targetColorRT = 0; // a texture
    uint32_t msaaFramebuffer = 0;
    uint32_t msaaColorRenderbuffer = 0;
    // Over targetColorRT, only when both multisampling and a target exist.
    RenderSurfaceBase* resolvedColorBuffer = nullptr;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
};

// A Metal surface (built in MetalHelper over the Host/Metal double; the selection never chooses
// Metal on this machine). The drawable and its texture are held from frame start to frame end.
struct KolviDisplaySurfaceMTL : KolviDisplaySurfaceBase
{
    mtl::LayerRef layer;
    mtl::DeviceRef device;
    mtl::CommandQueueRef commandQueue;
    mtl::DrawableRef drawable;
    mtl::TextureRef systemColorTexture;
    // At the render size, when it differs from the system size or the video cache is asked for.
    mtl::TextureRef targetColorRT;
    // Multisampled, when sampleCount > 1.
    mtl::TextureRef targetAAColorRT;
    mtl::TextureRef depthTexture;
    mtl::TextureRef stencilTexture;
    mtl::PixelFormat colorFormat = mtl::kPixelFormatBGRA8Unorm;
};

// A render width or height of 0 or below means the system size.
struct RenderingSurfaceParams
{
    int32_t sampleCount = 0;
    int32_t renderWidth = -1;
    int32_t renderHeight = -1;
    int32_t srgbColor = 0;
    int32_t noDepthStencil = 0;
    int32_t useVideoTextureCache = 0;
};

class DisplayConnection
{
public:
    DisplayConnection() = default;
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Takes the screen to its preferred mode without overscan compensation; the screen size is
    // the mode's pixel size until a view gives it.
    void init(std::shared_ptr<uikit::Screen> screen);
    // The main display gets its window and view this way at launch.
    void createWithWindow(std::shared_ptr<uikit::Window> window, std::shared_ptr<uikit::View> view);
    // External screens only: a window over the screen and a view of its bounds (a rendering view
    // when `rendering`), shown at once when `showRightAway`.
    void createView(bool rendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // Creates the empty surface record of the selected interface when there is none.
    void initRendering();
    // Rebuilds the pieces of the surface whose inputs changed.
    void recreateSurface(RenderingSurfaceParams params);
    // Prepares and presents the frame, then applies a requested rendering resolution.
    void present();
    void requestRenderingResolution(uikit::Size size);

    KolviDisplaySurfaceBase* surface() const { return _surface.get(); }
    KolviDisplaySurfaceGLES* surfaceGLES() const;
    KolviDisplaySurfaceMTL* surfaceMTL() const;
    uikit::Size screenSize() const { return _screenSize; }
    uikit::Size requestedRenderingSize() const { return _requestedRenderingSize; }
    bool needRecreateSurface() const { return _needRecreateSurface; }
    uikit::View* view() const { return _view.get(); }
    uikit::Window* window() const { return _window.get(); }
    uikit::Screen* screen() const { return _screen.get(); }

private:
    void destroySurface();

    bool _needRecreateSurface = false;
    uikit::Size _requestedRenderingSize{-1.0, -1.0};
    std::shared_ptr<uikit::Screen> _screen;
    std::shared_ptr<uikit::Window> _window;
    std::shared_ptr<uikit::View> _view;
    uikit::Size _screenSize;
    std::unique_ptr<KolviDisplaySurfaceBase> _surface;
};

class DisplayManager
{
public:
    // Creates the instance; a second call raises an assertion and keeps the existing one.
    static void Initialize();
    // The instance, created on first use.
    static DisplayManager& Instance();
    // Ends the instance and its connections (tests only).
    static void DestroyForTests();

    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    uint64_t displayCount() const { return _displayConnection.size(); }
    // The connection of a screen (compared by identity) or null; a null screen raises an
    // assertion.
    DisplayConnection* display(const void* screen) const;
    DisplayConnection* operator[](const void* screen) const { return display(screen); }
    bool displayAvailable(const void* screen) const { return display(screen) != nullptr; }

    void registerScreen(std::shared_ptr<uikit::Screen> screen);
    // Gives the engine the list of usable screens.
    void updateDisplayListInKolvi();
    // The connections that have a surface, in the order their screens were registered.
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block) const;
    void startFrameRendering();
    void endFrameRendering();
    void present();

    void screenDidConnect(const uikit::Notification& notification);
    void screenDidDisconnect(const uikit::Notification& notification);

private:
    DisplayManager();

    std::vector<std::unique_ptr<DisplayConnection>> _displayConnection;
    DisplayConnection* _mainDisplay = nullptr;
};

// The screen's native scale where it has one (1 when that is not a number), else its scale.
float ScreenScaleFactor(const uikit::Screen& screen);

// The display functions for the engine that are not C entries.
void ShellPrepareDisplaySurface(DisplayConnection* connection);
void InitRenderingMTL();
