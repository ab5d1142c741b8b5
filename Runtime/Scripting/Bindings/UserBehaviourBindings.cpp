// The engine side of KolviEngine.UserBehaviour's coroutines and invokes, of the script Coroutine's
// finaliser.
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace
{
// Used by the calls that have no coroutine message of their own: a self without an engine object
// raises whatever RequireEngineObject raises.
UserBehaviour& BehaviourOf(KolviEngine::UserBehaviour* self)
{
    return RequireEngineObject<UserBehaviour>(self);
}

constexpr const char* kStartMessage = "Coroutines can only be started from a UserBehaviour";
constexpr const char* kStopMessage = "Coroutines can only be stopped on a UserBehaviour";

// The checks of the coroutine calls, in their order: the routine (an enumerator, a name or a
// handle's record), then self, then that self is a live script behaviour.
template <class Routine>
UserBehaviour& CoroutineTarget(const Routine* routine, KolviEngine::UserBehaviour* self, const char* notBehaviour)
{
    // Tested before self, so a call with both missing reports the null routine.
    if (!routine)
        RaiseNullReferenceException("%s", "(null)");
    // Looked up as a plain Object, so that one of another class gets as far as the check below and
    // its message.
    Object& target = RequireEngineObject<Object>(self);
    if (target.GetInstanceID() == 0 || !IsDerivedFrom(target.GetClassID(), kClassID_UserBehaviour))
        RaiseArgumentException("%s", notBehaviour);
    // The class check above is what makes this downcast valid; it must stay after it.
    return static_cast<UserBehaviour&>(target);
}

// Interface references cross as plain objects (their C++ type only names the script interface).
sr::Object* AsScriptObject(KolviEngine::IEnumeratorObject* routine)
{
    // The two types are unrelated in C++, so the cast only relabels the pointer and does not
    // adjust it.
    return reinterpret_cast<sr::Object*>(routine);
}

// The handle WrapCoroutine made is an object of the registry's Coroutine class.
KolviEngine::Coroutine* AsCoroutineHandle(sr::Object* handle)
{
    return reinterpret_cast<KolviEngine::Coroutine*>(handle);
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
    // The last argument is the repeat rate. Invoke always passes 0, so InvokeRepeating with a rate
    // of 0 makes exactly the same request.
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

KolviEngine::Coroutine* ICALL_UserBehaviour_StartCoroutine_Auto(KolviEngine::UserBehaviour* self,
                                                                KolviEngine::IEnumeratorObject* routine)
{
    // All checks are done before the enumerator is handed on, so a refused call starts nothing.
    UserBehaviour& behaviour = CoroutineTarget(routine, self, kStartMessage);
    return AsCoroutineHandle(behaviour.StartCoroutineFromEnumerator(AsScriptObject(routine)));
}

KolviEngine::Coroutine* ICALL_UserBehaviour_StartCoroutine(KolviEngine::UserBehaviour* self, sr::String* methodName,
                                                           sr::Object* value)
{
    // The name doubles as the routine to check: null raises here, before it is converted to an
    // engine string.
    UserBehaviour& behaviour = CoroutineTarget(methodName, self, kStartMessage);
    // Held in a local so that the pointer from c_str() stays valid for the whole of the start
    // call.
    const std::string name = ToEngineString(methodName);
    return AsCoroutineHandle(behaviour.StartCoroutineManaged(name.c_str(), value));
}

void ICALL_UserBehaviour_StopCoroutine(KolviEngine::UserBehaviour* self, sr::String* methodName)
{
    // Goes through BehaviourOf, not CoroutineTarget: the name is converted without a null check
    // first, and a wrong self does not give kStopMessage.
    const std::string name = ToEngineString(methodName);
    BehaviourOf(self).StopCoroutineByName(name.c_str());
}

void ICALL_UserBehaviour_StopCoroutineViaEnumerator_Auto(KolviEngine::UserBehaviour* self,
                                                        KolviEngine::IEnumeratorObject* routine)
{
    CoroutineTarget(routine, self, kStopMessage).StopCoroutineByEnumerator(AsScriptObject(routine));
}

void ICALL_UserBehaviour_StopCoroutine_Auto(KolviEngine::UserBehaviour* self, KolviEngine::Coroutine* routine)
{
    // A null handle is turned into a null record without CoroutineOfHandle being called.
    // CoroutineTarget then raises the null reference for it, ahead of any look at self.
    Coroutine* record = routine ? CoroutineOfHandle(routine) : nullptr;
    CoroutineTarget(record, self, kStopMessage).StopCoroutineByHandle(record);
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
    // A null self is ignored, where the behaviour calls raise: this one runs from a finaliser,
    // with no script caller to receive an exception.
    if (self)
        Coroutine::ReleaseCoroutine(CoroutineOfHandle(self));
}
