// The engine side of KolviEngine.ScriptableObject: its constructor's binding and the creation of
// instances by class name and by type.
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"

void ICALL_ScriptableObject_Internal_CreateScriptableObject(KolviEngine::ScriptableObject* self)
{
    BindScriptableObjectFromConstructor(self);
}

KolviEngine::ScriptableObject* ICALL_ScriptableObject_CreateInstance(sr::String* className)
{
    return static_cast<KolviEngine::ScriptableObject*>(CreateScriptableObjectInstanceFromName(ToEngineString(className)));
}

KolviEngine::ScriptableObject* ICALL_ScriptableObject_CreateInstanceFromType(sr::Type* type)
{
    return static_cast<KolviEngine::ScriptableObject*>(
        CreateScriptableObjectInstanceFromType(reinterpret_cast<sr::Object*>(type), true));
}
