#include "Runtime/Scripting/Bindings/BindingTargets.h"

#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/ScriptingTwins.h"

KolviEngine::Object* ToScriptObject(Object* object)
{
    if (!object)
        return nullptr;
    {
        MutexLock lock(GetInstanceIDLock());
        if (ScriptingObjectPtr existing = object->GetScriptingObject())
            return reinterpret_cast<KolviEngine::Object*>(existing);
    }
    if (object->GetClassID() == kClassID_UserBehaviour)
        return nullptr;
    const sr::ClassInfo* scriptClass = GetAssemblyManager().GetClassForClassID(object->GetClassID());
    if (!scriptClass)
        return nullptr;
    // Once bound, the engine object's handle keeps the twin alive after this reference goes.
    sr::Ref<sr::Object> twin = CreateScriptingTwin(*scriptClass, *object);
    return reinterpret_cast<KolviEngine::Object*>(twin.Get());
}

sr::String* ToScriptString(const std::string& text)
{
    return sr::Autorelease(sr::String::FromUtf8(text));
}
