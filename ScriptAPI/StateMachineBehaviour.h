#pragma once
// The base of script objects attached to animator states, with the two types its callbacks take
// beside the animator: the state's description and the controller playable that runs the state
// machine. The engine's animator finds the callbacks by name and calls the forms whose parameters
// match; a script class overrides the ones it needs.
//
// StateMachineBehaviour (a scriptable object; the engine's animator finds its callbacks by name and
// parameter list: OnStateEnter, OnStateExit, OnStateUpdate, OnStateMove, OnStateIK with (Animator,
// AnimatorStateInfo, layer) and OnStateMachineEnter, OnStateMachineExit with (Animator, path hash),
// each also with an Experimental.Director.AnimatorControllerPlayable last; all virtual and empty)
// and the least form of the controller playable (a Playable).
#include <cstdint>

#include "ScriptAPI/Animator.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

namespace Experimental::Director {

// The playable that runs an animator controller's state machines inside the playable graph.
class AnimatorControllerPlayable : public Playable
{
    KV_CLASS(AnimatorControllerPlayable, Playable)
public:
    using Playable::Playable;
};

} // namespace Experimental::Director

// Every callback does nothing here. The state callbacks take the animator, the state and the
// layer index; the state-machine callbacks the animator and the state machine's path hash. Each
// has a second form with the controller playable last.
class StateMachineBehaviour : public ScriptableObject
{
    KV_CLASS(StateMachineBehaviour, ScriptableObject)
public:
    using ControllerPlayable = Experimental::Director::AnimatorControllerPlayable;

    virtual void OnStateEnter(Animator*, AnimatorStateInfo, int32_t) {}
    virtual void OnStateEnter(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable*) {}
    virtual void OnStateExit(Animator*, AnimatorStateInfo, int32_t) {}
    virtual void OnStateExit(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable*) {}
    virtual void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t) {}
    virtual void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable*) {}
    virtual void OnStateMove(Animator*, AnimatorStateInfo, int32_t) {}
    virtual void OnStateMove(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable*) {}
    virtual void OnStateIK(Animator*, AnimatorStateInfo, int32_t) {}
    virtual void OnStateIK(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable*) {}
    virtual void OnStateMachineEnter(Animator*, int32_t) {}
    virtual void OnStateMachineEnter(Animator*, int32_t, ControllerPlayable*) {}
    virtual void OnStateMachineExit(Animator*, int32_t) {}
    virtual void OnStateMachineExit(Animator*, int32_t, ControllerPlayable*) {}
};

} // namespace KolviEngine
