/*
 * Advances one state machine by one step and keeps its part of the playable graph in line with it.
 * EvaluateStateMachine first finishes the slot change a completed transition left behind, advances
 * the current state, then takes a goto request or searches the transition lists, and blends the
 * next state in. StateMachineMemory carries times, indices and transition progress from step to
 * step, so the order of reads and writes on it matters. For each motion set a state mixer holds
 * the current state in slot 0 and the next one in slot 1. UpdateStateTime writes times into a
 * frame which the clips of a slot share, so clips do not advance by themselves.
 */
#include "Runtime/Animator/Playables/StateMachineEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/TransitionRules.h"
#include "Runtime/Animator/Playables/AnimationClipPlayable.h"
#include "Runtime/Animator/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animator/Playables/AnimationPosePlayable.h"
#include "Runtime/Animator/Playables/StateClipFrame.h"

namespace pelvaro::animation
{
namespace
{
constexpr int32_t kCurrentSlot = 0;
constexpr int32_t kNextSlot = 1;
// Number of search passes during a transition, indexed by its interruption source. Pass 0 is the
// any-state list, so source 0 permits no interruption at all, 1 and 2 add one state's list, and 3
// and 4 add both.
constexpr int32_t kPassesBySource[] = {0, 2, 2, 3, 3};

AnimationPlayable* AnimationNodeOfStateGraph(Playable* node)
{
    return node ? node->AsAnimationPlayable() : nullptr;
}

const StateConstant* MachineStateAt(const StateMachineConstant& stateMachine, int32_t index)
{
    // A negative index and one past the array both give null, so callers have only the pointer to
    // test.
    if (index < 0 || uint32_t(index) >= stateMachine.m_StateConstantCount)
        return nullptr;
    return stateMachine.m_StateConstantArray[uint32_t(index)].Get();
}

// Finds a parameter's description by identifier; null when the description or the values are
// missing, or the identifier is unknown.
const ValueConstant* Parameter(const StateMachineInput& input, uint32_t id)
{
    if (!input.m_ParameterConstant || !input.m_Parameters)
        return nullptr;
    const int32_t index = FindValueIndex(input.m_ParameterConstant, id);
    return index < 0 ? nullptr : &input.m_ParameterConstant->m_ValueArray[uint32_t(index)];
}

bool FloatParameter(const StateMachineInput& input, uint32_t id, float& value)
{
    const ValueConstant* parameter = Parameter(input, id);
    // m_Index counts within the values of one type, hence the check against the float count. On
    // failure value is left untouched, so a caller's default stands.
    if (!parameter || parameter->m_Type != kFloatType || parameter->m_Index >= input.m_Parameters->m_FloatCount)
        return false;
    value = input.m_Parameters->m_FloatValues[parameter->m_Index];
    return true;
}

bool BoolParameter(const StateMachineInput& input, uint32_t id, bool& value)
{
    const ValueConstant* parameter = Parameter(input, id);
    // Triggers share the bool value array, so both types are read the same way.
    if (!parameter || (parameter->m_Type != kBoolType && parameter->m_Type != kTriggerType) ||
        parameter->m_Index >= input.m_Parameters->m_BoolCount)
        return false;
    value = input.m_Parameters->m_BoolValues[parameter->m_Index] != 0;
    return true;
}

Playable* StateMixer(const StateMachineOutput& output, uint32_t motionSet)
{
    return output.m_StateMixers && motionSet < output.m_MotionSetCount ? output.m_StateMixers[motionSet] : nullptr;
}

// The state's mixer in a slot of a motion set, or null.
AnimationPlayable* SlotMixer(const StateMachineOutput& output, uint32_t motionSet, int32_t slot)
{
    Playable* mixer = StateMixer(output, motionSet);
    if (!mixer || slot >= mixer->GetInputCount())
        return nullptr;
    return AnimationNodeOfStateGraph(mixer->GetInput(slot));
}

// The frame a slot's clips read: only the mixers BuildStatePlayables makes have one.
StateClipFrame* SlotFrame(AnimationPlayable* slot)
{
    // The null test must come first, as typeid on a null pointer's target throws. The exact type
    // match makes the cast valid and gives null for a slot that holds a captured pose.
    return slot && typeid(*slot) == typeid(AnimationMixerPlayable)
               ? static_cast<AnimationMixerPlayable*>(slot)->GetStateFrame()
               : nullptr;
}

// Tells whether a slot contributes anything: a mixer without inputs, or with all input weights at
// zero, counts as empty, as does null.
bool HasWeightedInput(const Playable* mixer)
{
    if (!mixer)
        return false;
    for (int32_t port = 0; port < mixer->GetInputCount(); ++port)
        if (mixer->GetInputWeight(port) != 0)
            return true;
    return false;
}

// A motion set without a timing weight counts as 0 and so has no influence on the state's
// duration.
float TimingWeight(const StateMachineInput& input, uint32_t motionSet)
{
    return input.m_MotionSetTimingWeights && motionSet < input.m_MotionSetTimingWeightCount
               ? input.m_MotionSetTimingWeights[motionSet]
               : 0.0f;
}

float ClipLength(const StateMachineInput& input, uint32_t clip)
{
    if (clip >= input.m_ClipCount || !input.m_ClipConstants || !input.m_ClipConstants[clip])
        return 0;
    return input.m_ClipConstants[clip]->m_StopTime - input.m_ClipConstants[clip]->m_StartTime;
}

void DestroySlot(Playable& stateMixer, int32_t slot, memory::Allocator& allocator)
{
    if (slot >= stateMixer.GetInputCount())
        return;
    // The node is fetched before the link is cut, because the mixer no longer leads to it
    // afterwards, and destroyed only once the mixer has let go of it.
    auto* node = AnimationNodeOfStateGraph(stateMixer.GetInput(slot));
    Playable::Disconnect(&stateMixer, slot);
    if (node)
        DestroyTree(node, allocator);
}

void ConnectSlot(Playable& stateMixer, AnimationPlayable& node, int32_t slot)
{
    // Empty inputs are added until the slot exists: slot 1 on a mixer without inputs needs two.
    while (stateMixer.GetInputCount() <= slot)
        stateMixer.SetInput(nullptr, -1);
    Playable::Connect(&node, &stateMixer, 0, slot);
}

// Puts a playable holding the layer's pose as it stood in place of what the slot played.
void HoldPose(Playable& stateMixer, int32_t slot, memory::Allocator& allocator)
{
    DestroySlot(stateMixer, slot, allocator);
    if (AnimationPosePlayable* pose = CreateAnimationPlayable<AnimationPosePlayable>(allocator))
    {
        pose->RequestCapture();
        ConnectSlot(stateMixer, *pose, slot);
    }
}

// A mixer a motion set with a paused clip playable for every clip node of the state's tree.
void BuildStatePlayables(const StateConstant& state, const StateMachineInput& input, const StateMachineOutput& output,
                         int32_t slot)
{
    // Without an allocator nothing is built and the slots keep what they hold.
    if (!input.m_Allocator)
        return;
    memory::Allocator& allocator = *input.m_Allocator;
    for (uint32_t m = 0; m < output.m_MotionSetCount; ++m)
    {
        Playable* stateMixer = StateMixer(output, m);
        if (!stateMixer)
            continue;
        DestroySlot(*stateMixer, slot, allocator);
        const BlendTreeConstant* tree = GetStateBlendTree(state, m);
        // The clip nodes are counted first, because the mixer's frame needs one leaf entry for
        // each. A state without a tree gets a mixer with no inputs, which UpdateStateTime treats
        // separately.
        uint32_t clipNodes = 0;
        for (uint32_t n = 0; tree && n < tree->m_NodeCount; ++n)
            if (const BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get(); node && node->m_ClipID != kNoIndex)
                ++clipNodes;
        AnimationMixerPlayable* mixer = AnimationMixerPlayable::CreateStateMixer(allocator, clipNodes);
        if (!mixer)
            continue;
        StateClipFrame* frame = mixer->GetStateFrame();
        frame->m_UsesContextDefaults = state.m_WriteDefaultValues;
        if (tree)
        {
            for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
            {
                const BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
                if (!node || node->m_ClipID == kNoIndex)
                    continue;
                // A clip that cannot be found gives a playable with a null clip instead of being
                // skipped, so later ports still match the leaf ordinals SetBlendWeights uses.
                AnimationClip* clip =
                    input.m_Clips && node->m_ClipID < input.m_ClipCount ? input.m_Clips[node->m_ClipID] : nullptr;
                auto* clipPlayable = CreateAnimationPlayable<AnimationClipPlayable>(allocator, clip);
                if (!clipPlayable)
                    continue;
                // Only the state machine sets its time, through the state's frame.
                clipPlayable->SetPlayState(0);
                // Read before connecting: the clip is appended, so the present input count is the
                // port it will get and also its leaf index in the frame.
                const int32_t port = mixer->GetInputCount();
                if (Playable::Connect(clipPlayable, mixer, 0, -1) && uint32_t(port) < clipNodes)
                {
                    frame->m_Leaves[port].m_Length = ClipLength(input, node->m_ClipID);
                    clipPlayable->PlayStateFrame(frame, uint32_t(port));
                }
            }
        }
        ConnectSlot(*stateMixer, *mixer, slot);
    }
}

// The weights and clip parameters of the slot's clips from the state's trees; the state's
// duration, a later synced layer overriding the timing of earlier ones by its weight.
float SetBlendWeights(const StateConstant& state, const StateMachineInput& input, const StateMachineOutput& output,
                      StateMachineWorkspace& workspace, int32_t slot)
{
    // The constant values are the defaults; a parameter, when its identifier is not 0 and it can
    // be read, replaces them.
    bool stateMirror = state.m_Mirror;
    if (state.m_MirrorParamID != 0)
        BoolParameter(input, state.m_MirrorParamID, stateMirror);
    float stateCycle = state.m_CycleOffset;
    if (state.m_CycleOffsetParamID != 0)
        FloatParameter(input, state.m_CycleOffsetParamID, stateCycle);
    // The offset is clamped before mirroring adds half a cycle, so 0.75 on a mirrored state gives
    // 1.25 and the result may exceed 1.
    stateCycle = std::clamp(stateCycle, 0.0f, 1.0f) + (stateMirror ? 0.5f : 0.0f);

    float duration = 0;
    const uint32_t motionSets = std::min(output.m_MotionSetCount, workspace.m_MotionSetCount);
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        const BlendTreeConstant* tree = GetStateBlendTree(state, m);
        if (!tree)
            continue;
        BlendTreeInput& treeInput = *workspace.m_BlendTreeInputs[m];
        BlendTreeOutput& treeOutput = *workspace.m_BlendTreeOutputs[m];
        treeInput.m_Values = input.m_ParameterConstant;
        treeInput.m_ValueArray = input.m_Parameters;
        EvaluateBlendTree(*tree, treeInput, treeOutput, *workspace.m_BlendTreeWorkspaces[m], input.m_ClipConstants,
                          input.m_ClipCount);
        if (AnimationPlayable* mixer = SlotMixer(output, m, slot))
        {
            StateClipFrame* frame = SlotFrame(mixer);
            const int32_t ports = mixer->GetInputCount();
            // All weights are cleared first, since the tree lists only some leaves; one that
            // dropped out would otherwise keep its weight from the last step.
            for (int32_t port = 0; port < ports; ++port)
                mixer->SetInputWeight(port, 0);
            for (uint32_t l = 0; l < treeOutput.m_LeafCapacity; ++l)
            {
                // The leaves are packed at the front, so the first empty one ends the list.
                const BlendTreeLeaf& leaf = treeOutput.m_Leaves[l];
                if (leaf.m_ClipIndex == kEmptyLeafClip)
                    break;
                const int32_t port = int32_t(leaf.m_LeafOrdinal);
                if (port >= ports)
                    continue;
                mixer->SetInputWeight(port, leaf.m_Weight);
                if (!frame || uint32_t(port) >= frame->m_LeafCount)
                    continue;
                StateClipLeafFrame& clip = frame->m_Leaves[port];
                // The sign of the state's speed reaches the clip here, whereas UpdateStateTime
                // uses its absolute value for the state's own time.
                clip.m_Speed = state.m_Speed * leaf.m_ReverseDuration;
                // Two mirrors cancel out: a mirrored leaf in a mirrored state plays unmirrored.
                clip.m_Mirror = stateMirror != leaf.m_Mirror;
                clip.m_CycleOffset = stateCycle + leaf.m_CycleOffset;
            }
        }
        // The share that later motion sets leave over. With durations 2 and 4 and timing weights 1
        // and 0.25, the result is 2 * 1 * 0.75 + 4 * 0.25 = 2.5. A later set without a tree for
        // this state takes nothing away.
        float later = 1;
        for (uint32_t n = m + 1; n < motionSets; ++n)
            if (GetStateBlendTree(state, n))
                later *= 1 - TimingWeight(input, n);
        duration += treeOutput.m_Duration * TimingWeight(input, m) * later;
    }
    return duration;
}

// The message for a state nothing else has reported on in this step: entering while m_FirstEval is
// 0, updating otherwise.
uint32_t EnteringOrUpdating(const StateMachineInput& input)
{
    return input.m_FirstEval == 0 ? kStateMessageEntering : kStateMessageUpdating;
}
} // namespace

// True only when there is a sink and it has lost its controller; evaluation without a sink is not
// invalid.
bool IsGraphInvalid(const StateMachineInput& input)
{
    return input.m_MessageSink && !input.m_MessageSink->IsValid();
}

// Moves one state's normalized time, stores its duration and speed multiplier, and hands the time
// span to the clips. The blend weights come first, because the duration depends on them. With
// resume set, the time starts from what the goto request left in memory, without adding a step.
void UpdateStateTime(const StateConstant& state, const StateMachineInput& input, StateMachineOutput& output,
                     StateMachineMemory& memory, StateMachineWorkspace& workspace, bool isCurrent, bool resume)
{
    const int32_t slot = isCurrent ? kCurrentSlot : kNextSlot;
    float d = SetBlendWeights(state, input, output, workspace, slot);
    // A state without any duration counts as one second long, which keeps the divisions below
    // defined.
    if (d == 0)
        d = 1;
    float g = 1;
    if (state.m_SpeedParamID != 0)
        FloatParameter(input, state.m_SpeedParamID, g);
    (isCurrent ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier) = g;
    // With a duration of 2, a multiplier of 1.5 and other speeds of 1, the stored duration is 2 /
    // 1.5 = 1.33 and a delta of 0.1 moves the time by 0.075. At speed 0 the stored duration is
    // infinite and the step is 0.
    const float s = g * std::fabs(state.m_Speed) * input.m_Speed;
    const float stored = s == 0 ? std::numeric_limits<float>::infinity() : d / std::fabs(s);
    (isCurrent ? memory.m_CurrentStateDuration : memory.m_NextStateDuration) = stored;
    const float step = s * input.m_DeltaTime / d;

    float& previous = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    StateGotoRequest* request = input.m_GotoRequest;
    float t;
    float previousNormalized = previous;
    // A request with state identifier 0 jumps within the state being updated. An offset of 0.5
    // plus 0.3 seconds over a stored duration of 1.5 gives 0.7. Clearing the flag keeps
    // EvaluateStateMachine from also starting a transition for it.
    if (memory.m_ActiveGotoState && request && request->m_StateID == 0)
    {
        t = request->m_NormalizedOffset + (std::isinf(stored) ? 0 : request->m_FixedTimeOffset / stored);
        previousNormalized = t - step;
        memory.m_ActiveGotoState = false;
        request->m_FixedTimeOffset = 0;
    }
    else if (resume && request)
    {
        t = memory.m_NextStatePreviousTime + (std::isinf(stored) ? 0 : request->m_FixedTimeOffset / stored);
        // The previous time is set one step back, so the clips see an ordinary step and not the
        // whole jump.
        previousNormalized = t - step;
        request->m_FixedTimeOffset = 0;
    }
    else
    {
        t = previous + step;
    }

    for (uint32_t m = 0; m < output.m_MotionSetCount; ++m)
    {
        Playable* stateMixer = StateMixer(output, m);
        AnimationPlayable* mixer = SlotMixer(output, m, slot);
        if (!stateMixer || !mixer)
            continue;
        // The state has no clips in this motion set. Unless it writes default values, a captured
        // pose fills the mixer; being connected, it makes the input count nonzero, so this is not
        // repeated each step.
        if (mixer->GetInputCount() == 0)
        {
            if (!state.m_WriteDefaultValues && input.m_Allocator)
                if (AnimationPosePlayable* pose = CreateAnimationPlayable<AnimationPosePlayable>(*input.m_Allocator))
                {
                    pose->RequestCapture();
                    Playable::Connect(pose, mixer, 0, -1);
                }
            continue;
        }
        StateClipFrame* frame = SlotFrame(mixer);
        if (!frame || !GetStateBlendTree(state, m))
            continue;
        AnimatorStateInfo& info = frame->m_StateInfo;
        info.m_Name = int32_t(state.m_NameID);
        info.m_Path = int32_t(state.m_PathID);
        info.m_FullPath = int32_t(state.m_FullPathID);
        info.m_Tag = int32_t(state.m_TagID);
        info.m_Loop = state.m_Loop;
        info.m_NormalizedTime = t;
        // This is the duration after all speeds are applied, so it is infinite while the state
        // stands still.
        info.m_Length = stored;
        info.m_Speed = state.m_Speed;
        info.m_SpeedMultiplier = g;
        frame->m_LayerIndex = input.m_LayerIndex;
        frame->m_PreviousNormalizedTime = previousNormalized;
        frame->m_NormalizedTime = t;
        frame->m_Events.Begin(input.m_DeltaTime != 0);
    }
    uint32_t& message = isCurrent ? output.m_CurrentStateMessage : output.m_NextStateMessage;
    // Only an unset message is filled in, so the entering message a started goto has already
    // written survives.
    if (message == kStateMessageNone)
        message = EnteringOrUpdating(input);
    // Written last: the branches above still need the old time. Transition tests then read this
    // value as the state's current time.
    previous = t;
}

namespace
{
struct SearchList
{
    const OffsetPtr<TransitionConstant>* list = nullptr;
    uint32_t count = 0;
    // -1 marks the any-state list, which belongs to no single state.
    int32_t sourceState = -1;
    bool isCurrent = false;
};

SearchList ListOfState(const StateMachineConstant& stateMachine, int32_t stateIndex, bool isCurrent)
{
    SearchList list;
    list.sourceState = stateIndex;
    list.isCurrent = isCurrent;
    // A missing state gives an empty list, so a search pass simply finds nothing there.
    if (const StateConstant* state = MachineStateAt(stateMachine, stateIndex))
    {
        list.list = state->m_TransitionConstantArray.Get();
        list.count = state->m_TransitionConstantCount;
    }
    return list;
}

// The list a search pass tests: the any-state list first, then the current state's outside a
// transition, else the lists the transition in progress may be interrupted from.
SearchList ListForPass(const StateMachineConstant& stateMachine, const StateMachineMemory& memory, int32_t source,
                       int32_t pass)
{
    if (pass == 0)
    {
        SearchList list;
        list.list = stateMachine.m_AnyStateTransitionConstantArray.Get();
        list.count = stateMachine.m_AnyStateTransitionConstantCount;
        return list;
    }
    const SearchList current = ListOfState(stateMachine, memory.m_CurrentStateIndex, true);
    const SearchList next = ListOfState(stateMachine, memory.m_NextStateIndex, false);
    if (!memory.m_InTransition)
        return current;
    // Only reached during a transition. Sources 3 and 4 test the same two lists in opposite order,
    // and the first list with a firing transition wins.
    switch (source)
    {
        case 1: return current;
        case 2: return next;
        case 3: return pass == 1 ? current : next;
        case 4: return pass == 1 ? next : current;
        default: return {};
    }
}

// Searches the transition lists and starts the first transition that fires; false when none did
// or the sink went away (then *stop is set).
bool SearchTransitions(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                       StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                       float currentTime, float currentPrevious, TransitionTestResult& result, bool& stop)
{
    // A transition started by a goto cannot be interrupted by a listed one; it also means a goto
    // taken in this step wins over the search.
    if (memory.m_InDynamicTransition)
        return false;
    const TransitionConstant* active = memory.m_InTransition ? GetActiveTransition(stateMachine, memory) : nullptr;
    const int32_t source = active ? active->m_InterruptionSource : -1;
    int32_t passes = 2;
    if (active)
        passes = source >= 0 && source < 5 ? kPassesBySource[source] : 0;
    int32_t activePass = -1;
    bool activeFromCurrent = false;
    // With ordered interruption only what ranks before the running transition may interrupt it. If
    // its list is the current state's, tested in pass 1, and its index is 2, then pass 0 is
    // searched in full, pass 1 covers indices 0 and 1, and pass 2 is skipped.
    if (active && active->m_OrderedInterruption)
    {
        const int32_t kind = memory.m_TransitionSourceStateIndex == -1                              ? kAnyStateTransitions
                             : memory.m_TransitionSourceStateIndex == memory.m_CurrentStateIndex ? kCurrentStateTransitions
                                                                                                 : kNextStateTransitions;
        activePass = GetInterruptionListOrder(source, kind);
        activeFromCurrent = kind == kCurrentStateTransitions;
    }

    TransitionTestContext context;
    context.m_ParameterConstant = input.m_ParameterConstant;
    context.m_Parameters = input.m_Parameters;
    context.m_TriggerConsumed = workspace.m_TriggerConsumed;
    const float nextDuration = memory.m_NextStateDuration == 0 ? 1 : memory.m_NextStateDuration;
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        if (activePass >= 0 && pass > activePass)
            break;
        const SearchList list = ListForPass(stateMachine, memory, source, pass);
        uint32_t count = list.count;
        if (pass == activePass && activeFromCurrent)
            count = std::min(count, uint32_t(memory.m_TransitionIndex));
        // Lists of the next state are tested against that state's own times, the others against
        // the current state's.
        const bool fromNext = pass > 0 && memory.m_InTransition && !list.isCurrent;
        if (fromNext)
        {
            // The next state has not been advanced yet in this step, and memory holds only one
            // time for it, so the earlier one is worked out: 0.4 with a delta of 0.1 at speed 1
            // over duration 2 gives 0.35.
            context.m_CurrentTime = memory.m_NextStatePreviousTime;
            context.m_PreviousTime =
                memory.m_NextStatePreviousTime - input.m_DeltaTime * input.m_Speed / nextDuration;
        }
        else
        {
            context.m_CurrentTime = currentTime;
            context.m_PreviousTime = currentPrevious;
        }
        const bool started = TryTransitionList(list.list, count, result, context, stateMachine, input, output, memory,
                                               list.sourceState);
        // Checked before started is looked at: once the controller is gone, even a transition that
        // fired must not be carried on, and stop lets the caller tell this from finding none.
        if (IsGraphInvalid(input))
        {
            stop = true;
            return false;
        }
        if (started)
            return true;
    }
    return false;
}
} // namespace

void EvaluateStateMachine(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    const uint32_t motionSets = std::min(memory.m_MotionSetCount, output.m_MotionSetCount);
    // A machine without states contributes to no motion set; a null weight array makes the fill
    // count 0.
    if (stateMachine.m_StateConstantCount == 0)
    {
        std::fill_n(autoWeights, autoWeights ? memory.m_MotionSetCount : 0, 0.0f);
        return;
    }
    const StateConstant* current = MachineStateAt(stateMachine, memory.m_CurrentStateIndex);
    if (!current)
        return;
    // Cleared on every step, since UpdateStateTime fills in a message only where none is set.
    output.m_CurrentStateMessage = kStateMessageNone;
    output.m_NextStateMessage = kStateMessageNone;
    output.m_Interrupted = false;
    memory::Allocator* allocator = input.m_Allocator;

    // The last step ended a transition and already made the next state current in memory, while
    // its playables remained in slot 1. They are detached before slot 0 is destroyed and then put
    // there, so the clips live on and are not rebuilt. Without an allocator the change stays
    // pending.
    if (memory.m_SlotSwapPending && allocator)
    {
        for (uint32_t m = 0; m < output.m_MotionSetCount; ++m)
        {
            Playable* stateMixer = StateMixer(output, m);
            if (!stateMixer || stateMixer->GetInputCount() < 2)
                continue;
            auto* next = AnimationNodeOfStateGraph(stateMixer->GetInput(kNextSlot));
            Playable::Disconnect(stateMixer, kNextSlot);
            DestroySlot(*stateMixer, kCurrentSlot, *allocator);
            if (next)
                ConnectSlot(*stateMixer, *next, kCurrentSlot);
        }
        memory.m_SlotSwapPending = false;
    }

    // Motion set 0 answers for all of them, because BuildStatePlayables fills the slot in each
    // motion set together.
    Playable* first = StateMixer(output, 0);
    if (first && (first->GetInputCount() == 0 || !first->GetInput(kCurrentSlot)))
        BuildStatePlayables(*current, input, output, kCurrentSlot);
    // Full weight for the current state by default; a transition sets both slot weights again
    // below.
    for (uint32_t m = 0; m < output.m_MotionSetCount; ++m)
        if (Playable* stateMixer = StateMixer(output, m); stateMixer && stateMixer->GetInputCount() > 0)
            stateMixer->SetInputWeight(kCurrentSlot, 1);
    // Saved before UpdateStateTime overwrites it. Together the old and new times form the span in
    // which transition tests look for an exit time.
    const float currentPrevious = memory.m_CurrentStatePreviousTime;

    // After an interruption slot 0 holds a captured pose, so the state's time stands still until
    // the transition ends.
    if (!memory.m_InInterruptedTransition)
        UpdateStateTime(*current, input, output, memory, workspace, true, false);
    output.m_IKOnFeet = current->m_IKOnFeet;
    for (uint32_t m = 0; m < motionSets && autoWeights; ++m)
        autoWeights[m] = memory.m_InInterruptedTransition || HasWeightedInput(SlotMixer(output, m, kCurrentSlot));

    bool dynamicStarted = false;
    StateGotoRequest* request = input.m_GotoRequest;
    if (memory.m_ActiveGotoState && request)
    {
        // An unknown identifier leaves the request active and starts nothing.
        const int32_t target = FindStateByID(stateMachine, request->m_StateID);
        if (target >= 0)
        {
            // Must be read before m_InTransition is set below, or each goto would count as an
            // interruption.
            output.m_Interrupted = memory.m_InTransition;
            memory.m_ActiveGotoState = false;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_NextStateIndex = target;
            memory.m_InTransition = memory.m_InDynamicTransition = true;
            memory.m_TransitionIndex = -1;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedOffset;
            memory.m_FixedTransition = request->m_FixedDuration;
            memory.m_TransitionStartTime = currentPrevious;
            memory.m_TransitionTime = request->m_TransitionTime;
            // Seeds the time UpdateStateTime resumes from: an offset of 0.25 and a transition time
            // of 0.1 start the target at 0.35.
            memory.m_NextStatePreviousTime = request->m_NormalizedOffset + request->m_TransitionTime;
            output.m_NextStateMessage = kStateMessageEntering;
            dynamicStarted = true;
        }
    }
    // Without a sink the step ends here, with the current state advanced but no transition
    // searched or blended.
    if (!input.m_MessageSink)
        return;

    TransitionTestResult result;
    bool stop = false;
    // Taken before the search, which may itself set the flag, to tell an interruption from a first
    // transition.
    const bool wasInTransition = memory.m_InTransition;
    const bool started = SearchTransitions(stateMachine, input, output, memory, workspace,
                                           memory.m_CurrentStatePreviousTime, currentPrevious, result, stop) ||
                         dynamicStarted;
    if (stop)
        return;
    if (started && !dynamicStarted)
        output.m_Interrupted = wasInTransition;

    // The blend seen so far is replaced by a captured pose in slot 0, and the new transition fades
    // from that pose to its target.
    if (output.m_Interrupted && allocator)
    {
        for (uint32_t m = 0; m < output.m_MotionSetCount; ++m)
            if (Playable* stateMixer = StateMixer(output, m))
                HoldPose(*stateMixer, kCurrentSlot, *allocator);
        memory.m_InInterruptedTransition = true;
    }

    float w = 0;
    if (memory.m_InTransition)
    {
        const StateConstant* next = MachineStateAt(stateMachine, memory.m_NextStateIndex);
        if (!next)
            return;
        // Slot 1 is rebuilt when a transition starts, as it may still hold the target of an
        // interrupted one.
        if (started || !SlotMixer(output, 0, kNextSlot))
            BuildStatePlayables(*next, input, output, kNextSlot);
        const TransitionConstant* active = GetActiveTransition(stateMachine, memory);
        const bool fixed = memory.m_FixedTransition || (active && active->m_HasFixedDuration);
        const float currentDuration = memory.m_CurrentStateDuration == 0 ? 1 : memory.m_CurrentStateDuration;
        // The first step adds no delta, only the overshoot past the exit time. Progress is in
        // seconds for a fixed duration and in parts of the current state otherwise: 0.05 seconds
        // of a fixed 0.25 adds 0.2.
        const float step = started ? 0 : input.m_DeltaTime * input.m_Speed / (fixed ? 1 : currentDuration);
        // Brings the overshoot, a fraction of the current state, into seconds for a fixed
        // duration: 0.05 of a 2 second state is 0.1. An infinite duration would make it useless,
        // hence 1.
        const float k = fixed ? (std::isinf(memory.m_CurrentStateDuration) ? 1 : memory.m_CurrentStateDuration) : 1;
        // A zero duration finishes within this step and avoids the division.
        if (memory.m_TransitionDuration == 0)
            memory.m_TransitionTime += 1;
        else
            memory.m_TransitionTime += (step + result.m_Overshoot * k) / memory.m_TransitionDuration;
        w = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
        UpdateStateTime(*next, input, output, memory, workspace, false, dynamicStarted);
        output.m_IKOnFeet = output.m_IKOnFeet || next->m_IKOnFeet;

        for (uint32_t m = 0; m < output.m_MotionSetCount; ++m)
        {
            Playable* stateMixer = StateMixer(output, m);
            if (!stateMixer)
                continue;
            // If only one side has weighted clips, that side plays at full slot weight and the
            // motion set itself fades instead. At w = 0.3 a set with only next clips gets auto
            // weight 0.3, one with only current clips 0.7, and one with both blends its slots 0.7
            // to 0.3.
            const bool currentWeighted = HasWeightedInput(SlotMixer(output, m, kCurrentSlot));
            const bool nextWeighted = HasWeightedInput(SlotMixer(output, m, kNextSlot));
            float nextWeight = w;
            if (!currentWeighted && nextWeighted)
            {
                if (autoWeights && m < motionSets)
                    autoWeights[m] = w;
                nextWeight = 1;
            }
            else if (currentWeighted && !nextWeighted)
            {
                if (autoWeights && m < motionSets)
                    autoWeights[m] = 1 - w;
                nextWeight = 0;
            }
            stateMixer->SetInputWeight(kCurrentSlot, 1 - nextWeight);
            stateMixer->SetInputWeight(kNextSlot, nextWeight);
        }

        if (memory.m_TransitionTime >= 1)
        {
            // The exit fields copy the current state before the lines below overwrite it; the
            // exiting message refers to this old state, although m_CurrentStateIndex names the new
            // one when the step returns.
            memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
            memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
            memory.m_ExitStateSpeedModifier = memory.m_CurrentStateSpeedModifier;
            output.m_CurrentStateMessage = kStateMessageExiting;
            memory.m_InTransition = false;
            memory.m_TransitionTime = 0;
            memory.m_TransitionOffset = 0;
            memory.m_InInterruptedTransition = false;
            memory.m_InDynamicTransition = false;
            memory.m_TransitionIndex = -1;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_CurrentStateIndex = memory.m_NextStateIndex;
            memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
            memory.m_CurrentStateDuration = memory.m_NextStateDuration;
            memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
            // The graph still has the old state in slot 0 and the new one in slot 1, with the
            // weights just set; the start of the next step moves them.
            memory.m_SlotSwapPending = true;
        }
    }
}
} // namespace pelvaro::animation
