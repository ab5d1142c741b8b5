/*
 * Drives one application object from launch to termination, telling its delegate first and the
 * default notification centre second. ApplicationMain finds the delegate's factory by name in the
 * registry, publishes the application as the shared one, launches it and then stays in the main
 * run loop. Changes between active, inactive and background go through MoveState, which checks the
 * starting state, while launch and termination are guarded by two flags. The Deliver methods pass
 * outside events to the delegate only between launch and termination.
 */
#include "Host/UIKit/Application.h"

#include "Host/UIKit/NotificationCenter.h"

#include <cstdio>

#include "Host/UIKit/RunLoop.h"

namespace uikit
{

namespace
{
Application* g_SharedApplication = nullptr;
}

ApplicationDelegateRegistry& ApplicationDelegateRegistry::Shared()
{
    // Built on the first call, so a static initialiser in another source file can register a
    // delegate whatever order the initialisers run in.
    static ApplicationDelegateRegistry registry;
    return registry;
}

void ApplicationDelegateRegistry::Register(const std::string& className, Factory factory)
{
    m_Factories[className] = std::move(factory);
}

std::unique_ptr<ApplicationDelegate> ApplicationDelegateRegistry::Create(const std::string& className) const
{
    const auto found = m_Factories.find(className);
    return found == m_Factories.end() ? nullptr : found->second();
}

// A null delegate is replaced by a plain ApplicationDelegate with its default answers, so the
// methods below call m_Delegate without a check.
Application::Application(std::unique_ptr<ApplicationDelegate> delegate)
    : m_Delegate(delegate ? std::move(delegate) : std::make_unique<ApplicationDelegate>())
{
}

std::unique_ptr<Application> Application::CreateWithDelegateClass(const std::string& className, std::string& error)
{
    auto delegate = ApplicationDelegateRegistry::Shared().Create(className);
    if (!delegate)
    {
        error = "Application delegate class \"" + className + "\" is not registered";
        return nullptr;
    }
    return std::make_unique<Application>(std::move(delegate));
}

Application* Application::Shared()
{
    return g_SharedApplication;
}

bool Application::Launch(const LaunchOptions& options)
{
    if (m_Launched)
        return false;
    // Set before the callbacks, so the delegate can already use calls that need a running
    // application, and a nested Launch is refused. The final result is BecomeActive's: it is false
    // if a callback has already activated or terminated the application.
    m_Launched = true;
    m_Delegate->WillFinishLaunching(*this, options);
    m_Delegate->DidFinishLaunching(*this, options);
    PostNotification(kApplicationDidFinishLaunchingNotification);
    return BecomeActive();
}

bool Application::MoveState(ApplicationState from, ApplicationState to, void (ApplicationDelegate::*callback)(Application&),
                            const char* notification)
{
    if (!IsRunning() || m_State != from)
        return false;
    // The state changes before the callback, so even WillResignActive reads State() as Inactive,
    // and repeating the same transition from inside the callback is refused.
    m_State = to;
    (m_Delegate.get()->*callback)(*this);
    PostNotification(notification);
    return true;
}

void Application::PostNotification(const char* name)
{
    NotificationCenter::Default().Post(name, this);
}

bool Application::BecomeActive()
{
    return MoveState(ApplicationState::Inactive, ApplicationState::Active, &ApplicationDelegate::DidBecomeActive,
                     kApplicationDidBecomeActiveNotification);
}

bool Application::ResignActive()
{
    return MoveState(ApplicationState::Active, ApplicationState::Inactive, &ApplicationDelegate::WillResignActive,
                     kApplicationWillResignActiveNotification);
}

bool Application::EnterBackground()
{
    // The result is ignored because an inactive application has nothing to resign. From Active the
    // path is Active, Inactive, Background; from Background both steps are refused and the answer
    // is false.
    ResignActive();
    return MoveState(ApplicationState::Inactive, ApplicationState::Background, &ApplicationDelegate::DidEnterBackground,
                     kApplicationDidEnterBackgroundNotification);
}

bool Application::EnterForeground()
{
    return MoveState(ApplicationState::Background, ApplicationState::Inactive, &ApplicationDelegate::WillEnterForeground,
                     kApplicationWillEnterForegroundNotification) &&
           BecomeActive();
}

bool Application::Terminate()
{
    if (!IsRunning())
        return false;
    ResignActive();
    // Set after resigning, which needs a running application, and before WillTerminate, so a
    // nested Terminate returns false instead of calling the delegate again.
    m_Terminated = true;
    m_Delegate->WillTerminate(*this);
    PostNotification(kApplicationWillTerminateNotification);
    return true;
}

void Application::ReceiveMemoryWarning()
{
    if (IsRunning())
        m_Delegate->DidReceiveMemoryWarning(*this);
}

bool Application::DeliverOpenURL(const std::string& url, const std::string& sourceApplication, const std::string& annotation)
{
    return IsRunning() && m_Delegate->OpenURL(*this, url, sourceApplication, annotation);
}

bool Application::DeliverLocalNotification(const LocalNotification& notification)
{
    if (!IsRunning())
        return false;
    m_Delegate->DidReceiveLocalNotification(*this, notification);
    return true;
}

bool Application::DeliverRemoteNotification(const UserInfo& payload, const BackgroundFetchCompletion& completion)
{
    if (!IsRunning())
        return false;
    if (completion)
        m_Delegate->DidReceiveRemoteNotificationWithFetchCompletion(*this, payload, completion);
    else
        m_Delegate->DidReceiveRemoteNotification(*this, payload);
    return true;
}

bool Application::DeliverRemoteNotificationRegistration(const std::vector<uint8_t>& deviceToken)
{
    if (!IsRunning())
        return false;
    m_Delegate->DidRegisterForRemoteNotifications(*this, deviceToken);
    return true;
}

bool Application::DeliverRemoteNotificationRegistrationFailure(const std::string& error)
{
    if (!IsRunning())
        return false;
    m_Delegate->DidFailToRegisterForRemoteNotifications(*this, error);
    return true;
}

bool Application::OpenURL(const std::string& url)
{
    m_OpenedURLs.push_back(url);
    return true;
}

int ApplicationMain(const std::string& delegateClassName, const LaunchOptions& options)
{
    std::string error;
    std::unique_ptr<Application> application = Application::CreateWithDelegateClass(delegateClassName, error);
    if (!application)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Shared() must answer during the launch callbacks, so the pointer is set before Launch. It
    // does not own the application and is cleared while the object still exists.
    g_SharedApplication = application.get();
    application->Launch(options);
    RunLoop::Main().Run();
    // Leaving the run loop is the user leaving the application: it goes to the background
    // (resigning first), then ends.
    application->EnterBackground();
    application->Terminate();
    g_SharedApplication = nullptr;
    return 0;
}

} // namespace uikit
