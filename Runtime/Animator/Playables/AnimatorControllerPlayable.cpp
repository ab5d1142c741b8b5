/*
 * Turns a controller asset into a graph of mixers and drives it. SetupController builds input,
 * memory and workspace from the asset's constant, then a layer mixer with one state mixer per
 * layer. Each frame PrepareFrame picks up a changed asset and EvaluateController steps the state
 * machines, clears consumed triggers and writes the layer weights; Evaluate passes the result up.
 * Messages go out separately through SendQueuedMessages, because a behaviour may replace the
 * controller. Parameters, layer weights and GotoState requests are stored between frames and read
 * by the next step.
 */
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/Evaluation/InPlaceAllocator.h"
#include "Runtime/Animator/Evaluation/TransitionRules.h"
#include "Runtime/Animator/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animator/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animator/Playables/StateMachineEvaluation.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Blob/BlobWriter.h"

using namespace pelvaro::animation;

namespace
{
bool IsFloatKind(uint32_t type) { return type == kFloatType; }
bool IsIntKind(uint32_t type) { return type == kIntType; }
// Triggers live in the same value array as bools, so GetBool and SetBool work on both kinds.
bool IsBoolKind(uint32_t type) { return type == kBoolType || type == kTriggerType; }
} // namespace

AnimatorControllerPlayable::AnimatorControllerPlayable() { AddAnimatorBehaviourHolder(*this); }

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    RemoveAnimatorBehaviourHolder(*this);
    // With the depth at zero ReleaseBehaviours releases at once instead of queueing. What an
    // earlier send had queued is released right after it.
    m_SendDepth = 0;
    ReleaseBehaviours();
    ReleaseDeferredBehaviours();
    DestroyGraphBelow();
    FreeControllerData();
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Setting the same asset again keeps all running state. A change inside that asset is noticed
    // by CheckControllerChange instead.
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    SetupController();
}

void AnimatorControllerPlayable::FreeControllerData()
{
    DestroyControllerInput(m_Input, m_Allocator);
    FreeMemory();
    DestroyWorkspaceBlock();
    m_Input = nullptr;
    m_Memory = nullptr;
    m_Workspace = nullptr;
    m_Constant = nullptr;
    m_StateMixers.clear();
    m_Clips.clear();
    m_ClipConstants.clear();
    m_EnteredStates = false;
}

namespace
{
// Places pieces as an in-place allocator would in a block at a 16-byte boundary while taking
// them from the heap: a first build of the records tells the size of the block they fit in.
class WorkspaceLayoutMeasure final : public pelvaro::memory::Allocator
{
public:
    explicit WorkspaceLayoutMeasure(pelvaro::memory::Allocator& heap) : m_Heap(heap) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        // Rounds the end up to the alignment, which must be a power of two, and then adds the
        // piece. A 10-byte piece at alignment 4 followed by 8 bytes at alignment 8 gives ends of
        // 10, then 16 after rounding, then 24.
        m_End = (m_End + alignment - 1) & ~(alignment - 1);
        m_End += size;
        return m_Heap.Allocate(size, alignment);
    }
    // The measured end does not go down, so it still tells the full size after the trial build has
    // been destroyed.
    void Deallocate(void* block) override { m_Heap.Deallocate(block); }
    size_t GetEnd() const { return m_End; }

private:
    pelvaro::memory::Allocator& m_Heap;
    size_t m_End = 0;
};
constexpr size_t kWorkspaceBlockAlignment = 16;
} // namespace

void AnimatorControllerPlayable::CreateWorkspaceBlock(const ControllerConstant& constant)
{
    // Every machine's workspace and output side by side in one block: a frame walks them in
    // order instead of across the heap.
    WorkspaceLayoutMeasure measure(m_Allocator);
    // The trial build is made just for its size. The second build must ask for the same pieces in
    // the same order, or the block would not fit them.
    DestroyControllerWorkspace(CreateControllerWorkspace(constant, measure), measure);
    const size_t size = measure.GetEnd();
    void* block = size > 0 ? m_Allocator.Allocate(size, kWorkspaceBlockAlignment) : nullptr;
    if (!block)
        return;
    pelvaro::memory::InPlaceAllocator place(block, size);
    m_Workspace = CreateControllerWorkspace(constant, place);
    // On failure the block is given back and m_Workspace stays null, which SetupController takes
    // as a failed setup.
    if (!m_Workspace)
    {
        m_Allocator.Deallocate(block);
        return;
    }
    m_WorkspaceBlock = block;
}

void AnimatorControllerPlayable::DestroyWorkspaceBlock()
{
    // The pieces are given back with the block.
    m_Allocator.Deallocate(m_WorkspaceBlock);
    m_WorkspaceBlock = nullptr;
    m_Workspace = nullptr;
}

void AnimatorControllerPlayable::FreeMemory()
{
    // A block size other than zero means the memory is one image and m_Memory points into that
    // block, so the block is what gets freed. With size zero the memory is made of separate
    // records and is destroyed as such.
    if (m_MemoryBlockSize != 0)
        m_Allocator.Deallocate(m_MemoryBlock);
    else
        DestroyControllerMemory(m_Memory, m_Allocator);
    m_Memory = nullptr;
    m_MemoryBlock = nullptr;
    m_MemoryBlockSize = 0;
}

namespace
{
// The image starts at the first 16-byte boundary of its block (its records want that alignment).
constexpr uint64_t kMemoryImageAlignment = 16;

uint8_t* MemoryImageStart(void* block)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    // Rounds up to a multiple of 16: address 40 becomes (40 + 15) & ~15 = 48, while 48 stays 48.
    return reinterpret_cast<uint8_t*>((address + kMemoryImageAlignment - 1) & ~uintptr_t(kMemoryImageAlignment - 1));
}
} // namespace

void AnimatorControllerPlayable::MakeMemoryRelocatable()
{
    // Memory that is already one image is left alone, so repeated calls cost nothing.
    if (!m_Memory || m_MemoryBlockSize != 0)
        return;
    dynamic_array<uint8_t> image(kMemTempAlloc);
    BlobWriter writer(image, 0, -2);
    TransferBlobWrite(*m_Memory, writer);
    void* block = m_Allocator.Allocate(image.size(), kMemoryImageAlignment);
    if (!block)
        return;
    // The records are destroyed only once the block is in hand and filled, so a failed allocation
    // leaves the controller running on its old memory.
    std::memcpy(MemoryImageStart(block), image.data(), image.size());
    DestroyControllerMemory(m_Memory, m_Allocator);
    m_MemoryBlock = block;
    m_MemoryBlockSize = image.size();
    m_Memory = reinterpret_cast<ControllerMemory*>(MemoryImageStart(block));
}

bool AnimatorControllerPlayable::RestoreMemory(const void* image, size_t size)
{
    // The image is checked against the present memory before anything changes, so a false result
    // here leaves memory and graph as they were.
    if (!m_Memory || !ControllerMemoryImageFits(image, size, *m_Memory))
        return false;
    // A block that is large enough is reused and keeps its recorded size as its capacity: a
    // 512-byte block takes a 400-byte image, while a 600-byte one needs a new block. Separate
    // records are replaced by a block in either case.
    if (m_MemoryBlockSize == 0 || size > m_MemoryBlockSize)
    {
        // Aligned to 16 so the image, placed at the block's first 16-byte boundary, fits its size.
        void* block = m_Allocator.Allocate(size, kMemoryImageAlignment);
        if (!block)
            return false;
        FreeMemory();
        m_MemoryBlock = block;
        m_MemoryBlockSize = size;
    }
    std::memcpy(MemoryImageStart(m_MemoryBlock), image, size);
    m_Memory = reinterpret_cast<ControllerMemory*>(MemoryImageStart(m_MemoryBlock));
    // Set after the copy, because the image brings its own value for this flag. While it is true
    // PrepareFrame does not step the machines, so the restored memory stays as it is until
    // LeavePlayback.
    m_Memory->m_InPlayback = true;
    // The state playables stood for the old memory's states: the state machines rebuild them.
    for (std::vector<Playable*>& machine : m_StateMixers)
        for (Playable* mixer : machine)
        {
            // RebuildGraph gives each state mixer two slots; a mixer with another input count is
            // passed over.
            if (!mixer || mixer->GetInputCount() != 2)
                continue;
            for (int32_t slot : {1, 0})
            {
                AnimationPlayable* below = static_cast<AnimationPlayable*>(mixer)->GetAnimationInput(slot);
                if (!below)
                    continue;
                // Unlinked before it is destroyed, so the mixer is not left pointing at a freed
                // node.
                Playable::Disconnect(mixer, slot);
                UnbindGraph(*below);
                DestroyTree(below, m_Allocator);
            }
        }
    return true;
}

void AnimatorControllerPlayable::LeavePlayback()
{
    if (m_Memory)
        m_Memory->m_InPlayback = false;
}

void AnimatorControllerPlayable::SetupController()
{
    // The copies belong to the old controller's list: the new one gets its own below.
    ReleaseBehaviours();
    // Frees everything built for the previous constant and sets m_Constant to null, so the first
    // RebuildGraph below just takes the old graph down.
    FreeControllerData();
    m_Player.OnControllerChanged();
    RebuildGraph();
    if (!m_Controller)
        return;
    // The asset answers null for a constant that fails its check (logged once by the asset), so
    // nothing below indexes unchecked data.
    const ControllerConstant* constant = m_Controller->GetControllerConstant();
    if (!constant)
        return;
    m_Constant = constant;
    m_Input = CreateControllerInput(*constant, m_Allocator);
    m_Memory = CreateControllerMemory(*constant, m_Allocator);
    CreateWorkspaceBlock(*constant);
    if (!m_Input || !m_Memory || !m_Workspace)
    {
        // A partial setup is undone completely. The other methods can then take a set m_Memory to
        // mean that constant, input and workspace exist as well.
        FreeControllerData();
        return;
    }
    // Needs the workspace, because it compares parameter indices with the size of the
    // trigger-consumed array.
    PlanEvaluation();
    for (const PPtr<AnimationClip>& reference : m_Controller->GetAnimationClips())
    {
        AnimationClip* clip = reference;
        // A missing clip still takes an entry, null in both lists, so a clip index keeps its
        // meaning and the two lists stay parallel.
        m_Clips.push_back(clip);
        m_ClipConstants.push_back(clip ? clip->GetMuscleClip() : nullptr);
    }
    // Built last because the new mixers are written into the workspace's outputs, which have to
    // exist by then.
    RebuildGraph();
    // Without an animator the behaviours wait for SetAnimator, which acquires them when none are
    // held.
    if (m_Animator)
        AcquireBehaviours();
}

void AnimatorControllerPlayable::SetAnimator(Animator* animator)
{
    // Behaviours already held are kept, so a second call without DetachAnimator in between does
    // not acquire another set on top of the first.
    if (m_Controller && m_Behaviours.empty() && m_Controller->GetControllerConstant())
    {
        m_Animator = animator;
        // The player is bound before the behaviours are acquired, since AcquireBehaviours asks the
        // player for the calls to use.
        m_Player.Bind(animator ? animator->GetScriptingObject() : nullptr, animator ? animator->GetInstanceID() : 0,
                      GetScriptObject());
        AcquireBehaviours();
    }
    AnimationPlayable::SetAnimator(animator);
}

void AnimatorControllerPlayable::DetachAnimator()
{
    ReleaseBehaviours();
    m_Animator = nullptr;
}

void AnimatorControllerPlayable::AcquireBehaviours()
{
    const dynamic_array<BehaviourReference>* stored = m_Controller ? m_Controller->GetBehaviours() : nullptr;
    if (!stored || !m_Memory)
        return;
    IStateMachineBehaviourCalls* calls = m_Player.GetCalls();
    // Remembered so that each behaviour is released through the same calls that acquired it, even
    // if the player is bound to others by then.
    m_BehaviourCalls = calls;
    m_Behaviours.reserve(stored->size());
    // Without a script side no behaviour can be copied or heard: the stored ones stand in.
    for (const BehaviourReference& reference : *stored)
        m_Behaviours.push_back({calls ? calls->AcquireAnimatorBehaviour(reference.instanceID) : reference.instanceID});
}

void AnimatorControllerPlayable::ReleaseBehaviours()
{
    if (IStateMachineBehaviourCalls* calls = m_BehaviourCalls)
        for (const BehaviourReference& reference : m_Behaviours)
        {
            // During a send a behaviour may be the one running, so its release is queued together
            // with its calls and done when the outermost send ends.
            if (m_SendDepth > 0)
                m_DeferredReleases.push_back({calls, reference.instanceID});
            else
                calls->ReleaseAnimatorBehaviour(reference.instanceID);
        }
    m_Behaviours.clear();
    m_BehaviourCalls = nullptr;
}

void AnimatorControllerPlayable::ReleaseDeferredBehaviours()
{
    // A release may run script code that defers more: taken out before any is released.
    std::vector<DeferredRelease> releases;
    releases.swap(m_DeferredReleases);
    for (const DeferredRelease& release : releases)
        release.calls->ReleaseAnimatorBehaviour(release.instanceID);
}

void AnimatorControllerPlayable::ReleaseBehavioursOf(IStateMachineBehaviourCalls& calls)
{
    // The calls are going: whatever they made is released now, even mid-send.
    std::vector<DeferredRelease> kept;
    for (const DeferredRelease& release : m_DeferredReleases)
    {
        if (release.calls == &calls)
            calls.ReleaseAnimatorBehaviour(release.instanceID);
        else
            kept.push_back(release);
    }
    m_DeferredReleases.swap(kept);
    if (m_BehaviourCalls != &calls)
        return;
    for (const BehaviourReference& reference : m_Behaviours)
        calls.ReleaseAnimatorBehaviour(reference.instanceID);
    m_Behaviours.clear();
    m_BehaviourCalls = nullptr;
}

AnimatorControllerPlayable::SendScope::~SendScope()
{
    // Sends can nest: leaving an inner one takes the depth from 2 to 1 and releases nothing, and
    // leaving the outer one takes it to 0 and empties the queue.
    if (--m_Playable.m_SendDepth == 0)
        m_Playable.ReleaseDeferredBehaviours();
}

void AnimatorControllerPlayable::DestroyGraphBelow()
{
    // Goes from the last port to the first, so unlinking one cannot shift a port that is still to
    // be visited.
    for (int32_t port = GetInputCount() - 1; port >= 0; --port)
    {
        AnimationPlayable* below = GetAnimationInput(port);
        if (!below)
            continue;
        // The link is cut first, then the subtree gives up its bindings, and only then are its
        // nodes freed.
        Playable::Disconnect(this, port);
        m_NeedsRebinding = false;
        UnbindGraph(*below);
        DestroyTree(below, m_Allocator);
    }
    m_StateMixers.clear();
}

void AnimatorControllerPlayable::RebuildGraph()
{
    DestroyGraphBelow();
    if (!m_Constant)
        return;
    auto* layers = CreateAnimationPlayable<AnimationLayerMixerPlayable>(m_Allocator);
    if (!layers)
        return;
    // The first build adds a port and later builds reuse port 0, so the layer mixer stays where
    // GetLayerMixer looks for it.
    Playable::Connect(layers, this, -1, GetInputCount() == 0 ? -1 : 0);
    m_NeedsRebinding = false;
    // Indexed by state machine, then by motion set. An entry stays null when no layer uses that
    // pair.
    m_StateMixers.assign(m_Constant->m_StateMachineCount, {});
    for (uint32_t k = 0; k < m_Constant->m_StateMachineCount; ++k)
        m_StateMixers[k].assign(m_Constant->m_StateMachineArray[k]->m_MotionSetCount, nullptr);
    for (uint32_t j = 0; j < m_Constant->m_LayerCount; ++j)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[j];
        // Every layer keeps its port so port j stays layer j.
        auto* mixer = CreateAnimationPlayable<AnimationMixerPlayable>(m_Allocator);
        if (!mixer)
            return;
        Playable::Connect(mixer, layers, -1, -1);
        // Two empty inputs are made up front for the states to be plugged into. RestoreMemory
        // relies on this count.
        mixer->SetInput(nullptr, -1);
        mixer->SetInput(nullptr, -1);
        // A layer with a machine or motion set out of range still has its mixer and port, but no
        // state machine gets to fill it.
        if (layer.m_StateMachineIndex < m_StateMixers.size() &&
            layer.m_StateMachineMotionSetIndex < m_StateMixers[layer.m_StateMachineIndex].size())
            m_StateMixers[layer.m_StateMachineIndex][layer.m_StateMachineMotionSetIndex] = mixer;
    }
    HandMixersToOutputs();
}

void AnimatorControllerPlayable::HandMixersToOutputs()
{
    // The mixers stay for the graph's life: the outputs get them once, not every frame.
    if (!m_Workspace)
        return;
    for (uint32_t i = 0; i < m_Workspace->m_StateMachineCount && i < m_StateMixers.size(); ++i)
    {
        StateMachineOutput& output = *m_Workspace->m_StateMachineOutputs[i];
        // A motion set without a mixer gets an explicit null, so no pointer from an earlier graph
        // stays in the output.
        for (uint32_t m = 0; m < output.m_MotionSetCount; ++m)
            output.m_StateMixers[m] = m < m_StateMixers[i].size() ? m_StateMixers[i][m] : nullptr;
    }
}

void AnimatorControllerPlayable::PlanEvaluation()
{
    // Sorts the layers by machine once, so a frame need not search them. Say layers 0 and 1 use
    // machine 0 with motion sets 0 and 1, layer 1 affects timing, and layer 2 uses machine 1 with
    // motion set 0. Then machine 0 has own layer 0 and one synced entry {1, 1} starting at 0, and
    // machine 1 has own layer 2 and no synced entries starting at 1.
    m_MachineTimings.assign(m_Constant->m_StateMachineCount, {});
    m_SyncedTimings.clear();
    uint32_t largest = 0;
    for (uint32_t i = 0; i < m_Constant->m_StateMachineCount; ++i)
    {
        const uint32_t motionSets = m_Constant->m_StateMachineArray[i]->m_MotionSetCount;
        largest = std::max(largest, motionSets);
        MachineTiming& timing = m_MachineTimings[i];
        timing.firstSynced = uint32_t(m_SyncedTimings.size());
        for (uint32_t l = 0; l < m_Constant->m_LayerCount; ++l)
        {
            const LayerConstant& layer = *m_Constant->m_LayerArray[l];
            if (layer.m_StateMachineIndex != i || layer.m_StateMachineMotionSetIndex >= motionSets)
                continue;
            // Motion set 0 marks the layer that owns the machine and takes its goto requests. A
            // higher set is a synced layer, which is listed only if it affects timing.
            if (layer.m_StateMachineMotionSetIndex == 0)
                timing.ownLayer = int32_t(l);
            else if (layer.m_SyncedLayerAffectsTiming)
                m_SyncedTimings.push_back({layer.m_StateMachineMotionSetIndex, l});
        }
        timing.syncedCount = uint32_t(m_SyncedTimings.size()) - timing.firstSynced;
    }
    // One buffer serves all machines in turn, so it is sized for the machine with the most motion
    // sets.
    m_TimingWeights.assign(largest, 0.0f);
    m_BoolValueIndices.clear();
    const ValueArrayConstant& parameters = *m_Constant->m_Values;
    for (uint32_t p = 0; p < parameters.m_Count; ++p)
    {
        const ValueConstant& entry = parameters.m_ValueArray[p];
        // The bound is checked here once, so the frame can index the consumed marks with these
        // entries unchecked.
        if ((entry.m_Type == kBoolType || entry.m_Type == kTriggerType) &&
            entry.m_Index < m_Workspace->m_TriggerConsumedCount)
            m_BoolValueIndices.push_back(entry.m_Index);
    }
}

AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    return m_Constant && GetInputCount() > 0 ? static_cast<AnimationLayerMixerPlayable*>(GetAnimationInput(0)) : nullptr;
}

AnimationPlayable* AnimatorControllerPlayable::GetStateMixer(uint32_t stateMachine, uint32_t motionSet) const
{
    if (stateMachine >= m_StateMixers.size() || motionSet >= m_StateMixers[stateMachine].size())
        return nullptr;
    return static_cast<AnimationPlayable*>(m_StateMixers[stateMachine][motionSet]);
}

bool AnimatorControllerPlayable::HasStateMachineBehaviours() const
{
    const dynamic_array<BehaviourReference>* behaviours = GetStateMachineBehaviours();
    return behaviours && !behaviours->empty();
}

const dynamic_array<BehaviourReference>* AnimatorControllerPlayable::GetStateMachineBehaviours() const
{
    // Points at the live list, not at a copy: ReleaseBehaviours empties it when the controller or
    // animator goes. Null means no set-up controller, while an empty list means one without
    // acquired behaviours.
    return m_Controller && m_Memory ? &m_Behaviours : nullptr;
}

const StateMachineBehaviourVectorDescription* AnimatorControllerPlayable::GetStateMachineBehaviourDescription() const
{
    return m_Controller && m_Memory ? m_Controller->GetStateMachineBehaviourVectorDescription() : nullptr;
}

void AnimatorControllerPlayable::PrepareFrame(const FrameData& frameData)
{
    if (!m_Controller || !GetLayerMixer() || !m_Memory)
        return;
    CheckControllerChange();
    // Tested again because CheckControllerChange may have run a new setup that failed and left no
    // memory.
    if (!m_Memory || m_Memory->m_InPlayback)
        return;
    const float delta = float(frameData.m_Time - frameData.m_PreviousTime);
    // Goes from 0 to 1 on the first frame that moves time. Until then no state messages are sent
    // and the machines keep entering their states.
    if (m_Memory->m_FirstEval == 0 && delta != 0)
        m_Memory->m_FirstEval = 1;
    EvaluateController(delta);
}

void AnimatorControllerPlayable::EvaluateController(float deltaTime)
{
    // The asset may have produced another constant since setup. The memory and workspace were
    // built for the old one, so nothing is stepped until they have been set up again.
    if (!m_Memory || !m_Controller || m_Controller->GetControllerConstant() != m_Constant)
        return;
    // A frame time from outside: a step that is not a finite forward one moves nothing.
    if (!std::isfinite(deltaTime))
        deltaTime = 0;
    ControllerWorkspace& workspace = *m_Workspace;
    // The consumed marks last for one evaluation and are shared by all machines, so they are reset
    // before the first one runs. The parameter values themselves are not cleared until all
    // machines have been stepped.
    std::fill_n(workspace.m_TriggerConsumed, workspace.m_TriggerConsumedCount, uint8_t(0));
    workspace.m_OutputFlags = 0;
    for (uint32_t i = 0; i < m_Constant->m_StateMachineCount; ++i)
    {
        const StateMachineConstant& machine = *m_Constant->m_StateMachineArray[i];
        StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_Speed = m_Input->m_Speed;
        input.m_ParameterConstant = m_Constant->m_Values.Get();
        input.m_Parameters = m_Memory->m_Values.Get();
        input.m_Clips = m_Clips.data();
        input.m_ClipConstants = m_ClipConstants.data();
        input.m_ClipCount = uint32_t(m_ClipConstants.size());
        // The layers that time this machine, found at setup.
        const MachineTiming& timing = m_MachineTimings[i];
        // Weights left by the previous machine are wiped, so a synced layer that does not affect
        // timing counts as 0.
        std::fill_n(m_TimingWeights.data(), machine.m_MotionSetCount, 0.0f);
        if (timing.ownLayer >= 0)
        {
            const uint32_t l = uint32_t(timing.ownLayer);
            m_TimingWeights[0] = 1.0f;
            input.m_LayerIndex = timing.ownLayer;
            // Points into m_Input, where GotoState stored the request for this layer. A machine
            // without an owning layer gets no request.
            input.m_GotoRequest = l < m_Input->m_GotoRequestCount ? &m_Input->m_GotoRequests[l] : nullptr;
        }
        // With a synced layer 1 on motion set 1 at layer weight 0.3, the machine sees the weights
        // {1, 0.3}. The weight is read each frame, so SetLayerWeight also changes the timing.
        for (uint32_t t = timing.firstSynced; t < timing.firstSynced + timing.syncedCount; ++t)
            m_TimingWeights[m_SyncedTimings[t].motionSet] = m_Memory->m_LayerWeights[m_SyncedTimings[t].layer];
        input.m_MotionSetTimingWeights = m_TimingWeights.data();
        input.m_MotionSetTimingWeightCount = machine.m_MotionSetCount;
        // The state machines enter their states on the first step that moved time (zero-step
        // evaluations before it keep entering): that is the step whose messages go out first.
        input.m_FirstEval = m_EnteredStates ? 1 : 0;
        input.m_MessageSink = &m_Messages;
        input.m_Allocator = &m_Allocator;

        StateMachineOutput& output = *workspace.m_StateMachineOutputs[i];
        StateMachineWorkspace& machineWorkspace = *workspace.m_StateMachineWorkspaces[i];
        machineWorkspace.m_ParameterConstant = m_Constant->m_Values.Get();
        machineWorkspace.m_TriggerConsumed = workspace.m_TriggerConsumed;
        EvaluateStateMachine(machine, input, output, *m_Memory->m_StateMachineMemory[i], machineWorkspace);
        // If the graph became invalid during the step, the frame ends here: the remaining
        // machines, the consumed triggers and the layer weights are left untouched.
        if (IsGraphInvalid(input))
            return;
        if (output.m_IKOnFeet)
            workspace.m_OutputFlags |= kOutputIKOnFeet;
    }

    if (m_Memory->m_FirstEval != 0)
        m_EnteredStates = true;

    // Triggers a transition consumed read false after the frame.
    for (uint32_t index : m_BoolValueIndices)
        if (workspace.m_TriggerConsumed[index])
            m_Memory->m_Values->m_BoolValues[index] = 0;

    AnimationLayerMixerPlayable* layers = GetLayerMixer();
    for (uint32_t l = 0; layers && l < m_Constant->m_LayerCount; ++l)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[l];
        // Layer 0 is the base and blends at 1 whatever weight is stored for it.
        float weight = 1.0f;
        if (l > 0)
        {
            const StateMachineMemory* machine = GetStateMachineMemory(int32_t(l));
            const float automatic = machine && layer.m_StateMachineMotionSetIndex < machine->m_MotionSetCount
                                        ? machine->m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex]
                                        : 0.0f;
            // The weight set from outside is scaled by the one the state machine computed for this
            // motion set: 0.8 with an automatic weight of 0.5 blends at 0.4. A layer without a
            // valid machine or motion set blends at 0.
            weight = m_Memory->m_LayerWeights[l] * automatic;
        }
        layers->SetInputWeight(int32_t(l), weight);
        if (AnimationLayerSettings* settings = layers->GetLayerSettings(int32_t(l)))
            settings->m_Additive = layer.m_LayerBlendingMode == kLayerBlendAdditive;
    }
}

bool AnimatorControllerPlayable::SendQueuedMessages()
{
    SendScope scope(*this);
    // Both results are stored before they are combined, so a handled machine message does not skip
    // the state messages.
    const bool machines = m_Messages.Send(m_Player);
    const bool states = SendStateMessagesNow(kStateMessageEnter | kStateMessageExit | kStateMessageUpdate);
    return machines || states;
}

bool AnimatorControllerPlayable::SendStateMessages(uint32_t mask)
{
    SendScope scope(*this);
    return SendStateMessagesNow(mask);
}

bool AnimatorControllerPlayable::SendStateMessagesNow(uint32_t mask)
{
    if (!m_Memory || !m_Workspace || m_Memory->m_FirstEval == 0 || !HasStateMachineBehaviours())
        return false;
    bool handled = false;
    // A behaviour that takes the controller away or replaces it frees these records: stop then.
    const ControllerConstant* constant = m_Constant;
    for (uint32_t i = 0; i < constant->m_StateMachineCount; ++i)
    {
        // Layers that share a machine each get its messages under their own index: with layers 0
        // and 2 on machine 0, one enter bit is sent once for layer 0 and once for layer 2.
        for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
        {
            if (m_Constant->m_LayerArray[l]->m_StateMachineIndex != i)
                continue;
            const StateMachineOutput& output = *m_Workspace->m_StateMachineOutputs[i];
            const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[i];
            const uint32_t currentMessage = output.m_CurrentStateMessage;
            const uint32_t nextMessage = output.m_NextStateMessage;
            // A completed transition left the current slot's state: it is the exit state now, and
            // the next slot's state is the current one.
            const bool completed = currentMessage != kStateMessageNone && (currentMessage & kStateMessageExit);
            struct Pending
            {
                uint32_t message;
                int32_t state;
                Slot slot;
            };
            // When a transition from state 2 to state 5 has completed, the exit index is 2 and the
            // current index is 5, so the first message goes out for 2 and the second for 5. While
            // it is still running, current is 2 and next is 5, which gives the same order.
            const Pending pending[2] = {
                {currentMessage, completed ? memory.m_ExitStateIndex : memory.m_CurrentStateIndex,
                 completed ? Slot::kExit : Slot::kCurrent},
                {nextMessage, completed ? memory.m_CurrentStateIndex : memory.m_NextStateIndex,
                 completed ? Slot::kCurrent : Slot::kNext},
            };
            for (const Pending& entry : pending)
            {
                if (entry.message == kStateMessageNone || (entry.message & mask) == 0)
                    continue;
                AnimatorStateInfo info;
                // An index that names no state, such as -1 for an empty slot, is skipped without a
                // message.
                if (!FillStateInfo(i, entry.state, entry.slot, info))
                    continue;
                // One bit a call, lowest first.
                const uint32_t bits = entry.message & mask;
                for (uint32_t bit = 1; bit <= kStateMachineMessageExit && bit <= bits; bit <<= 1)
                {
                    if ((bits & bit) == 0)
                        continue;
                    if (m_Player.SendStateMessage(info, int32_t(l), bit))
                        handled = true;
                    // Tested after each call, before the next bit or layer is read, because output
                    // and memory refer to records that a new setup would have freed.
                    if (!m_Player.IsValid() || m_Constant != constant)
                        return handled;
                }
            }
        }
    }
    return handled;
}

void AnimatorControllerPlayable::AdvanceFirstEvaluation()
{
    // Moves only from 1 to 2, so a controller whose time has not moved yet stays at 0 and later
    // calls change nothing.
    if (m_Controller && m_Memory && m_Memory->m_FirstEval == 1)
        m_Memory->m_FirstEval = 2;
}

bool AnimatorControllerPlayable::FillStateInfo(uint32_t machineIndex, int32_t stateIndex, Slot slot,
                                               AnimatorStateInfo& info) const
{
    // Cleared first, so a caller that ignores a false result reads zeros and not an older state's
    // values.
    info = {};
    if (!m_Memory || machineIndex >= m_Constant->m_StateMachineCount || machineIndex >= m_Memory->m_StateMachineCount)
        return false;
    const StateMachineConstant& machine = *m_Constant->m_StateMachineArray[machineIndex];
    if (stateIndex < 0 || uint32_t(stateIndex) >= machine.m_StateConstantCount)
        return false;
    const StateConstant& state = *machine.m_StateConstantArray[stateIndex];
    const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[machineIndex];
    info.m_Name = int32_t(state.m_NameID);
    info.m_Path = int32_t(state.m_PathID);
    info.m_FullPath = int32_t(state.m_FullPathID);
    switch (slot)
    {
    case Slot::kCurrent:
        info.m_NormalizedTime = memory.m_CurrentStatePreviousTime;
        info.m_Length = memory.m_CurrentStateDuration;
        info.m_SpeedMultiplier = memory.m_CurrentStateSpeedModifier;
        break;
    case Slot::kNext:
        info.m_NormalizedTime = memory.m_NextStatePreviousTime;
        info.m_Length = memory.m_NextStateDuration;
        info.m_SpeedMultiplier = memory.m_NextStateSpeedModifier;
        break;
    case Slot::kExit:
        // A state that was left reports its end as normalized time 1, with the duration and speed
        // kept for the exit slot.
        info.m_NormalizedTime = 1.0f;
        info.m_Length = memory.m_ExitStateDuration;
        info.m_SpeedMultiplier = memory.m_ExitStateSpeedModifier;
        break;
    }
    info.m_Speed = state.m_Speed;
    info.m_Tag = int32_t(state.m_TagID);
    info.m_Loop = state.m_Loop ? 1 : 0;
    return true;
}

bool AnimatorControllerPlayable::GetStateInfo(int32_t layer, int32_t stateIndex, AnimatorStateInfo& info) const
{
    info = {};
    const StateMachineMemory* memory = GetStateMachineMemory(layer);
    if (!memory)
        return false;
    // The current slot wins when a state transitions to itself and both indices are equal. An
    // index that is neither current nor next in a running transition is read through the exit
    // slot.
    const Slot slot = stateIndex == memory->m_CurrentStateIndex ? Slot::kCurrent
                      : memory->m_InTransition && stateIndex == memory->m_NextStateIndex ? Slot::kNext
                                                                                          : Slot::kExit;
    return FillStateInfo(m_Constant->m_LayerArray[layer]->m_StateMachineIndex, stateIndex, slot, info);
}

bool AnimatorControllerPlayable::GetLayerStateInfo(int32_t layer, LayerState which, AnimatorStateInfo& info) const
{
    info = {};
    if (!CheckLayerIndex(layer))
        return false;
    const StateMachineMemory* memory = GetStateMachineMemory(layer);
    if (!memory)
        return false;
    const uint32_t machine = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    switch (which)
    {
    case LayerState::kCurrent:
        return FillStateInfo(machine, memory->m_CurrentStateIndex, Slot::kCurrent, info);
    case LayerState::kNext:
        // Outside a transition the next index is not used, even if the memory still holds one.
        return memory->m_InTransition && FillStateInfo(machine, memory->m_NextStateIndex, Slot::kNext, info);
    case LayerState::kExit:
        return FillStateInfo(machine, memory->m_ExitStateIndex, Slot::kExit, info);
    }
    return false;
}

bool AnimatorControllerPlayable::GetTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const
{
    info = {};
    if (!CheckLayerIndex(layer))
        return false;
    const StateMachineMemory* memory = GetStateMachineMemory(layer);
    if (!memory || !memory->m_InTransition)
        return false;
    const uint32_t machine = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    // If no transition record is found the three ids stay 0, but time and type are still filled
    // and the result is true.
    if (const TransitionConstant* transition = GetActiveTransition(*m_Constant->m_StateMachineArray[machine], *memory))
    {
        info.m_FullPath = int32_t(transition->m_FullPathID);
        info.m_UserName = int32_t(transition->m_UserID);
        info.m_Name = int32_t(transition->m_ID);
    }
    info.m_NormalizedTime = memory->m_TransitionTime;
    // A source of -1 alone is not enough: without a transition index of 0 or more the flag stays
    // false.
    info.m_AnyState = memory->m_TransitionIndex >= 0 && memory->m_TransitionSourceStateIndex == -1;
    info.m_TransitionType = memory->m_TransitionType;
    return true;
}

void AnimatorControllerPlayable::CheckControllerChange()
{
    // After a setup that failed because the asset gave null, both sides are null, so the setup is
    // not repeated every frame.
    if (m_Controller && m_Controller->GetControllerConstant() != m_Constant)
        SetupController();
}

void AnimatorControllerPlayable::SetBoundParameters(const int32_t* valueIndices, uint32_t count)
{
    // Only the pointer is kept, so the array must outlive its use here or be replaced by another
    // call. A null array sets the count to 0, which turns the curve check in FindParameter off.
    m_BoundParameters = valueIndices;
    m_BoundParameterCount = valueIndices ? count : 0;
}

int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, Access access, bool (*kindFits)(uint32_t),
                                                  const ValueConstant*& entry) const
{
    entry = nullptr;
    if (!m_Memory || !m_Constant)
        return kParameterNoMemory;
    const int32_t index = FindValueIndex(m_Constant->m_Values.Get(), id);
    if (index < 0)
        return kParameterNotFound;
    // Checked before the type, so writing to a curve-driven parameter reports the curve even when
    // the kind is wrong too. Reads are not blocked.
    if (access == Access::kWrite && uint32_t(index) < m_BoundParameterCount && m_BoundParameters[index] != -1)
        return kParameterDrivenByCurve;
    // This index is the parameter's place in the table, while its m_Index is the slot in the array
    // of its own kind. A float may be third in the table and yet use float slot 1.
    const ValueConstant& candidate = m_Constant->m_Values->m_ValueArray[index];
    if (!kindFits(candidate.m_Type))
        return kParameterWrongType;
    entry = &candidate;
    return kParameterDone;
}

int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    // Zeroed first, so a failed read gives 0 along with the code that tells why. GetInteger and
    // GetBool do the same.
    value = 0;
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kRead, IsFloatKind, entry);
    if (code == kParameterDone)
        value = m_Memory->m_Values->m_FloatValues[entry->m_Index];
    return code;
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kWrite, IsFloatKind, entry);
    if (code == kParameterDone)
        m_Memory->m_Values->m_FloatValues[entry->m_Index] = value;
    return code;
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    value = 0;
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kRead, IsIntKind, entry);
    if (code == kParameterDone)
        value = m_Memory->m_Values->m_IntValues[entry->m_Index];
    return code;
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kWrite, IsIntKind, entry);
    if (code == kParameterDone)
        m_Memory->m_Values->m_IntValues[entry->m_Index] = value;
    return code;
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, uint8_t& value) const
{
    value = 0;
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kRead, IsBoolKind, entry);
    if (code == kParameterDone)
        value = m_Memory->m_Values->m_BoolValues[entry->m_Index];
    return code;
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, uint8_t value)
{
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kWrite, IsBoolKind, entry);
    if (code == kParameterDone)
        m_Memory->m_Values->m_BoolValues[entry->m_Index] = value != 0;
    return code;
}

uint32_t AnimatorControllerPlayable::GetLayerCount() const { return IsValid() ? m_Memory->m_LayerCount : 0; }

bool AnimatorControllerPlayable::CheckLayerIndex(int32_t layer) const
{
    if (!m_Memory)
        return false;
    // A bad index is logged, while missing memory gives a silent false. GetStateMachineMemory
    // makes the same range test without logging, for callers that treat a bad layer as an ordinary
    // miss.
    if (layer >= 0 && uint32_t(layer) < m_Memory->m_LayerCount)
        return true;
    KV_LOG_WARNING_OBJECT(FormatString("Invalid Layer Index '%d'", layer), m_Controller->GetInstanceID());
    return false;
}

StateMachineMemory* AnimatorControllerPlayable::GetStateMachineMemory(int32_t layer) const
{
    if (!m_Memory || layer < 0 || uint32_t(layer) >= m_Memory->m_LayerCount)
        return nullptr;
    const uint32_t machine = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    if (machine >= m_Memory->m_StateMachineCount)
        return nullptr;
    return m_Memory->m_StateMachineMemory[machine].Get();
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    const StateMachineMemory* memory = GetStateMachineMemory(layer);
    return memory && memory->m_InTransition;
}

bool AnimatorControllerPlayable::FindState(uint32_t id, int32_t& layer, int32_t& state) const
{
    // Both results are -1 after a miss. GotoState passes that layer on, and CheckLayerIndex then
    // refuses it.
    layer = state = -1;
    if (!m_Memory)
        return false;
    for (uint32_t l = 0; l < m_Constant->m_LayerCount; ++l)
    {
        const LayerConstant& constant = *m_Constant->m_LayerArray[l];
        // Synced layers are passed over because they share the machine of another layer, so the
        // match names a layer that accepts goto requests. The first such layer in order wins.
        if (constant.m_StateMachineMotionSetIndex != 0 || constant.m_StateMachineIndex >= m_Constant->m_StateMachineCount)
            continue;
        const int32_t found = FindStateByID(*m_Constant->m_StateMachineArray[constant.m_StateMachineIndex], id);
        if (found >= 0)
        {
            layer = int32_t(l);
            state = found;
            return true;
        }
    }
    return false;
}

void AnimatorControllerPlayable::GotoState(uint32_t id, int32_t layer, float normalizedTime, float transitionDuration,
                                           float transitionTime)
{
    if (!IsValid())
        return;
    if (layer == -1)
    {
        int32_t state;
        // Id 0 names no state to search for, so the request goes to the base layer.
        if (id == 0)
            layer = 0;
        else if (!FindState(id, layer, state))
            KV_LOG_WARNING_OBJECT("Animator.GotoState: State could not be found", m_Controller->GetInstanceID());
    }
    if (!CheckLayerIndex(layer))
        return;
    const LayerConstant& constant = *m_Constant->m_LayerArray[layer];
    // A layer without a state machine is an allowed setup, so the call ends without the warning
    // that a bad index gets below.
    if (constant.m_StateMachineIndex == uint32_t(-1))
        return;
    if (constant.m_StateMachineIndex >= m_Constant->m_StateMachineCount)
    {
        KV_LOG_WARNING_OBJECT("Animator.GotoState: Cannot find statemachine", m_Controller->GetInstanceID());
        return;
    }
    if (constant.m_StateMachineMotionSetIndex != 0)
    {
        KV_LOG_WARNING_OBJECT("Calling Animator.GotoState on Synchronize layer", m_Controller->GetInstanceID());
        return;
    }
    if (uint32_t(layer) >= m_Input->m_GotoRequestCount || constant.m_StateMachineIndex >= m_Memory->m_StateMachineCount)
        return;
    StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[constant.m_StateMachineIndex];
    // Negative infinity asks to play the state without restarting it. If the id matches the
    // current state by full path, path or name, nothing happens; otherwise the state starts at 0.
    // A finite time makes the request even for the current state.
    if (std::isinf(normalizedTime) && normalizedTime < 0)
    {
        const StateMachineConstant& machine = *m_Constant->m_StateMachineArray[constant.m_StateMachineIndex];
        if (memory.m_CurrentStateIndex >= 0 && uint32_t(memory.m_CurrentStateIndex) < machine.m_StateConstantCount)
        {
            const StateConstant& current = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
            if (id == current.m_FullPathID || id == current.m_PathID || id == current.m_NameID)
                return;
        }
        normalizedTime = 0;
    }
    // The request waits in m_Input for the next EvaluateController to hand it to the machine. A
    // second call on the same layer before that overwrites the first.
    memory.m_ActiveGotoState = true;
    StateGotoRequest& request = m_Input->m_GotoRequests[layer];
    request.m_StateID = id;
    request.m_NormalizedOffset = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

float AnimatorControllerPlayable::GetLayerWeight(int32_t layer) const
{
    // Gives the stored weight, not the blended one: the automatic weight and the fixed 1 of layer
    // 0 are applied in EvaluateController.
    if (!m_Memory || layer < 0 || uint32_t(layer) >= m_Memory->m_LayerCount)
        return 0;
    return m_Memory->m_LayerWeights[layer];
}

void AnimatorControllerPlayable::SetLayerWeight(int32_t layer, float weight)
{
    // A weight that is infinite or not a number is dropped and the old one stays, since it would
    // otherwise spread through the layer blend and the timing weights.
    if (!CheckLayerIndex(layer) || !std::isfinite(weight))
        return;
    m_Memory->m_LayerWeights[layer] = weight;
}

void AnimatorControllerPlayable::Evaluate(const Context& context, const Input& input, Output& output)
{
    // Adds nothing of its own: the layer mixer below writes straight into this node's output, with
    // the weights that PrepareFrame set.
    ForEachAnimationInput([&](AnimationPlayable& child, int32_t) { EvaluateInput(child, context, input, output); });
}
