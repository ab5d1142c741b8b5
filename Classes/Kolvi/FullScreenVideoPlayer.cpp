/*
 * Pauses the engine, shows one movie over the whole interface and lets the engine go on once the
 * movie is over. PlayFullScreenMovie takes the AVKit player when its class can be loaded and the
 * movie player controller otherwise. In both classes Play stores the playback as the current one,
 * initAndPlay pauses the engine at once, and actuallyStartTheMovie follows from the main run loop.
 * The end of the movie, an error or a touch leads to finish, which takes down the views, drops the
 * player, clears the current playback and resumes the engine.
 */
#include "Classes/Kolvi/FullScreenVideoPlayer.h"

#include "Classes/KolviAppController.h"
#include "Classes/ShellEngineEntries.h"
#include "Host/UIKit/NotificationCenter.h"
#include "Host/UIKit/RunLoop.h"

namespace
{
constexpr const char* kAVKitBundlePath = "/System/Library/Frameworks/AVKit.framework";
constexpr const char* kPlayerViewControllerClassName = "AVPlayerViewController";
// These two use the scaling numbers that PlayFullScreenMovie takes, so a caller's value can be
// compared with them directly.
constexpr int64_t kScalingModeAspectFit = 1;
constexpr int64_t kScalingModeAspectFill = 2;

// Null until InitClass has found the class, which also makes it the mark that another lookup is
// needed. All AVKit playbacks share it.
av::PlayerViewControllerFactory g_PlayerViewControllerClass = nullptr;

uikit::View* RootView()
{
    KolviAppController* controller = KolviAppController::Shared();
    return controller ? controller->rootView() : nullptr;
}

// Without a controller or a root view this is an empty rectangle, so callers can set frames from
// it without a check of their own.
uikit::Rect RootBounds()
{
    uikit::View* root = RootView();
    return root ? root->Bounds() : uikit::Rect{};
}

// A finish can run twice, or after something else has resumed the engine; the test of the paused
// state keeps a running engine from getting a second resume.
void ResumeEngineIfPaused()
{
    if (Engine().isPaused())
        Engine().pause(0);
}
} // namespace

CancelOnTouchView::CancelOnTouchView(std::function<void()> onTouch)
    : uikit::View(RootBounds()), m_OnTouch(std::move(onTouch))
{
}

// Ending the touch is the only touch event that acts. The check matters because calling an empty
// std::function throws.
void CancelOnTouchView::TouchesEnded(const uikit::TouchSet&, const uikit::Event&)
{
    if (m_OnTouch)
        m_OnTouch();
}

void CancelOnTouchView::onKolviUpdateViewLayout()
{
    const uikit::Rect bounds = RootBounds();
    SetFrame(bounds);
    for (const auto& subview : Subviews())
        subview->SetFrame(bounds);
}

// Returned by reference so that Play can replace the playback and finish can clear it. The strong
// reference keeps a movie alive when the caller drops the result of Play, as PlayFullScreenMovie
// does.
std::shared_ptr<MPVideoPlayback>& CurrentMPVideoPlayback()
{
    static std::shared_ptr<MPVideoPlayback> current;
    return current;
}

std::shared_ptr<MPVideoPlayback> MPVideoPlayback::Play(const std::string& url, uikit::Color bgColor,
                                                       int64_t controlMode, int64_t scalingMode, bool cancelOnTouch)
{
    auto playback = std::make_shared<MPVideoPlayback>();
    // Replacing the previous playback may destroy it, and its destructor then resumes the engine.
    // The new playback must therefore pause the engine after this line, which initAndPlay does.
    CurrentMPVideoPlayback() = playback;
    playback->initAndPlay(url, bgColor, controlMode, scalingMode, cancelOnTouch);
    return playback;
}

MPVideoPlayback::~MPVideoPlayback()
{
    finish();
}

// The settings are kept in members because the movie is only built on a later turn of the run
// loop, while the engine stops right away.
void MPVideoPlayback::initAndPlay(const std::string& url, uikit::Color color, int64_t control, int64_t scaling,
                                  bool cancel)
{
    Engine().pause(1);
    bgColor = color;
    controlMode = control;
    scalingMode = scaling;
    cancelOnTouch = cancel;
    RegisterViewControllerListener(this);
    // Remembers the registration so that finish undoes it once, however often it runs.
    m_Listening = true;
    // A weak reference, so a start still waiting in the run loop does not prolong the playback's
    // life; if the playback is gone by then, nothing starts.
    std::weak_ptr<MPVideoPlayback> weak = weak_from_this();
    uikit::RunLoop::Main().PerformAfter(0, [weak, url] {
        if (const auto self = weak.lock())
            self->actuallyStartTheMovie(url);
    });
}

void MPVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    moviePlayer = av::MoviePlayerController::Create(url);
    if (!moviePlayer)
        return;
    moviePlayer->backgroundColor = bgColor;
    moviePlayer->PrepareToPlay();
    moviePlayer->controlStyle = controlMode;
    moviePlayer->scalingMode = scalingMode;

    uikit::NotificationCenter& center = uikit::NotificationCenter::Default();
    // Serves as the sender filter below: notifications from another movie player do not reach this
    // playback.
    const void* object = moviePlayer.get();
    std::weak_ptr<MPVideoPlayback> weak = weak_from_this();
    // Turns a member function into an observer closure. The closure holds the playback weakly, and
    // the locked reference keeps it alive for the length of the call, even when that call is a
    // finish that clears the current playback.
    const auto handler = [weak](void (MPVideoPlayback::*method)(const uikit::Notification&)) {
        return [weak, method](const uikit::Notification& notification) {
            if (const auto self = weak.lock())
                ((*self).*method)(notification);
        };
    };
    center.AddObserver(this, av::kMoviePlayerPlaybackDidFinishNotification, object,
                       handler(&MPVideoPlayback::moviePlayBackDidFinish));
    center.AddObserver(this, av::kMoviePlayerDidExitFullscreenNotification, object,
                       handler(&MPVideoPlayback::moviePlayBackDidFinish));
    center.AddObserver(this, av::kMovieSourceTypeAvailableNotification, object,
                       handler(&MPVideoPlayback::moviePlayBackSourceTypeAvailable));
    center.AddObserver(this, av::kMovieMediaTypesAvailableNotification, object,
                       handler(&MPVideoPlayback::moviePlayBackMediaTypesAvailable));
    center.AddObserver(this, av::kMovieNaturalSizeAvailableNotification, object,
                       handler(&MPVideoPlayback::moviePlayBackNaturalSizeAvailable));
    // The route change does not come from the movie player, so it is observed without a sender
    // filter.
    center.AddObserver(this, av::kAudioSessionRouteChangeNotification, nullptr,
                       handler(&MPVideoPlayback::audioRouteChanged));

    moviePlayer->GetView()->SetFrame(RootBounds());
    uikit::View* root = RootView();
    if (cancelOnTouch)
    {
        // Looks up the current playback instead of capturing this one: the playback owns the view,
        // so a strong capture would form a cycle.
        cancelOnTouchView = std::make_shared<CancelOnTouchView>([] {
            if (const auto current = CurrentMPVideoPlayback())
                current->finish();
        });
        // The movie's view goes inside the touch view, and only the touch view is added to the
        // root.
        cancelOnTouchView->AddSubview(moviePlayer->GetView());
        if (root)
            root->AddSubview(cancelOnTouchView);
    }
    else if (root)
    {
        root->AddSubview(moviePlayer->GetView());
    }
}

void MPVideoPlayback::moviePlayBackDidFinish(const uikit::Notification&)
{
    finish();
}

// The notification also arrives for usable movies; only a source type that is still unknown ends
// the playback.
void MPVideoPlayback::moviePlayBackSourceTypeAvailable(const uikit::Notification&)
{
    if (moviePlayer && moviePlayer->sourceType == av::MovieSourceType::Unknown)
        finish();
}

// A mask of zero means that neither picture nor sound was found.
void MPVideoPlayback::moviePlayBackMediaTypesAvailable(const uikit::Notification&)
{
    if (moviePlayer && moviePlayer->mediaTypes == 0)
        finish();
}

// Switches to aspect fill when movie and screen have nearly the same shape, such as 1280 x 720 on
// 667 x 375. A 960 x 720 movie on a 1280 x 720 screen stays at aspect fit, and a mode other than
// aspect fit is left as the caller chose it.
void MPVideoPlayback::moviePlayBackNaturalSizeAvailable(const uikit::Notification&)
{
    if (moviePlayer && VideoPlayer::CheckScalingModeAspectFill(moviePlayer->naturalSize, RootBounds().size) &&
        moviePlayer->scalingMode == kScalingModeAspectFit)
        moviePlayer->scalingMode = kScalingModeAspectFill;
}

// A changed audio route, such as unplugged headphones, can pause the movie, so it is told to play
// again.
void MPVideoPlayback::audioRouteChanged(const uikit::Notification&)
{
    if (moviePlayer)
        moviePlayer->Play();
}

// Resizes the movie's view only; the touch view follows through its own layout callback.
void MPVideoPlayback::viewDidLayoutSubviews(const uikit::Notification&)
{
    if (moviePlayer)
        moviePlayer->GetView()->SetFrame(RootBounds());
}

void MPVideoPlayback::finish()
{
    // Keeps this object alive while its own reference is dropped below (none in the destructor).
    const std::shared_ptr<MPVideoPlayback> keep = weak_from_this().lock();
    // Declared after the reference above, so the mutex is released before that reference can
    // destroy the object that contains it.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (moviePlayer)
    {
        // Observers go before the player is stopped, so that a notification caused by stopping
        // does not lead back here.
        uikit::NotificationCenter::Default().RemoveObserver(this);
        moviePlayer->GetView()->RemoveFromSuperview();
    }
    if (cancelOnTouchView)
    {
        cancelOnTouchView->RemoveFromSuperview();
        cancelOnTouchView.reset();
    }
    if (moviePlayer)
    {
        moviePlayer->Pause();
        moviePlayer->Stop();
        moviePlayer.reset();
    }
    // A newer playback may already be current; finishing an older one must not clear it.
    if (CurrentMPVideoPlayback().get() == this)
        CurrentMPVideoPlayback().reset();
    if (m_Listening)
    {
        UnregisterViewControllerListener(this);
        m_Listening = false;
    }
    ResumeEngineIfPaused();
}

std::shared_ptr<AVKitVideoPlayback>& CurrentAVKitVideoPlayback()
{
    static std::shared_ptr<AVKitVideoPlayback> current;
    return current;
}

// A failed lookup leaves the pointer null, so the next call tries again; after a success the first
// check returns at once.
void AVKitVideoPlayback::InitClass()
{
    if (g_PlayerViewControllerClass)
        return;
    if (!av::LoadFrameworkBundle(kAVKitBundlePath))
        return;
    g_PlayerViewControllerClass = av::LookUpPlayerViewControllerClass(kPlayerViewControllerClassName);
    if (!g_PlayerViewControllerClass)
    {
        // Balances the load above, so repeated failures do not leave the bundle loaded.
        av::UnloadFrameworkBundle(kAVKitBundlePath);
        return;
    }
    // The movie rotates exactly as the game does.
    av::SetPlayerViewControllerOrientations([]() -> uikit::InterfaceOrientationMask {
        // Evaluated whenever the orientations are asked for, so it follows the root controller of
        // that moment. Without one, everything but upside down is allowed.
        KolviAppController* app = KolviAppController::Shared();
        uikit::ViewController* root = app ? app->rootViewController() : nullptr;
        return root ? root->SupportedInterfaceOrientations() : uikit::kOrientationMaskAllButUpsideDown;
    });
}

void AVKitVideoPlayback::ForgetClassForTests()
{
    g_PlayerViewControllerClass = nullptr;
}

bool AVKitVideoPlayback::IsSupported()
{
    InitClass();
    return g_PlayerViewControllerClass != nullptr;
}

std::shared_ptr<AVKitVideoPlayback> AVKitVideoPlayback::Play(const std::string& url, uikit::Color bgColor,
                                                             bool showControls, const std::string& videoGravity,
                                                             bool cancelOnTouch)
{
    auto playback = std::make_shared<AVKitVideoPlayback>();
    CurrentAVKitVideoPlayback() = playback;
    playback->initAndPlay(url, bgColor, showControls, videoGravity, cancelOnTouch);
    return playback;
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    finish();
}

void AVKitVideoPlayback::initAndPlay(const std::string& url, uikit::Color color, bool controls,
                                     const std::string& gravity, bool cancel)
{
    Engine().pause(1);
    bgColor = color;
    showControls = controls;
    videoGravity = gravity;
    cancelOnTouch = cancel;
    std::weak_ptr<AVKitVideoPlayback> weak = weak_from_this();
    uikit::RunLoop::Main().PerformAfter(0, [weak, url] {
        if (const auto self = weak.lock())
            self->actuallyStartTheMovie(url);
    });
}

void AVKitVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    // Play can be called without IsSupported before it, so the class is looked up here as well.
    InitClass();
    if (!g_PlayerViewControllerClass)
        return;
    videoViewController = g_PlayerViewControllerClass();
    videoViewController->showsPlaybackControls = showControls;
    videoViewController->backgroundColor = bgColor;
    videoViewController->videoGravity = videoGravity;
    videoViewController->transitioningDelegate = this;
    if (cancelOnTouch)
    {
        cancelOnTouchView = std::make_shared<CancelOnTouchView>([] {
            if (const auto current = CurrentAVKitVideoPlayback())
                current->finish();
        });
        // The touch view belongs to the player's own view, since the presented controller covers
        // the root view.
        videoViewController->GetView()->AddSubview(cancelOnTouchView);
    }
    videoPlayer = VideoPlayer::Create();
    videoPlayer->delegate = shared_from_this();
    videoPlayer->loadVideo(url);
}

// Runs when the video has loaded. The first check drops a call that comes after finish has
// released the player.
void AVKitVideoPlayback::onPlayerReady()
{
    if (!videoViewController || !videoPlayer)
        return;
    videoViewController->player = videoPlayer->player();
    if (VideoPlayer::CheckScalingModeAspectFill(videoPlayer->videoSize(), RootBounds().size) &&
        videoViewController->videoGravity == av::kLayerVideoGravityResizeAspect)
        videoViewController->videoGravity = av::kLayerVideoGravityResizeAspectFill;
    videoPlayer->playVideoPlayer();
    KolviAppController* app = KolviAppController::Shared();
    uikit::ViewController* top = app ? app->topMostController() : nullptr;
    // A second ready call must not present a controller that is already on top or on its way
    // there.
    if (top && top != videoViewController.get() && !videoViewController->isBeingPresented)
        top->PresentViewController(videoViewController);
}

void AVKitVideoPlayback::onPlayerDidFinishPlayingVideo()
{
    finish();
}

void AVKitVideoPlayback::onPlayerError(const av::MediaError*)
{
    finish();
}

// Catches the user closing the player. Returning null keeps the system's standard dismissal
// animation.
void* AVKitVideoPlayback::animationControllerForDismissedController(uikit::ViewController* dismissed)
{
    if (dismissed == videoViewController.get())
        finish();
    return nullptr;
}

void AVKitVideoPlayback::handleTap(bool gestureEnded)
{
    if (cancelOnTouch && gestureEnded)
        finish();
}

void AVKitVideoPlayback::finish()
{
    const std::shared_ptr<AVKitVideoPlayback> keep = weak_from_this().lock();
    // Dismissing the controller can call back into finish through the transitioning delegate on
    // the same thread, which is why the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    KolviAppController* app = KolviAppController::Shared();
    uikit::ViewController* top = app ? app->topMostController() : nullptr;
    // Dismisses only a controller that is on top and not already leaving, as it is when the user
    // closed it.
    if (videoViewController && top == videoViewController.get() && !videoViewController->isBeingDismissed)
        if (uikit::ViewController* presenter = videoViewController->PresentingViewController())
            presenter->DismissPresentedViewController();
    if (cancelOnTouchView)
        cancelOnTouchView->RemoveFromSuperview();
    if (videoPlayer)
        videoPlayer->unloadPlayer();
    cancelOnTouchView.reset();
    // The player's delegate is this object: dropping the player breaks that cycle.
    if (videoPlayer)
        videoPlayer->delegate.reset();
    videoPlayer.reset();
    if (videoViewController)
        videoViewController->transitioningDelegate = nullptr;
    videoViewController.reset();
    if (CurrentAVKitVideoPlayback().get() == this)
        CurrentAVKitVideoPlayback().reset();
    ResumeEngineIfPaused();
}

void PlayFullScreenMovie(const std::string& url, uikit::Color bgColor, int64_t controlMode, int64_t scalingMode,
                         bool cancelOnTouch)
{
    if (!AVKitVideoPlayback::IsSupported())
    {
        MPVideoPlayback::Play(url, bgColor, controlMode, scalingMode, cancelOnTouch);
        return;
    }
    // Modes 2 and 3 have their own gravity; every other value, 0 and 1 included, keeps the whole
    // picture.
    const char* gravity = scalingMode == 2   ? av::kLayerVideoGravityResizeAspectFill
                          : scalingMode == 3 ? av::kLayerVideoGravityResize
                                             : av::kLayerVideoGravityResizeAspect;
    AVKitVideoPlayback::Play(url, bgColor, controlMode != 0, gravity, cancelOnTouch);
}
