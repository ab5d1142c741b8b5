#pragma once
// The splash screen the window shows while the engine starts: the application's launch screen
// file when it is the one the application declares, else the launch image that suits the
// device, its screen and its orientation, with an optional activity spinner in its middle. The
// splash has its own view controller, which allows the orientations of the property list and
// keeps the splash upright while the device turns. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Classes/UI/KolviViewControllerBaseiOS.h"
#include "Host/UIKit/Geometry.h"
#include "Host/UIKit/View.h"

namespace uikit
{
class Bundle;
class PropertyList;
class Window;
} // namespace uikit

// The device facts the splash depends on.
struct SplashDevice
{
    bool tablet = false;
    uikit::Size screenSize; // the main screen's bounds, in points
    double screenScale = 1.0;
    bool atLeast70 = false;
    bool atLeast80 = false;

    // Of the current device, the main screen and the system version flags.
    static SplashDevice Current();
};

// What the splash decides when it is created.
struct SplashSettings
{
    SplashDevice device;
    // "UISupportedInterfaceOrientations"; the landscape flags may be cleared (below).
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    // Launch images exist per orientation: on a tablet, or a screen with a side of 736 points.
    bool orientationDependentImages = false;
    // The application declares the launch screen file of this kind of device.
    bool useLaunchScreenFile = false;
    // The launch screen file is used and no portrait orientation is allowed.
    bool landscapeOnlyLaunchScreen = false;

    bool anyPortrait() const { return portrait || portraitUpsideDown; }
    bool anyLandscape() const { return landscapeRight || landscapeLeft; }
    // The splash controller's mask from the flags.
    uikit::InterfaceOrientationMask supportedOrientations() const;
};

// Reads the orientation flags and the launch storyboard name ("UILaunchStoryboardName") of `info`
// (none without one) and decides for `device`. Where images do not depend on the orientation
// the splash stays in one: portrait when allowed, else landscape right for the launch screen file.
SplashSettings MakeSplashSettings(const uikit::PropertyList* info, const SplashDevice& device);

// "LaunchScreen-iPad" on a tablet, else "LaunchScreen-iPhone".
const char* LaunchScreenFileName(const SplashDevice& device);

// "-Portrait" or "-Landscape" for an orientation where images depend on it, else empty.
std::string LaunchImageOrientationSuffix(const SplashSettings& settings, uikit::InterfaceOrientation orientation);

// Where the launch image is found: an asset catalog image of that name, or the bundle's
// resource of that name and type "png".
struct LaunchImageName
{
    std::string name;
    bool inAssetCatalog = false;
    bool operator==(const LaunchImageName&) const = default;
};

// The launch image for the device: from system 7.0 on the asset catalog image for its screen
// when `assetCatalogHas` finds it, else the png resource name built from the device and the
// orientation suffix.
LaunchImageName ChooseLaunchImage(const SplashDevice& device, std::string_view orientationSuffix,
                                  const std::function<bool(const std::string&)>& assetCatalogHas);

// The bundle's asset catalog is the folder "Assets" in it, an image one png file of its name.
inline constexpr const char* kAssetCatalogFolder = "Assets";
// The path of the asset catalog image `name` of `bundle`, or an empty text when there is none.
std::string AssetCatalogImagePath(const uikit::Bundle& bundle, const std::string& name);

// A view showing one resource of the bundle (an image or the launch screen file). Nothing is
// drawn: it keeps the path of what it shows, empty for nothing.
class BundleResourceView : public uikit::View
{
public:
    BundleResourceView(uikit::Rect frame, std::string resourcePath)
        : View(frame), m_ResourcePath(std::move(resourcePath))
    {
    }
    const std::string& resourcePath() const { return m_ResourcePath; }
    void setResourcePath(std::string path) { m_ResourcePath = std::move(path); }

private:
    std::string m_ResourcePath;
};

class SplashScreen : public uikit::View
{
public:
    // initWithFrame.
    explicit SplashScreen(uikit::Rect frame);

    // Shows the launch screen file, or else the launch image for `orientation`.
    void updateOrientation(uikit::InterfaceOrientation orientation);
    // Releases both subviews.
    void FreeSubviews();

    BundleResourceView* imageView() const { return m_ImageView.get(); }
    BundleResourceView* xibView() const { return m_XibView.get(); }

    // The splash while one is shown, else null.
    static SplashScreen* Instance();

protected:
    // The launch screen view, or else the image view, fills the splash.
    void LayoutSubviews() override;

private:
    std::shared_ptr<BundleResourceView> m_ImageView;
    std::shared_ptr<BundleResourceView> m_XibView;
};

class SplashScreenController : public KolviViewControllerBase,
                               public std::enable_shared_from_this<SplashScreenController>
{
public:
    // init: installs the splash's rotation handlers.
    SplashScreenController();

    // Decides the settings, makes the splash and shows it in `window` with this controller as
    // the window's root (the controller must be owned by a shared pointer).
    void create(uikit::Window& window);

    bool ShouldAutorotate() const override { return true; }
    uikit::InterfaceOrientationMask SupportedInterfaceOrientations() const override;

    // The controller while the splash is shown, else null.
    static SplashScreenController* Instance();

protected:
    RotationHandlers& classRotationHandlers() const override;
};

// The settings of the splash shown now (or last).
const SplashSettings& GetSplashSettings();

// A spinner centred in its parent view.
class ActivityIndicator : public uikit::View
{
public:
    explicit ActivityIndicator(int32_t style) : m_Style(style) {}

    // Keeps the parent, adds itself to it and starts animating.
    void show(uikit::View& parent);
    void stopAnimating() { m_Animating = false; }
    bool isAnimating() const { return m_Animating; }
    int32_t style() const { return m_Style; }

protected:
    // Centres itself in the parent's bounds.
    void LayoutSubviews() override;

private:
    int32_t m_Style;
    bool m_Animating = false;
    std::weak_ptr<uikit::View> m_Parent;
};

// The spinner while one is shown, else null.
ActivityIndicator* CurrentActivityIndicator();

// For the application delegate's user interface: the splash comes with the window and goes when
// the game view is shown; so does the spinner, whose style ("Kolvi_LoadingActivityIndicatorStyle")
// is negative for none.
void ShowSplashScreen(uikit::Window* window);
void HideSplashScreen();
void ShowActivityIndicator(uikit::View* parent, int32_t style);
void HideActivityIndicator();
