/*
 * Looks up the engine's static script methods by name and calls them through the scripting bridge.
 * Both invoking functions get their method from GetManagedCallbackMethod, which keeps one result
 * per callback and checks it against the bridge's generation.
 */
#include "Runtime/Player/Loop/ManagedCallbacks.h"

#include "Runtime/Core/Behaviours/ScriptMessages.h"

namespace
{
struct ManagedCallbackName
{
    const char* namespaceName;
    const char* className;
    const char* methodName;
};

// Indexed by ManagedCallback, so the rows must keep the enum's order: kCallbackRecreateDisplayList
// is 6 and takes the seventh row. A new callback needs its row at the matching position.
constexpr ManagedCallbackName kCallbackNames[kManagedCallbackCount] = {
    {"KolviEngine", "Display", "FireDisplaysUpdated"},
    {"KolviEngine.iOS", "ADBannerView", "FireBannerWasClicked"},
    {"KolviEngine.iOS", "ADBannerView", "FireBannerWasLoaded"},
    {"KolviEngine.iOS", "ADBannerView", "FireBannerFailedToLoad"},
    {"KolviEngine.iOS", "ADInterstitialAd", "FireInterstitialWasLoaded"},
    {"KolviEngine.iOS", "ADInterstitialAd", "FireInterstitialWasViewed"},
    {"KolviEngine", "Display", "RecreateDisplayList"},
};

struct ResolvedCallback
{
    // The bridge generation the method was looked up under; 0 before any lookup.
    uint32_t generation = 0;
    ScriptingMethodPtr method = nullptr;
};

ResolvedCallback g_Resolved[kManagedCallbackCount];
} // namespace

ScriptingMethodPtr GetManagedCallbackMethod(ManagedCallback callback)
{
    ResolvedCallback& resolved = g_Resolved[callback];
    const uint32_t generation = GetScriptMessageBridgeGeneration();
    // A failed lookup is remembered too: the null stays until the generation changes, so a missing
    // method costs one search per bridge. While the generation is still 0 no search is made and
    // the result is null.
    if (resolved.generation != generation)
    {
        const ManagedCallbackName& name = kCallbackNames[callback];
        resolved.method = FindMethod(kEngineScriptAssembly, name.namespaceName, name.className, name.methodName);
        resolved.generation = generation;
    }
    return resolved.method;
}

bool InvokeManagedCallback(ManagedCallback callback)
{
    ScriptingMethodPtr method = GetManagedCallbackMethod(callback);
    ScriptMessageBridge* bridge = GetScriptMessageBridge();
    // The tests run from left to right, so the bridge is called only when both it and the method
    // exist.
    return method && bridge && bridge->InvokeStaticMethod(method);
}

bool InvokeManagedCallbackWithArgument(ManagedCallback callback, ScriptingObjectPtr argument)
{
    ScriptingMethodPtr method = GetManagedCallbackMethod(callback);
    ScriptMessageBridge* bridge = GetScriptMessageBridge();
    return method && bridge && bridge->InvokeStaticMethodWithArgument(method, argument);
}
