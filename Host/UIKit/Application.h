#pragma once
// The process's application object and its delegate. The delegate is made from a class name
// through a registry, so the start-up code can name a subclass registered under another name in
// place of the usual delegate. The application carries out the life-cycle transitions and calls
// the delegate in the platform's order:
//   launch: WillFinishLaunching, DidFinishLaunching, then DidBecomeActive;
//   resign: WillResignActive;            become active: DidBecomeActive;
//   background: (resign first) DidEnterBackground;
//   foreground: WillEnterForeground, then DidBecomeActive;
//   terminate: (resign first) WillTerminate.
// A transition that does not apply to the current state is refused (false) and calls nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Host/UIKit/Geometry.h"
#include "Host/UIKit/NotificationCenter.h"

namespace uikit
{

class Application;
class Window;

// Posted through the default notification centre, with the application as object, after the
// delegate has heard the same transition.
inline constexpr const char* kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

// Launch options by key; a launch for a notification carries it under one of these keys (a
// LocalNotification, or the remote payload as UserInfo).
using LaunchOptions = UserInfo;
inline constexpr const char* kLaunchOptionsLocalNotificationKey = "UIApplicationLaunchOptionsLocalNotificationKey";
inline constexpr const char* kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

// A notification the application scheduled for itself.
struct LocalNotification
{
    std::string alertBody;
    UserInfo userInfo;
};

// What a delegate reports at the end of a remote notification's background fetch.
enum class BackgroundFetchResult : int32_t
{
    NewData = 0,
    NoData = 1,
    Failed = 2,
};
using BackgroundFetchCompletion = std::function<void(BackgroundFetchResult)>;

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool WillFinishLaunching(Application&, const LaunchOptions&) { return true; }
    virtual bool DidFinishLaunching(Application&, const LaunchOptions&) { return true; }
    virtual void DidBecomeActive(Application&) {}
    virtual void WillResignActive(Application&) {}
    virtual void DidEnterBackground(Application&) {}
    virtual void WillEnterForeground(Application&) {}
    virtual void WillTerminate(Application&) {}
    virtual void DidReceiveMemoryWarning(Application&) {}
    virtual InterfaceOrientationMask SupportedInterfaceOrientations(Application&, Window*) { return kOrientationMaskAll; }
    // Another application asked this one to open a URL; empty texts stand for absent values.
    virtual bool OpenURL(Application&, const std::string& /*url*/, const std::string& /*sourceApplication*/,
                         const std::string& /*annotation*/)
    {
        return false;
    }
    virtual void DidReceiveLocalNotification(Application&, const LocalNotification&) {}
    // A push notification's payload.
    virtual void DidReceiveRemoteNotification(Application&, const UserInfo& /*payload*/) {}
    // The same, delivered for a background fetch: the delegate calls the completion once. By
    // default the payload goes to DidReceiveRemoteNotification and the fetch ends with no data.
    virtual void DidReceiveRemoteNotificationWithFetchCompletion(Application& application, const UserInfo& payload,
                                                                 const BackgroundFetchCompletion& completion)
    {
        DidReceiveRemoteNotification(application, payload);
        if (completion)
            completion(BackgroundFetchResult::NoData);
    }
    virtual void DidRegisterForRemoteNotifications(Application&, const std::vector<uint8_t>& /*deviceToken*/) {}
    virtual void DidFailToRegisterForRemoteNotifications(Application&, const std::string& /*error*/) {}
};

// Delegate classes by name. Registration is meant for static initialisers (see the macro
// below); registering a taken name replaces its factory.
class ApplicationDelegateRegistry
{
public:
    using Factory = std::function<std::unique_ptr<ApplicationDelegate>()>;
    static ApplicationDelegateRegistry& Shared();
    void Register(const std::string& className, Factory factory);
    // Null when no class of that name is registered.
    std::unique_ptr<ApplicationDelegate> Create(const std::string& className) const;

private:
    std::map<std::string, Factory> m_Factories;
};

// Registers `Class` (default-constructible, derived from ApplicationDelegate) under `name`.
#define KOLVI_REGISTER_APPLICATION_DELEGATE(Class, name)                                                    \
    static const bool kolviDelegateRegistered_##Class = [] {                                                \
        ::uikit::ApplicationDelegateRegistry::Shared().Register(name, [] { return std::make_unique<Class>(); }); \
        return true;                                                                                        \
    }()

enum class ApplicationState
{
    Active,
    Inactive,
    Background,
};

class Application
{
public:
    explicit Application(std::unique_ptr<ApplicationDelegate> delegate);
    // The delegate made from a registered class name; null, with `error` set, when the name is
    // not registered.
    static std::unique_ptr<Application> CreateWithDelegateClass(const std::string& className, std::string& error);

    // The process's application while ApplicationMain runs, else null.
    static Application* Shared();

    ApplicationDelegate& Delegate() const { return *m_Delegate; }
    ApplicationState State() const { return m_State; }
    bool IsLaunched() const { return m_Launched; }
    bool IsTerminated() const { return m_Terminated; }

    bool Launch(const LaunchOptions& options = {});
    bool BecomeActive();
    bool ResignActive();
    bool EnterBackground();
    bool EnterForeground();
    bool Terminate();
    void ReceiveMemoryWarning();
    // Hands a URL from another application to the delegate.
    bool DeliverOpenURL(const std::string& url, const std::string& sourceApplication, const std::string& annotation);
    // Notifications for the delegate; false (and nothing called) unless running. A remote
    // notification with a completion is delivered for a background fetch.
    bool DeliverLocalNotification(const LocalNotification& notification);
    bool DeliverRemoteNotification(const UserInfo& payload, const BackgroundFetchCompletion& completion = nullptr);
    bool DeliverRemoteNotificationRegistration(const std::vector<uint8_t>& deviceToken);
    bool DeliverRemoteNotificationRegistrationFailure(const std::string& error);

    // Nothing is opened: the request is recorded and reported as handed on.
    bool OpenURL(const std::string& url);
    const std::vector<std::string>& OpenedURLs() const { return m_OpenedURLs; }

    // Interaction events are ignored between nested Begin and End calls.
    void BeginIgnoringInteractionEvents() { ++m_IgnoringInteractionEvents; }
    void EndIgnoringInteractionEvents()
    {
        if (m_IgnoringInteractionEvents > 0)
            --m_IgnoringInteractionEvents;
    }
    bool IsIgnoringInteractionEvents() const { return m_IgnoringInteractionEvents > 0; }

    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }
    InterfaceOrientation StatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(InterfaceOrientation orientation) { m_StatusBarOrientation = orientation; }

private:
    friend int ApplicationMain(const std::string&, const LaunchOptions&);
    bool IsRunning() const { return m_Launched && !m_Terminated; }
    // Moves from `from` to `to` and makes the delegate's call; false when not running or not in `from`.
    bool MoveState(ApplicationState from, ApplicationState to, void (ApplicationDelegate::*callback)(Application&),
                   const char* notification);
    void PostNotification(const char* name);

    std::unique_ptr<ApplicationDelegate> m_Delegate;
    ApplicationState m_State = ApplicationState::Inactive;
    bool m_Launched = false;
    bool m_Terminated = false;
    bool m_IdleTimerDisabled = false;
    uint32_t m_IgnoringInteractionEvents = 0;
    InterfaceOrientation m_StatusBarOrientation = InterfaceOrientation::Portrait;
    std::vector<std::string> m_OpenedURLs;
};

// The process's entry into the application: makes the application with the named delegate
// class, launches it, runs the main run loop until it is stopped, then sends the application to
// the background and terminates it (unless something did before). Returns 0, or 1 after printing why to standard
// error when the delegate class is not registered. As on the platform, the launch callbacks'
// results do not stop the launch.
int ApplicationMain(const std::string& delegateClassName, const LaunchOptions& options = {});

} // namespace uikit
