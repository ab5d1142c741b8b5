/*
 * Carries the platform's rotation, layout and appearance callbacks to the application controller
 * and to notification listeners. Constructing a controller fills a handler table shared by the
 * class with one of two rotation paths; the platform overrides look the handler up there, and the
 * handler does the shell's work before handing over to the platform's own method. Each rotation
 * has a first half that sets the global animation switch from the player setting and a second half
 * that turns it back on. On the size-transition path that second half runs as the coordinator's
 * completion.
 */
#include "Classes/UI/KolviViewControllerBaseiOS.h"

#include "Classes/KolviAppController.h"
#include "Classes/ShellAssert.h"
#include "Classes/ShellState.h"
#include "Classes/UI/OrientationSupport.h"
#include "Host/UIKit/Bundle.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/Window.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/PlatformQueries.h"

namespace
{
// Animations follow the player setting while the system rotates the interface.
void SetRotationAnimations()
{
    // This switch is global to all views, so the handler that ends the rotation has to set it to
    // true again.
    uikit::View::SetAnimationsEnabled(AppUseOSAutorotation());
}

// Lays the controller's view out now.
void LayOutView(KolviViewControllerBase& controller)
{
    if (!controller.IsViewLoaded())
        return;
    const std::shared_ptr<uikit::View>& view = controller.GetView();
    // The view is marked first because LayoutIfNeeded does nothing for a view with no layout
    // pending.
    view->SetNeedsLayout();
    view->LayoutIfNeeded();
}

// Ties a notification name to the listener method that receives it. The methods are virtual, so
// calling through the member pointer reaches a listener's override.
struct ListenerHandler
{
    const char* name;
    void (KolviViewControllerListener::*handler)(const uikit::Notification&);
};

// Registration and removal both walk this table, so an entry added here is observed and released
// without further changes.
constexpr ListenerHandler kListenerHandlers[] = {
    {kKolviViewDidLayoutSubviews, &KolviViewControllerListener::viewDidLayoutSubviews},
    {kKolviViewDidDisappear, &KolviViewControllerListener::viewDidDisappear},
    {kKolviViewWillDisappear, &KolviViewControllerListener::viewWillDisappear},
    {kKolviViewDidAppear, &KolviViewControllerListener::viewDidAppear},
    {kKolviViewWillAppear, &KolviViewControllerListener::viewWillAppear},
    {kKolviInterfaceWillChangeOrientation, &KolviViewControllerListener::interfaceWillChangeOrientation},
    {kKolviInterfaceDidChangeOrientation, &KolviViewControllerListener::interfaceDidChangeOrientation},
};
} // namespace

// Each branch assigns a whole new record, so no handler of an earlier installation survives on the
// other path. Without a size-transition handler the will/did pair is installed even on 8.0 and
// later.
void InstallRotationHandlers(RotationHandlers& classHandlers, RotationHandlers::WillRotate willRotate,
                             RotationHandlers::DidRotate didRotate,
                             RotationHandlers::WillTransitionToSize willTransitionToSize)
{
    // One path per class: the system calls only one of them.
    if (willTransitionToSize && GetOSVersionFlags().atLeast80)
        classHandlers = RotationHandlers{nullptr, nullptr, willTransitionToSize};
    else
        classHandlers = RotationHandlers{willRotate, didRotate, nullptr};
}

StatusBarSettings ReadStatusBarSettings(const uikit::PropertyList* info)
{
    StatusBarSettings settings;
    if (!info)
        return settings;
    // The bar is shown only when the key is present and false; a missing list leads to the same
    // hidden default through the early return.
    settings.hidden = info->GetBool(uikit::InfoKey::kStatusBarHidden).value_or(true);
    const std::string style = info->GetString(uikit::InfoKey::kStatusBarStyle).value_or("");
    // The names are compared exactly, so a different spelling or letter case gives 0.
    settings.style = style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    return settings;
}

const StatusBarSettings& GetStatusBarSettings()
{
    // The initializer runs on the first call only, and the settings copy what they need from the
    // property list.
    static const StatusBarSettings settings = [] {
        const uikit::Bundle* bundle = uikit::Bundle::Main();
        return ReadStatusBarSettings(bundle ? &bundle->InfoDictionary() : nullptr);
    }();
    return settings;
}

KolviViewControllerBase::KolviViewControllerBase()
{
    // Names the base table directly: inside this constructor a call to classRotationHandlers would
    // not reach a subclass's override.
    InstallRotationHandlers(BaseRotationHandlers(), &ViewControllerWillRotate, &ViewControllerDidRotate,
                            &ViewControllerWillTransitionToSize);
}

RotationHandlers& KolviViewControllerBase::BaseRotationHandlers()
{
    // A function-local static exists from its first use on, so a controller can be made at any
    // time without depending on initialization order.
    static RotationHandlers handlers;
    return handlers;
}

bool KolviViewControllerBase::PrefersStatusBarHidden() const
{
    return GetStatusBarSettings().hidden;
}

int32_t KolviViewControllerBase::PreferredStatusBarStyle() const
{
    return GetStatusBarSettings().style;
}

void KolviViewControllerBase::ViewDidLayoutSubviews()
{
    // The platform's part runs before the notification, here and in the four appearance methods
    // below, so observers find it already done.
    uikit::ViewController::ViewDidLayoutSubviews();
    PostRootControllerNotification(kKolviViewDidLayoutSubviews);
}

void KolviViewControllerBase::ViewDidDisappear(bool animated)
{
    uikit::ViewController::ViewDidDisappear(animated);
    PostRootControllerNotification(kKolviViewDidDisappear);
}

void KolviViewControllerBase::ViewWillDisappear(bool animated)
{
    uikit::ViewController::ViewWillDisappear(animated);
    PostRootControllerNotification(kKolviViewWillDisappear);
}

void KolviViewControllerBase::ViewDidAppear(bool animated)
{
    uikit::ViewController::ViewDidAppear(animated);
    PostRootControllerNotification(kKolviViewDidAppear);
}

void KolviViewControllerBase::ViewWillAppear(bool animated)
{
    uikit::ViewController::ViewWillAppear(animated);
    PostRootControllerNotification(kKolviViewWillAppear);
}

void KolviViewControllerBase::WillRotateToInterfaceOrientation(uikit::InterfaceOrientation to, double duration)
{
    // An empty slot means the class uses the other path. With the base table on 8.0 or later this
    // slot is null, so a call here does the platform's part and nothing of the shell's.
    if (RotationHandlers::WillRotate handler = classRotationHandlers().willRotate)
        handler(*this, to, duration);
    else
        platformWillRotate(to, duration);
}

void KolviViewControllerBase::DidRotateFromInterfaceOrientation(uikit::InterfaceOrientation from)
{
    if (RotationHandlers::DidRotate handler = classRotationHandlers().didRotate)
        handler(*this, from);
    else
        platformDidRotate(from);
}

void KolviViewControllerBase::ViewWillTransitionToSize(uikit::Size size, uikit::TransitionCoordinator& coordinator)
{
    // Passed on as a pointer because the handlers also accept a transition without a coordinator.
    if (RotationHandlers::WillTransitionToSize handler = classRotationHandlers().willTransitionToSize)
        handler(*this, size, &coordinator);
    else
        platformWillTransitionToSize(size, &coordinator);
}

void KolviViewControllerBase::platformWillRotate(uikit::InterfaceOrientation to, double duration)
{
    // The qualified name is essential: a virtual call would enter the override again, which runs
    // the installed handler, which ends here, without end.
    uikit::ViewController::WillRotateToInterfaceOrientation(to, duration);
}

void KolviViewControllerBase::platformDidRotate(uikit::InterfaceOrientation from)
{
    uikit::ViewController::DidRotateFromInterfaceOrientation(from);
}

void KolviViewControllerBase::platformWillTransitionToSize(uikit::Size size, uikit::TransitionCoordinator* coordinator)
{
    // The platform's method takes a reference, so a null coordinator cannot be handed on.
    if (coordinator)
        uikit::ViewController::ViewWillTransitionToSize(size, *coordinator);
}

uikit::InterfaceOrientationMask KolviDefaultViewController::SupportedInterfaceOrientations() const
{
    SHELL_ASSERT(AppAutorotationEnabled(), "[KolviDefaultViewController supportedInterfaceOrientations]",
                 "KolviDefaultViewController should be used only if kolvi is set to autorotate");
    uikit::InterfaceOrientationMask mask = 0;
    // Orientation n sets bit n. With 1 and 3 enabled the mask is 2 | 8 = 10, and with none enabled
    // it is 0.
    for (int32_t orientation = 1; orientation <= 4; ++orientation)
        if (AppOrientationEnabled(orientation))
            mask |= 1u << orientation;
    return mask;
}

uikit::InterfaceOrientationMask KolviLockedViewController::SupportedInterfaceOrientations() const
{
    // A single bit in the same layout as above: orientation 3 gives 8.
    return 1u << int32_t(m_Orientation);
}

void KolviLockedViewController::ViewWillAppear(bool animated)
{
    // Done before the base method posts its notification, so observers already find the
    // application on the locked orientation.
    if (KolviAppController* app = KolviAppController::Shared())
        app->updateAppOrientation(int32_t(m_Orientation));
    KolviViewControllerBase::ViewWillAppear(animated);
}

void ViewControllerWillRotate(KolviViewControllerBase& controller, uikit::InterfaceOrientation to, double duration)
{
    // Set before the application is told, so whatever it changes in its views follows the player
    // setting.
    SetRotationAnimations();
    if (KolviAppController* app = KolviAppController::Shared())
        app->interfaceWillChangeOrientationTo(int32_t(to));
    PostRootControllerNotification(kKolviInterfaceWillChangeOrientation);
    controller.platformWillRotate(to, duration);
}

void ViewControllerDidRotate(KolviViewControllerBase& controller, uikit::InterfaceOrientation from)
{
    // Layout is forced first, so that a KolviView laid out by it has recorded its new size before
    // the application hears that the rotation is over.
    LayOutView(controller);
    if (KolviAppController* app = KolviAppController::Shared())
        app->interfaceDidChangeOrientationFrom(int32_t(from));
    // Turned back on only after the application has done its part, but before observers and the
    // platform run.
    uikit::View::SetAnimationsEnabled(true);
    PostRootControllerNotification(kKolviInterfaceDidChangeOrientation);
    controller.platformDidRotate(from);
}

void ViewControllerWillTransitionToSize(KolviViewControllerBase& controller, uikit::Size size,
                                        uikit::TransitionCoordinator* coordinator)
{
    // Read before the rotation takes effect, because the completion below still needs the
    // orientation it started from.
    const uikit::InterfaceOrientation from = ControllerOrientation(controller);
    const uikit::AffineTransform rotation =
        coordinator ? coordinator->TargetTransform() : uikit::AffineTransform{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const uikit::InterfaceOrientation target = ClampOrientation(OrientationAfterTransform(from, rotation));
    // An orientation outside the controller's mask ends the handler before the animation switch is
    // touched or the application told, so there is nothing to undo.
    if (!uikit::MaskAllows(controller.SupportedInterfaceOrientations(), target))
        return;
    SetRotationAnimations();
    if (KolviAppController* app = KolviAppController::Shared())
        app->interfaceWillChangeOrientationTo(int32_t(target));
    if (coordinator)
    {
        // The coordinator runs its completions before the rotation it belongs to returns, while
        // the window still holds the controller.
        KolviViewControllerBase* rotating = &controller;
        // The completion repeats the steps of ViewControllerDidRotate in the same order: layout,
        // application, animations. It captures the controller's address and the old orientation by
        // value, since this function's locals are gone when it runs later.
        coordinator->OnCompletion([rotating, from] {
            LayOutView(*rotating);
            if (KolviAppController* app = KolviAppController::Shared())
                app->interfaceDidChangeOrientationFrom(int32_t(from));
            uikit::View::SetAnimationsEnabled(true);
        });
    }
    // Comes after the completion is registered, so the second half is in place before the platform
    // handles the transition.
    controller.platformWillTransitionToSize(size, coordinator);
}

void RegisterViewControllerListener(KolviViewControllerListener* listener)
{
    if (!listener)
        return;
    // Each observer captures the bare listener pointer and does not keep the object alive, so a
    // listener has to be unregistered before it is destroyed.
    for (const ListenerHandler& entry : kListenerHandlers)
        uikit::NotificationCenter::Default().AddObserver(
            listener, entry.name, nullptr,
            [listener, handler = entry.handler](const uikit::Notification& notification) { (listener->*handler)(notification); });
}

void UnregisterViewControllerListener(KolviViewControllerListener* listener)
{
    // Observers are found by listener and name. Both functions take the same base pointer type, so
    // the address matches even for an object with several bases.
    for (const ListenerHandler& entry : kListenerHandlers)
        uikit::NotificationCenter::Default().RemoveObserver(listener, entry.name);
}

extern "C" void ShellAttemptAutorotation()
{
    // Only an autorotating engine rotates to the device: until the next repaint switches to a
    // locked controller, the autorotating root must not be asked for its orientations (it
    // asserts that the engine autorotates).
    if (!AppAutorotationEnabled())
        return;
    // The device orientation is read at the time of the call; without a key window the request is
    // dropped, not kept for later.
    if (uikit::Window* window = uikit::Window::KeyWindow())
        window->RotateToInterfaceOrientation(uikit::Device::Current().orientation);
}
