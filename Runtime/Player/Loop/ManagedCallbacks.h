#pragma once
// The static script methods the engine calls back by name (platform events for the script
// side), each found once through the scripting bridge on first use and found again after a new
// bridge is installed. A callback whose class or method the scripts lack is skipped.
#include <cstdint>

#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"
#include "Runtime/Scripting/CommonScriptingClasses.h" // kEngineScriptAssembly

enum ManagedCallback : int32_t
{
    kCallbackFireDisplaysUpdated,
    kCallbackFireBannerWasClicked,
    kCallbackFireBannerWasLoaded,
    kCallbackFireBannerFailedToLoad,
    kCallbackFireInterstitialWasLoaded,
    kCallbackFireInterstitialWasViewed,
    kCallbackRecreateDisplayList, // takes the array of the available screens
    kManagedCallbackCount,
};

// Null when the scripts lack it or no bridge is installed. Main thread only.
ScriptingMethodPtr GetManagedCallbackMethod(ManagedCallback callback);
// Calls the static method without arguments; false when it is missing or raised.
bool InvokeManagedCallback(ManagedCallback callback);
// Calls the static method with one argument made through the bridge; false when it is missing
// or raised.
bool InvokeManagedCallbackWithArgument(ManagedCallback callback, ScriptingObjectPtr argument);
