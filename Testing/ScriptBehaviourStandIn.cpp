#include "Testing/ScriptBehaviourStandIn.h"

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"

namespace StandIn
{
const ScriptClass::Method* ScriptClass::FindMethod(std::string_view methodName) const
{
    const auto found = methods.find(methodName);
    return found == methods.end() ? nullptr : &found->second;
}

void UserBehaviour::SetScript(const ScriptClass* script)
{
    const bool registered = IsAddedToManager();
    if (registered)
        RemoveFromManager();
    m_Script = script;
    m_UpdateMethod = script ? script->FindMethod("Update") : nullptr;
    m_FixedUpdateMethod = script ? script->FindMethod("FixedUpdate") : nullptr;
    m_LateUpdateMethod = script ? script->FindMethod("LateUpdate") : nullptr;
    if (registered)
        AddToManager();
}

const ScriptClass::Method* UserBehaviour::FindStartMethod() const
{
    if (!m_Script)
        return nullptr;
    const ScriptClass::Method* start = m_Script->FindMethod("Start");
    return start ? start : m_Script->FindMethod("Main");
}

void UserBehaviour::CallStart(Object* object, void*)
{
    UserBehaviour& behaviour = *static_cast<UserBehaviour*>(object);
    behaviour.m_DidStart = true;
    behaviour.Call(behaviour.FindStartMethod());
}

void UserBehaviour::AddToManager()
{
    const int32_t order = GetScriptExecutionOrder();
    if (m_UpdateMethod)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (m_FixedUpdateMethod)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (m_LateUpdateMethod)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (!m_DidStart && FindStartMethod() && HasManagerAt(kDelayedCallManagerSlot))
        GetDelayedCallManager().CallDelayed(&CallStart, GetInstanceID(), nullptr, nullptr,
                                            kCallInFixedStep | kCallInFrame | kCallAtFrameStart, -10.0f, 0.0f);
}

void UserBehaviour::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
    if (HasManagerAt(kDelayedCallManagerSlot))
        GetDelayedCallManager().CancelCallDelayed(GetInstanceID(), &CallStart, nullptr, nullptr);
}

UserBehaviour& AddScriptBehaviour(Kolvi::GameObject& gameObject, const ScriptClass& script)
{
    UserBehaviour& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
    behaviour.Reset();
    behaviour.SetScript(&script);
    gameObject.AddComponentInternal(&behaviour);
    return behaviour;
}
} // namespace StandIn

void RegisterScriptBehaviourStandIn(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<StandIn::UserBehaviour>(registry);
}
