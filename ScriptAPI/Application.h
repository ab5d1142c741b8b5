#pragma once
// KolviEngine.Application: what scripts ask about the running application (platform, play
// state, folders, product), opening addresses, quitting, loading scenes by level, reachability,
// authorisation requests, and the event that hands every line the engine logs on the main thread
// to the registered handlers.
//
// Application (static): wrappers of its calls (get_isQuitForced: read from the quit message, true
// when the shell's termination forces the quit, which no cancel holds), the platform classification
// (mobile 8, 11, 18..23; console 9, 10, 25, 27), the scene loads by level, and the log event: a
// chain of LogCallback handlers in a static field (another delegate type raises
// InvalidCastException), each addition asking the engine to forward its lines; CallLogCallback runs
// the chain only for lines of the main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// A handler of logged lines: the text, the stack trace and the log type (0 error, 1 assert,
// 2 warning, 3 log, 4 exception).
using LogCallback = sr::Func<void(sr::Ref<sr::String>, sr::Ref<sr::String>, int32_t)>;

class Application : public sr::Object
{
    KV_CLASS(Application, sr::Object)
public:
    static void Quit();
    static void CancelQuit();
    // Read from the quit message: the shell's termination forces the quit, and a cancel holds nothing.
    static bool get_isQuitForced();
    static bool get_isPlaying();
    static bool get_isEditor();
    static bool get_isWebPlayer();
    static int32_t get_platform();
    static bool get_isMobilePlatform();
    static bool get_isConsolePlatform();
    // The classification of a platform code.
    static bool IsMobilePlatform(int32_t platform);
    static bool IsConsolePlatform(int32_t platform);
    static sr::Ref<sr::String> get_dataPath();
    static sr::Ref<sr::String> get_streamingAssetsPath();
    static sr::Ref<sr::String> get_persistentDataPath();
    static sr::Ref<sr::String> get_absoluteURL();
    static sr::Ref<sr::String> get_productName();
    static void OpenURL(sr::String* url);
    static void set_backgroundLoadingPriority(ThreadPriority priority);
    static int32_t get_internetReachability();
    static sr::Ref<AsyncOperation> RequestUserAuthorization(UserAuthorization mode);

    // The active scene's build index and name.
    static int32_t get_loadedLevel();
    static sr::Ref<sr::String> get_loadedLevelName();
    // Replace the loaded scenes: the synchronous loads complete within the next frame.
    static void LoadLevel(int32_t buildIndex);
    static void LoadLevel(sr::String* name);
    static sr::Ref<AsyncOperation> LoadLevelAsync(sr::String* name);
    static sr::Ref<AsyncOperation> LoadLevelAdditiveAsync(sr::String* name);

    // The handler must be a LogCallback (InvalidCastException otherwise, nothing changes). Every
    // addition asks the engine to forward its log lines.
    static void add_logMessageReceived(const sr::Ref<sr::Delegate>& handler);
    static void remove_logMessageReceived(const sr::Ref<sr::Delegate>& handler);
    // Called by the engine for every logged line; runs the handlers only for a line reported on
    // the main thread.
    static void CallLogCallback(sr::Ref<sr::String> text, sr::Ref<sr::String> stackTrace, int32_t type,
                                bool onMainThread);

    static sr::StaticRef<LogCallback> s_LogCallbackHandler;
};

} // namespace KolviEngine

KV_SCRIPT_TYPE_NAME(KolviEngine::Application, "KolviEngine.Application")
