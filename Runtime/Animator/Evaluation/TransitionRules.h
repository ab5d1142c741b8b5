#pragma once
// The decision rules of a state machine step: a condition against the controller's parameters,
// whether a transition fires this step (exit time, then conditions), which triggers a fired
// transition consumes, the state an entry or exit selector leads to, and finding a state by its
// identifiers. Any thread holding the records; the constants are read only. Indices the constant
// holds are checked before use: a selector or state past its array counts as none.
#include <cstdint>

#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/StateMachineRecords.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

namespace pelvaro::animation
{
// State indices at or above this name the selector state (index - base).
inline constexpr uint32_t kSelectorStateBase = 30000;
inline constexpr uint32_t kTransitionTypeNormal = 1;
inline constexpr uint32_t kTransitionTypeEntry = 2;
inline constexpr uint32_t kTransitionTypeExit = 4;

struct TransitionTestContext
{
    const ValueArrayConstant* m_ParameterConstant = nullptr;
    const ValueArray* m_Parameters = nullptr;
    // One byte a bool value: the triggers a fired transition used, cleared after the step.
    uint8_t* m_TriggerConsumed = nullptr;
    float m_CurrentTime = 0;
    float m_PreviousTime = 0;
};

struct TransitionTestResult
{
    bool m_Pass = false;
    // The normalized time past the exit time in this step; 0 without an exit time.
    float m_Overshoot = 0;
};

bool TestCondition(const ConditionConstant& condition, const ValueArrayConstant& parameterConstant,
                   const ValueArray& parameters);
// A transition with neither exit time nor conditions never fires.
void TestTransition(const TransitionConstant& transition, TransitionTestResult& result,
                    const TransitionTestContext& context);
// True when every condition passes (none: true).
bool TestSelectorTransition(const SelectorTransitionConstant& transition, const ValueArrayConstant& parameterConstant,
                            const ValueArray& parameters);
// Marks every trigger a condition of mode "if" names as consumed.
void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                     const ValueArrayConstant& parameterConstant, const TransitionTestContext& context);

// Told of each selector a resolution passes (its full path and whether it is an entry); false
// stops the resolution (the player that would hear it is gone).
using SelectorPassed = bool (*)(void* userData, uint32_t fullPathID, bool isEntry);

// The real state a destination leads to through entry and exit selectors (the first passing
// selector transition each, its triggers consumed); state 0 for none, a selector without a
// passing transition, an index past the arrays, a chain longer than the selectors or a stop.
// transitionType gains 2 for every entry and 4 for every exit selector passed.
uint32_t ResolveSelectorState(const StateMachineConstant& stateMachine, uint32_t destination,
                              const TransitionTestContext& context, uint32_t& transitionType,
                              SelectorPassed passed = nullptr, void* userData = nullptr);

// Transition lists a search passes over.
enum TransitionListKind : int32_t
{
    kAnyStateTransitions = 0,
    kCurrentStateTransitions = 1,
    kNextStateTransitions = 2,
};

// The transitions of the current (1) or next (2) state's list, else of the any-state list; 0 for
// a state index past the states.
uint32_t GetTransitionListCount(int32_t listKind, const StateMachineConstant& stateMachine,
                                const StateMachineMemory& memory);
// The search pass (1 or 2) that holds the list the transition in progress came from under the
// interruption source, or -1 when no pass searches it; 0 for a transition of the any-state list
// (source kind 0; 1 when its source state is the current state, 2 otherwise).
int32_t GetInterruptionListOrder(int32_t interruptionSource, int32_t sourceKind);
// The transition in progress: none without one (or when its indices lie past their lists), from
// the any-state list when its source state is -1, else from that state's list.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& stateMachine,
                                              const StateMachineMemory& memory);

// Tests the first count transitions of one list (the list of state sourceStateIndex, -1 for the
// any-state list) with the context's times and starts the first that fires: a transition to the
// current state is skipped outside a transition unless it may lead to itself; its triggers are
// consumed; selectors on its way are reported to the input's sink (entry 32, exit 64); the memory
// takes the transition and the layer's goto request its offsets; the output's next state is told
// to enter. result holds the last test's overshoot. False when none started, or when the sink
// turned invalid while the destination was resolved (the memory then left as it was).
bool TryTransitionList(const OffsetPtr<TransitionConstant>* list, uint32_t count, TransitionTestResult& result,
                       const TransitionTestContext& context, const StateMachineConstant& stateMachine,
                       const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                       int32_t sourceStateIndex);

// The lowest state whose full path, path or name identifier (tested in that order) is id; -1.
int32_t FindStateByID(const StateMachineConstant& stateMachine, uint32_t id);
} // namespace pelvaro::animation
