/*
 * Decides whether a state machine starts a transition in this step and, if so, writes it to the
 * machine's memory. TryTransitionList drives the rest: TestTransition checks the exit time and
 * then the conditions, ConsumeTriggers flags the triggers used, and ResolveSelectorState follows
 * selectors to a real state while ReportSelector tells the sink. Parameter values are only read
 * here; a used trigger is marked in a separate byte array, so it still reads as set in later
 * tests. The remaining functions look up states, lists and the transition in progress.
 */
#include "Runtime/Animator/Evaluation/TransitionRules.h"

#include <cmath>

namespace pelvaro::animation
{
namespace
{
bool IsKnownMode(uint32_t mode)
{
    switch (mode)
    {
        case kConditionIf:
        case kConditionIfNot:
        case kConditionGreater:
        case kConditionLess:
        case kConditionEquals:
        case kConditionNotEqual: return true;
        default: return false;
    }
}

const ValueConstant* FindParameter(const ValueArrayConstant& constant, uint32_t id)
{
    const int32_t index = FindValueIndex(&constant, id);
    return index < 0 ? nullptr : &constant.m_ValueArray[uint32_t(index)];
}

// A null entry counts as a failed condition. An empty list passes, which is why TestTransition
// asks for a count above zero before it calls this.
bool TestConditions(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                    const ValueArrayConstant& parameterConstant, const ValueArray& parameters)
{
    for (uint32_t i = 0; i < count; ++i)
        if (conditions[i].IsNull() || !TestCondition(*conditions[i], parameterConstant, parameters))
            return false;
    return true;
}

// Whether the step from previous to current passes the exit time, and by how much.
bool PassesExitTime(float exitTime, float previous, float current, float& overshoot)
{
    // Above 1 the exit time is an absolute time and can be passed once: 1.5 fires for 1.4 to 1.6
    // but not for 2.4 to 2.6. The overshoot is written even on a miss.
    if (exitTime > 1)
    {
        overshoot = current - exitTime;
        return previous < exitTime && current >= exitTime;
    }
    // From here on the loop count is dropped: 1.7 to 1.8 is treated as 0.7 to 0.8. An end fraction
    // smaller than the start fraction means that the step crossed a loop boundary.
    const float fp = previous - std::trunc(previous);
    const float fc = current - std::trunc(current);
    const bool wrapped = fp > fc;
    const float lowA = wrapped ? fp - 1 : fp;
    const float highB = wrapped ? fc + 1 : fc;
    // Exit time after the wrap: for 0.9 to 1.1 the start moves to -0.1, so 0.05 lies in the step
    // and the overshoot is 0.1 - 0.05 = 0.05. The start is exclusive and the end inclusive, so two
    // adjoining steps do not both fire on the same time.
    if (lowA < exitTime && exitTime <= fc)
    {
        overshoot = fc - exitTime;
        return true;
    }
    // Exit time before the wrap: for 0.9 to 1.1 the end stays at 1.1, so 0.95 is passed by 0.15.
    // This also catches an exit time of 1, as a current time of 1.0 has fraction 0 and is raised
    // back to 1.
    if (fp < exitTime && exitTime <= highB)
    {
        overshoot = highB - exitTime;
        return true;
    }
    return false;
}

const SelectorStateConstant* SelectorOf(const StateMachineConstant& stateMachine, uint32_t state)
{
    const uint32_t index = state - kSelectorStateBase;
    if (index >= stateMachine.m_SelectorStateConstantCount)
        return nullptr;
    return stateMachine.m_SelectorStateConstantArray[index].Get();
}
} // namespace

bool TestCondition(const ConditionConstant& condition, const ValueArrayConstant& parameterConstant,
                   const ValueArray& parameters)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (!IsKnownMode(mode))
        return false;
    const ValueConstant* parameter = FindParameter(parameterConstant, condition.m_EventID);
    if (!parameter)
        return false;
    const uint32_t index = parameter->m_Index;
    float value;
    switch (parameter->m_Type)
    {
        case kBoolType:
        case kTriggerType:
            if ((mode != kConditionIf && mode != kConditionIfNot) || index >= parameters.m_BoolCount)
                return false;
            return (parameters.m_BoolValues[index] != 0) == (mode == kConditionIf);
        case kIntType:
            if (index >= parameters.m_IntCount)
                return false;
            value = float(parameters.m_IntValues[index]);
            // Equality is tested for ints alone; a float under these modes reaches the final
            // return and fails.
            if (mode == kConditionEquals)
                return value == condition.m_EventThreshold;
            if (mode == kConditionNotEqual)
                return value != condition.m_EventThreshold;
            break;
        case kFloatType:
            if (index >= parameters.m_FloatCount)
                return false;
            value = parameters.m_FloatValues[index];
            break;
        default: return false;
    }
    if (mode == kConditionGreater)
        return value > condition.m_EventThreshold;
    if (mode == kConditionLess)
        return value < condition.m_EventThreshold;
    return false;
}

void TestTransition(const TransitionConstant& transition, TransitionTestResult& result,
                    const TransitionTestContext& context)
{
    const uint32_t conditionCount = transition.m_ConditionConstantCount;
    // Without an exit time or conditions this stays false, so such a transition does not fire.
    // With conditions it is provisional and replaced below.
    result.m_Pass = conditionCount > 0;
    result.m_Overshoot = 0;
    if (transition.m_HasExitTime)
    {
        result.m_Pass = false;
        if (!PassesExitTime(transition.m_ExitTime, context.m_PreviousTime, context.m_CurrentTime, result.m_Overshoot))
        {
            // PassesExitTime may have written an overshoot for a miss, such as 0.2 for exit time
            // 1.5 and a step from 1.6 to 1.7.
            result.m_Overshoot = 0;
            return;
        }
        result.m_Pass = true;
    }
    // The conditions replace the pass from the exit time, so both have to hold. If they fail here
    // the overshoot keeps its value, so it has a meaning only together with m_Pass.
    if (conditionCount > 0)
        result.m_Pass = context.m_ParameterConstant && context.m_Parameters &&
                        TestConditions(transition.m_ConditionConstantArray.Get(), conditionCount,
                                       *context.m_ParameterConstant, *context.m_Parameters);
}

bool TestSelectorTransition(const SelectorTransitionConstant& transition, const ValueArrayConstant& parameterConstant,
                            const ValueArray& parameters)
{
    return TestConditions(transition.m_ConditionConstantArray.Get(), transition.m_ConditionConstantCount,
                          parameterConstant, parameters);
}

void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                     const ValueArrayConstant& parameterConstant, const TransitionTestContext& context)
{
    if (!context.m_TriggerConsumed || !context.m_Parameters)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        // A trigger tested with kConditionIfNot passes while it is clear, so there is nothing to
        // use up.
        if (conditions[i].IsNull() || conditions[i]->m_ConditionMode != kConditionIf)
            continue;
        const ValueConstant* parameter = FindParameter(parameterConstant, conditions[i]->m_EventID);
        // Triggers share the bool array with plain bools, so the type check keeps a bool from
        // being consumed. m_TriggerConsumed needs at least m_BoolCount bytes.
        if (parameter && parameter->m_Type == kTriggerType && parameter->m_Index < context.m_Parameters->m_BoolCount)
            context.m_TriggerConsumed[parameter->m_Index] = 1;
    }
}

uint32_t ResolveSelectorState(const StateMachineConstant& stateMachine, uint32_t destination,
                              const TransitionTestContext& context, uint32_t& transitionType, SelectorPassed passed,
                              void* userData)
{
    // Each selector can be passed once in a chain that ends; a longer one loops.
    for (uint32_t step = 0; step <= stateMachine.m_SelectorStateConstantCount; ++step)
    {
        // The loop makes one step more than there are selectors, as a chain through all of them
        // needs a last step to return the real state. The 0 returned for a failure is also a valid
        // state index, so callers cannot tell the two apart by it.
        if (destination == kNoIndex)
            return 0;
        if (destination < kSelectorStateBase)
            return destination;
        const SelectorStateConstant* selector = SelectorOf(stateMachine, destination);
        if (!selector)
            return 0;
        // Adds rather than sets bits: starting from 1, an entry and an exit give 7, and two
        // entries give 5.
        transitionType += selector->m_IsEntry ? kTransitionTypeEntry : kTransitionTypeExit;
        // Reported before its transitions are tested, so a selector that turns out to lead nowhere
        // has been reported too.
        if (passed && !passed(userData, selector->m_FullPathID, selector->m_IsEntry))
            return 0;
        const SelectorTransitionConstant* taken = nullptr;
        for (uint32_t t = 0; t < selector->m_TransitionConstantCount && !taken; ++t)
        {
            const SelectorTransitionConstant* transition = selector->m_TransitionConstantArray[t].Get();
            if (transition && context.m_ParameterConstant && context.m_Parameters &&
                TestSelectorTransition(*transition, *context.m_ParameterConstant, *context.m_Parameters))
                taken = transition;
        }
        if (!taken)
            return 0;
        // Consumed at each hop, so triggers stay marked even if a later selector ends the chain at
        // 0. The parameter constant is not null here, since a transition is taken only after that
        // check.
        ConsumeTriggers(taken->m_ConditionConstantArray.Get(), taken->m_ConditionConstantCount,
                        *context.m_ParameterConstant, context);
        destination = taken->m_Destination;
    }
    return 0;
}

namespace
{
const StateConstant* StateAt(const StateMachineConstant& stateMachine, int32_t index)
{
    if (index < 0 || uint32_t(index) >= stateMachine.m_StateConstantCount)
        return nullptr;
    return stateMachine.m_StateConstantArray[uint32_t(index)].Get();
}
} // namespace

uint32_t GetTransitionListCount(int32_t listKind, const StateMachineConstant& stateMachine,
                                const StateMachineMemory& memory)
{
    if (listKind != kCurrentStateTransitions && listKind != kNextStateTransitions)
        return stateMachine.m_AnyStateTransitionConstantCount;
    const StateConstant* state = StateAt(
        stateMachine, listKind == kCurrentStateTransitions ? memory.m_CurrentStateIndex : memory.m_NextStateIndex);
    return state ? state->m_TransitionConstantCount : 0;
}

int32_t GetInterruptionListOrder(int32_t interruptionSource, int32_t sourceKind)
{
    if (sourceKind == kAnyStateTransitions)
        return 0;
    const bool fromCurrent = sourceKind == kCurrentStateTransitions;
    // The two answers of a row are the pass numbers of the current and of the next state's list.
    // Under source 4 the next state's list is pass 1 and the current state's is pass 2.
    switch (interruptionSource)
    {
        case 1: return fromCurrent ? 1 : -1; // the source state
        case 2: return fromCurrent ? -1 : 1; // the destination state
        case 3: return fromCurrent ? 1 : 2;  // source, then destination
        case 4: return fromCurrent ? 2 : 1;  // destination, then source
        default: return -1;
    }
}

const TransitionConstant* GetActiveTransition(const StateMachineConstant& stateMachine,
                                              const StateMachineMemory& memory)
{
    const int32_t index = memory.m_TransitionIndex;
    if (index < 0)
        return nullptr;
    // -1 marks the any-state list and has to be handled before StateAt, which would turn it into
    // null.
    if (memory.m_TransitionSourceStateIndex == -1)
        return uint32_t(index) < stateMachine.m_AnyStateTransitionConstantCount
                   ? stateMachine.m_AnyStateTransitionConstantArray[uint32_t(index)].Get()
                   : nullptr;
    const StateConstant* source = StateAt(stateMachine, memory.m_TransitionSourceStateIndex);
    if (!source || uint32_t(index) >= source->m_TransitionConstantCount)
        return nullptr;
    return source->m_TransitionConstantArray[uint32_t(index)].Get();
}

int32_t FindStateByID(const StateMachineConstant& stateMachine, uint32_t id)
{
    // A lower state matching by its name wins over a higher one matching by its full path, because
    // the three identifiers are tested state by state.
    for (uint32_t i = 0; i < stateMachine.m_StateConstantCount; ++i)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[i].Get();
        if (state && (state->m_FullPathID == id || state->m_PathID == id || state->m_NameID == id))
            return int32_t(i);
    }
    return -1;
}

namespace
{
// Selectors a started transition passes are reported to the behaviours' sink; the resolution
// stops once the sink is gone.
bool ReportSelector(void* userData, uint32_t fullPathID, bool isEntry)
{
    const StateMachineInput& input = *static_cast<const StateMachineInput*>(userData);
    IStateMachineMessageSink* sink = input.m_MessageSink;
    if (!sink)
        return true;
    if (sink->HasBehaviours())
        sink->QueueStateMachineMessage(fullPathID, input.m_LayerIndex,
                                       isEntry ? kStateMachineMessageEnter : kStateMachineMessageExit);
    return sink->IsValid();
}
} // namespace

bool TryTransitionList(const OffsetPtr<TransitionConstant>* list, uint32_t count, TransitionTestResult& result,
                       const TransitionTestContext& context, const StateMachineConstant& stateMachine,
                       const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                       int32_t sourceStateIndex)
{
    for (uint32_t i = 0; list && i < count; ++i)
    {
        const TransitionConstant* transition = list[i].Get();
        if (!transition)
            continue;
        TestTransition(*transition, result, context);
        if (!result.m_Pass)
            continue;
        // The comparison uses the raw destination, so a selector that leads back to the current
        // state is not skipped. Widening to 64 bits keeps a destination of 4294967295 from
        // equalling an index of -1. A transition skipped here has not consumed its triggers.
        if (!transition->m_CanTransitionToSelf && !memory.m_InTransition &&
            int64_t(transition->m_DestinationState) == int64_t(memory.m_CurrentStateIndex))
            continue;
        if (context.m_ParameterConstant)
            ConsumeTriggers(transition->m_ConditionConstantArray.Get(), transition->m_ConditionConstantCount,
                            *context.m_ParameterConstant, context);

        uint32_t type = kTransitionTypeNormal;
        const uint32_t next = ResolveSelectorState(stateMachine, transition->m_DestinationState, context, type,
                                                   ReportSelector, const_cast<StateMachineInput*>(&input));
        // ResolveSelectorState gives 0 for a stop as well as for state 0, so the sink itself is
        // asked. Nothing in the memory has changed yet, but the triggers marked above stay marked.
        if (input.m_MessageSink && !input.m_MessageSink->IsValid())
            return false;
        // Must read m_InTransition before the next line sets it: true means that a running
        // transition is being interrupted.
        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = true;
        memory.m_TransitionType = int32_t(type);
        memory.m_NextStateIndex = int32_t(next);
        memory.m_TransitionIndex = int32_t(i);
        memory.m_TransitionSourceStateIndex = sourceStateIndex;
        memory.m_TransitionDuration = transition->m_TransitionDuration;
        memory.m_TransitionOffset = transition->m_TransitionOffset;
        memory.m_TransitionTime = 0;
        memory.m_TransitionStartTime = transition->m_HasExitTime ? transition->m_ExitTime : context.m_CurrentTime;
        memory.m_ActiveGotoState = true;
        memory.m_FixedTransition = transition->m_HasFixedDuration;
        if (StateGotoRequest* request = input.m_GotoRequest)
        {
            // State 0 marks a request a transition made.
            request->m_StateID = 0;
            request->m_NormalizedOffset = memory.m_TransitionOffset;
            // Turns the overshoot into time: 0.05 of a state lasting 2 gives 0.1. An infinite
            // duration is set apart because 0 times infinity is not a number.
            request->m_FixedTimeOffset =
                std::isinf(memory.m_CurrentStateDuration) ? 0 : result.m_Overshoot * memory.m_CurrentStateDuration;
        }
        output.m_NextStateMessage = kStateMessageEntering;
        return true;
    }
    return false;
}
} // namespace pelvaro::animation
