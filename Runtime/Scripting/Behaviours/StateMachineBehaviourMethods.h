#pragma once
// The seven state machine behaviour callbacks in the built-in method slots from
// kScriptMethodOnStateEnter on, each with its parameter check: (Animator, AnimatorStateInfo, int)
// for a state, (Animator, int) for a state machine, either optionally followed by the
// controller playable. Registered when the script message bridge is installed; again is harmless.
void RegisterStateMachineBehaviourMethods();

class IStateMachineBehaviourCalls;
// The animator's calls of behaviour scripts: a reference resolves to a live, enabled script
// behaviour with a script object; its slot method is invoked with the message's arguments, an
// exception logged with the behaviour. Installed with the script message bridge.
IStateMachineBehaviourCalls& GetScriptStateMachineBehaviourCalls();
