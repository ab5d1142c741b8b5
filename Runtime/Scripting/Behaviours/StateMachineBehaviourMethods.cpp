/*
 * Connects the animator to the state callbacks of behaviour scripts. Registration gives each
 * callback name a method slot and a check, and the check decides when a script class is bound
 * whether its method may fill the slot. At run time the animator acquires a behaviour, which
 * yields either the shared object or a private copy, resolves it, asks how many parameters the
 * slot's method takes and invokes it with matching arguments. What was acquired is released
 * through the same interface, so that a private copy is destroyed.
 */
#include "Runtime/Scripting/Behaviours/StateMachineBehaviourMethods.h"

#include <cstring>

#include "Runtime/Animator/Playables/StateMachineBehaviourPlayer.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/UserScriptCache.h"
#include "Runtime/Serialize/Cloning/CloneObject.h"
#include "ScriptAPI/StateMachineBehaviour.h"

namespace
{
// Returns the method if it may fill the slot, otherwise null. A wrong signature is reported by
// CheckMethodParameters; a method of an unrelated class is passed over silently.
const sr::MethodInfo* CheckCallback(const sr::MethodInfo* method, const sr::ClassInfo* cls, int32_t script,
                                    bool stateCallback)
{
    // Only the animator calls these, and only on its behaviours: a like-named method of another
    // script class is neither a slot nor a fault.
    if (!method || !cls || !sr::IsSubclassOf(cls, GetManagedCallbackRegistry().stateMachineBehaviour))
        return nullptr;
    // A state callback is checked against Animator, AnimatorStateInfo, int and then the playable.
    // A state machine callback reads the same array as Animator, int, playable and never reaches
    // the fourth entry, as its count is at most 3.
    const sr::ClassInfo* expected[] = {
        &KolviEngine::Animator::Class(),
        stateCallback ? &KolviEngine::AnimatorStateInfo::Class() : &sr::ClassOf<int32_t>(),
        stateCallback ? &sr::ClassOf<int32_t>() : &KolviEngine::Experimental::Director::AnimatorControllerPlayable::Class(),
        &KolviEngine::Experimental::Director::AnimatorControllerPlayable::Class(),
    };
    // For OnStateEnter the short form has 3 parameters: a method with 4 is checked against 4, and
    // one with 5 is checked against 3 and so fails.
    const int32_t shortForm = stateCallback ? 3 : 2;
    // Either form; any other count is reported against the short one.
    const int32_t count = method->ParameterCount() == shortForm + 1 ? shortForm + 1 : shortForm;
    return CheckMethodParameters(*method, *cls, expected, count, script) ? method : nullptr;
}

const sr::MethodInfo* CheckStateCallback(const sr::MethodInfo* method, const sr::ClassInfo* cls, int32_t script)
{
    return CheckCallback(method, cls, script, true);
}

const sr::MethodInfo* CheckStateMachineCallback(const sr::MethodInfo* method, const sr::ClassInfo* cls,
                                                int32_t script)
{
    return CheckCallback(method, cls, script, false);
}
// The engine's record goes to the script as the script's own value type, field for field.
static_assert(sizeof(AnimatorStateInfo) == sizeof(KolviEngine::AnimatorStateInfo));

// Hidden and never saved: a copy lives only as long as the animator that uses it.
constexpr uint32_t kAnimatorBehaviourCopyHideFlags = 61;

// Null, and objects that are not script behaviours, give null, so callers can pass on a lookup's
// result unchecked.
UserBehaviour* AsScriptBehaviour(Object* object)
{
    const int32_t classID = object ? object->GetClassID() : 0;
    if (!object || (classID != kClassID_UserBehaviour && !IsDerivedFrom(classID, kClassID_UserBehaviour)))
        return nullptr;
    return static_cast<UserBehaviour*>(object);
}

// A live scripted behaviour whose class does not ask to be shared: one copy per animator.
bool IsCopiedPerAnimator(const UserBehaviour* behaviour)
{
    const sr::ClassInfo* scriptClass = behaviour ? behaviour->GetScriptClass() : nullptr;
    return scriptClass && !sr::ClassHasAttribute(scriptClass, GetManagedCallbackRegistry().sharedBetweenAnimatorsAttribute);
}

// Holds no state of its own; everything is found again from the instance ID on each call.
class ScriptStateMachineBehaviourCalls final : public IStateMachineBehaviourCalls
{
public:
    // Returns the ID the animator should use from now on: the given one for a shared behaviour or
    // one that is not a live script, the new copy's for any other, and 0 if the copy turned out
    // not to be a script behaviour.
    int32_t AcquireAnimatorBehaviour(int32_t instanceID) override
    {
        UserBehaviour* behaviour = AsScriptBehaviour(LookUpLiveObject(instanceID));
        if (!IsCopiedPerAnimator(behaviour))
            return instanceID;
        Object* copy = InstantiateObject(*behaviour);
        UserBehaviour* scripted = AsScriptBehaviour(copy);
        if (!scripted)
        {
            // Nothing the animator could call: no copy is kept.
            if (copy)
                DestroyObjectChecked(copy);
            return 0;
        }
        scripted->SetHideFlags(kAnimatorBehaviourCopyHideFlags);
        return scripted->GetInstanceID();
    }

    // Pass the ID that AcquireAnimatorBehaviour returned. The same test decides here, so a shared
    // behaviour stays alive, but it cannot tell a copy from its original: the original's ID would
    // destroy the original.
    void ReleaseAnimatorBehaviour(int32_t instanceID) override
    {
        UserBehaviour* behaviour = AsScriptBehaviour(LookUpLiveObject(instanceID));
        if (IsCopiedPerAnimator(behaviour))
            DestroyObjectChecked(behaviour);
    }

    Object* ResolveEnabledBehaviour(const BehaviourReference& reference) override
    {
        // The next two methods cast this result without a check, so they must be given an object
        // that was resolved here.
        UserBehaviour* behaviour = AsScriptBehaviour(LookUpLiveObject(reference.instanceID));
        return behaviour && behaviour->GetInstance() && behaviour->GetEnabled() ? behaviour : nullptr;
    }

    int32_t GetMethodParameterCount(Object* behaviour, int32_t slot) override
    {
        const sr::MethodInfo* method = static_cast<UserBehaviour&>(*behaviour).GetSlotMethod(slot);
        // -1 means that the slot is empty, which is distinct from a count of 0.
        return method ? method->ParameterCount() : -1;
    }

    bool InvokeMethod(Object* object, int32_t slot, const StateMachineMessageArguments& arguments) override
    {
        auto& behaviour = static_cast<UserBehaviour&>(*object);
        const sr::MethodInfo* method = behaviour.GetSlotMethod(slot);
        sr::Object* instance = behaviour.GetInstance();
        // The counts must agree exactly, as the entry point reads as many arguments as the method
        // declares. A state message with the playable makes 3 + 1 = 4; if the method declares 3,
        // nothing is called and the result is false.
        const int32_t count = (arguments.isStateMessage ? 3 : 2) + (arguments.appendControllerPlayable ? 1 : 0);
        if (!method || !instance || method->ParameterCount() != count)
            return false;
        KolviEngine::AnimatorStateInfo state;
        // The size assertion above guards this copy. The argument list is given the address of the
        // local, which therefore has to live until Invoke returns.
        std::memcpy(static_cast<void*>(&state), &arguments.stateInfo, sizeof(state));
        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.contextInstanceID = object->GetInstanceID();
        invocation.arguments.AddObject(reinterpret_cast<sr::Object*>(arguments.animator));
        if (arguments.isStateMessage)
        {
            invocation.arguments.AddStruct(&state);
            invocation.arguments.AddInt(arguments.layerIndex);
        }
        else
            invocation.arguments.AddInt(arguments.pathHash);
        if (arguments.appendControllerPlayable)
            invocation.arguments.AddObject(reinterpret_cast<sr::Object*>(arguments.controllerPlayable));
        sr::Object* exception = nullptr;
        invocation.Invoke(&exception);
        // The exception has been logged by the invocation; the caller learns only that the call
        // failed.
        return exception == nullptr;
    }
};
} // namespace

IStateMachineBehaviourCalls& GetScriptStateMachineBehaviourCalls()
{
    static ScriptStateMachineBehaviourCalls calls;
    return calls;
}

void RegisterStateMachineBehaviourMethods()
{
    // The names must stand in the order of the slot constants, since each takes the next number:
    // OnStateEnter gets the first slot, OnStateIK the first + 4, and the two state machine
    // callbacks + 5 and + 6.
    const char* const stateCallbacks[] = {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK"};
    int32_t slot = kScriptMethodOnStateEnter;
    for (const char* name : stateCallbacks)
        RegisterBuiltinScriptMethod(slot++, &CheckStateCallback, name);
    RegisterBuiltinScriptMethod(slot++, &CheckStateMachineCallback, "OnStateMachineEnter");
    RegisterBuiltinScriptMethod(slot, &CheckStateMachineCallback, "OnStateMachineExit");
}
