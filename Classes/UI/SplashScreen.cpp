/*
 * Chooses, shows and removes the splash screen and its activity spinner. ShowSplashScreen makes
 * the controller, whose create decides the settings once, builds the splash view and makes itself
 * the window's root. From then on the rotation handlers either swap the launch image, where images
 * follow the orientation, or turn the splash back to its fixed orientation. The splash, its
 * controller, the spinner and the settings are file-level state, so handlers and accessors look
 * them up there and must expect null once HideSplashScreen has run.
 */
#include "Classes/UI/SplashScreen.h"

#include <array>
#include <utility>

#include "Classes/ShellState.h"
#include "Classes/UI/OrientationSupport.h"
#include "Host/UIKit/Bundle.h"
#include "Host/UIKit/PropertyList.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/Window.h"

using uikit::InterfaceOrientation;

namespace
{
// These owners are null while nothing is shown. The settings have no such state and keep their
// last values after the splash is hidden.
std::shared_ptr<SplashScreen> g_Splash;
std::shared_ptr<SplashScreenController> g_Controller;
std::shared_ptr<ActivityIndicator> g_Indicator;
SplashSettings g_Settings;

// The phone screens with launch images of their own, by the length of a side in points; 0 for
// any other screen.
int32_t PhoneScreenClass(uikit::Size size)
{
    // Either side may match, so 320 x 568 and 568 x 320 both give 568, whichever way the device is
    // held. A 320 x 480 screen gives 0.
    for (const int32_t side : {568, 667, 736})
        if (size.width == side || size.height == side)
            return side;
    return 0;
}

// The name carries neither orientation nor scale, unlike the file names built below.
std::string LaunchImageAssetName(const SplashDevice& device)
{
    if (device.tablet)
        return "LaunchImage~iPad";
    switch (PhoneScreenClass(device.screenSize))
    {
    case 568: return "LaunchImage~568h";
    case 667: return "LaunchImage~667h";
    case 736: return "LaunchImage~736h";
    default: return "LaunchImage";
    }
}

// The order of the parts matters, as the result must match a resource name exactly. A 414 x 736
// phone at scale 3 with "-Portrait" gives "LaunchImage-800-Portrait-736h@3x"; a tablet at scale 2
// on 7.0 with "-Landscape" gives "LaunchImage-700-Landscape@2x~ipad".
std::string LaunchImageFileName(const SplashDevice& device, std::string_view orientationSuffix)
{
    const double scale = device.screenScale;
    std::string name = "LaunchImage";
    if (device.tablet)
    {
        // Tablet images go up to scale 2.
        name += device.atLeast70 ? "-700" : "";
        name += orientationSuffix;
        name += scale <= 1.0 ? "" : "@2x";
        return name + "~ipad";
    }
    const int32_t screenClass = PhoneScreenClass(device.screenSize);
    // These two screens take "-800" whatever the version flags say; the flag for 7.0 matters for
    // the other sizes.
    const bool since80Screen = screenClass == 667 || screenClass == 736;
    name += since80Screen ? "-800" : device.atLeast70 ? "-700" : "";
    name += orientationSuffix;
    if (screenClass != 0)
        name += "-" + std::to_string(screenClass) + "h";
    // Phone images go up to scale 3, except the 667-point screen's, which stop at 2.
    if (scale > 1.0)
        name += scale <= 2.0 || screenClass == 667 ? "@2x" : "@3x";
    return name;
}

// Points into the main bundle's own dictionary, so the caller does not own it. Null without a main
// bundle, which MakeSplashSettings accepts.
const uikit::PropertyList* MainInfoDictionary()
{
    const uikit::Bundle* bundle = uikit::Bundle::Main();
    return bundle ? &bundle->InfoDictionary() : nullptr;
}

// The orientation the splash is kept in where its images do not follow the device.
InterfaceOrientation FixedSplashOrientation()
{
    return g_Settings.landscapeOnlyLaunchScreen ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait;
}

// May be called without a splash: OrientView then gets a null view and returns.
void KeepSplashUpright(KolviViewControllerBase& controller)
{
    if (!g_Settings.orientationDependentImages)
        OrientView(controller, SplashScreen::Instance(), FixedSplashOrientation());
}

void UpdateSplashOrientation(InterfaceOrientation orientation)
{
    if (g_Settings.orientationDependentImages && SplashScreen::Instance())
        SplashScreen::Instance()->updateOrientation(orientation);
}

// The splash controller's rotation handlers.
RotationHandlers& SplashRotationHandlers()
{
    // One set shared by every splash controller: the constructor fills it and
    // classRotationHandlers hands it out.
    static RotationHandlers handlers;
    return handlers;
}

void SplashWillRotate(KolviViewControllerBase& controller, InterfaceOrientation to, double duration)
{
    // The image is swapped before the platform's own handling runs. Requests for automatic
    // rotation arrive as 5 or more and are clamped to portrait.
    UpdateSplashOrientation(ClampOrientation(to));
    controller.platformWillRotate(to, duration);
}

void SplashDidRotate(KolviViewControllerBase& controller, InterfaceOrientation from)
{
    // Done after the turn because from version 8 on the transform is relative to the controller's
    // orientation, which has changed by now.
    KeepSplashUpright(controller);
    controller.platformDidRotate(from);
}

void SplashWillTransitionToSize(KolviViewControllerBase& controller, uikit::Size size,
                                uikit::TransitionCoordinator* coordinator)
{
    // Without a coordinator the turn is the identity, so the current orientation is kept.
    const uikit::AffineTransform turn = coordinator ? coordinator->TargetTransform() : uikit::AffineTransform{};
    // Works out the orientation ahead of the turn: portrait with a target transform of 90 degrees
    // gives landscape right.
    UpdateSplashOrientation(OrientationAfterTransform(ControllerOrientation(controller), turn));
    if (coordinator)
    {
        // The splash may be gone by the time the transition completes.
        coordinator->OnCompletion([] {
            // Looks up the controller of the moment instead of capturing the reference, which may
            // no longer be valid by then.
            if (SplashScreenController* splashController = SplashScreenController::Instance())
                KeepSplashUpright(*splashController);
        });
    }
    controller.platformWillTransitionToSize(size, coordinator);
}
} // namespace

SplashDevice SplashDevice::Current()
{
    const uikit::Screen& screen = uikit::Screen::Main();
    const OSVersionFlags& flags = GetOSVersionFlags();
    // Filled by position, so the order must follow the fields of SplashDevice; the two version
    // flags could be swapped without an error. Any idiom other than phone counts as a tablet.
    return {uikit::Device::Current().idiom != uikit::UserInterfaceIdiom::Phone, screen.Bounds().size, screen.Scale(),
            flags.atLeast70, flags.atLeast80};
}

uikit::InterfaceOrientationMask SplashSettings::supportedOrientations() const
{
    return (portrait ? uikit::kOrientationMaskPortrait : 0) |
           (portraitUpsideDown ? uikit::kOrientationMaskPortraitUpsideDown : 0) |
           (landscapeRight ? uikit::kOrientationMaskLandscapeRight : 0) |
           (landscapeLeft ? uikit::kOrientationMaskLandscapeLeft : 0);
}

SplashSettings MakeSplashSettings(const uikit::PropertyList* info, const SplashDevice& device)
{
    SplashSettings settings;
    settings.device = device;
    // The pointers lead into the local `settings`, so one loop can set the flag that belongs to a
    // name.
    const std::pair<const char*, bool*> flags[] = {
        {"UIInterfaceOrientationPortrait", &settings.portrait},
        {"UIInterfaceOrientationPortraitUpsideDown", &settings.portraitUpsideDown},
        {"UIInterfaceOrientationLandscapeRight", &settings.landscapeRight},
        {"UIInterfaceOrientationLandscapeLeft", &settings.landscapeLeft},
    };
    // No dictionary or no such array counts as an empty list, which leaves the four flags false.
    // Names not in the table are ignored and duplicates change nothing.
    const auto orientations = info ? info->GetArray(uikit::InfoKey::kSupportedInterfaceOrientations) : std::nullopt;
    for (const std::string& orientation : orientations.value_or(uikit::PropertyList::Array{}))
        for (const auto& [name, flag] : flags)
            *flag = *flag || orientation == name;

    settings.orientationDependentImages = device.tablet || PhoneScreenClass(device.screenSize) == 736;
    const auto storyboard = info ? info->GetString(uikit::InfoKey::kLaunchStoryboardName) : std::nullopt;
    // A missing storyboard name compares unequal. The name must be the one for this kind of
    // device, so a tablet does not accept "LaunchScreen-iPhone".
    settings.useLaunchScreenFile = device.atLeast80 && storyboard == LaunchScreenFileName(device);
    settings.landscapeOnlyLaunchScreen = settings.useLaunchScreenFile && !settings.anyPortrait();

    // One fixed picture cannot follow a turn, so the allowed orientations are narrowed. With
    // portrait and both landscapes declared on a 320 x 568 phone only portrait remains; with both
    // landscapes and the launch screen file, only landscape right.
    if (!settings.orientationDependentImages)
    {
        if (settings.anyPortrait())
            settings.landscapeRight = settings.landscapeLeft = false;
        // Has to follow the step above, which may already have cleared landscapeRight.
        if (settings.landscapeRight && settings.useLaunchScreenFile)
            settings.landscapeLeft = false;
    }
    return settings;
}

const char* LaunchScreenFileName(const SplashDevice& device)
{
    return device.tablet ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
}

std::string LaunchImageOrientationSuffix(const SplashSettings& settings, InterfaceOrientation orientation)
{
    if (!settings.orientationDependentImages)
        return {};
    const bool portraitOrientation =
        orientation == InterfaceOrientation::Portrait || orientation == InterfaceOrientation::PortraitUpsideDown;
    if (portraitOrientation && settings.anyPortrait())
        return "-Portrait";
    if (uikit::IsLandscape(orientation) && settings.anyLandscape())
        return "-Landscape";
    // Reached when the orientation is unknown or its kind is not allowed: landscape in a
    // portrait-only application gives "-Portrait".
    return settings.anyPortrait() ? "-Portrait" : "-Landscape";
}

LaunchImageName ChooseLaunchImage(const SplashDevice& device, std::string_view orientationSuffix,
                                  const std::function<bool(const std::string&)>& assetCatalogHas)
{
    // The catalog is asked from 7.0 on only. A hit ignores the orientation suffix, so the same
    // image then serves both orientations.
    if (device.atLeast70)
    {
        std::string assetName = LaunchImageAssetName(device);
        if (assetCatalogHas(assetName))
            return {std::move(assetName), true};
    }
    return {LaunchImageFileName(device, orientationSuffix), false};
}

std::string AssetCatalogImagePath(const uikit::Bundle& bundle, const std::string& name)
{
    // For "LaunchImage~568h" this looks up "Assets/LaunchImage~568h" of type "png".
    return bundle.PathForResource(std::string(kAssetCatalogFolder) + "/" + name, "png");
}

SplashScreen::SplashScreen(uikit::Rect frame) : View(frame) {}

SplashScreen* SplashScreen::Instance()
{
    // The pointer is not owning and goes stale when HideSplashScreen releases the splash.
    return g_Splash.get();
}

void SplashScreen::updateOrientation(InterfaceOrientation orientation)
{
    const uikit::Bundle* bundle = uikit::Bundle::Main();
    const SplashDevice& device = g_Settings.device;

    if (g_Settings.useLaunchScreenFile && bundle)
    {
        // An empty path means the declared file is not in the bundle; the code then falls through
        // to the launch image.
        std::string launchScreen = bundle->PathForResource(LaunchScreenFileName(device), "nib");
        if (!launchScreen.empty())
        {
            // Made once and then left alone, since the file chosen does not depend on the
            // orientation.
            if (!m_XibView)
            {
                m_XibView = std::make_shared<BundleResourceView>(Bounds(), std::move(launchScreen));
                AddSubview(m_XibView);
            }
            return;
        }
    }

    const LaunchImageName image =
        ChooseLaunchImage(device, LaunchImageOrientationSuffix(g_Settings, orientation), [bundle](const std::string& name) {
            // Without a bundle nothing is found, so the file name is chosen and the path below
            // stays empty.
            return bundle && !AssetCatalogImagePath(*bundle, name).empty();
        });
    // A missing image leaves the image view empty.
    std::string path;
    if (bundle)
        path = image.inAssetCatalog ? AssetCatalogImagePath(*bundle, image.name) : bundle->PathForResource(image.name, "png");
    // Later orientations reuse the view and change just its path, so repeated turns do not pile up
    // subviews.
    if (m_ImageView)
    {
        m_ImageView->setResourcePath(std::move(path));
        return;
    }
    m_ImageView = std::make_shared<BundleResourceView>(Bounds(), std::move(path));
    AddSubview(m_ImageView);
    SetNeedsLayout();
}

void SplashScreen::LayoutSubviews()
{
    // With neither view made yet there is nothing to lay out.
    if (BundleResourceView* shown = m_XibView ? m_XibView.get() : m_ImageView.get())
        shown->SetFrame(Bounds());
}

void SplashScreen::FreeSubviews()
{
    // Walks over the addresses of the members, so that the reset clears the members and not copies
    // of them.
    for (std::shared_ptr<BundleResourceView>* subview : {&m_ImageView, &m_XibView})
    {
        // Detached first, because after the reset there is no pointer left to detach it with.
        if (*subview)
            (*subview)->RemoveFromSuperview();
        subview->reset();
    }
}

SplashScreenController::SplashScreenController()
{
    // Runs for each new controller and writes to the same shared set.
    InstallRotationHandlers(SplashRotationHandlers(), SplashWillRotate, SplashDidRotate, SplashWillTransitionToSize);
}

RotationHandlers& SplashScreenController::classRotationHandlers() const
{
    return SplashRotationHandlers();
}

SplashScreenController* SplashScreenController::Instance()
{
    return g_Controller.get();
}

uikit::InterfaceOrientationMask SplashScreenController::SupportedInterfaceOrientations() const
{
    return g_Settings.supportedOrientations();
}

void SplashScreenController::create(uikit::Window& window)
{
    // Must come first: the supported orientations, the image choice and the fixed orientation
    // below are all read from these settings.
    g_Settings = MakeSplashSettings(MainInfoDictionary(), SplashDevice::Current());

    const uikit::Screen& screen = uikit::Screen::Main();
    g_Splash = std::make_shared<SplashScreen>(screen.Bounds());
    g_Splash->SetContentScaleFactor(screen.Scale());
    // Images that follow the orientation fill the window as it turns; otherwise the splash
    // keeps one orientation, turned by its transform.
    if (g_Settings.orientationDependentImages)
        g_Splash->SetAutoresizingMask(uikit::kAutoresizingFlexibleWidth | uikit::kAutoresizingFlexibleHeight);

    SetView(g_Splash);
    SetWantsFullScreenLayout(true);
    window.AddSubview(g_Splash);
    // shared_from_this throws if no shared pointer owns the controller, which is why
    // ShowSplashScreen stores it before calling create.
    window.SetRootViewController(shared_from_this());
    window.BringSubviewToFront(g_Splash.get());

    // Asked after the controller has become the window's root, as the orientation comes from the
    // window that shows it.
    const InterfaceOrientation orientation = ControllerOrientation(*this);
    g_Splash->updateOrientation(orientation);
    // With images that follow the orientation the target is the controller's own, which from
    // version 8 on means no turn. A fixed portrait splash under a landscape right controller is
    // turned by -90 degrees instead, and its 568 x 320 bounds become 320 x 568.
    OrientView(*this, g_Splash.get(), g_Settings.orientationDependentImages ? orientation : FixedSplashOrientation());
}

const SplashSettings& GetSplashSettings()
{
    return g_Settings;
}

void ActivityIndicator::show(uikit::View& parent)
{
    // A weak reference, so that the spinner does not keep its parent alive. It is stored before
    // the spinner is added, so a layout from then on can find the parent.
    m_Parent = parent.weak_from_this();
    parent.AddSubview(shared_from_this());
    m_Animating = true;
}

void ActivityIndicator::LayoutSubviews()
{
    // Uses the parent's bounds, the coordinates its subviews are placed in: 320 x 480 gives the
    // centre 160, 240. Nothing moves once the parent is gone.
    if (const auto parent = m_Parent.lock())
        SetCenter({parent->Bounds().size.width / 2.0, parent->Bounds().size.height / 2.0});
}

ActivityIndicator* CurrentActivityIndicator()
{
    return g_Indicator.get();
}

void ShowSplashScreen(uikit::Window* window)
{
    if (!window)
        return;
    g_Controller = std::make_shared<SplashScreenController>();
    g_Controller->create(*window);
}

void HideSplashScreen()
{
    if (g_Splash)
    {
        // The splash leaves the window while it is still owned here; afterwards the owners are
        // released and both Instance functions return null.
        g_Splash->RemoveFromSuperview();
        g_Splash->FreeSubviews();
    }
    g_Splash.reset();
    g_Controller.reset();
}

void ShowActivityIndicator(uikit::View* parent, int32_t style)
{
    // A spinner already shown stays as it is, even if another style is asked for. Style 0 is
    // valid, as only negative ones mean none.
    if (g_Indicator || style < 0 || !parent)
        return;
    g_Indicator = std::make_shared<ActivityIndicator>(style);
    g_Indicator->SetContentScaleFactor(uikit::Screen::Main().Scale());
    g_Indicator->show(*parent);
}

void HideActivityIndicator()
{
    if (!g_Indicator)
        return;
    g_Indicator->stopAnimating();
    g_Indicator->RemoveFromSuperview();
    // Clearing the owner is what lets ShowActivityIndicator make a new spinner later.
    g_Indicator.reset();
}
