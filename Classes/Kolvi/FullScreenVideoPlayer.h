#pragma once
// Full-screen movies: one player on the media framework's movie player controller laid over the
// root view, one on the player view controller of AVKit presented over the top-most controller
// and fed by a `VideoPlayer`, and a transparent view that ends the playback when a touch on it
// ends. The engine is paused while a movie plays and resumed when it finishes, fails or is
// cancelled. Each class keeps one current playback; `finish` may run more than once. Main
// thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Classes/Kolvi/VideoPlayer.h"
#include "Classes/UI/KolviView.h"
#include "Classes/UI/KolviViewControllerBaseiOS.h"
#include "Host/AVFoundation/FullScreenPlayers.h"

class CancelOnTouchView : public uikit::View, public KolviViewLayoutListener
{
public:
    // Covers the root view's bounds; clear.
    explicit CancelOnTouchView(std::function<void()> onTouch);
    void TouchesBegan(const uikit::TouchSet&, const uikit::Event&) override {}
    void TouchesMoved(const uikit::TouchSet&, const uikit::Event&) override {}
    void TouchesEnded(const uikit::TouchSet&, const uikit::Event&) override;
    void TouchesCancelled(const uikit::TouchSet&, const uikit::Event&) override {}
    // It and its subviews take the root view's bounds again.
    void onKolviUpdateViewLayout() override;

private:
    std::function<void()> m_OnTouch;
};

class MPVideoPlayback : public std::enable_shared_from_this<MPVideoPlayback>, public KolviViewControllerListener
{
public:
    // Makes a playback, records it as the current one of its class and starts it.
    static std::shared_ptr<MPVideoPlayback> Play(const std::string& url, uikit::Color bgColor, int64_t controlMode,
                                                 int64_t scalingMode, bool cancelOnTouch);
    ~MPVideoPlayback() override;

    void initAndPlay(const std::string& url, uikit::Color bgColor, int64_t controlMode, int64_t scalingMode,
                     bool cancelOnTouch);
    void actuallyStartTheMovie(const std::string& url);
    void finish();
    void moviePlayBackDidFinish(const uikit::Notification&);
    void moviePlayBackSourceTypeAvailable(const uikit::Notification&);
    void moviePlayBackMediaTypesAvailable(const uikit::Notification&);
    void moviePlayBackNaturalSizeAvailable(const uikit::Notification&);
    void audioRouteChanged(const uikit::Notification&);
    void viewDidLayoutSubviews(const uikit::Notification&) override;

    std::shared_ptr<av::MoviePlayerController> moviePlayer;
    std::shared_ptr<CancelOnTouchView> cancelOnTouchView;
    uikit::Color bgColor;
    int64_t controlMode = 0;
    int64_t scalingMode = 0;
    bool cancelOnTouch = false;

private:
    std::recursive_mutex m_Lock;
    bool m_Listening = false;
};
std::shared_ptr<MPVideoPlayback>& CurrentMPVideoPlayback();

class AVKitVideoPlayback : public std::enable_shared_from_this<AVKitVideoPlayback>,
                           public VideoPlayerDelegate,
                           public av::ViewControllerTransitioningDelegate
{
public:
    // Once the framework's player view controller class is known; every call tries again
    // until then.
    static void InitClass();
    static bool IsSupported();
    // Forgets the class, so that the next call looks it up again (tests only).
    static void ForgetClassForTests();
    // Makes a playback, records it as the current one of its class and starts it.
    static std::shared_ptr<AVKitVideoPlayback> Play(const std::string& url, uikit::Color bgColor, bool showControls,
                                                    const std::string& videoGravity, bool cancelOnTouch);
    ~AVKitVideoPlayback() override;

    void initAndPlay(const std::string& url, uikit::Color bgColor, bool showControls, const std::string& videoGravity,
                     bool cancelOnTouch);
    void actuallyStartTheMovie(const std::string& url);
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
    void onPlayerError(const av::MediaError* error) override;
    void* animationControllerForDismissedController(uikit::ViewController* dismissed) override;
    // A gesture recogniser's action: true when its gesture has ended.
    void handleTap(bool gestureEnded);
    void finish();

    std::shared_ptr<av::PlayerViewController> videoViewController;
    std::shared_ptr<VideoPlayer> videoPlayer;
    std::shared_ptr<CancelOnTouchView> cancelOnTouchView;
    uikit::Color bgColor;
    std::string videoGravity;
    bool showControls = false;
    bool cancelOnTouch = false;

private:
    std::recursive_mutex m_Lock;
};
std::shared_ptr<AVKitVideoPlayback>& CurrentAVKitVideoPlayback();

// Starts a full-screen movie: on the player view controller when its framework can work,
// otherwise on the movie player controller. The values are the movie player controller's:
// control mode 0 shows no controls; scaling 0 none, 1 aspect fit, 2 aspect fill, 3 fill, which
// the player view controller takes as the nearest video gravity (none and aspect fit both keep
// the whole picture).
void PlayFullScreenMovie(const std::string& url, uikit::Color bgColor, int64_t controlMode, int64_t scalingMode,
                         bool cancelOnTouch);
