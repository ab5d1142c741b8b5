// The application delegate's view handling: the user interface at launch, the game view once the
// engine has started, the root view controller for the orientation the engine asks for, and the
// main view's content orientation through every rotation.
#include "Classes/KolviAppController.h"

#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/ShellAssert.h"
#include "Classes/ShellState.h"
#include "Classes/UI/KolviView.h"
#include "Classes/UI/KolviViewControllerBaseiOS.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Host/UIKit/Bundle.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/Window.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/SurfaceEntryPoints.h"

namespace
{
// The main view's surface is the main display's.
class MainDisplaySurfaceHost final : public KolviViewSurfaceHost
{
public:
    // Null means there is no main display or it has no surface yet, so callers check before use.
    const KolviDisplaySurfaceBase* mainSurface() const override
    {
        const DisplayConnection* display = DisplayManager::Instance().mainDisplay();
        return display ? display->surface() : nullptr;
    }
    void recreateMainSurface(const RenderingSurfaceParams& params) override
    {
        // Without a main display the request is dropped and the engine hears nothing.
        DisplayConnection* display = DisplayManager::Instance().mainDisplay();
        if (!display)
            return;
        display->recreateSurface(params);
        // The surface is asked for again after the recreation, not held across it, so the engine
        // is given the buffers that exist now.
        if (KolviDisplaySurfaceBase* surface = display->surface())
            AppSurfaceRecreated(surface->renderColorBuffer, surface->renderDepthBuffer);
    }
    RenderPluginDelegate* renderDelegate() const override
    {
        const KolviAppController* app = KolviAppController::Shared();
        // The bare pointer is borrowed: the delegate keeps the ownership, and without a running
        // delegate there is no render delegate either.
        return app ? app->renderDelegate().get() : nullptr;
    }
    void repaintFrame() override { RepaintFrame(); }
};

MainDisplaySurfaceHost& GetMainDisplaySurfaceHost()
{
    // The view holds only a bare pointer to this host. As a function static it is made on first
    // use and lasts until the process exits, so that pointer stays valid.
    static MainDisplaySurfaceHost host;
    return host;
}

// The engine's value is brought into the four interface orientations before it picks a locked
// controller; a request of 7, for one, comes out as 1, portrait.
int32_t ClampedOrientation(int32_t orientation)
{
    return int32_t(ClampOrientation(static_cast<uikit::InterfaceOrientation>(orientation)));
}
} // namespace

std::shared_ptr<KolviView> KolviAppController::createKolviView()
{
    std::shared_ptr<KolviView> view = KolviView::initFromMainScreen();
    view->setSurfaceHost(&GetMainDisplaySurfaceHost());
    return view;
}

std::shared_ptr<KolviViewControllerBase> KolviAppController::createAutorotatingKolviViewController()
{
    return std::make_shared<KolviDefaultViewController>();
}

// Makes a new controller on each call; createRootViewControllerForOrientation does the caching.
// The values follow UIKit: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left.
// Anything else raises the assertion and gives null.
std::shared_ptr<KolviViewControllerBase> KolviAppController::createKolviViewControllerForOrientation(int32_t orientation)
{
    switch (static_cast<uikit::InterfaceOrientation>(orientation))
    {
    case uikit::InterfaceOrientation::Portrait: return std::make_shared<KolviPortraitOnlyViewController>();
    case uikit::InterfaceOrientation::PortraitUpsideDown: return std::make_shared<KolviPortraitUpsideDownOnlyViewController>();
    case uikit::InterfaceOrientation::LandscapeRight: return std::make_shared<KolviLandscapeRightOnlyViewController>();
    case uikit::InterfaceOrientation::LandscapeLeft: return std::make_shared<KolviLandscapeLeftOnlyViewController>();
    default:
        SHELL_ASSERT(false, "[KolviAppController createKolviViewControllerForOrientation:]",
                     "bad UIInterfaceOrientation provided");
        return nullptr;
    }
}

std::shared_ptr<KolviViewControllerBase> KolviAppController::createRootViewControllerForOrientation(int32_t orientation)
{
    // Zero is the slot of the autorotating controller, not an orientation, so asking for it raises
    // the assertion. Other values out of range, such as 5, give null without one.
    SHELL_ASSERT(orientation != 0, "[KolviAppController createRootViewControllerForOrientation:]",
                 "Bad UIInterfaceOrientation provided");
    // Only the four interface orientations have a cached controller.
    if (orientation < 1 || orientation > 4)
        return nullptr;
    // A reference to the slot, so the assignment below fills the cache and a later request for the
    // same orientation gets the same controller.
    std::shared_ptr<KolviViewControllerBase>& controller = _viewControllerForOrientation[size_t(orientation)];
    if (!controller)
        controller = createKolviViewControllerForOrientation(orientation);
    return controller;
}

std::shared_ptr<KolviViewControllerBase> KolviAppController::createRootViewController()
{
    // Slot 0 of the cache holds the autorotating controller, slots 1 to 4 the locked ones. A
    // controller is made on its first use and then kept, which lets other methods recognise the
    // autorotating root by comparing it with slot 0.
    std::shared_ptr<KolviViewControllerBase> controller;
    if (AppAutorotationEnabled())
    {
        if (!_viewControllerForOrientation[0])
            _viewControllerForOrientation[0] = createAutorotatingKolviViewController();
        controller = _viewControllerForOrientation[0];
    }
    else
        controller = createRootViewControllerForOrientation(ClampedOrientation(AppRequestedOrientation()));

    // Zero means no orientation has been set so far. Only then is it taken from the new
    // controller; later calls must not overwrite the orientation the interface already has.
    if (_curOrientation == 0 && controller)
        updateAppOrientation(int32_t(ControllerOrientation(*controller)));
    return controller;
}

// Works on _rootController, not on the parameter, so the caller must store the controller first.
// Without one the view is still prepared and becomes _rootView, and the controller steps are
// skipped.
void KolviAppController::willStartWithViewController(const std::shared_ptr<uikit::ViewController>& /*controller*/)
{
    _kolviView->SetContentScaleFactor(ScreenScaleFactor(uikit::Screen::Main()));
    _kolviView->SetAutoresizingMask(uikit::kAutoresizingFlexibleWidth | uikit::kAutoresizingFlexibleHeight);
    _rootView = _kolviView;
    if (!_rootController)
        return;
    _rootController->SetView(_rootView);
    _rootController->SetWantsFullScreenLayout(true);
}

void KolviAppController::willTransitionToViewController(const std::shared_ptr<uikit::ViewController>& toController,
                                                        const std::shared_ptr<uikit::ViewController>& fromController)
{
    // A view belongs to one controller at a time, so the old one lets go of it before the new one
    // takes it. The old controller may be null, the new one may not.
    if (fromController)
        fromController->SetView(nullptr);
    toController->SetView(_rootView);
}

void KolviAppController::transitionToViewController(const std::shared_ptr<uikit::ViewController>& controller)
{
    // A null controller leaves the current root in place.
    if (!controller)
        return;
    // Must run before the assignment below, while _rootController still names the controller that
    // gives up the view.
    willTransitionToViewController(controller, _rootController);
    _rootController = controller;
    _window->SetRootViewController(controller);
    // The layout is done at once, so the view has its new geometry when this method returns.
    _rootView->SetNeedsLayout();
    _rootView->LayoutIfNeeded();
}

// The main view follows once it exists (a controller may appear before the launch made it).
void KolviAppController::interfaceWillChangeOrientationTo(int32_t orientation)
{
    // Read before it is overwritten, because the view needs both the old and the new orientation.
    const int32_t oldOrientation = int32_t(_curOrientation);
    _curOrientation = orientation;
    if (_kolviView)
        _kolviView->willRotateToOrientation(orientation, oldOrientation);
}

void KolviAppController::interfaceDidChangeOrientationFrom(int32_t /*orientation*/)
{
    if (_kolviView)
        _kolviView->didRotate();
}

void KolviAppController::updateAppOrientation(int32_t orientation)
{
    _curOrientation = orientation;
    if (!_kolviView)
        return;
    // Not a rotation: the content takes the orientation directly.
    _kolviView->willRotateToOrientation(orientation, 0);
    _kolviView->didRotate();
}

void KolviAppController::orientInterface(int32_t orientation)
{
    // With a locked root, a request for the current orientation has nothing to change. With the
    // autorotating root it still has to swap controllers: at orientation 1, a request for 1
    // installs the portrait controller.
    const bool autorotatingRoot = _rootController && _rootController == _viewControllerForOrientation[0];
    if (orientation == _curOrientation && !autorotatingRoot)
        return;
    // Only the four interface orientations can be locked to.
    if (orientation < 1 || orientation > 4)
        return;
    if (GetShellState().engineStarted)
        AppPrepareOrientationChange();

    // The swap sits between the two change calls, so _curOrientation already has the new value
    // when the new controller takes the view. The first call overwrites the old value, hence the
    // copy.
    const int32_t oldOrientation = int32_t(_curOrientation);
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(oldOrientation);
    if (uikit::Application* application = uikit::Application::Shared())
        application->SetStatusBarOrientation(static_cast<uikit::InterfaceOrientation>(orientation));
}

void KolviAppController::checkOrientationRequest()
{
    if (AppAutorotationEnabled())
    {
        // Nothing happens while the autorotating controller is already the root. Coming from a
        // locked one, it must be the root before a rotation is attempted.
        if (!_rootController || _rootController != _viewControllerForOrientation[0])
        {
            transitionToViewController(createRootViewController());
            ShellAttemptAutorotation();
        }
    }
    else
        orientKolvi(ClampedOrientation(AppRequestedOrientation()));
}

std::shared_ptr<uikit::View> KolviAppController::createSnapshotView()
{
    if (!GetOSVersionFlags().atLeast80 || !_rootView)
        return nullptr;
    return _rootView->SnapshotView(true);
}

uikit::ViewController* KolviAppController::topMostController() const
{
    // Follows the chain of presented controllers to its end. The result is null without a window
    // or root controller, and the caller does not own it.
    uikit::ViewController* controller = _window ? _window->RootViewController() : nullptr;
    while (controller && controller->PresentedViewController())
        controller = controller->PresentedViewController();
    return controller;
}

void KolviAppController::createUI()
{
    constexpr const char* kMethod = "[KolviAppController createUI]";
    SHELL_ASSERT(_kolviView != nullptr, kMethod, "_kolviView should be inited at this point");
    SHELL_ASSERT(_window != nullptr, kMethod, "_window should be inited at this point");
    // The assertions only report; this check is what keeps the code below from using a null view
    // or window.
    if (!_kolviView || !_window)
        return;

    // Stored first, because the next call hands the view to _rootController.
    _rootController = createRootViewController();
    willStartWithViewController(_rootController);

    SHELL_ASSERT(_rootView != nullptr, kMethod, "_rootView  should be inited at this point");
    SHELL_ASSERT(_rootController != nullptr, kMethod, "_rootController should be inited at this point");
    if (!_rootView || !_rootController)
        return;

    _window->MakeKeyAndVisible();
    // Animations stay off from here until showGameUI has drawn the first frames.
    uikit::View::SetAnimationsEnabled(false);

    ShowSplashScreen(_window.get());
    const uikit::Bundle* bundle = uikit::Bundle::Main();
    // A missing bundle and a missing key both give -1, which shows no spinner.
    const int64_t style =
        bundle ? bundle->InfoDictionary().GetInteger(uikit::InfoKey::kLoadingActivityIndicatorStyle).value_or(-1) : -1;
    ShowActivityIndicator(SplashScreen::Instance(), int32_t(style));
}

// Needs a completed createUI: the view, window and root controller are used without checks.
void KolviAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();

    _kolviView->recreateGLESSurface();

    _window->AddSubview(_rootView);
    _window->SetRootViewController(_rootController);
    _window->BringSubviewToFront(_rootView.get());

    // Set before the first frames are drawn; from now on orientInterface also calls
    // AppPrepareOrientationChange.
    GetShellState().engineStarted = true;
    // One frame is drawn without being presented, then a normal repaint follows. Animations come
    // back only after both.
    RepaintFrameWithoutPresent(GetMainDisplaySurfaceHost());
    repaint();
    uikit::View::SetAnimationsEnabled(true);
}
