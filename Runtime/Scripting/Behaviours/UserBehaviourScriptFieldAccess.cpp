/*
 * Lets an engine-side caller replace an object reference inside a live script object by instance
 * identifier. The path starts at a game object and a script, goes to the matching behaviour, then
 * to its script object and class as the field owner, and from there to a field's offset and engine
 * class. Reads and writes are given a raw address, so each of them first proves that the address
 * still lies on an object reference field of the behaviour's current script object. One access
 * object without state of its own serves all callers between installation and removal.
 */
#include "Runtime/Scripting/Behaviours/UserBehaviourScriptFieldAccess.h"

#include <cstring>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Scripting/UserScript.h"

namespace
{
UserBehaviourScriptFieldAccess s_Access;

// The field arrives as an untyped address, so the pointer is copied out bytewise instead of being
// read through a cast.
sr::Object* LoadReference(const void* field)
{
    sr::Object* object;
    std::memcpy(&object, field, sizeof(object));
    return object;
}

// The class of the instance field at that offset of the class or a base, when it holds objects.
const sr::ClassInfo* ReferenceFieldClassAt(const sr::ClassInfo* scriptClass, int32_t offset)
{
    // Each pass looks at one class and then moves to its parent, so an inherited field is found as
    // well; running out of parents ends in null.
    for (; scriptClass; scriptClass = scriptClass->parent)
        for (const sr::FieldInfo* field : scriptClass->fields)
            if (!field->IsStatic() && field->offset == offset && field->type.kind == sr::TypeKind::Class)
                return field->type.cls;
    return nullptr;
}

// The class of the objects the field holds while it is still a field of the behaviour's script
// object (it gets another when its class is rebound), else null.
const sr::ClassInfo* ReferenceFieldClassOf(Kolvi::Component& behaviour, const void* field)
{
    const sr::Object* instance = static_cast<UserBehaviour&>(behaviour).GetInstance();
    if (!instance)
        return nullptr;
    // The whole pointer has to fit inside the object. With 8-byte pointers and an instance size of
    // 32, offset 24 passes (24 + 8 = 32), 28 is refused, and an address before the object gives a
    // negative offset.
    const auto offset = static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(instance);
    return offset >= 0 && offset + ptrdiff_t(sizeof(void*)) <= instance->GetClass()->instanceSize
               ? ReferenceFieldClassAt(instance->GetClass(), int32_t(offset))
               : nullptr;
}
} // namespace

Kolvi::Component* UserBehaviourScriptFieldAccess::FindBehaviourWithScript(Kolvi::GameObject& gameObject,
                                                                         PPtr<Object> script)
{
    UserScript* asset = PPtr<UserScript>(script.GetInstanceID()).Dereference();
    const sr::ClassInfo* scriptClass = asset ? asset->ResolveClass() : nullptr;
    if (!scriptClass)
        return nullptr;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        auto* behaviour = dynamic_cast<UserBehaviour*>(&gameObject.GetComponentAtIndex(i));
        // A behaviour without a script object is passed over, because the match is made on the
        // class of the live object.
        const sr::Object* instance = behaviour ? behaviour->GetInstance() : nullptr;
        if (instance && sr::ClassHasParent(instance->GetClass(), scriptClass))
            return behaviour;
    }
    return nullptr;
}

ScriptFieldOwner UserBehaviourScriptFieldAccess::GetScriptFieldOwner(Kolvi::Component& behaviour)
{
    auto& userBehaviour = static_cast<UserBehaviour&>(behaviour);
    sr::Object* instance = userBehaviour.GetInstance();
    const sr::ClassInfo* scriptClass = userBehaviour.GetScriptClass();
    // An empty owner tells the caller that there is no script object to bind to.
    if (!instance || !scriptClass)
        return {};
    return {reinterpret_cast<ScriptingObjectPtr>(instance), scriptClass};
}

bool UserBehaviourScriptFieldAccess::FindEngineObjectField(const ScriptFieldOwner& owner, const char* name,
                                                           ScriptEngineObjectField& field)
{
    const sr::FieldInfo* found = sr::FindField(static_cast<const sr::ClassInfo*>(owner.scriptClass), name);
    // A static field has no place in the instance, and value types hold no object reference.
    if (!found || found->IsStatic() || found->offset < 0 || found->type.kind != sr::TypeKind::Class)
        return false;
    // Engine classes only: script behaviours are bound by their enabled flag, and the message
    // argument codes above the engine's identifiers name no engine class.
    const int32_t classID = EngineClassIDOfScriptClass(found->type.cls);
    if (classID <= 0 || classID >= kClassIDCount || classID == kClassID_UserBehaviour)
        return false;
    field = {found->offset, classID};
    return true;
}

int32_t UserBehaviourScriptFieldAccess::ReadEngineObjectField(Kolvi::Component& behaviour, const void* field)
{
    // An address that no longer belongs to the script object reads as 0 and is not dereferenced.
    return ReferenceFieldClassOf(behaviour, field) ? scripting::ScriptingObjectToInstanceID(LoadReference(field)) : 0;
}

bool UserBehaviourScriptFieldAccess::WriteEngineObjectField(Kolvi::Component& behaviour, void* field,
                                                            int32_t instanceID)
{
    const sr::ClassInfo* fieldClass = ReferenceFieldClassOf(behaviour, field);
    if (!fieldClass)
        return false;
    sr::Object* stored = InstanceIDToScriptingObject(instanceID, fieldClass);
    // False also means that the reference was already the wanted one, so true is kept for a real
    // change.
    if (stored == LoadReference(field))
        return false;
    sr::StoreRef(field, stored);
    return true;
}

void InstallUserBehaviourScriptFieldAccess()
{
    SetScriptFieldAccess(&s_Access);
}

void UninstallUserBehaviourScriptFieldAccess()
{
    // Another access installed in the meantime stays in place.
    if (GetScriptFieldAccess() == &s_Access)
        SetScriptFieldAccess(nullptr);
}
