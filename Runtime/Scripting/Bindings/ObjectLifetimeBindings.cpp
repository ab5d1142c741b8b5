// The engine side of KolviEngine.Object's copies, destruction, searches by type, hide flags,
// survival across scene loads, description and identifier checks.
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"
#include "Runtime/Serialize/Cloning/CloneObject.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"

namespace
{
// Lets the delayed destroy calls accept a null script object, or one without an engine object,
// without raising: they pass 0 on instead.
int32_t InstanceIDOrZero(KolviEngine::Object* object)
{
    Object* engineObject = EngineObjectOrNull<Object>(object);
    return engineObject ? engineObject->GetInstanceID() : 0;
}

sr::ArrayBase* FindOfType(sr::Type* type, FindObjectsMode mode)
{
    // The cast only changes the static type, as the search takes the type object as a plain script
    // object; the mode alone tells the callers below apart.
    return FindObjectsOfType(reinterpret_cast<sr::Object*>(type), mode);
}
} // namespace

KolviEngine::Object* ICALL_Object_Internal_CloneSingle(KolviEngine::Object* source)
{
    // Copying needs a real source, so this uses the checked lookup, unlike the destroy calls,
    // which tolerate a missing object.
    return ToScriptObject(InstantiateObject(RequireEngineObject<Object>(source)));
}

KolviEngine::Object* ICALL_Object_INTERNAL_CALL_Internal_InstantiateSingle(KolviEngine::Object* source,
                                                                         KolviEngine::Vector3* position,
                                                                         KolviEngine::Quaternion* rotation)
{
    Object& original = RequireEngineObject<Object>(source);
    return ToScriptObject(InstantiateObjectAt(original, ToVector3f(*position), ToQuaternionf(*rotation)));
}

void ICALL_Object_Destroy(KolviEngine::Object* object, float delay)
{
    // The object is named by identifier, not by address, so no engine pointer has to stay valid
    // during the delay.
    DestroyObjectFromScripting(InstanceIDOrZero(object), delay);
}

void ICALL_Object_DestroyObject(KolviEngine::Object* object, float delay)
{
    // Does the same as Object_Destroy; a change to one belongs in both.
    DestroyObjectFromScripting(InstanceIDOrZero(object), delay);
}

// The assets flag is accepted and changes nothing; a null object is allowed.
void ICALL_Object_DestroyImmediate(KolviEngine::Object* object, bool)
{
    // Works on the pointer at once, with no identifier and no delay.
    if (Object* engineObject = EngineObjectOrNull<Object>(object))
        DestroyObjectChecked(engineObject);
}

sr::ArrayBase* ICALL_Object_FindObjectsOfType(sr::Type* type)
{
    return FindOfType(type, kFindSceneObjects);
}

sr::ArrayBase* ICALL_Object_FindSceneObjectsOfType(sr::Type* type)
{
    // Uses the same mode as FindObjectsOfType, so both give the same kind of result; only the
    // IncludingAssets call widens the search.
    return FindOfType(type, kFindSceneObjects);
}

sr::ArrayBase* ICALL_Object_FindObjectsOfTypeIncludingAssets(sr::Type* type)
{
    return FindOfType(type, kFindAssetsToo);
}

KolviEngine::HideFlags ICALL_Object_get_hideFlags(KolviEngine::Object* self)
{
    return KolviEngine::HideFlags(RequireEngineObject<Object>(self).GetHideFlags());
}

void ICALL_Object_set_hideFlags(KolviEngine::Object* self, KolviEngine::HideFlags flags)
{
    RequireEngineObject<Object>(self).SetHideFlags(uint32_t(flags));
}

void ICALL_Object_DontDestroyOnLoad(KolviEngine::Object* target)
{
    Object* engineObject = EngineObjectOrNull<Object>(target);
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    // A missing object or scene manager makes the call do nothing, without raising.
    if (engineObject && scenes)
        scenes->DontDestroyOnLoad(*engineObject);
}

sr::String* ICALL_Object_ToString(KolviEngine::Object* object)
{
    // A missing object is passed on as null, so the description function also supplies the text
    // for that case.
    return ToScriptString(ObjectToDisplayString(EngineObjectOrNull<Object>(object)));
}

bool ICALL_Object_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    // 0 is the value InstanceIDOrZero gives for "no object", so it is answered before taking the
    // lock.
    if (instanceID == 0)
        return false;
    {
        // The inner block ends the lock's life before the persistent manager is asked, so the
        // instance lock is not held during that call. Keep the lookup inside the block: the Locked
        // function expects the caller to hold this lock.
        MutexLock lock(GetInstanceIDLock());
        if (LookUpLiveObjectLocked(instanceID))
            return true;
    }
    PersistentManager* persistent = GetPersistentManager();
    // Reached only for an identifier with no live object; one that the persistent manager can
    // supply still counts as existing.
    return persistent && persistent->IsObjectAvailable(instanceID);
}
