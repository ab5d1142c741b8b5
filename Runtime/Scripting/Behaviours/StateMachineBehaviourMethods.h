#pragma once
// The seven state machine behaviour callbacks in the built-in method slots from
// kScriptMethodOnStateEnter on, each with its parameter check: (Animator, AnimatorStateInfo, int)
// for a state, (Animator, int) for a state machine, either optionally followed by the
// controller playable. Registered when the script message bridge is installed; again is harmless.
void RegisterStateMachineBehaviourMethods();
