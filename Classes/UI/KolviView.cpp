/*
 * Feeds the engine the main view's pixel size, orientation and touches, and rebuilds the main
 * display's surface when it no longer fits. A layout pass reports the new size but only marks the
 * surface as stale in _recreateView; didRotate or recreateGLESSurfaceIfNeeded does the rebuild
 * later. The rebuild runs through the host given to setSurfaceHost, and without one it merely
 * clears the mark. The layer class is shared by all views and read once in the constructor, so it
 * has to be chosen before a view is made.
 */
#include "Classes/UI/KolviView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellEngineEntries.h"
#include "Classes/ShellState.h"
#include "Classes/UI/OrientationSupport.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/PlatformQueries.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// Changing this later does not touch existing views: each keeps the layer it was constructed with.
KolviRenderingView::LayerClass g_LayerClass = KolviRenderingView::LayerClass::None;

// Points times the scale, truncated to whole pixels (an empty or invalid size gives 0).
int32_t PixelsOf(double points, double scale)
{
    const double pixels = points * scale;
    // The negated test also catches NaN, for which every comparison is false and whose conversion
    // to an integer would be undefined.
    if (!(pixels > 0.0))
        return 0;
    // The limit is applied before the cast because converting an out-of-range double is undefined;
    // an infinite product becomes 2147483647. In the normal case 375.5 points at scale 3 are
    // 1126.5 and give 1126.
    return int32_t(std::min(pixels, double(std::numeric_limits<int32_t>::max())));
}

uikit::InterfaceOrientation AsOrientation(int32_t value)
{
    return static_cast<uikit::InterfaceOrientation>(value);
}

// One direction of a location: a view without extent in it measures every touch at its origin
// with a unit extent, where the engine's conversion would divide by zero.
void MeasureAxis(double location, double previous, double extent, float& outLocation, float& outPrevious,
                 float& outExtent)
{
    // Each axis is judged alone: a view 320 wide and 0 high keeps its x values and its width,
    // while y becomes 0 with an extent of 1.
    if (extent > 0.0 && std::isfinite(extent))
    {
        outLocation = float(location);
        outPrevious = float(previous);
        outExtent = float(extent);
        return;
    }
    outLocation = 0.0f;
    outPrevious = 0.0f;
    outExtent = 1.0f;
}

AppTouchLocation MeasureTouch(const uikit::Touch& touch, const uikit::View& view)
{
    // Both locations and the extent belong to the same view, so dividing one by the other gives a
    // meaningful fraction.
    const uikit::Point location = touch.LocationInView(&view);
    const uikit::Point previous = touch.PreviousLocationInView(&view);
    const uikit::Size size = view.Bounds().size;
    AppTouchLocation measured;
    MeasureAxis(location.x, previous.x, size.width, measured.location.x, measured.previousLocation.x, measured.viewSize.x);
    MeasureAxis(location.y, previous.y, size.height, measured.location.y, measured.previousLocation.y, measured.viewSize.y);
    return measured;
}

using AppTouchEntry = void (*)(const AppTouch*, int32_t, const void* const*, int32_t);

// Passes the changed touches as full records and the event's touches as bare addresses. Both
// arrays are locals that end with this call, so an entry must not keep pointers into them.
void ForwardTouches(AppTouchEntry entry, const uikit::TouchSet& touches, const uikit::Event& event,
                    const uikit::View& mainView)
{
    std::vector<AppTouch> changed;
    changed.reserve(touches.size());
    // Null entries are skipped, so the count passed on can be smaller than the set's size.
    for (const auto& touch : touches)
        if (touch)
            changed.push_back(MakeAppTouch(*touch, mainView));
    std::vector<const void*> eventTouches;
    eventTouches.reserve(event.AllTouches().size());
    // These are the same addresses MakeAppTouch stores in AppTouch::touch, so the two arrays can
    // be matched by pointer.
    for (const auto& touch : event.AllTouches())
        eventTouches.push_back(touch.get());
    entry(changed.data(), int32_t(changed.size()), eventTouches.data(), int32_t(eventTouches.size()));
}
} // namespace

void KolviRenderingView::InitializeForAPI(int32_t api)
{
    const bool gles = api == kKolviRenderingAPIOpenGLES2 || api == kKolviRenderingAPIOpenGLES3;
    g_LayerClass = gles ? LayerClass::EAGL : LayerClass::None;
}

KolviRenderingView::LayerClass KolviRenderingView::layerClass()
{
    return g_LayerClass;
}

KolviRenderingView::KolviRenderingView(uikit::Rect frame) : uikit::View(frame)
{
    if (g_LayerClass == LayerClass::EAGL)
        m_Layer = std::make_shared<EAGLLayer>();
    // Needed even if the base constructor reports its frame: while the base is being constructed,
    // a virtual call cannot reach this class's override, and the layer does not exist yet.
    GeometryDidChange();
}

void KolviRenderingView::GeometryDidChange()
{
    if (!m_Layer)
        return;
    const uikit::Size size = Bounds().size;
    m_Layer->SetBounds(size.width, size.height);
    m_Layer->SetContentsScale(ContentScaleFactor());
}

void RepaintFrameWithoutPresent(KolviViewSurfaceHost& host)
{
    ShellState& state = GetShellState();
    // Holds only for the frame rendered inside this call. Afterwards the flag is set to false
    // rather than to its former value, so such calls must not be nested.
    state.suppressPresent = true;
    if (!Engine().isPaused())
        host.repaintFrame();
    state.suppressPresent = false;
}

std::shared_ptr<KolviView> KolviView::initFromMainScreen()
{
    uikit::Screen& screen = uikit::Screen::Main();
    return initWithFrame(screen.Bounds(), ScreenScaleFactor(screen));
}

std::shared_ptr<KolviView> KolviView::initWithFrame(uikit::Rect frame, double scale)
{
    return std::make_shared<KolviView>(frame, scale);
}

KolviView::KolviView(uikit::Rect frame, double scale) : KolviRenderingView(frame)
{
    initImpl(frame, scale);
}

void KolviView::initImpl(uikit::Rect frame, double scale)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    // Has to precede onUpdateSurfaceSize, which reads the scale back from the view to compute
    // pixels.
    SetContentScaleFactor(scale);
    SetIsAccessibilityElement(true);
    SetAccessibilityTraits(uikit::kAccessibilityTraitAllowsDirectInteraction);
    // Also records the initial size, so a first layout at the same size does not mark the surface
    // for a rebuild.
    onUpdateSurfaceSize(frame.size);
}

void KolviView::onUpdateSurfaceSize(uikit::Size size)
{
    _surfaceSize = size;
    const double scale = ContentScaleFactor();
    // The orientation goes in as a proposal and is replaced by the engine's answer, which the next
    // report then starts from.
    _curOrientation = AppSetScreenSize(PixelsOf(size.width, scale), PixelsOf(size.height, scale), _curOrientation);
}

void KolviView::LayoutSubviews()
{
    const uikit::Size boundsSize = Bounds().size;
    // Must be compared before onUpdateSurfaceSize overwrites the recorded size. The mark is only
    // ever set here, so going back to the old size before a rebuild does not cancel it.
    if (_surfaceSize != boundsSize)
        _recreateView = true;
    // Reported even when the size is unchanged, since the scale or the orientation may have
    // changed. Listeners run afterwards and so find the new values.
    onUpdateSurfaceSize(boundsSize);
    // A copy: a listener may change the subviews.
    const auto subviews = Subviews();
    for (const auto& subview : subviews)
        if (auto* listener = dynamic_cast<KolviViewLayoutListener*>(subview.get()))
            listener->onKolviUpdateViewLayout();
    KolviRenderingView::LayoutSubviews();
}

void KolviView::willRotateToOrientation(int32_t to, int32_t from)
{
    const uikit::InterfaceOrientation clampedTo = ClampOrientation(AsOrientation(to));
    const uikit::InterfaceOrientation clampedFrom = ClampOrientation(AsOrientation(from));
    if (clampedFrom == uikit::InterfaceOrientation::Unknown)
    {
        _curOrientation = int32_t(clampedTo);
        return;
    }
    // The content is turned by the same rotation as the interface instead of being set to the
    // target, so content that stands differently from the interface turns from where it is. The
    // engine learns of the result at the next onUpdateSurfaceSize.
    const uikit::AffineTransform rotation = TransformBetweenOrientations(clampedFrom, clampedTo);
    _curOrientation = int32_t(OrientationAfterTransform(AsOrientation(_curOrientation), rotation));
}

void KolviView::didRotate()
{
    // A half turn keeps the bounds, so no layout pass marks a size change and there is nothing to
    // rebuild.
    if (!_recreateView)
        return;
    recreateGLESSurface();
    // The rebuild already rendered a frame with presenting suppressed; by now the flag is clear
    // again, so this one is not held back by it.
    if (GetShellState().engineStarted && !Engine().isPaused() && m_SurfaceHost)
        m_SurfaceHost->repaintFrame();
}

RenderingSurfaceParams KolviView::requestedSurfaceParams() const
{
    RenderingSurfaceParams params{};
    AppRequestedRenderingSize(&params.renderWidth, &params.renderHeight);
    params.sampleCount = AppMSAASampleCount(0);
    params.srgbColor = AppUseSRGB() ? 1 : 0;
    params.noDepthStencil = AppDisableDepthAndStencil() ? 1 : 0;
    params.useVideoTextureCache = 0;
    return params;
}

void KolviView::recreateGLESSurfaceIfNeeded()
{
    const RenderingSurfaceParams wanted = requestedSurfaceParams();
    // With no host or no main surface, the comparison below counts as changed.
    const KolviDisplaySurfaceBase* surface = m_SurfaceHost ? m_SurfaceHost->mainSurface() : nullptr;
    // The sample count only matters where multisampled surfaces can be built.
    const bool unchanged = surface && int64_t(surface->renderWidth) == wanted.renderWidth &&
                           int64_t(surface->renderHeight) == wanted.renderHeight &&
                           bool(surface->noDepthStencil) == bool(wanted.noDepthStencil) &&
                           (!GetShellState().msaaSupported || surface->sampleCount == wanted.sampleCount) &&
                           bool(surface->srgbColor) == bool(wanted.srgbColor);
    // A changed setting is enough by itself: a 750x1334 surface is rebuilt when the engine asks
    // for 375x667, though the view kept its size.
    if (!_recreateView && unchanged)
        return;
    recreateGLESSurface();
}

void KolviView::recreateGLESSurface()
{
    ShellState& state = GetShellState();
    if (state.gfxReady && m_SurfaceHost)
    {
        RenderingSurfaceParams params = requestedSurfaceParams();
        // The parameters go out by address before the surface is built, so whatever the receiver
        // alters in them is what recreateMainSurface uses.
        SendBeforeMainDisplaySurfaceRecreate(m_SurfaceHost->renderDelegate(), &params);
        m_SurfaceHost->recreateMainSurface(params);
        SendAfterMainDisplaySurfaceRecreate(m_SurfaceHost->renderDelegate());
        // The new surface gets a frame without presenting it.
        if (state.engineStarted)
            RepaintFrameWithoutPresent(*m_SurfaceHost);
    }
    // Cleared last, so needsSurfaceRecreate keeps its earlier answer while the callbacks above
    // run.
    _recreateView = false;
}

void KolviView::TouchesBegan(const uikit::TouchSet& touches, const uikit::Event& event)
{
    ForwardTouches(&AppTouchesBegan, touches, event, *this);
}

void KolviView::TouchesMoved(const uikit::TouchSet& touches, const uikit::Event& event)
{
    ForwardTouches(&AppTouchesMoved, touches, event, *this);
}

void KolviView::TouchesEnded(const uikit::TouchSet& touches, const uikit::Event& event)
{
    ForwardTouches(&AppTouchesEnded, touches, event, *this);
}

void KolviView::TouchesCancelled(const uikit::TouchSet& touches, const uikit::Event& event)
{
    ForwardTouches(&AppTouchesCancelled, touches, event, *this);
}

AppTouch MakeAppTouch(const uikit::Touch& touch, const uikit::View& mainView)
{
    AppTouch out;
    // The record borrows the touch and its view as raw pointers and keeps neither alive.
    out.touch = &touch;
    out.view = touch.GetView();
    // The platform's phases are the engine's numbering: began, moved, stationary, ended, cancelled.
    out.phase = int32_t(touch.Phase());
    out.tapCount = touch.TapCount();
    out.timestamp = touch.Timestamp();
    // A touch without a view gets the main view's measurements in both places, while out.view
    // stays null.
    out.inOwnView = touch.GetView() ? MeasureTouch(touch, *touch.GetView()) : MeasureTouch(touch, mainView);
    out.inMainView = MeasureTouch(touch, mainView);
    // Every touch of this platform is a direct finger without a measured size or force.
    const OSVersionFlags& os = GetOSVersionFlags();
    // The type below is filled in on every system, but marked as reported only from 9.0 on.
    if (os.atLeast90)
        out.reported |= kAppTouchReportsType;
    if (os.atLeast80)
        out.reported |= kAppTouchReportsRadius;
    out.type = Touch::kDirect;
    return out;
}
