#include "Runtime/Scripting/Behaviours/StateMachineBehaviourMethods.h"

#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/UserScriptCache.h"
#include "ScriptAPI/StateMachineBehaviour.h"

namespace
{
const sr::MethodInfo* CheckCallback(const sr::MethodInfo* method, const sr::ClassInfo* cls, int32_t script,
                                    bool stateCallback)
{
    // Only the animator calls these, and only on its behaviours: a like-named method of another
    // script class is neither a slot nor a fault.
    if (!method || !cls || !sr::IsSubclassOf(cls, GetManagedCallbackRegistry().stateMachineBehaviour))
        return nullptr;
    const sr::ClassInfo* expected[] = {
        &KolviEngine::Animator::Class(),
        stateCallback ? &KolviEngine::AnimatorStateInfo::Class() : &sr::ClassOf<int32_t>(),
        stateCallback ? &sr::ClassOf<int32_t>() : &KolviEngine::Experimental::Director::AnimatorControllerPlayable::Class(),
        &KolviEngine::Experimental::Director::AnimatorControllerPlayable::Class(),
    };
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
} // namespace

void RegisterStateMachineBehaviourMethods()
{
    const char* const stateCallbacks[] = {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK"};
    int32_t slot = kScriptMethodOnStateEnter;
    for (const char* name : stateCallbacks)
        RegisterBuiltinScriptMethod(slot++, &CheckStateCallback, name);
    RegisterBuiltinScriptMethod(slot++, &CheckStateMachineCallback, "OnStateMachineEnter");
    RegisterBuiltinScriptMethod(slot, &CheckStateMachineCallback, "OnStateMachineExit");
}
