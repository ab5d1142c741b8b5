#pragma once
// The two full-screen movie players of the platform: the media framework's movie player
// controller (a view the caller lays out, notifications posted on the default centre with the
// controller as object) and the player view controller of the AVKit framework, which is loaded
// by bundle path and class name. Doubles: tests post the controller's notifications, make the
// framework unavailable and play the user's own dismissal.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Host/AVFoundation/Playback.h"
#include "Host/UIKit/Geometry.h"
#include "Host/UIKit/View.h"
#include "Host/UIKit/ViewController.h"

namespace av
{
extern const char* const kMoviePlayerPlaybackDidFinishNotification;
extern const char* const kMoviePlayerDidExitFullscreenNotification;
extern const char* const kMovieSourceTypeAvailableNotification;
extern const char* const kMovieMediaTypesAvailableNotification;
extern const char* const kMovieNaturalSizeAvailableNotification;
extern const char* const kAudioSessionRouteChangeNotification;

extern const char* const kLayerVideoGravityResizeAspect;
extern const char* const kLayerVideoGravityResizeAspectFill;
extern const char* const kLayerVideoGravityResize;

enum class MovieSourceType : int32_t
{
    Unknown = 0,
    File = 1,
    Streaming = 2,
};

class MoviePlayerController
{
public:
    // Null for an empty address. What it plays is the catalogue's movie of the address.
    static std::shared_ptr<MoviePlayerController> Create(const std::string& url);

    const std::shared_ptr<uikit::View>& GetView() const { return m_View; }
    const std::shared_ptr<uikit::View>& GetBackgroundView() const { return m_BackgroundView; }
    uikit::Color backgroundColor;
    int64_t controlStyle = 0;
    int64_t scalingMode = 1;

    void PrepareToPlay() { m_Prepared = true; }
    void Play() { m_PlayCount += 1; }
    void Pause() { m_Paused = true; }
    void Stop() { m_Stopped = true; }
    bool IsPrepared() const { return m_Prepared; }
    int GetPlayCount() const { return m_PlayCount; }
    bool IsStopped() const { return m_Stopped; }

    MovieSourceType sourceType = MovieSourceType::File;
    // Bits of audio and video; 0 for a movie without media.
    uint32_t mediaTypes = 3;
    uikit::Size naturalSize;

private:
    MoviePlayerController() = default;

    std::shared_ptr<uikit::View> m_View;
    std::shared_ptr<uikit::View> m_BackgroundView;
    bool m_Prepared = false;
    bool m_Paused = false;
    bool m_Stopped = false;
    int m_PlayCount = 0;
};

class ViewControllerTransitioningDelegate
{
public:
    virtual ~ViewControllerTransitioningDelegate() = default;
    // Null: the platform's own animation.
    virtual void* animationControllerForDismissedController(uikit::ViewController* dismissed) = 0;
};

class PlayerViewController : public uikit::ViewController
{
public:
    bool showsPlaybackControls = true;
    uikit::Color backgroundColor;
    std::string videoGravity = kLayerVideoGravityResizeAspect;
    std::shared_ptr<Player> player;
    ViewControllerTransitioningDelegate* transitioningDelegate = nullptr;
    bool isBeingPresented = false;
    bool isBeingDismissed = false;

    uikit::InterfaceOrientationMask SupportedInterfaceOrientations() const override;
    // The user closed the player with its own control: dismissed by its presenter, and the
    // transitioning delegate is asked for the dismissal's animation.
    void DismissByUserForTests();
};

using PlayerViewControllerFactory = std::shared_ptr<PlayerViewController> (*)();
// The framework bundle at the path; false when it cannot be loaded.
bool LoadFrameworkBundle(const std::string& path);
void UnloadFrameworkBundle(const std::string& path);
// The class of a loaded framework, null when it has none of that name.
PlayerViewControllerFactory LookUpPlayerViewControllerClass(const std::string& className);
// What the player view controller class answers for its orientations (replaced by its user).
void SetPlayerViewControllerOrientations(std::function<uikit::InterfaceOrientationMask()> orientations);
void SetAVKitAvailableForTests(bool available);
int FrameworkLoadCountForTests();
} // namespace av
