/*
 * Answers what scripts ask about the running application and passes their commands on through
 * internal calls. The platform tests take the engine's platform code and look it up in a bit mask.
 * The level loads share one scene call, whose arguments choose name or index, additive or
 * replacing, and waiting or asynchronous. The one piece of state kept here is a static chain of
 * log handlers: adding a handler stores the chain and then asks the engine to forward its lines,
 * which come back through CallLogCallback.
 */
#include "ScriptAPI/Application.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

KV_REFLECT(Application, "KolviEngine", "Application", "KolviEngine.dll")
{
    b.Static("s_LogCallbackHandler", &Application::s_LogCallbackHandler).Private();
    KV_M(CallLogCallback);
}

sr::StaticRef<LogCallback> Application::s_LogCallbackHandler;

void Application::Quit()
{
    InternalCalls::Application_Quit();
}

void Application::CancelQuit()
{
    InternalCalls::Application_CancelQuit();
}

bool Application::get_isQuitForced()
{
    return InternalCalls::Application_get_isQuitForced();
}

bool Application::get_isPlaying()
{
    return InternalCalls::Application_get_isPlaying();
}

bool Application::get_isEditor()
{
    return InternalCalls::Application_get_isEditor();
}

bool Application::get_isWebPlayer()
{
    return InternalCalls::Application_get_isWebPlayer();
}

int32_t Application::get_platform()
{
    return InternalCalls::Application_get_platform();
}

// Mobile: 8, 11 and 18 to 23 (bits of 0xFC09 from 8 up); console: 9, 10, 25 and 27 (bits of
// 0x50003 from 9 up).
bool Application::IsMobilePlatform(int32_t platform)
{
    constexpr uint32_t kMobileMask = 0xFC09;
    // The range is tested first because shifting by a negative amount or by 32 and more is
    // undefined. Code 11 shifts by 3 and finds a set bit, so it is mobile; code 12 shifts by 4 and
    // finds a clear one.
    return platform >= 8 && platform <= 23 && ((kMobileMask >> (platform - 8)) & 1u);
}

bool Application::IsConsolePlatform(int32_t platform)
{
    constexpr uint32_t kConsoleMask = 0x50003;
    // Code 27 shifts by 18 and reaches the mask's top set bit, so it is a console; code 26 shifts
    // by 17 and finds a clear bit. A new code above 27 needs both the mask and the upper limit
    // changed.
    return platform >= 9 && platform <= 27 && ((kConsoleMask >> (platform - 9)) & 1u);
}

bool Application::get_isMobilePlatform()
{
    return IsMobilePlatform(get_platform());
}

bool Application::get_isConsolePlatform()
{
    return IsConsolePlatform(get_platform());
}

sr::Ref<sr::String> Application::get_dataPath()
{
    return InternalCalls::Application_get_dataPath();
}

sr::Ref<sr::String> Application::get_streamingAssetsPath()
{
    return InternalCalls::Application_get_streamingAssetsPath();
}

sr::Ref<sr::String> Application::get_persistentDataPath()
{
    return InternalCalls::Application_get_persistentDataPath();
}

sr::Ref<sr::String> Application::get_absoluteURL()
{
    return InternalCalls::Application_get_absoluteURL();
}

sr::Ref<sr::String> Application::get_productName()
{
    return InternalCalls::Application_get_productName();
}

void Application::OpenURL(sr::String* url)
{
    InternalCalls::Application_OpenURL(url);
}

void Application::set_backgroundLoadingPriority(ThreadPriority priority)
{
    InternalCalls::Application_set_backgroundLoadingPriority(priority);
}

int32_t Application::get_internetReachability()
{
    return InternalCalls::Application_get_internetReachability();
}

sr::Ref<AsyncOperation> Application::RequestUserAuthorization(UserAuthorization mode)
{
    return InternalCalls::Application_RequestUserAuthorization(mode);
}

int32_t Application::get_loadedLevel()
{
    SceneManagement::Scene active;
    // The engine writes the active scene into the local variable, and only its handle goes to the
    // second call, so the order of the two is fixed.
    InternalCalls::SceneManagement_SceneManager_INTERNAL_CALL_GetActiveScene(&active);
    return InternalCalls::SceneManagement_Scene_GetBuildIndexInternal(active.m_Handle);
}

sr::Ref<sr::String> Application::get_loadedLevelName()
{
    SceneManagement::Scene active;
    InternalCalls::SceneManagement_SceneManager_INTERNAL_CALL_GetActiveScene(&active);
    return InternalCalls::SceneManagement_Scene_GetNameInternal(active.m_Handle);
}

void Application::LoadLevel(int32_t buildIndex)
{
    // A null name makes the index the one that counts; the loads by name pass -1 as the index
    // instead. The operation the call returns is dropped, as the last argument asks for the load
    // that is not asynchronous.
    InternalCalls::SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(nullptr, buildIndex, false, true);
}

void Application::LoadLevel(sr::String* name)
{
    InternalCalls::SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(name, -1, false, true);
}

sr::Ref<AsyncOperation> Application::LoadLevelAsync(sr::String* name)
{
    return InternalCalls::SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(name, -1, false, false);
}

sr::Ref<AsyncOperation> Application::LoadLevelAdditiveAsync(sr::String* name)
{
    // Differs from LoadLevelAsync only in the third argument, which keeps the loaded scenes and
    // adds this one.
    return InternalCalls::SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(name, -1, true, false);
}

namespace {

// A handler of another delegate type cannot join the chain: InvalidCastException.
sr::Ref<LogCallback> AsLogCallback(const sr::Ref<sr::Delegate>& chain)
{
    // A null chain passes, since removing the last handler leaves nothing to check. The class must
    // be exactly LogCallback, which is what makes the static cast below valid.
    if (chain && chain->GetClass() != &LogCallback::Class())
        sr::Throw<sr::InvalidCastException>("The handler is not a LogCallback.");
    return sr::Ref<LogCallback>(static_cast<LogCallback*>(chain.Get()));
}

} // namespace

void Application::add_logMessageReceived(const sr::Ref<sr::Delegate>& handler)
{
    // The handler is checked before it is combined and the field is assigned last, so an exception
    // leaves the old chain in place.
    s_LogCallbackHandler = AsLogCallback(sr::Delegate::Combine(s_LogCallbackHandler, AsLogCallback(handler)));
    InternalCalls::Application_SetLogCallbackDefined(true);
}

void Application::remove_logMessageReceived(const sr::Ref<sr::Delegate>& handler)
{
    // Only the chain changes; the engine is not told, so lines may still arrive after the last
    // handler has gone, and CallLogCallback then finds a null chain and does nothing.
    s_LogCallbackHandler = AsLogCallback(sr::Delegate::Remove(s_LogCallbackHandler, AsLogCallback(handler)));
}

void Application::CallLogCallback(sr::Ref<sr::String> text, sr::Ref<sr::String> stackTrace, int32_t type,
                                  bool onMainThread)
{
    if (!onMainThread)
        return;
    // The local reference keeps the chain alive during the call, even if a handler removes itself
    // and so replaces the static field.
    if (sr::Ref<LogCallback> handler = s_LogCallbackHandler)
        handler->Invoke(text, stackTrace, type);
}

} // namespace KolviEngine
