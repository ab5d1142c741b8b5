/*
 * Resolves script handle objects to the engine blocks whose address sits in their first field, and
 * script classes to engine class identifiers. The lookup by type object only unwraps the class and
 * hands it to the lookup by class, which does the walking.
 */
#include "Runtime/Scripting/Bindings/NativeHandles.h"

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/Persistent/AsyncOperation.h"

::AsyncOperation& RequireAsyncOperation(KolviEngine::AsyncOperation* handle)
{
    auto* operation = BlockOfHandle<::AsyncOperation>(handle);
    if (!operation)
        RaiseNullReferenceException("%s", "GetRef");
    return *operation;
}

::WWW& RequireDownload(KolviEngine::WWW* handle)
{
    auto* download = BlockOfHandle<::WWW>(handle);
    if (!download)
        RaiseNullReferenceException("%s", "WWW class has already been disposed.");
    return *download;
}

WebHeaders HeadersOfPairs(sr::Array<sr::Ref<sr::String>>* pairs)
{
    WebHeaders headers;
    if (!pairs)
        return headers;
    // Testing i + 1 also covers short arrays: a length of 0 or 1 never enters, and a length of 3
    // runs only i = 0.
    for (uintptr_t i = 0; i + 1 < pairs->Length(); i += 2)
        headers[ToEngineString((*pairs)[i].Get())] = ToEngineString((*pairs)[i + 1].Get());
    return headers;
}

int32_t EngineClassIDOfScriptClass(const sr::ClassInfo* scriptClass)
{
    const AssemblyManager* manager = FindAssemblyManager();
    if (!manager)
        return -1;
    // The walk goes from derived to base, so the nearest match wins; 0 counts as found.
    for (; scriptClass; scriptClass = scriptClass->parent)
        if (const int32_t classID = manager->ClassToClassID(scriptClass); classID >= 0)
            return classID;
    return -1;
}

int32_t EngineClassIDOfScriptType(sr::Type* type)
{
    return EngineClassIDOfScriptClass(sr::ClassFromTypeObject(type));
}
