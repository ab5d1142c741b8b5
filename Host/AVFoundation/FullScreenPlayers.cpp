/*
 * Makes movie controllers from catalogue entries and hands out player view controllers through a
 * simulated framework load. A caller loads the bundle by path, looks the class up by name and
 * calls the factory it gets back; without a load the lookup gives null. The load flag,
 * availability switch, load counter and orientation callback are process-wide, and one mutex
 * guards them all. Movie controllers use none of that state and depend only on the asset of their
 * address.
 */
#include "Host/AVFoundation/FullScreenPlayers.h"

#include <atomic>
#include <mutex>

namespace av
{
const char* const kMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
const char* const kMovieSourceTypeAvailableNotification = "MPMovieSourceTypeAvailableNotification";
const char* const kMovieMediaTypesAvailableNotification = "MPMovieMediaTypesAvailableNotification";
const char* const kMovieNaturalSizeAvailableNotification = "MPMovieNaturalSizeAvailableNotification";
const char* const kAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
const char* const kLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const kLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
const char* const kLayerVideoGravityResize = "AVLayerVideoGravityResize";

namespace
{
constexpr const char* kAVKitPath = "/System/Library/Frameworks/AVKit.framework";
constexpr const char* kPlayerViewControllerClass = "AVPlayerViewController";

std::mutex g_FrameworkMutex;
// Tested at lookup, not at load: while false, loading the right path still succeeds but the class
// is not found.
bool g_AVKitAvailable = true;
bool g_AVKitLoaded = false;
// Counts attempts, so a load of an unknown path adds one too, and unloading takes nothing off.
int g_LoadCount = 0;
std::function<uikit::InterfaceOrientationMask()> g_PlayerOrientations;

std::shared_ptr<PlayerViewController> MakePlayerViewController()
{
    return std::make_shared<PlayerViewController>();
}
} // namespace

std::shared_ptr<MoviePlayerController> MoviePlayerController::Create(const std::string& url)
{
    if (url.empty())
        return nullptr;
    std::shared_ptr<MoviePlayerController> controller(new MoviePlayerController());
    controller->m_View = std::make_shared<uikit::View>();
    controller->m_BackgroundView = std::make_shared<uikit::View>();
    controller->m_View->AddSubview(controller->m_BackgroundView);
    // The address is not empty here, so an asset comes back even when the catalogue lacks it.
    const std::shared_ptr<Asset> asset = Asset::FromURL(url);
    const MediaDescription& movie = asset->GetDescription();
    controller->naturalSize = {movie.naturalWidth, movie.naturalHeight};
    // An unregistered address lands here as well; the caller still gets a controller and learns of
    // the failure from these two fields.
    if (!movie.playable)
    {
        controller->sourceType = MovieSourceType::Unknown;
        controller->mediaTypes = 0;
    }
    return controller;
}

uikit::InterfaceOrientationMask PlayerViewController::SupportedInterfaceOrientations() const
{
    // Copied under the lock and called after its release, so a callback that itself takes this
    // non-recursive mutex, say by replacing the orientations, does not deadlock.
    std::function<uikit::InterfaceOrientationMask()> orientations;
    {
        std::lock_guard<std::mutex> lock(g_FrameworkMutex);
        orientations = g_PlayerOrientations;
    }
    return orientations ? orientations() : uikit::ViewController::SupportedInterfaceOrientations();
}

void PlayerViewController::DismissByUserForTests()
{
    // Stays true across both calls, so the presenter and the delegate can see a dismissal under
    // way. The delegate is asked last and its answer is ignored.
    isBeingDismissed = true;
    if (uikit::ViewController* presenter = PresentingViewController())
        presenter->DismissPresentedViewController();
    if (transitioningDelegate)
        transitioningDelegate->animationControllerForDismissedController(this);
    isBeingDismissed = false;
}

bool LoadFrameworkBundle(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_FrameworkMutex);
    ++g_LoadCount;
    if (path != kAVKitPath)
        return false;
    g_AVKitLoaded = true;
    return true;
}

void UnloadFrameworkBundle(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_FrameworkMutex);
    if (path == kAVKitPath)
        g_AVKitLoaded = false;
}

PlayerViewControllerFactory LookUpPlayerViewControllerClass(const std::string& className)
{
    std::lock_guard<std::mutex> lock(g_FrameworkMutex);
    if (!g_AVKitLoaded || !g_AVKitAvailable || className != kPlayerViewControllerClass)
        return nullptr;
    // A plain function pointer, so one obtained earlier still works after an unload.
    return &MakePlayerViewController;
}

void SetPlayerViewControllerOrientations(std::function<uikit::InterfaceOrientationMask()> orientations)
{
    std::lock_guard<std::mutex> lock(g_FrameworkMutex);
    g_PlayerOrientations = std::move(orientations);
}

void SetAVKitAvailableForTests(bool available)
{
    std::lock_guard<std::mutex> lock(g_FrameworkMutex);
    g_AVKitAvailable = available;
}

int FrameworkLoadCountForTests()
{
    std::lock_guard<std::mutex> lock(g_FrameworkMutex);
    return g_LoadCount;
}
} // namespace av
