#pragma once
// The application delegate: it starts the engine in two stages (without graphics when launching
// has finished, with graphics on the first activation), owns the window, the main view, the main
// display connection, the root view controller and the display link, and turns the
// application's life-cycle events into the engine's pause and focus calls.
//
// The class is defined over three sources, one per concern: KolviAppController.cpp (process
// entry, launch and life cycle), KolviAppController+Rendering.cpp (rendering-interface
// selection and the frame loop) and UI/KolviAppController+ViewHandling.cpp (view controllers
// and orientation). Member names keep the platform's selector names up to their first colon.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Host/UIKit/Application.h"
#include "Host/UIKit/Geometry.h"
#include "Host/UIKit/NotificationCenter.h"

namespace uikit
{
class View;
class ViewController;
class Window;
} // namespace uikit

class DisplayConnection;
class DisplayLink;
class KolviView;
class KolviViewControllerBase;
class RenderPluginDelegate;
struct KolviFrameStats;

class KolviAppController : public uikit::ApplicationDelegate
{
public:
    // The name this class is registered under with the application's delegate registry.
    static constexpr const char* kClassName = "KolviAppController";

    KolviAppController();
    ~KolviAppController() override;

    // The process's delegate while one exists (the one the application made), else null.
    static KolviAppController* Shared();

    // Application delegate entries.
    bool WillFinishLaunching(uikit::Application&, const uikit::LaunchOptions&) override;
    bool DidFinishLaunching(uikit::Application&, const uikit::LaunchOptions&) override;
    void DidBecomeActive(uikit::Application&) override;
    void WillResignActive(uikit::Application&) override;
    void DidEnterBackground(uikit::Application&) override;
    void WillEnterForeground(uikit::Application&) override;
    void WillTerminate(uikit::Application&) override;
    void DidReceiveMemoryWarning(uikit::Application&) override;
    uikit::InterfaceOrientationMask SupportedInterfaceOrientations(uikit::Application&, uikit::Window*) override;
    bool OpenURL(uikit::Application&, const std::string& url, const std::string& sourceApplication,
                 const std::string& annotation) override;
    // Re-posted with the delegate as object (the fetch variant of the remote one then completes
    // with no new data): "kKolviDidReceiveLocalNotification" (user info "notification"),
    // "kKolviDidReceiveRemoteNotification" (the payload as user info),
    // "kKolviDidRegisterForRemoteNotificationsWithDeviceToken" ("deviceToken") and
    // "kKolviDidFailToRegisterForRemoteNotificationsWithError" ("error").
    void DidReceiveLocalNotification(uikit::Application&, const uikit::LocalNotification& notification) override;
    void DidReceiveRemoteNotification(uikit::Application&, const uikit::UserInfo& payload) override;
    void DidRegisterForRemoteNotifications(uikit::Application&, const std::vector<uint8_t>& deviceToken) override;
    void DidFailToRegisterForRemoteNotifications(uikit::Application&, const std::string& error) override;

    // Second start stage, scheduled by the first activation (a subclass may extend it).
    virtual void startKolvi();
    // Hooks for subclasses: before the services start, and where a subclass attaches a render
    // delegate or registers rendering plugins.
    virtual void preStartKolvi() {}
    virtual void shouldAttachRenderDelegate() {}
    void removeSnapshotView();

    // Properties.
    KolviView* kolviView() const { return _kolviView.get(); }
    uikit::Window* window() const { return _window.get(); }
    uikit::View* rootView() const { return _rootView.get(); }
    uikit::ViewController* rootViewController() const { return _rootController.get(); }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    int64_t interfaceOrientation() const { return _curOrientation; }
    const std::shared_ptr<RenderPluginDelegate>& renderDelegate() const { return _renderDelegate; }
    void setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate) { _renderDelegate = std::move(delegate); }
    void setQuitHandler(std::function<void()> handler) { _quitHandler = std::move(handler); }
    const std::function<void()>& quitHandler() const { return _quitHandler; }
    // AppIsPaused / AppPause.
    bool paused() const;
    void setPaused(bool paused);

    // Rendering (KolviAppController+Rendering.cpp).
    void selectRenderingAPI();
    int32_t renderingAPI() const;
    void createDisplayLink();
    void repaintDisplayLink();
    // One frame with its preparations (orientation request, surface rebuild, UI events).
    virtual void repaint();
    void callbackGfxInited();
    void callbackPresent(const KolviFrameStats* stats);
    void callbackFramerateChange(int32_t framesPerSecond);
    DisplayLink* displayLink() const { return _displayLink.get(); }

    // View handling (UI/KolviAppController+ViewHandling.cpp).
    virtual std::shared_ptr<KolviView> createKolviView();
    virtual std::shared_ptr<KolviViewControllerBase> createAutorotatingKolviViewController();
    virtual std::shared_ptr<KolviViewControllerBase> createKolviViewControllerForOrientation(int32_t orientation);
    std::shared_ptr<KolviViewControllerBase> createRootViewControllerForOrientation(int32_t orientation);
    std::shared_ptr<KolviViewControllerBase> createRootViewController();
    virtual void willStartWithViewController(const std::shared_ptr<uikit::ViewController>& controller);
    virtual void willTransitionToViewController(const std::shared_ptr<uikit::ViewController>& toController,
                                                const std::shared_ptr<uikit::ViewController>& fromController);
    void transitionToViewController(const std::shared_ptr<uikit::ViewController>& controller);
    void interfaceWillChangeOrientationTo(int32_t orientation);
    void interfaceDidChangeOrientationFrom(int32_t orientation);
    void updateAppOrientation(int32_t orientation);
    void orientInterface(int32_t orientation);
    void orientKolvi(int32_t orientation) { orientInterface(orientation); }
    void checkOrientationRequest();
    std::shared_ptr<uikit::View> createSnapshotView();
    uikit::ViewController* topMostController() const;
    void createUI();
    void showGameUI();

protected:
    // Fields, in the platform delegate's order.
    std::shared_ptr<KolviView> _kolviView;
    std::unique_ptr<DisplayLink> _displayLink;
    std::shared_ptr<uikit::Window> _window;
    std::shared_ptr<uikit::View> _rootView;
    std::shared_ptr<uikit::ViewController> _rootController;
    std::shared_ptr<uikit::View> _snapshotView;
    // Owned by the display manager, which keeps the main display for the process.
    DisplayConnection* _mainDisplay = nullptr;
    // Index 0 the autorotating controller, 1-4 the ones locked to one interface orientation.
    std::array<std::shared_ptr<KolviViewControllerBase>, 5> _viewControllerForOrientation;
    int64_t _curOrientation = 0;
    std::shared_ptr<RenderPluginDelegate> _renderDelegate;
    std::function<void()> _quitHandler;
};

// The delegate class name that process entry hands to the application. A plugin's subclass,
// registered under its own name, replaces it from a static initialiser (constant-initialised, so
// it is set before any such initialiser runs).
extern const char* g_AppControllerClassName;

// The shell's preparation at process entry: the uncaught-exception handler (kept in front of the
// previous one), the system-version levels and, where standard output cannot be positioned, the
// engine's log to the platform's log.
void ShellInit();

// Process entry: the shell's preparation, the engine's command line, then the application with
// the delegate named by g_AppControllerClassName until its run loop stops. Returns the status to
// exit with.
int KolviMain(int argumentCount, char** arguments);

// The body of one frame: input, frame start on every display, one player-loop pass, frame end
// (KolviAppController+Rendering.cpp). Also called by the view code for frames of its own.
void RepaintFrame();

// Whether each frame ends by handling the pending input (the display link fires at every refresh
// and the device has more than one processor), and the main run loop's time at the end of the
// first frame (empty before it).
bool AcceptsInputEachFrame();
std::optional<double> FirstFrameDate();

// Screen refreshes between two display-link frames for a frame rate: 1 below 1 frame per second,
// else 60 / fps truncated, at least 1.
int32_t FrameIntervalForFrameRate(int32_t framesPerSecond);

// What each display-link frame reports once it is over: its number (from 1), the link's frame
// interval, how long the frame took and whether it drew (an inactive application draws nothing).
// Main thread.
struct DisplayLinkFrameReport
{
    uint64_t frame = 0;
    int32_t frameInterval = 1;
    double seconds = 0.0;
    bool drawn = false;
};
using DisplayLinkFrameObserver = std::function<void(const DisplayLinkFrameReport&)>;
void SetDisplayLinkFrameObserver(DisplayLinkFrameObserver observer);

// The engine's present requests so far: how many came and how many were skipped because the
// shell rendered a frame of its own or the application was inactive, and the number (from 1)
// of the first request that presented (0 while none did).
struct PresentCounts
{
    uint64_t requests = 0;
    uint64_t skipped = 0;
    uint64_t firstPresented = 0;
};
PresentCounts GetPresentCounts();

// The shell's functions for the engine and plugins that belong to the delegate (the rest of
// the engine-facing Shell* functions are declared in Runtime/Player/iOS/ShellFunctions.h).
uikit::ViewController* ShellRootViewController();
KolviView* ShellMainView();
// Posts a notification with the root view controller as object.
void PostRootControllerNotification(const std::string& name);
// Posts a notification with the application delegate as object.
void PostAppDelegateNotification(const std::string& name, uikit::UserInfo userInfo = {});

// Camera (kind 1) and microphone (kind 2) authorization: 0 not determined, 1 authorized, 2
// restricted or denied (every other kind).
extern "C" int32_t ShellMediaAuthorizationStatus(int32_t kind);
extern "C" void ShellRequestMediaAccess(int32_t kind);
