/*
 * Builds and releases the scratch and output records that state machine evaluation uses, and looks
 * up the blend trees that set their size. The controller workspace is made from one workspace and
 * one output per state machine, plus arrays that all the machines share. Creation raises each
 * count as entries are made, and on failure the two workspace creators call their own destroy
 * function, which releases just what the counts cover. A caller therefore gets a complete record
 * or null.
 */
#include "Runtime/Animator/Evaluation/StateMachineRecords.h"

#include <algorithm>
#include <cstring>

namespace pelvaro::animation
{
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeConstantIndexCount || state.m_BlendTreeConstantIndexArray.IsNull())
        return nullptr;
    // Two steps: the motion set picks an index, and the index picks the tree. With indices {0,
    // -1}, motion set 0 gives tree 0 and motion set 1 gives null.
    const int32_t index = state.m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || uint32_t(index) >= state.m_BlendTreeConstantCount || state.m_BlendTreeConstantArray.IsNull())
        return nullptr;
    // The entry itself may be null too, so callers have to test the result even for a valid index.
    return state.m_BlendTreeConstantArray[index].Get();
}

uint32_t GetLargestBlendTreeNodeCount(const StateMachineConstant& stateMachine)
{
    // Stays 0 for a machine without trees, which then gets workspaces of node capacity 0.
    uint32_t largest = 0;
    for (uint32_t s = 0; s < stateMachine.m_StateConstantCount; ++s)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[s].Get();
        if (!state || state->m_BlendTreeConstantArray.IsNull())
            continue;
        // Every tree the state holds, whichever motion sets name it.
        for (uint32_t t = 0; t < state->m_BlendTreeConstantCount; ++t)
        {
            const BlendTreeConstant* tree = state->m_BlendTreeConstantArray[t].Get();
            if (tree)
                largest = std::max(largest, tree->m_NodeCount);
        }
    }
    return largest;
}

// Makes the slots for the mixers but no mixers. Null when either allocation fails.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& stateMachine, memory::Allocator& allocator)
{
    StateMachineOutput* output = allocator.Construct<StateMachineOutput>();
    if (!output)
        return nullptr;
    output->m_StateMixers = allocator.ConstructArray<Playable*>(stateMachine.m_MotionSetCount);
    // A null array counts as a failure only if there are motion sets to hold.
    if (stateMachine.m_MotionSetCount > 0 && !output->m_StateMixers)
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    output->m_MotionSetCount = stateMachine.m_MotionSetCount;
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    // Only the array of pointers is released; the playables it names are left alone.
    allocator.Deallocate(output->m_StateMixers);
    allocator.Deallocate(output);
}

// The parameter constant and the trigger flags stay null here; CreateControllerWorkspace sets them
// afterwards.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine, uint32_t outputCapacity,
                                                   memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = allocator.Construct<StateMachineWorkspace>();
    if (!workspace)
        return nullptr;
    const uint32_t count = stateMachine.m_MotionSetCount;
    workspace->m_NodeCapacity = GetLargestBlendTreeNodeCount(stateMachine);
    workspace->m_BlendTreeInputs = allocator.ConstructArray<BlendTreeInput*>(count);
    workspace->m_BlendTreeOutputs = allocator.ConstructArray<BlendTreeOutput*>(count);
    workspace->m_BlendTreeWorkspaces = allocator.ConstructArray<BlendTreeWorkspace*>(count);
    // With no motion sets there is nothing to hold, so null arrays are accepted.
    bool complete = count == 0 || (workspace->m_BlendTreeInputs && workspace->m_BlendTreeOutputs &&
                                   workspace->m_BlendTreeWorkspaces);
    if (complete)
    {
        // Counted as made so far, so that a failure part way gives back exactly these.
        for (uint32_t m = 0; m < count && complete; ++m)
        {
            workspace->m_BlendTreeInputs[m] = CreateBlendTreeInput(allocator);
            workspace->m_BlendTreeOutputs[m] = CreateBlendTreeOutput(outputCapacity, allocator);
            workspace->m_BlendTreeWorkspaces[m] = CreateBlendTreeWorkspace(workspace->m_NodeCapacity, allocator);
            // Raised before the results are tested, so a half-made entry is covered as well: if
            // the second of three motion sets fails, the count is 2 and both entries are given
            // back.
            workspace->m_MotionSetCount = m + 1;
            complete = workspace->m_BlendTreeInputs[m] && workspace->m_BlendTreeOutputs[m] &&
                       workspace->m_BlendTreeWorkspaces[m];
        }
    }
    if (!complete)
    {
        // If one of the arrays could not be made, the count is still 0 and the destroy function
        // does not index into them.
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    // Runs over the count reached, not the machine's motion sets, since this also cleans up after
    // a creation that stopped early. The trigger flags are not released here, because they belong
    // to the controller workspace.
    for (uint32_t m = 0; m < workspace->m_MotionSetCount; ++m)
    {
        DestroyBlendTreeInput(workspace->m_BlendTreeInputs[m], allocator);
        DestroyBlendTreeOutput(workspace->m_BlendTreeOutputs[m], allocator);
        DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaces[m], allocator);
    }
    allocator.Deallocate(workspace->m_BlendTreeInputs);
    allocator.Deallocate(workspace->m_BlendTreeOutputs);
    allocator.Deallocate(workspace->m_BlendTreeWorkspaces);
    allocator.Deallocate(workspace);
}

// The shared arrays are made before the machines, because each machine's workspace is given a
// pointer to the trigger flags. A failure in any step is kept in one flag and dealt with once at
// the end.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = allocator.Construct<ControllerWorkspace>();
    if (!workspace)
        return nullptr;
    const uint32_t machines = constant.m_StateMachineCount;
    workspace->m_StateMachineWorkspaces = allocator.ConstructArray<StateMachineWorkspace*>(machines);
    workspace->m_StateMachineOutputs = allocator.ConstructArray<StateMachineOutput*>(machines);
    bool complete = machines == 0 || (workspace->m_StateMachineWorkspaces && workspace->m_StateMachineOutputs);

    const ValueArrayConstant* parameters = constant.m_Values.Get();
    uint32_t bools = 0;
    for (uint32_t i = 0; parameters && i < parameters->m_Count; ++i)
    {
        const uint32_t type = parameters->m_ValueArray[i].m_Type;
        // Triggers are counted together with bools: a float, a bool and a trigger give 2 bytes.
        bools += type == kBoolType || type == kTriggerType;
    }
    if (bools > 0)
    {
        workspace->m_TriggerConsumed = allocator.ConstructArray<uint8_t>(bools);
        // And-ing keeps an earlier failure from being overwritten by a later success.
        complete &= workspace->m_TriggerConsumed != nullptr;
        // The count stays 0 when the array could not be made, so count and pointer agree.
        workspace->m_TriggerConsumedCount = workspace->m_TriggerConsumed ? bools : 0;
    }

    // One weight array serves all the machines, so it has to fit the largest: motion set counts of
    // 1, 3 and 2 give 3 weights.
    uint32_t motionSets = 0;
    for (uint32_t m = 0; m < machines; ++m)
        motionSets = std::max(motionSets, constant.m_StateMachineArray[m]->m_MotionSetCount);
    if (motionSets > 0)
    {
        workspace->m_MotionSetWeights = allocator.ConstructArray<float>(motionSets);
        complete &= workspace->m_MotionSetWeights != nullptr;
        workspace->m_MotionSetWeightCount = workspace->m_MotionSetWeights ? motionSets : 0;
    }

    // Skipped altogether if one of the arrays above failed, as the slots written here might not
    // exist.
    for (uint32_t m = 0; m < machines && complete; ++m)
    {
        const StateMachineConstant& stateMachine = *constant.m_StateMachineArray[m];
        const uint32_t largest = GetLargestBlendTreeNodeCount(stateMachine);
        // The largest node count also serves as the output capacity, since a tree cannot have more
        // leaves than nodes.
        StateMachineWorkspace* machine = CreateStateMachineWorkspace(stateMachine, largest, allocator);
        StateMachineOutput* output = CreateStateMachineOutput(stateMachine, allocator);
        workspace->m_StateMachineWorkspaces[m] = machine;
        workspace->m_StateMachineOutputs[m] = output;
        // Both pointers are stored and counted before they are tested, so if just one of the two
        // was made, the cleanup still finds it. Both destroy functions accept null for the other.
        workspace->m_StateMachineCount = m + 1;
        complete = machine && output;
        if (machine)
        {
            // Borrowed pointers: the parameters belong to the controller constant and the flags to
            // this workspace, so a machine's workspace must not be used after either is gone.
            machine->m_ParameterConstant = parameters;
            machine->m_TriggerConsumed = workspace->m_TriggerConsumed;
        }
    }
    if (!complete)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    // Only machines that creation reached are visited. Their records go first, as the arrays that
    // hold the pointers to them are released below.
    for (uint32_t m = 0; m < workspace->m_StateMachineCount; ++m)
    {
        DestroyStateMachineOutput(workspace->m_StateMachineOutputs[m], allocator);
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[m], allocator);
    }
    allocator.Deallocate(workspace->m_MotionSetWeights);
    // Released once here, although every machine's workspace points to the same bytes.
    allocator.Deallocate(workspace->m_TriggerConsumed);
    allocator.Deallocate(workspace->m_StateMachineOutputs);
    allocator.Deallocate(workspace->m_StateMachineWorkspaces);
    allocator.Deallocate(workspace);
}
} // namespace pelvaro::animation
