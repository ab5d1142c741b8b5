#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"

#include <cstring>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Serialize/Cloning/CloneObject.h"
#include "ScriptAPI/ScriptTypes.h"

namespace {

void DisableBehaviour(Object& object)
{
    if (IsDerivedFrom(object.GetClassID(), kClassID_Behaviour))
        static_cast<Behaviour&>(object).SetEnabled(false);
}

// A script's OnDisable may change the list, so the count is read again after each one.
void DisableBehavioursOf(Kolvi::GameObject& gameObject)
{
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        DisableBehaviour(gameObject.GetComponentAtIndex(i));
}

bool HasActiveGameObject(const Kolvi::Component& component)
{
    const Kolvi::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject && gameObject->IsActive();
}

// The scene-object filter: no persistent object, no inactive game object, no component of an
// inactive or missing game object (scriptable objects pass).
bool IsLiveSceneObject(Object& object)
{
    if (object.IsPersistent())
        return false;
    const int32_t classID = object.GetClassID();
    if (IsDerivedFrom(classID, kClassID_GameObject))
        return static_cast<Kolvi::GameObject&>(object).IsActive();
    if (IsDerivedFrom(classID, kClassID_UserBehaviour))
        return static_cast<UserBehaviour&>(object).GetScriptType() == kScriptTypeScriptableObject ||
               HasActiveGameObject(static_cast<Kolvi::Component&>(object));
    if (IsDerivedFrom(classID, kClassID_Component))
        return HasActiveGameObject(static_cast<Kolvi::Component&>(object));
    return true;
}

// Hide flag 4 keeps an object out of every search but the one that asks for hidden objects too.
constexpr uint32_t kHideFlagDontSave = 4;

bool PassesFindFilter(Object& object, FindObjectsMode mode)
{
    if (mode != kFindEvenHidden && (object.GetHideFlags() & kHideFlagDontSave))
        return false;
    return mode != kFindSceneObjects || IsLiveSceneObject(object);
}

} // namespace

bool IsRegisteredClassID(int32_t classID)
{
    return classID >= 0 && FindClassRecord(classID) != nullptr;
}

void DestroyObjectFromScripting(int32_t instanceID, float delay)
{
    Object* object = LookUpOrLoadObject(instanceID);
    if (!object)
        return;
    if (delay <= 0.0f)
    {
        DisableBehaviour(*object);
        if (IsDerivedFrom(object->GetClassID(), kClassID_GameObject))
        {
            auto& gameObject = static_cast<Kolvi::GameObject&>(*object);
            DisableBehavioursOf(gameObject);
            if (Transform* transform = gameObject.QueryTransform())
                for (int32_t i = 0; i < transform->GetChildCount(); ++i)
                    if (Kolvi::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        DisableBehavioursOf(*child);
        }
    }
    DestroyObjectDelayed(*object, delay);
}

int32_t GetEngineClassIDForScriptClass(const sr::ClassInfo* scriptClass)
{
    const sr::ClassInfo& engineObject = KolviEngine::Object::Class();
    int32_t result = -1;
    for (const sr::ClassInfo* current = scriptClass; current && sr::IsSubclassOf(current, &engineObject);
         current = current->parent)
    {
        const bool isScriptableObjectBase =
            std::strcmp(current->name, "ScriptableObject") == 0 && std::strcmp(current->ns, "KolviEngine") == 0;
        const int32_t classID = NameToClassID(isScriptableObjectBase ? "UserBehaviour" : current->name);
        const bool isScriptKind = sr::ClassHasParent(current, &KolviEngine::UserBehaviour::Class()) ||
                                  sr::ClassHasParent(current, &KolviEngine::ScriptableObject::Class());
        const bool kindsDisagree =
            IsRegisteredClassID(classID) && isScriptKind != IsDerivedFrom(classID, kClassID_UserBehaviour);
        result = kindsDisagree ? -1 : classID;
        if (IsRegisteredClassID(result))
            return result;
    }
    return result;
}

sr::Ref<sr::ArrayBase> CreateScriptingArrayFromObjects(const dynamic_array<sr::Object*>& twins,
                                                       const sr::ClassInfo& elementClass)
{
    sr::Ref<sr::ArrayBase> array = sr::NewArray(elementClass, twins.size());
    for (size_t i = 0; i < twins.size(); ++i)
        sr::StoreRef(array->ElementAddress(i, sizeof(sr::Object*)), twins[i]);
    return array;
}

namespace {

// Every script list lays out its item array, count and version at the same offsets (the
// runtime's list checks the first two).
constexpr size_t kScriptListItemsOffset = 16;
constexpr size_t kScriptListSizeOffset = 24;
constexpr size_t kScriptListVersionOffset = 28;

template <class T>
T& ScriptListField(sr::Object* list, size_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(list) + offset);
}

} // namespace

sr::ArrayBase* ScriptListItems(sr::Object* list)
{
    return list ? ScriptListField<sr::ArrayBase*>(list, kScriptListItemsOffset) : nullptr;
}

int32_t ScriptListCount(sr::Object* list)
{
    return list ? ScriptListField<int32_t>(list, kScriptListSizeOffset) : 0;
}

sr::ArrayBase* ReplaceScriptListItems(sr::Object* list, const sr::ClassInfo& elementClass, uintptr_t length)
{
    sr::ArrayBase* items = sr::Autorelease(sr::NewArray(elementClass, length));
    sr::StoreRef(&ScriptListField<sr::ArrayBase*>(list, kScriptListItemsOffset), items);
    return items;
}

void SetScriptListCount(sr::Object* list, int32_t count)
{
    ScriptListField<int32_t>(list, kScriptListSizeOffset) = count;
    ++ScriptListField<int32_t>(list, kScriptListVersionOffset);
}

void FillScriptList(sr::Object* list, const dynamic_array<sr::Object*>& twins, const sr::ClassInfo& elementClass,
                    ScriptListTail tail)
{
    const uintptr_t count = twins.size();
    sr::ArrayBase* items = ScriptListItems(list);
    if (!items || items->Length() < count)
        items = ReplaceScriptListItems(list, elementClass, count);
    const uintptr_t written = tail == ScriptListTail::kCleared ? items->Length() : count;
    for (uintptr_t i = 0; i < written; ++i)
        sr::StoreRef(items->ElementAddress(i, sizeof(sr::Object*)), i < count ? twins[i] : nullptr);
    SetScriptListCount(list, int32_t(count));
}

sr::ArrayBase* FindObjectsOfType(sr::Object* type, FindObjectsMode mode)
{
    const sr::ClassInfo* scriptClass = sr::ClassFromTypeObject(type);
    if (!scriptClass)
    {
        KV_LOG_ERROR("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int32_t classID = GetEngineClassIDForScriptClass(scriptClass);
    if (!IsRegisteredClassID(classID))
    {
        KV_LOG_ERROR(std::string("FindAllObjectsOfType: The type has to be derived from KolviEngine.Object. Type is ") +
                     scriptClass->name + ".");
        return nullptr;
    }
    dynamic_array<Object*> candidates(kMemTempAlloc);
    FindObjectsOfClass(classID, candidates, true);
    dynamic_array<sr::Object*> found(kMemTempAlloc);
    for (Object* candidate : candidates)
    {
        if (!PassesFindFilter(*candidate, mode))
            continue;
        sr::Object* twin = ToScriptObject(candidate);
        if (twin && sr::IsSubclassOf(twin->GetClass(), scriptClass))
            found.push_back(twin);
    }
    return sr::Autorelease(CreateScriptingArrayFromObjects(found, *scriptClass));
}

sr::Object* GetComponentByName(Kolvi::GameObject& gameObject, const std::string& name)
{
    const int32_t classID = NameToClassID(name);
    if (IsRegisteredClassID(classID) && IsDerivedFrom(classID, kClassID_Component))
    {
        Kolvi::Component* component = gameObject.QueryComponentDerivedFrom(classID);
        return component ? ToScriptObject(component) : nullptr;
    }
    const sr::ClassInfo* scriptClass = nullptr;
    AssemblyManager* manager = FindAssemblyManager();
    if (UserScript* script = manager ? manager->FindScriptByClassName(name) : nullptr)
        scriptClass = script->GetClass();
    else if (name.empty())
        return nullptr;
    else
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kClassID_UserBehaviour))
            {
                auto& behaviour = static_cast<UserBehaviour&>(gameObject.GetComponentAtIndex(i));
                if (behaviour.GetFullClassName() == name)
                    scriptClass = behaviour.GetScriptClass();
            }
    if (!scriptClass)
        return nullptr;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kClassID_UserBehaviour))
        {
            sr::Object* twin = static_cast<UserBehaviour&>(gameObject.GetComponentAtIndex(i)).GetInstance();
            if (twin && sr::IsSubclassOf(twin->GetClass(), scriptClass))
                return twin;
        }
    return nullptr;
}

namespace {

std::string FullScriptClassName(const sr::ClassInfo& scriptClass)
{
    return *scriptClass.ns ? std::string(scriptClass.ns) + "." + scriptClass.name : std::string(scriptClass.name);
}

void LogCreationError(const std::string& className, const char* reason)
{
    KV_LOG_ERROR("Instance of " + className + " couldn't be created" + reason);
}

constexpr const char* kNoScriptWithName = " because there is no script with that name.";
constexpr const char* kNotCompiled = ". All script needs to successfully compile first!";
constexpr const char* kNotScriptableObject = ". The the script class needs to derive from ScriptableObject.";

// A numbered UserBehaviour that `bind` gives its script; reset and awoken when asked. Its script
// object, or null after destroying the engine object when the binding made none (the binding
// has logged why).
template <class Bind>
sr::Object* NewScriptableObject(Bind bind, bool applyDefaults)
{
    UserBehaviour* behaviour = CreateObject<UserBehaviour>(kMemBaseObject);
    bind(*behaviour);
    sr::Ref<sr::Object> instance(behaviour->GetInstance());
    if (!instance)
    {
        DestroyObjectChecked(behaviour);
        return nullptr;
    }
    if (applyDefaults)
    {
        behaviour->Reset();
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return sr::Autorelease(std::move(instance));
}

} // namespace

sr::Object* CreateScriptableObjectInstanceFromType(sr::Object* type, bool applyDefaults)
{
    const sr::ClassInfo* scriptClass = sr::ClassFromTypeObject(type);
    if (!scriptClass)
        return nullptr;
    // A behaviour needs a game object: none is made here.
    if (sr::IsSubclassOf(scriptClass, &KolviEngine::UserBehaviour::Class()))
    {
        LogCreationError(FullScriptClassName(*scriptClass), kNotScriptableObject);
        return nullptr;
    }
    return NewScriptableObject([&](UserBehaviour& behaviour) { behaviour.SetClass(scriptClass); }, applyDefaults);
}

sr::Object* CreateScriptableObjectInstanceFromName(const std::string& className)
{
    AssemblyManager* manager = FindAssemblyManager();
    UserScript* script = manager ? manager->FindScriptByClassName(className) : nullptr;
    if (!script)
    {
        LogCreationError(className, kNoScriptWithName);
        return nullptr;
    }
    if (!script->GetClass())
    {
        LogCreationError(className, kNotCompiled);
        return nullptr;
    }
    if (script->GetScriptType() != kScriptTypeScriptableObject)
    {
        LogCreationError(className, kNotScriptableObject);
        return nullptr;
    }
    const PPtr<UserScript> asset(script->GetInstanceID());
    return NewScriptableObject([&](UserBehaviour& behaviour) { behaviour.SetScript(asset); }, true);
}

void BindScriptableObjectFromConstructor(sr::Object* scriptObject)
{
    auto* handle = sr::As<KolviEngine::Object>(scriptObject);
    if (!handle || handle->m_InstanceID != 0)
        return;
    const sr::ClassInfo& scriptClass = *scriptObject->GetClass();
    KV_LOG_WARNING(FullScriptClassName(scriptClass) +
                   " must be instantiated using the ScriptableObject.CreateInstance method instead of new " +
                   scriptClass.name + ".");
    NewScriptableObject([&](UserBehaviour& behaviour) { behaviour.SetClass(&scriptClass, scriptObject); }, true);
}
