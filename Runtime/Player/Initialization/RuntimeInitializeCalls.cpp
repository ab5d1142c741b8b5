/*
 * Connects the engine's list of start-up methods to the script bridge through one installed
 * function pointer, and builds script string arrays through the same bridge. The bridge is fetched
 * anew on each use, so without one the calls quietly do nothing and the array comes back empty.
 */
#include "Runtime/Player/Initialization/RuntimeInitializeCalls.h"

#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Scenes/RuntimeScene.h"

namespace
{
void InvokeRuntimeInitializeMethod(const std::string& assemblyName, const std::string& namespaceName,
                                   const std::string& className, const std::string& methodName)
{
    ScriptMessageBridge* bridge = GetScriptMessageBridge();
    if (!bridge)
        return;
    ScriptingClassPtr scriptClass = bridge->FindClass(assemblyName.c_str(), namespaceName.c_str(), className.c_str());
    if (!scriptClass)
        return;
    if (ScriptingMethodPtr method = FindMethodInHierarchy(scriptClass, methodName.c_str(), kSearchAnyMethod))
        bridge->InvokeStaticMethod(method);
}
} // namespace

void RegisterRuntimeInitializeCalls()
{
    SetScriptStaticMethodInvoker(&InvokeRuntimeInitializeMethod);
}

void UnregisterRuntimeInitializeCalls()
{
    // A null invoker is how the removal is expressed; the manager and its lists stay as they are.
    SetScriptStaticMethodInvoker(nullptr);
}

void ExecuteRuntimeInitializeMethods(const RuntimeInitializeOnLoadManager& manager, bool before)
{
    // The manager's lists run as around the first scene's wake-up, the load mode they are for.
    if (before)
        manager.CallBeforeSceneAwakeMethods(kSceneLoadFirstScene);
    else
        manager.CallAfterSceneAwakeMethods(kSceneLoadFirstScene);
}

ScriptingObjectReference ScriptStringArrayFromTexts(const std::vector<std::string>& texts)
{
    ScriptMessageBridge* bridge = GetScriptMessageBridge();
    if (!bridge)
        return ScriptingObjectReference();
    // Held by a reference from the start, so the array stays alive while the strings are created.
    ScriptingObjectReference array(bridge->NewStringArray(int32_t(texts.size())));
    if (!array)
        return array;
    for (size_t index = 0; index < texts.size(); ++index)
    {
        // The length is passed along, so a text with a zero byte inside is kept whole. This local
        // reference covers the string only until the array holds it, and is dropped at the end of
        // each round.
        const ScriptingObjectReference text(bridge->NewString(texts[index].data(), int32_t(texts[index].size())));
        if (text)
            bridge->SetArrayElement(array.Get(), int32_t(index), text.Get());
    }
    return array;
}
