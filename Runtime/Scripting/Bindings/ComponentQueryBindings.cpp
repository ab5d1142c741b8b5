// The engine side of KolviEngine.GameObject's and KolviEngine.Component's component searches,
// messages sent by name, AddComponent and GameObject.Find.
#include <array>
#include <string>
#include <string_view>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/ComponentSearch.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"
#include "Runtime/Scripting/UserScript.h"

namespace
{
Kolvi::GameObject& GameObjectOf(KolviEngine::GameObject* self)
{
    return RequireEngineObject<Kolvi::GameObject>(self);
}

// The owning game object of a component; a component without one has nothing to search or send.
Kolvi::GameObject* OwnerOrNull(KolviEngine::Component* self)
{
    return RequireEngineObject<Kolvi::Component>(self).GetGameObjectPtr();
}

sr::Object* AsObject(sr::Type* type)
{
    return reinterpret_cast<sr::Object*>(type);
}

KolviEngine::Object* AsTwin(sr::Object* object)
{
    return reinterpret_cast<KolviEngine::Object*>(object);
}

// A search of every match towards the children or the parents.
ComponentSearchRequest SearchAll(Kolvi::GameObject& gameObject, sr::Type* type)
{
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.systemType = AsObject(type);
    return request;
}

// A single match, typed, towards the children unless changed.
ComponentSearchRequest SearchOne(Kolvi::GameObject& gameObject, sr::Type* type)
{
    ComponentSearchRequest request = SearchAll(gameObject, type);
    request.singleResult = true;
    request.useSearchTypeAsArrayType = true;
    return request;
}

// The result goes into the caller's 8-byte variable that ends at the address given; it is null
// before a failed self check raises. A zero address names no variable and raises before anything
// is written.
template <class Twin>
void GetComponentIntoVariable(Twin* self, sr::Type* type, sr::IntPtr end,
                              Kolvi::GameObject* (*ownerOf)(Twin*))
{
    if (intptr_t(end) == 0)
        RaiseNullReferenceException("%s", "result variable address is null");
    auto* variable = reinterpret_cast<sr::Object**>(intptr_t(end) - intptr_t(sizeof(sr::Object*)));
    *variable = nullptr;
    Kolvi::GameObject* gameObject = ownerOf(self);
    *variable = gameObject ? GetComponentByType(*gameObject, AsObject(type)) : nullptr;
}

Kolvi::GameObject* GameObjectPointerOf(KolviEngine::GameObject* self)
{
    return &GameObjectOf(self);
}

using MessageWalk = bool (*)(Kolvi::GameObject&, const char*, ScriptingObjectPtr);

// Message names are few and sent again and again (a hovered object gets one every frame), so each
// distinct name is converted once and kept by its text. A kept name is never replaced: the walk's
// receivers may send further messages while it uses one. Past the limit names are converted on
// each send. Main thread only, as every message.
class MessageNameCache
{
public:
    const char* Utf8Of(sr::String* name, std::string& scratch)
    {
        const std::u16string_view text = name ? name->View() : std::u16string_view();
        if (m_LastHit < m_Count && m_Entries[m_LastHit].text == text)
            return m_Entries[m_LastHit].utf8.c_str();
        for (size_t i = 0; i < m_Count; ++i)
            if (m_Entries[i].text == text)
            {
                m_LastHit = i;
                return m_Entries[i].utf8.c_str();
            }
        if (m_Count == kLimit)
        {
            scratch = ToEngineString(name);
            return scratch.c_str();
        }
        Entry& entry = m_Entries[m_Count];
        entry.text = text;
        entry.utf8 = ToEngineString(name);
        m_LastHit = m_Count++;
        return entry.utf8.c_str();
    }

private:
    struct Entry
    {
        std::u16string text;
        std::string utf8;
    };
    static constexpr size_t kLimit = 64;
    std::array<Entry, kLimit> m_Entries;
    size_t m_Count = 0;
    size_t m_LastHit = 0;
};

// The options are accepted and ignored: a message nobody receives passes silently.
void SendToGameObject(Kolvi::GameObject* gameObject, sr::String* methodName, sr::Object* value, MessageWalk walk)
{
    if (!gameObject)
        return;
    static MessageNameCache names;
    std::string scratch;
    walk(*gameObject, names.Utf8Of(methodName, scratch), reinterpret_cast<ScriptingObjectPtr>(value));
}

Kolvi::Component* AddScriptBehaviour(Kolvi::GameObject& gameObject, const sr::ClassInfo& scriptClass)
{
    UserScript* script = GetAssemblyManager().FindScriptByClass(&scriptClass);
    if (!script)
        script = CreateUserScriptForClass(scriptClass);
    auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
    behaviour.Reset();
    // The behaviour refers to its script asset, so a copy of it (which is made from the stored
    // form) is bound to the same class.
    if (script)
        behaviour.SetScript(PPtr<UserScript>(script));
    else
        behaviour.SetClass(&scriptClass);
    gameObject.AddComponentInternal(&behaviour);
    return &behaviour;
}

// A script behaviour class becomes a script behaviour bound to it; any other class adds the
// engine class of its name under the component rules. Refusals are logged and give null.
Kolvi::Component* AddComponentOfScriptType(Kolvi::GameObject& gameObject, sr::Object* type)
{
    const sr::ClassInfo* scriptClass = sr::ClassFromTypeObject(type);
    if (!scriptClass)
    {
        KV_LOG_WARNING("AddComponent asking for invalid type");
        return nullptr;
    }
    if (sr::ClassHasParent(scriptClass, &KolviEngine::UserBehaviour::Class()))
        return AddScriptBehaviour(gameObject, *scriptClass);
    const int32_t classID = NameToClassID(scriptClass->name);
    if (classID < 0 || !IsDerivedFrom(classID, kClassID_Component))
    {
        KV_LOG_WARNING(std::string("AddComponent asking for \"") + scriptClass->name +
                       "\" which is not a Kolvi engine type.");
        return nullptr;
    }
    std::string error;
    Kolvi::Component* added = AddComponentWithRequirements(gameObject, classID, &error);
    if (!added)
        KV_LOG_ERROR_OBJECT(error, gameObject.GetInstanceID());
    return added;
}
} // namespace

// KolviEngine.Component

void ICALL_Component_GetComponentFastPath(KolviEngine::Component* self, sr::Type* type, sr::IntPtr end)
{
    GetComponentIntoVariable(self, type, end, &OwnerOrNull);
}

KolviEngine::Object* ICALL_Component_GetComponent(KolviEngine::Component* self, sr::String* className)
{
    Kolvi::GameObject* gameObject = OwnerOrNull(self);
    return gameObject ? AsTwin(GetComponentByName(*gameObject, ToEngineString(className))) : nullptr;
}

void ICALL_Component_GetComponentsForListInternal(KolviEngine::Component* self, sr::Type* type, sr::Object* list)
{
    Kolvi::GameObject* gameObject = OwnerOrNull(self);
    if (!gameObject)
        return;
    ComponentSearchRequest request = SearchAll(*gameObject, type);
    request.resultList = list;
    request.includeInactive = true;
    GetComponentsByType(request);
}

int64_t ICALL_Component_GetComponentSetVersion(KolviEngine::Component* self)
{
    const Kolvi::GameObject* gameObject = OwnerOrNull(self);
    return gameObject ? static_cast<int64_t>(gameObject->GetComponentSetVersion()) : 0;
}

void ICALL_Component_SendMessageUpwards(KolviEngine::Component* self, sr::String* methodName, sr::Object* value,
                                        KolviEngine::SendMessageOptions)
{
    SendToGameObject(OwnerOrNull(self), methodName, value, &SendMessageUpwards);
}

void ICALL_Component_SendMessage(KolviEngine::Component* self, sr::String* methodName, sr::Object* value,
                                 KolviEngine::SendMessageOptions)
{
    SendToGameObject(OwnerOrNull(self), methodName, value, &SendMessageToBehaviours);
}

void ICALL_Component_BroadcastMessage(KolviEngine::Component* self, sr::String* methodName, sr::Object* value,
                                      KolviEngine::SendMessageOptions)
{
    SendToGameObject(OwnerOrNull(self), methodName, value, &BroadcastToBehaviours);
}

// KolviEngine.GameObject

KolviEngine::Object* ICALL_GameObject_GetComponent(KolviEngine::GameObject* self, sr::Type* type)
{
    ComponentSearchRequest request = SearchOne(GameObjectOf(self), type);
    request.includeInactive = true;
    return AsTwin(GetComponentsByType(request));
}

void ICALL_GameObject_GetComponentFastPath(KolviEngine::GameObject* self, sr::Type* type, sr::IntPtr end)
{
    GetComponentIntoVariable(self, type, end, &GameObjectPointerOf);
}

KolviEngine::Object* ICALL_GameObject_GetComponentInChildren(KolviEngine::GameObject* self, sr::Type* type,
                                                             bool includeInactive)
{
    ComponentSearchRequest request = SearchOne(GameObjectOf(self), type);
    request.recursive = true;
    request.includeInactive = includeInactive;
    return AsTwin(GetComponentsByType(request));
}

KolviEngine::Object* ICALL_GameObject_GetComponentInParent(KolviEngine::GameObject* self, sr::Type* type)
{
    ComponentSearchRequest request = SearchOne(GameObjectOf(self), type);
    request.recursive = true;
    request.searchUpwards = true;
    return AsTwin(GetComponentsByType(request));
}

sr::ArrayBase* ICALL_GameObject_GetComponentsInternal(KolviEngine::GameObject* self, sr::Type* type, bool typed,
                                                      bool recursive, bool includeInactive, bool reverse,
                                                      sr::Object* list)
{
    ComponentSearchRequest request = SearchAll(GameObjectOf(self), type);
    request.useSearchTypeAsArrayType = typed;
    request.recursive = recursive;
    request.includeInactive = includeInactive;
    request.searchUpwards = reverse;
    request.resultList = list;
    return static_cast<sr::ArrayBase*>(GetComponentsByType(request));
}

void ICALL_GameObject_SendMessage(KolviEngine::GameObject* self, sr::String* methodName, sr::Object* value,
                                  KolviEngine::SendMessageOptions)
{
    SendToGameObject(&GameObjectOf(self), methodName, value, &SendMessageToBehaviours);
}

void ICALL_GameObject_BroadcastMessage(KolviEngine::GameObject* self, sr::String* methodName, sr::Object* value,
                                       KolviEngine::SendMessageOptions)
{
    SendToGameObject(&GameObjectOf(self), methodName, value, &BroadcastToBehaviours);
}

KolviEngine::GameObject* ICALL_GameObject_FindEventHandlers(KolviEngine::GameObject* self, sr::Type* type,
                                                           bool searchParents, sr::Object* handlers)
{
    return static_cast<KolviEngine::GameObject*>(
        FindEventHandlers(GameObjectOf(self), AsObject(type), searchParents, handlers));
}

KolviEngine::Object* ICALL_GameObject_Internal_AddComponentWithType(KolviEngine::GameObject* self, sr::Type* type)
{
    return ToScriptObject(AddComponentOfScriptType(GameObjectOf(self), AsObject(type)));
}

KolviEngine::Object* ICALL_GameObject_Find(sr::String* path)
{
    Transform* found = FindTransformByPath(ToEngineString(path));
    return found ? ToScriptObject(found->GetGameObjectPtr()) : nullptr;
}
