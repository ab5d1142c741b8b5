// The engine side of KolviEngine.UserBehaviour's coroutines and invokes, of the script Coroutine's
// finaliser and of Object.DestroyImmediate.
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace
{
UserBehaviour& BehaviourOf(KolviEngine::UserBehaviour* self)
{
    return RequireEngineObject<UserBehaviour>(self);
}
} // namespace

void ICALL_UserBehaviour_Internal_CancelInvokeAll(KolviEngine::UserBehaviour* self)
{
    BehaviourOf(self).CancelAllInvokes();
}

bool ICALL_UserBehaviour_Internal_IsInvokingAll(KolviEngine::UserBehaviour* self)
{
    return BehaviourOf(self).IsInvokingAny();
}

void ICALL_UserBehaviour_Invoke(KolviEngine::UserBehaviour* self, sr::String* methodName, float time)
{
    BehaviourOf(self).InvokeDelayed(ToEngineString(methodName), time, 0.0f);
}

void ICALL_UserBehaviour_InvokeRepeating(KolviEngine::UserBehaviour* self, sr::String* methodName, float time,
                                         float repeatRate)
{
    BehaviourOf(self).InvokeDelayed(ToEngineString(methodName), time, repeatRate);
}

void ICALL_UserBehaviour_CancelInvoke(KolviEngine::UserBehaviour* self, sr::String* methodName)
{
    BehaviourOf(self).CancelInvoke(ToEngineString(methodName));
}

bool ICALL_UserBehaviour_IsInvoking(KolviEngine::UserBehaviour* self, sr::String* methodName)
{
    return BehaviourOf(self).IsInvoking(ToEngineString(methodName));
}

KolviEngine::Object* ICALL_UserBehaviour_StartCoroutine_Auto(KolviEngine::UserBehaviour* self,
                                                             KolviEngine::IEnumeratorObject* routine)
{
    UserBehaviour& behaviour = BehaviourOf(self);
    if (!routine)
        return nullptr;
    return static_cast<KolviEngine::Object*>(behaviour.StartCoroutineFromEnumerator(routine));
}

KolviEngine::Object* ICALL_UserBehaviour_StartCoroutine(KolviEngine::UserBehaviour* self, sr::String* methodName,
                                                        sr::Object* value)
{
    const std::string name = ToEngineString(methodName);
    return static_cast<KolviEngine::Object*>(BehaviourOf(self).StartCoroutineManaged(name.c_str(), value));
}

void ICALL_UserBehaviour_StopCoroutine(KolviEngine::UserBehaviour* self, sr::String* methodName)
{
    const std::string name = ToEngineString(methodName);
    BehaviourOf(self).StopCoroutineByName(name.c_str());
}

void ICALL_UserBehaviour_StopCoroutineViaEnumerator_Auto(KolviEngine::UserBehaviour* self,
                                                        KolviEngine::IEnumeratorObject* routine)
{
    BehaviourOf(self).StopCoroutineByEnumerator(routine);
}

void ICALL_UserBehaviour_StopCoroutine_Auto(KolviEngine::UserBehaviour* self, KolviEngine::Coroutine* routine)
{
    UserBehaviour& behaviour = BehaviourOf(self);
    if (routine)
        behaviour.StopCoroutineByHandle(CoroutineOfHandle(routine));
}

void ICALL_UserBehaviour_StopAllCoroutines(KolviEngine::UserBehaviour* self)
{
    BehaviourOf(self).StopAllCoroutines();
}

bool ICALL_UserBehaviour_get_useGUILayout(KolviEngine::UserBehaviour* self)
{
    return BehaviourOf(self).GetUseGUILayout();
}

void ICALL_UserBehaviour_set_useGUILayout(KolviEngine::UserBehaviour* self, bool value)
{
    BehaviourOf(self).SetUseGUILayout(value);
}

void ICALL_Coroutine_ReleaseCoroutine(KolviEngine::Coroutine* self)
{
    if (self)
        Coroutine::ReleaseCoroutine(CoroutineOfHandle(self));
}

void ICALL_Object_DestroyImmediate(KolviEngine::Object* object, bool)
{
    DestroyObjectChecked(&RequireEngineObject<Object>(object));
}
