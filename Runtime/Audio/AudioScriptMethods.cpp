/*
 * Keeps one lazily built record of script method pointers, shared through a file-wide pointer. The
 * first caller registers a cache callback and fills the record; when that callback runs it deletes
 * the record, and the next call builds a new one.
 */
#include "Runtime/Audio/AudioScriptMethods.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace {

AudioScriptMethods* g_AudioScriptMethods = nullptr;

// The script classes were rebuilt (or cleared): the next use looks the methods up again.
void ForgetAudioScriptMethods()
{
    // Deleting the record leaves references from earlier GetAudioScriptMethods calls dangling, so
    // callers fetch it again instead of keeping it.
    if (g_AudioScriptMethods)
        KV_DELETE(g_AudioScriptMethods, kMemScriptManager);
    g_AudioScriptMethods = nullptr;
}

} // namespace

const AudioScriptMethods& GetAudioScriptMethods()
{
    if (g_AudioScriptMethods)
        return *g_AudioScriptMethods;
    // Outlives the record: rebuilding after a reload must not register the callbacks a second
    // time.
    static bool registered = false;
    if (!registered)
    {
        RegisterScriptingCacheCallbacks(&ForgetAudioScriptMethods, &ForgetAudioScriptMethods);
        registered = true;
    }
    auto* methods = KV_NEW(AudioScriptMethods, kMemScriptManager);
    methods->pcmReaderCallback =
        GetScriptingMethod(kEngineScriptAssembly, "KolviEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
    methods->pcmSetPositionCallback =
        GetScriptingMethod(kEngineScriptAssembly, "KolviEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal");
    methods->invokeOnAudioConfigurationChanged = GetScriptingMethod(kEngineScriptAssembly, "KolviEngine",
                                                                    "AudioSettings", "InvokeOnAudioConfigurationChanged");
    methods->webCamDevice = FindScriptingClass(kEngineScriptAssembly, "KolviEngine", "WebCamDevice");
    // Published only once it is filled.
    g_AudioScriptMethods = methods;
    return *methods;
}
