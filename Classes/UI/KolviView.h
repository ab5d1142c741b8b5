#pragma once
// The views the game is drawn in. `KolviRenderingView` carries the layer of the rendering
// interface chosen at launch (an EAGL layer for OpenGL ES), sized like the view; external
// displays use it as it is. `KolviView` is the main view: it keeps the engine informed of its
// pixel size and content orientation, rebuilds the main display's surface when its size or the
// engine's rendering settings change, and hands every touch to the engine. Main thread only.
#include <cstdint>
#include <memory>

#include "Host/UIKit/View.h"

class EAGLLayer;
class RenderPluginDelegate;
struct KolviDisplaySurfaceBase;
struct RenderingSurfaceParams;
struct AppTouch;

class KolviRenderingView : public uikit::View
{
public:
    // The layer every rendering view made from now on carries.
    enum class LayerClass
    {
        None,
        EAGL,
    };
    // Chooses the layer class for a rendering interface (a KolviRenderingAPI code): an EAGL
    // layer for OpenGL ES 2 and 3, none for Metal (this host has no Metal layer) or any other
    // value. Called once at launch, before any such view exists.
    static void InitializeForAPI(int32_t api);
    static LayerClass layerClass();

    explicit KolviRenderingView(uikit::Rect frame = {});

    // The view's EAGL layer, or null when the layer class was none at its creation. Its bounds
    // and contents scale follow the view's bounds and content scale factor.
    const std::shared_ptr<EAGLLayer>& layer() const { return m_Layer; }

protected:
    void GeometryDidChange() override;

private:
    std::shared_ptr<EAGLLayer> m_Layer;
};

// A subview of the main view that wants to hear of every layout pass of the main view.
class KolviViewLayoutListener
{
public:
    virtual ~KolviViewLayoutListener() = default;
    virtual void onKolviUpdateViewLayout() = 0;
};

// What the main view's surface rebuild works on beside the view itself: the main display's
// surface record and its rebuild, the render delegate and a frame rendered by the shell. The
// application delegate installs the main display's host on the view it creates.
class KolviViewSurfaceHost
{
public:
    virtual ~KolviViewSurfaceHost() = default;
    // The main display's surface record, or null while it has none.
    virtual const KolviDisplaySurfaceBase* mainSurface() const = 0;
    // Rebuilds the main display's surface with the parameters and hands the new surfaces to the
    // engine as its back buffer.
    virtual void recreateMainSurface(const RenderingSurfaceParams& params) = 0;
    // The application delegate's render delegate, or null.
    virtual RenderPluginDelegate* renderDelegate() const = 0;
    // One engine frame (RepaintFrame).
    virtual void repaintFrame() = 0;
};

// A frame of the shell's own that presents nothing (none while the player is paused).
void RepaintFrameWithoutPresent(KolviViewSurfaceHost& host);

class KolviView : public KolviRenderingView
{
public:
    // A view of the main screen's bounds at the main screen's scale factor.
    static std::shared_ptr<KolviView> initFromMainScreen();
    // frame in points; scale is the content scale factor.
    static std::shared_ptr<KolviView> initWithFrame(uikit::Rect frame, double scale = 1.0);

    KolviView(uikit::Rect frame, double scale);

    void setSurfaceHost(KolviViewSurfaceHost* host) { m_SurfaceHost = host; }
    KolviViewSurfaceHost* surfaceHost() const { return m_SurfaceHost; }

    // Reports the pixel size of `size` (points) and the content orientation to the engine and
    // takes the orientation the engine will use.
    void onUpdateSurfaceSize(uikit::Size size);
    // Orientations are interface orientation values; values above 4 count as portrait. A
    // rotation from 0 sets the content orientation to `to` directly.
    void willRotateToOrientation(int32_t to, int32_t from);
    // After a rotation: rebuilds the surface when the size changed and shows one more frame.
    void didRotate();
    // Rebuilds the surface when the size changed or the engine's rendering settings differ
    // from the main surface's.
    void recreateGLESSurfaceIfNeeded();
    // Rebuilds the main display's surface with the engine's rendering settings (before the
    // graphics are ready it only forgets that a rebuild is due).
    void recreateGLESSurface();

    // The content orientation, 1-4 (0 before the engine reported one).
    int32_t contentOrientation() const { return _curOrientation; }
    // The size last reported to the engine, in points.
    uikit::Size surfaceSize() const { return _surfaceSize; }
    // A size change waits for the surface to be rebuilt.
    bool needsSurfaceRecreate() const { return _recreateView; }

    void TouchesBegan(const uikit::TouchSet& touches, const uikit::Event& event) override;
    void TouchesMoved(const uikit::TouchSet& touches, const uikit::Event& event) override;
    void TouchesEnded(const uikit::TouchSet& touches, const uikit::Event& event) override;
    void TouchesCancelled(const uikit::TouchSet& touches, const uikit::Event& event) override;

protected:
    void LayoutSubviews() override;

private:
    void initImpl(uikit::Rect frame, double scale);
    // The engine's wanted surface parameters.
    RenderingSurfaceParams requestedSurfaceParams() const;

    uikit::Size _surfaceSize;
    int32_t _curOrientation = 0;
    bool _recreateView = false;
    KolviViewSurfaceHost* m_SurfaceHost = nullptr;
};

// The engine's record of one platform touch as `mainView` hands it over: identity, view, phase,
// tap count, timestamp and the locations measured in the touch's own view and in the main view.
// A view without extent in a direction measures every touch at its origin in that direction,
// so the engine's screen position stays finite.
AppTouch MakeAppTouch(const uikit::Touch& touch, const uikit::View& mainView);
