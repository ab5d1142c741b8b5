#pragma once
// One frame of a controller's state machine on the playable graph: the current state's time (and
// the next state's during a transition) advances, the blend trees set the weights and clip
// parameters of the clip playables under each motion set's state mixer (input 0 the current
// state, 1 the next), transitions start by the transition rules, progress and complete, and the
// mixers' slots follow. The state mixers are the caller's; the playables below them are made and
// destroyed here through the input's allocator. Runs on the animator's evaluation job: messages
// for behaviours go to the input's sink and are sent after the step.
#include "Runtime/Animator/Evaluation/StateMachineRecords.h"

namespace pelvaro::animation
{
void EvaluateStateMachine(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);

// True once the input's sink reports the controller gone: the caller stops its state machines.
bool IsGraphInvalid(const StateMachineInput& input);

// Advances the current (or next) state's normalized time and sets its clip playables; resume
// takes up the next state's time where a go-to request left it.
void UpdateStateTime(const StateConstant& state, const StateMachineInput& input, StateMachineOutput& output,
                     StateMachineMemory& memory, StateMachineWorkspace& workspace, bool isCurrent, bool resume);
} // namespace pelvaro::animation
