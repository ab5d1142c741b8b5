#pragma once
// The shell's view controllers: one that autorotates among the orientations the engine allows,
// and four locked to one interface orientation each. Rotations reach the application delegate
// through the rotation handlers installed on the base class (the will/did-rotate path before
// system 8.0, the size-transition path from it on); appearance and layout changes are posted as
// notifications with the root view controller as object. Main thread only.
#include <cstdint>
#include <string>

#include "Host/UIKit/NotificationCenter.h"
#include "Host/UIKit/ViewController.h"

namespace uikit
{
class PropertyList;
}

class KolviViewControllerBase;

// Rotation handlers of a controller class; each ends by calling the platform's own handler.
struct RotationHandlers
{
    using WillRotate = void (*)(KolviViewControllerBase& controller, uikit::InterfaceOrientation to, double duration);
    using DidRotate = void (*)(KolviViewControllerBase& controller, uikit::InterfaceOrientation from);
    // A null coordinator stands for a transition without one.
    using WillTransitionToSize = void (*)(KolviViewControllerBase& controller, uikit::Size size,
                                          uikit::TransitionCoordinator* coordinator);
    WillRotate willRotate = nullptr;
    DidRotate didRotate = nullptr;
    WillTransitionToSize willTransitionToSize = nullptr;
};

// Installs a class's rotation handlers: the size-transition handler when one is given and the
// system is at least 8.0, else the will- and did-rotate handlers. Installing again replaces.
void InstallRotationHandlers(RotationHandlers& classHandlers, RotationHandlers::WillRotate willRotate,
                             RotationHandlers::DidRotate didRotate,
                             RotationHandlers::WillTransitionToSize willTransitionToSize);

// The status bar as the application's property list asks for it.
struct StatusBarSettings
{
    // "UIStatusBarHidden"; hidden when the key is absent.
    bool hidden = true;
    // "UIStatusBarStyle": 1 for the black styles, else 0.
    int32_t style = 0;
};
StatusBarSettings ReadStatusBarSettings(const uikit::PropertyList* info);
// Of the main bundle, read once and kept for the process.
const StatusBarSettings& GetStatusBarSettings();

// Notification names, in the order of the listener's handlers.
inline constexpr const char* kKolviViewDidLayoutSubviews = "kKolviViewDidLayoutSubviews";
inline constexpr const char* kKolviViewDidDisappear = "kKolviViewDidDisappear";
inline constexpr const char* kKolviViewWillDisappear = "kKolviViewWillDisappear";
inline constexpr const char* kKolviViewDidAppear = "kKolviViewDidAppear";
inline constexpr const char* kKolviViewWillAppear = "kKolviViewWillAppear";
inline constexpr const char* kKolviInterfaceWillChangeOrientation = "kKolviInterfaceWillChangeOrientation";
inline constexpr const char* kKolviInterfaceDidChangeOrientation = "kKolviInterfaceDidChangeOrientation";

class KolviViewControllerBase : public uikit::ViewController
{
public:
    // Installs the base class's rotation handlers (again on every creation, which changes nothing).
    KolviViewControllerBase();

    bool ShouldAutorotate() const override { return true; }
    bool PrefersStatusBarHidden() const override;
    int32_t PreferredStatusBarStyle() const override;

    void ViewDidLayoutSubviews() override;
    void ViewDidDisappear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillAppear(bool animated) override;

    // Dispatch to the class's installed rotation handlers.
    void WillRotateToInterfaceOrientation(uikit::InterfaceOrientation to, double duration) override;
    void DidRotateFromInterfaceOrientation(uikit::InterfaceOrientation from) override;
    void ViewWillTransitionToSize(uikit::Size size, uikit::TransitionCoordinator& coordinator) override;

    // The platform's own rotation handlers, which the installed ones end with.
    void platformWillRotate(uikit::InterfaceOrientation to, double duration);
    void platformDidRotate(uikit::InterfaceOrientation from);
    void platformWillTransitionToSize(uikit::Size size, uikit::TransitionCoordinator* coordinator);

    // The handlers installed on KolviViewControllerBase.
    static RotationHandlers& BaseRotationHandlers();

protected:
    // The handler table of the controller's class; a subclass with handlers of its own answers its own.
    virtual RotationHandlers& classRotationHandlers() const { return BaseRotationHandlers(); }
};

// Autorotates among the orientations the engine enables; only for an autorotating engine.
class KolviDefaultViewController : public KolviViewControllerBase
{
public:
    uikit::InterfaceOrientationMask SupportedInterfaceOrientations() const override;
};

// A controller locked to one interface orientation; when it appears the application's
// orientation is updated to it.
class KolviLockedViewController : public KolviViewControllerBase
{
public:
    explicit KolviLockedViewController(uikit::InterfaceOrientation orientation) : m_Orientation(orientation) {}
    uikit::InterfaceOrientationMask SupportedInterfaceOrientations() const override;
    void ViewWillAppear(bool animated) override;
    uikit::InterfaceOrientation lockedOrientation() const { return m_Orientation; }

private:
    uikit::InterfaceOrientation m_Orientation;
};

class KolviPortraitOnlyViewController : public KolviLockedViewController
{
public:
    KolviPortraitOnlyViewController() : KolviLockedViewController(uikit::InterfaceOrientation::Portrait) {}
};

class KolviPortraitUpsideDownOnlyViewController : public KolviLockedViewController
{
public:
    KolviPortraitUpsideDownOnlyViewController() : KolviLockedViewController(uikit::InterfaceOrientation::PortraitUpsideDown) {}
};

class KolviLandscapeLeftOnlyViewController : public KolviLockedViewController
{
public:
    KolviLandscapeLeftOnlyViewController() : KolviLockedViewController(uikit::InterfaceOrientation::LandscapeLeft) {}
};

class KolviLandscapeRightOnlyViewController : public KolviLockedViewController
{
public:
    KolviLandscapeRightOnlyViewController() : KolviLockedViewController(uikit::InterfaceOrientation::LandscapeRight) {}
};

// The view-controller notifications, each handler taking the notification. Handlers an object
// does not override do nothing.
class KolviViewControllerListener
{
public:
    virtual ~KolviViewControllerListener() = default;
    virtual void viewDidLayoutSubviews(const uikit::Notification&) {}
    virtual void viewDidDisappear(const uikit::Notification&) {}
    virtual void viewWillDisappear(const uikit::Notification&) {}
    virtual void viewDidAppear(const uikit::Notification&) {}
    virtual void viewWillAppear(const uikit::Notification&) {}
    virtual void interfaceWillChangeOrientation(const uikit::Notification&) {}
    virtual void interfaceDidChangeOrientation(const uikit::Notification&) {}
};

// Observes the seven notifications from any sender with the listener's handlers.
void RegisterViewControllerListener(KolviViewControllerListener* listener);
void UnregisterViewControllerListener(KolviViewControllerListener* listener);

// The installed handlers of KolviViewControllerBase.
void ViewControllerWillRotate(KolviViewControllerBase& controller, uikit::InterfaceOrientation to, double duration);
void ViewControllerDidRotate(KolviViewControllerBase& controller, uikit::InterfaceOrientation from);
void ViewControllerWillTransitionToSize(KolviViewControllerBase& controller, uikit::Size size,
                                        uikit::TransitionCoordinator* coordinator);

// Asks the key window to rotate to the device orientation while the engine autorotates (the
// screen manager calls it when the allowed orientations change).
extern "C" void ShellAttemptAutorotation();
