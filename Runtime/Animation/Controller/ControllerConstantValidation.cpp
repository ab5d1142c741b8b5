#include "Runtime/Animation/Controller/ControllerConstantValidation.h"

#include <algorithm>
#include <vector>

namespace pelvaro::animation
{
namespace
{
constexpr uint32_t kSelectorBase = 30000;

template <class T>
bool AllPresent(const OffsetPtr<OffsetPtr<T>>& array, uint32_t count)
{
    if (count > 0 && array.IsNull())
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (array[i].IsNull())
            return false;
    return true;
}

bool IsDestination(const StateMachineConstant& machine, uint32_t state)
{
    return state < machine.m_StateConstantCount ||
           (state >= kSelectorBase && state - kSelectorBase < machine.m_SelectorStateConstantCount);
}

bool ConditionsPresent(const OffsetPtr<OffsetPtr<ConditionConstant>>& conditions, uint32_t count)
{
    return AllPresent(conditions, count);
}

const char* ValidateTransitions(const StateMachineConstant& machine,
                                const OffsetPtr<OffsetPtr<TransitionConstant>>& transitions, uint32_t count)
{
    if (!AllPresent(transitions, count))
        return "m_TransitionConstantArray";
    for (uint32_t t = 0; t < count; ++t)
    {
        if (!IsDestination(machine, transitions[t]->m_DestinationState))
            return "m_DestinationState";
        if (!ConditionsPresent(transitions[t]->m_ConditionConstantArray, transitions[t]->m_ConditionConstantCount))
            return "m_ConditionConstantArray";
    }
    return nullptr;
}

// Selector transitions may lead to another selector; every chain must end in a state (or in
// none) without passing one selector twice.
bool SelectorChainsEnd(const StateMachineConstant& machine)
{
    const uint32_t count = machine.m_SelectorStateConstantCount;
    // 0 unvisited, 1 on the current path, 2 known to end.
    std::vector<uint8_t> mark(count, 0);
    struct Frame
    {
        uint32_t selector;
        uint32_t next;
    };
    std::vector<Frame> stack;
    for (uint32_t start = 0; start < count; ++start)
    {
        if (mark[start])
            continue;
        stack.push_back({start, 0});
        mark[start] = 1;
        while (!stack.empty())
        {
            Frame& frame = stack.back();
            const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[frame.selector];
            if (frame.next == selector.m_TransitionConstantCount)
            {
                mark[frame.selector] = 2;
                stack.pop_back();
                continue;
            }
            const uint32_t destination = selector.m_TransitionConstantArray[frame.next++]->m_Destination;
            // A state, or none (kNoIndex): the chain ends.
            if (destination < kSelectorBase || destination - kSelectorBase >= count)
                continue;
            const uint32_t next = destination - kSelectorBase;
            if (mark[next] == 1)
                return false;
            if (mark[next] == 0)
            {
                mark[next] = 1;
                stack.push_back({next, 0});
            }
        }
    }
    return true;
}

const char* ValidateBlendNode(const BlendTreeNodeConstant& node, uint32_t index, uint32_t nodeCount, uint32_t clipCount)
{
    const uint32_t children = node.m_ChildCount;
    if (children > 0 && node.m_ChildIndices.IsNull())
        return "m_ChildIndices";
    for (uint32_t k = 0; k < children; ++k)
        if (node.m_ChildIndices[k] <= index || node.m_ChildIndices[k] >= nodeCount)
            return "m_ChildIndices";
    if (children == 0)
        return node.m_ClipID != kNoIndex && node.m_ClipID >= clipCount ? "m_ClipID" : nullptr;
    switch (node.m_BlendType)
    {
        case kBlendSimple1d:
            if (node.m_Blend1dData.IsNull() || node.m_Blend1dData->m_ChildThresholdCount != children)
                return "m_ChildThresholdArray";
            return nullptr;
        case kBlendDirect:
            if (node.m_BlendDirectData.IsNull() || node.m_BlendDirectData->m_ChildBlendEventIDCount != children)
                return "m_ChildBlendEventIDArray";
            return nullptr;
        case kBlendSimpleDirectional2d:
        case kBlendFreeformDirectional2d:
        case kBlendFreeformCartesian2d:
        {
            if (node.m_Blend2dData.IsNull() || node.m_Blend2dData->m_ChildPositionCount != children)
                return "m_ChildPositionArray";
            if (node.m_BlendType == kBlendSimpleDirectional2d)
                return nullptr;
            const Blend2dDataConstant& data = *node.m_Blend2dData;
            const uint64_t pairs = uint64_t(children) * children;
            if (data.m_ChildMagnitudeCount != children)
                return "m_ChildMagnitudeArray";
            if (data.m_ChildPairVectorCount != pairs)
                return "m_ChildPairVectorArray";
            if (data.m_ChildPairAvgMagInvCount != pairs)
                return "m_ChildPairAvgMagInvArray";
            if (data.m_ChildNeighborListCount != children)
                return "m_ChildNeighborListArray";
            for (uint32_t i = 0; i < children; ++i)
                for (uint32_t n = 0; n < data.m_ChildNeighborListArray[i].m_NeighborCount; ++n)
                    if (data.m_ChildNeighborListArray[i].m_NeighborArray[n] >= children)
                        return "m_NeighborArray";
            return nullptr;
        }
        default: return "m_BlendType";
    }
}

const char* ValidateState(const StateMachineConstant& machine, const StateConstant& state, uint32_t clipCount)
{
    if (const char* fault = ValidateTransitions(machine, state.m_TransitionConstantArray, state.m_TransitionConstantCount))
        return fault;
    if (!AllPresent(state.m_BlendTreeConstantArray, state.m_BlendTreeConstantCount))
        return "m_BlendTreeConstantArray";
    for (uint32_t i = 0; i < state.m_BlendTreeConstantIndexCount; ++i)
    {
        const int32_t tree = state.m_BlendTreeConstantIndexArray[i];
        if (tree < -1 || (tree >= 0 && uint32_t(tree) >= state.m_BlendTreeConstantCount))
            return "m_BlendTreeConstantIndexArray";
    }
    for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
    {
        const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[t];
        if (!AllPresent(tree.m_NodeArray, tree.m_NodeCount))
            return "m_NodeArray";
        for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
            if (const char* fault = ValidateBlendNode(*tree.m_NodeArray[n], n, tree.m_NodeCount, clipCount))
                return fault;
    }
    return nullptr;
}

const char* ValidateStateMachine(const StateMachineConstant& machine, uint32_t clipCount)
{
    if (!AllPresent(machine.m_StateConstantArray, machine.m_StateConstantCount))
        return "m_StateConstantArray";
    if (!AllPresent(machine.m_SelectorStateConstantArray, machine.m_SelectorStateConstantCount))
        return "m_SelectorStateConstantArray";
    if (machine.m_StateConstantCount > 0 && !IsDestination(machine, machine.m_DefaultState))
        return "m_DefaultState";
    if (const char* fault = ValidateTransitions(machine, machine.m_AnyStateTransitionConstantArray,
                                                machine.m_AnyStateTransitionConstantCount))
        return fault;
    for (uint32_t s = 0; s < machine.m_SelectorStateConstantCount; ++s)
    {
        const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[s];
        if (!AllPresent(selector.m_TransitionConstantArray, selector.m_TransitionConstantCount))
            return "m_TransitionConstantArray";
        for (uint32_t t = 0; t < selector.m_TransitionConstantCount; ++t)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
            if (transition.m_Destination != kNoIndex && !IsDestination(machine, transition.m_Destination))
                return "m_Destination";
            if (!ConditionsPresent(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount))
                return "m_ConditionConstantArray";
        }
    }
    if (!SelectorChainsEnd(machine))
        return "selector chain";
    for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        if (const char* fault = ValidateState(machine, *machine.m_StateConstantArray[s], clipCount))
            return fault;
    return nullptr;
}

uint32_t KindCount(const ValueArray& values, uint32_t type)
{
    switch (type)
    {
        case kBoolType:
        case kTriggerType: return values.m_BoolCount;
        case kIntType: return values.m_IntCount;
        case kFloatType: return values.m_FloatCount;
        case kPositionType: return values.m_PositionCount;
        case kQuaternionType: return values.m_QuaternionCount;
        case kScaleType: return values.m_ScaleCount;
        default: return 0;
    }
}
} // namespace

const char* ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount)
{
    if (!AllPresent(constant.m_LayerArray, constant.m_LayerCount))
        return "m_LayerArray";
    if (!AllPresent(constant.m_StateMachineArray, constant.m_StateMachineCount))
        return "m_StateMachineArray";
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
        if (constant.m_LayerArray[l]->m_StateMachineIndex >= constant.m_StateMachineCount)
            return "m_StateMachineIndex";
    // A motion set is a layer playing the machine: a count beyond the layers is a count alone,
    // yet every player makes records for each.
    const uint32_t mostMotionSets = std::max<uint32_t>(1, constant.m_LayerCount);
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
    {
        if (constant.m_StateMachineArray[m]->m_MotionSetCount > mostMotionSets)
            return "m_MotionSetCount";
        if (const char* fault = ValidateStateMachine(*constant.m_StateMachineArray[m], clipCount))
            return fault;
    }
    if (constant.m_Values.IsNull() || constant.m_DefaultValues.IsNull())
        return "m_Values";
    const ValueArrayConstant& values = *constant.m_Values;
    for (uint32_t i = 0; i < values.m_Count; ++i)
        if (values.m_ValueArray[i].m_Index >= KindCount(*constant.m_DefaultValues, values.m_ValueArray[i].m_Type))
            return "m_Index";
    return nullptr;
}
} // namespace pelvaro::animation
