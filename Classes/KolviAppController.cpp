#include "Classes/KolviAppController.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <csignal>
#include <any>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/Kolvi/WWWConnection.h"
#include "Classes/ShellAssert.h"
#include "Classes/ShellEngineEntries.h"
#include "Classes/ShellState.h"
#include "Classes/UI/KolviView.h"
#include "Classes/UI/KolviViewControllerBaseiOS.h"
#include "Classes/iPhone_Sensors.h"
#include "Game/Platform/Public/NativeServices.h"
#include "Host/AVFoundation/Capture.h"
#include "Host/EAGL/DisplayLink.h"
#include "Host/UIKit/Bundle.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/SystemLog.h"
#include "Host/UIKit/Window.h"
#include "Runtime/Player/iOS/CameraAuthorization.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

const char* g_AppControllerClassName = KolviAppController::kClassName;

KOLVI_REGISTER_APPLICATION_DELEGATE(KolviAppController, KolviAppController::kClassName);

namespace
{
KolviAppController* g_AppController = nullptr;
std::terminate_handler g_PreviousTerminateHandler = nullptr;

// One trace line of the life cycle on standard output, flushed so that it keeps its place
// among the engine's lines.
void PrintLifeCycleLine(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

std::string ExceptionName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

std::string CallStackSymbols()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    std::string text;
    for (int i = 0; symbols && i < count; ++i)
    {
        if (i > 0)
            text += '\n';
        text += symbols[i];
    }
    std::free(symbols);
    return text;
}

// An exception that nothing caught: its type, its text and the call stack, then whatever
// handled uncaught exceptions before the shell did.
[[noreturn]] void ShellUncaughtExceptionHandler()
{
    if (const std::exception_ptr exception = std::current_exception())
    {
        std::string name = "unknown exception";
        std::string reason;
        try
        {
            std::rethrow_exception(exception);
        }
        catch (const std::exception& error)
        {
            name = ExceptionName(typeid(error));
            reason = error.what();
        }
        catch (...)
        {
        }
        uikit::SystemLog("Uncaught exception: %s: %s\n%s", name.c_str(), reason.c_str(), CallStackSymbols().c_str());
    }
    if (g_PreviousTerminateHandler)
        g_PreviousTerminateHandler();
    std::abort();
}

void InstallUncaughtExceptionHandler()
{
    const std::terminate_handler previous = std::set_terminate(&ShellUncaughtExceptionHandler);
    if (previous != &ShellUncaughtExceptionHandler)
        g_PreviousTerminateHandler = previous;
}

void ShellLogToNSLog(int32_t, const char* message, void*)
{
    uikit::SystemLog("%s", message);
}

constexpr uikit::InterfaceOrientationMask kAllInterfaceOrientations = 30;

// The script runtime's native modules that the program registers: none, as all script code is
// linked into the program. The table is the program's constant data that the start-up line names.
struct NativeModule
{
    const char* name;
    void (*registerModule)();
};
constexpr NativeModule kNativeModules[] = {{nullptr, nullptr}};

void RegisterNativeModules()
{
    for (const NativeModule& module : kNativeModules)
        if (module.registerModule)
            module.registerModule();
}
} // namespace

void ShellInit()
{
    InstallUncaughtExceptionHandler();
    SetOSVersionFlags(uikit::Device::Current().systemVersion);
    // Where standard output cannot be positioned (a pipe, a closed stream) nobody may be reading
    // it: the engine's log goes to the platform's log as well.
    std::fputc('\n', stdout);
    if (std::ftell(stdout) < 0)
        AppSetLogCallback(&ShellLogToNSLog, nullptr);
    InstallShellWebConnections();
    InstallCameraAuthorization({&ShellMediaAuthorizationStatus, &ShellRequestMediaAccess});
}

int KolviMain(int argumentCount, char** arguments)
{
    ShellInit();
    AppParseCommandLine(argumentCount, arguments);
    RegisterNativeModules();
    uikit::SystemLog("Native modules: %p", static_cast<const void*>(kNativeModules));
    ShellFeatureRegistration();
    // A write to a socket that the peer or the system closed then fails with an error instead
    // of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return uikit::ApplicationMain(g_AppControllerClassName);
}

KolviAppController::KolviAppController()
{
    g_AppController = this;
}

KolviAppController::~KolviAppController()
{
    if (g_AppController == this)
        g_AppController = nullptr;
}

KolviAppController* KolviAppController::Shared()
{
    return g_AppController;
}

bool KolviAppController::WillFinishLaunching(uikit::Application&, const uikit::LaunchOptions&)
{
    return true;
}

bool KolviAppController::DidFinishLaunching(uikit::Application&, const uikit::LaunchOptions& options)
{
    PrintLifeCycleLine("-> applicationDidFinishLaunching()");
    // A launch for a notification hands it to the engine before anything else starts.
    if (const auto found = options.find(uikit::kLaunchOptionsLocalNotificationKey); found != options.end())
        if (const auto* notification = std::any_cast<uikit::LocalNotification>(&found->second))
            Engine().receivedLocalNotification(*notification);
    if (const auto found = options.find(uikit::kLaunchOptionsRemoteNotificationKey); found != options.end())
        if (const auto* payload = std::any_cast<uikit::UserInfo>(&found->second))
            Engine().receivedRemoteNotification(*payload);
    uikit::Device& device = uikit::Device::Current();
    if (!device.generatesOrientationNotifications)
        device.generatesOrientationNotifications = true;

    const uikit::Bundle* bundle = uikit::Bundle::Main();
    Engine().initNoGraphics(bundle ? bundle->Path().c_str() : "");

    selectRenderingAPI();
    KolviRenderingView::InitializeForAPI(renderingAPI());
    _window = std::make_shared<uikit::Window>(uikit::Screen::Main().Bounds());
    _kolviView = createKolviView();
    DisplayManager::Initialize();
    _mainDisplay = DisplayManager::Instance().mainDisplay();
    _mainDisplay->createWithWindow(_window, _kolviView);
    createUI();
    preStartKolvi();
    // The native services: the share kit's registration and the payment services, so that the
    // store's transactions left unfinished by an earlier run arrive during launch.
    NativeGlue::StartNativeServices(rootViewController());
    return true;
}

void KolviAppController::DidBecomeActive(uikit::Application&)
{
    PrintLifeCycleLine("-> applicationDidBecomeActive()");
    removeSnapshotView();
    ShellState& state = GetShellState();
    if (state.engineStarted)
    {
        if (Engine().isPaused() && !state.pausedAtResign)
        {
            Engine().willResume();
            Engine().pause(0);
        }
        Engine().setPlayerFocus(1);
    }
    else if (!state.startScheduled)
    {
        state.startScheduled = true;
        // Runs once this handler has returned.
        uikit::RunLoop::Main().PerformAfter(0.0, [this] { startKolvi(); });
    }
    state.appInactive = false;
}

void KolviAppController::startKolvi()
{
    if (GetShellState().engineStarted)
    {
        SHELL_ASSERT(false, "[KolviAppController startKolvi:]",
                     "[KolviAppController startKolvi:] called after Kolvi has been initialized");
        return;
    }
    Engine().initGraphics();
    DisplayManager::Instance().updateDisplayListInKolvi();
    Engine().loadFirstScene();
    showGameUI();
    createDisplayLink();
    Engine().setPlayerFocus(1);
}

void KolviAppController::WillResignActive(uikit::Application&)
{
    PrintLifeCycleLine("-> applicationWillResignActive()");
    ShellState& state = GetShellState();
    if (state.engineStarted)
    {
        Engine().setPlayerFocus(0);
        state.pausedAtResign = Engine().isPaused();
        // Behaviours other than 0 and 1 (negative ones too) keep the player running.
        if (!state.pausedAtResign && uint32_t(Engine().backgroundBehavior()) <= 1)
        {
            Engine().willPause();
            repaint();
            Engine().pause(1);
            uikit::RunLoop::Main().Post([this] {
                // The application may have become active again before this runs.
                if (!GetShellState().appInactive)
                    return;
                removeSnapshotView();
                _snapshotView = createSnapshotView();
                if (_snapshotView && _rootView)
                    _rootView->AddSubview(_snapshotView);
            });
        }
    }
    state.appInactive = true;
}

void KolviAppController::removeSnapshotView()
{
    if (_snapshotView)
        _snapshotView->RemoveFromSuperview();
    _snapshotView.reset();
}

void KolviAppController::DidEnterBackground(uikit::Application&)
{
    PrintLifeCycleLine("-> applicationDidEnterBackground()");
}

void KolviAppController::WillEnterForeground(uikit::Application&)
{
    PrintLifeCycleLine("-> applicationWillEnterForeground()");
    if (GetShellState().engineStarted && _kolviView)
        _kolviView->recreateGLESSurfaceIfNeeded();
}

void KolviAppController::WillTerminate(uikit::Application&)
{
    PrintLifeCycleLine("-> applicationWillTerminate()");
    Engine().cleanup();
    ShellStopSensors();
}

void KolviAppController::DidReceiveMemoryWarning(uikit::Application&)
{
    PrintLifeCycleLine("WARNING -> applicationDidReceiveMemoryWarning()");
}

uikit::InterfaceOrientationMask KolviAppController::SupportedInterfaceOrientations(uikit::Application&, uikit::Window*)
{
    return kAllInterfaceOrientations;
}

bool KolviAppController::OpenURL(uikit::Application&, const std::string& url, const std::string& sourceApplication,
                                 const std::string& annotation)
{
    // Only the values that are present become entries.
    uikit::UserInfo info;
    const std::pair<const char*, const std::string*> entries[] = {
        {"url", &url}, {"sourceApplication", &sourceApplication}, {"annotation", &annotation}};
    for (const auto& [key, value] : entries)
        if (!value->empty())
            info.emplace(key, *value);
    PostAppDelegateNotification("kKolviOnOpenURL", std::move(info));
    // The wallet, WeChat and share kits return to the game through URLs.
    NativeGlue::OpenNativeServicesURL(url);
    return true;
}

void KolviAppController::DidReceiveLocalNotification(uikit::Application&, const uikit::LocalNotification& notification)
{
    PostAppDelegateNotification("kKolviDidReceiveLocalNotification", {{"notification", notification}});
    Engine().receivedLocalNotification(notification);
}

void KolviAppController::DidReceiveRemoteNotification(uikit::Application&, const uikit::UserInfo& payload)
{
    PostAppDelegateNotification("kKolviDidReceiveRemoteNotification", payload);
    Engine().receivedRemoteNotification(payload);
}

void KolviAppController::DidRegisterForRemoteNotifications(uikit::Application&, const std::vector<uint8_t>& deviceToken)
{
    PostAppDelegateNotification("kKolviDidRegisterForRemoteNotificationsWithDeviceToken",
                                {{"deviceToken", deviceToken}});
    Engine().registeredForRemoteNotifications(deviceToken);
}

void KolviAppController::DidFailToRegisterForRemoteNotifications(uikit::Application&, const std::string& error)
{
    PostAppDelegateNotification("kKolviDidFailToRegisterForRemoteNotificationsWithError", {{"error", error}});
    Engine().failedToRegisterForRemoteNotifications(error);
}

bool KolviAppController::paused() const
{
    return Engine().isPaused();
}

void KolviAppController::setPaused(bool paused)
{
    Engine().pause(paused ? 1 : 0);
}

void PostAppDelegateNotification(const std::string& name, uikit::UserInfo userInfo)
{
    uikit::NotificationCenter::Default().Post(name, KolviAppController::Shared(), std::move(userInfo));
}

void PostRootControllerNotification(const std::string& name)
{
    uikit::NotificationCenter::Default().Post(name, ShellRootViewController());
}

uikit::ViewController* ShellRootViewController()
{
    const KolviAppController* controller = KolviAppController::Shared();
    return controller ? controller->rootViewController() : nullptr;
}

KolviView* ShellMainView()
{
    const KolviAppController* controller = KolviAppController::Shared();
    return controller ? controller->kolviView() : nullptr;
}

extern "C" {
void ShellQuit()
{
    // The engine has cleaned up: nothing of the life cycle drives it again.
    ShellState& state = GetShellState();
    state.appInactive = true;
    state.engineStarted = false;
    const KolviAppController* controller = KolviAppController::Shared();
    if (controller && controller->quitHandler())
    {
        controller->quitHandler()();
        return;
    }
    // Workers the engine no longer waits for (a download failing during the quit) may still run:
    // the process ends without running the static destructors under them, its output flushed.
    std::fflush(nullptr);
    std::_Exit(0);
}

void ShellDebugBreak()
{
    __builtin_trap();
}

int32_t KolviCurrentOrientation()
{
    const KolviView* view = ShellMainView();
    return view ? view->contentOrientation() : 0;
}

int32_t ShellMediaAuthorizationStatus(int32_t kind)
{
    constexpr int32_t kNotDetermined = 0;
    constexpr int32_t kAuthorized = 1;
    constexpr int32_t kRestrictedOrDenied = 2;
    if (kind != kMediaKindVideo && kind != kMediaKindAudio)
        return kRestrictedOrDenied;
    switch (av::AuthorizationStatusForMediaType(kind == kMediaKindVideo ? av::MediaType::Video : av::MediaType::Audio))
    {
    case av::AuthorizationStatus::NotDetermined:
        return kNotDetermined;
    case av::AuthorizationStatus::Authorized:
        return kAuthorized;
    default:
        return kRestrictedOrDenied;
    }
}

void ShellRequestMediaAccess(int32_t kind)
{
    if (kind != kMediaKindVideo && kind != kMediaKindAudio)
        return;
    // The platform answers on a thread of its own; the engine counts the answer there and
    // delivers the result on the main thread.
    av::RequestAccessForMediaType(kind == kMediaKindVideo ? av::MediaType::Video : av::MediaType::Audio,
                                  [](bool) { CompleteMediaAccessRequest(); });
}
}
