// The animators' per-frame batch: the state-machine pass and the write pass the director manager
// runs in the animators' phases, one job per animator and step on the engine's workers, and the
// main-thread steps between them that may call script code.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/Binding/AnimatorHierarchyBinding.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/Evaluation/AvatarSteps.h"
#include "Runtime/Animator/Evaluation/Human.h"
#include "Runtime/Animator/Evaluation/MotionOutput.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/GameObjects/RootMotionRecord.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Transform/Transform.h"

namespace animatorupdate
{
using pelvaro::math::float4;

// Batches whose job list fits below this many bytes keep it on the stack.
constexpr size_t kStackJobListBytes = 2000;
// Tested against GetSupportedMessages() before OnAnimatorMove or OnAnimatorIK is sent, so an
// object without such a receiver costs one bit test instead of a message dispatch.
constexpr uint32_t kHandlesAnimatorMove = 0x40;
constexpr uint32_t kHandlesAnimatorIK = 0x80;
// Masks for SendStateMachineMessages. 7 is the bits 1, 2 and 4 together, and the two below are the
// next bits, 8 and 16. The three masks share no bit, so the update, move and IK steps each reach a
// different set of behaviour messages.
constexpr uint32_t kEnterExitUpdateMessages = 7;
constexpr uint32_t kMoveMessages = 8;
constexpr uint32_t kIKMessages = 16;

// The two passes differ only in the flags handed to UpdateBatch. Neither sets force, so a disabled
// animator is skipped in both.
void StateMachinePass(dynamic_array<DirectorBinding>& bindings)
{
    Animator::UpdateBatch(bindings, true, false, false);
}

void WritePass(dynamic_array<DirectorBinding>& bindings)
{
    Animator::UpdateBatch(bindings, false, true, false);
}

// Returns null when the animator has no game object; callers test the result before they touch the
// hierarchy.
Transform* RootOf(const Animator& animator)
{
    Kolvi::GameObject* gameObject = animator.GetGameObjectPtr();
    return gameObject ? gameObject->QueryTransform() : nullptr;
}

// Clears w so that whatever the fourth lane holds cannot enter the products and rotations computed
// in EvaluateJob.
float4 Vector(const float4& v)
{
    return {v.x, v.y, v.z, 0};
}

// Script code run while it lives cannot destroy components at once: the batch still walks them.
class ForbidImmediateDestruction
{
public:
    // The previous setting is saved and put back, not simply cleared, so a guard opened inside
    // another guard's scope does not lift the outer ban when it ends.
    ForbidImmediateDestruction() : m_WasForbidden(IsDestroyImmediateForbidden()) { SetDestroyImmediateForbidden(true); }
    ~ForbidImmediateDestruction() { SetDestroyImmediateForbidden(m_WasForbidden); }
    ForbidImmediateDestruction(const ForbidImmediateDestruction&) = delete;
    ForbidImmediateDestruction& operator=(const ForbidImmediateDestruction&) = delete;

private:
    bool m_WasForbidden;
};

// One job a animator, at most as many as the batch holds; the list lives on the stack unless it
// is too large for it.
class JobList
{
public:
    // The capacity is fixed here and Run does no bounds check of its own. An animator list passed
    // to Run may therefore hold at most this many entries; UpdateBatch sizes the list for all
    // candidates and passes those or the humans among them.
    explicit JobList(size_t capacity)
    {
        if (Animator::JobListNeedsHeap(capacity))
            m_Entries = static_cast<JobListEntry*>(
                KV_MALLOC_ALIGNED(kMemTempAlloc, capacity * sizeof(JobListEntry), 16));
        else
            m_Entries = reinterpret_cast<JobListEntry*>(m_Stack);
        m_OnHeap = m_Entries != reinterpret_cast<JobListEntry*>(m_Stack);
    }
    ~JobList()
    {
        if (m_OnHeap)
            KV_FREE(kMemTempAlloc, m_Entries);
    }
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;

    // Every complete animator's job as one group on the workers (inline without a job queue); waits.
    template <class Animators>
    void Run(JobFunction function, const Animators& animators)
    {
        // Without a list, which is what a failed heap allocation leaves, no job of the group runs.
        if (!m_Entries)
            return;
        size_t count = 0;
        // Incomplete animators are left out here, so the job functions can dereference the avatar
        // records without testing them. The check is repeated on every Run because script code
        // between two groups may have released an animator's data.
        for (Animator* animator : animators)
            if (animator->HasCompleteEvaluationData())
                m_Entries[count++] = JobListEntry{function, animator};
        if (count == 0)
            return;
        // The inline path runs the same entries in list order on the calling thread, so callers
        // can rely on finished results after Run in both cases.
        if (!JobQueueExists())
        {
            for (size_t i = 0; i < count; ++i)
                m_Entries[i].function(m_Entries[i].userData);
            return;
        }
        // The wait is needed for two reasons: the jobs read entries that the next Run overwrites,
        // and the caller goes straight on to main-thread steps that use the jobs' output.
        JobFence fence;
        ScheduleJobList(fence, m_Entries, int32_t(count));
        SyncFence(fence);
    }

private:
    // Raw bytes rather than an array of entries, so nothing is constructed for a list that goes to
    // the heap. The alignment matches the 16 bytes asked of the heap block.
    alignas(16) unsigned char m_Stack[kStackJobListBytes];
    JobListEntry* m_Entries = nullptr;
    bool m_OnHeap = false;
};
} // namespace animatorupdate

// What one batch keeps per animator between its steps.
struct AnimatorBatch
{
    Animator* animator;
    // Kept per animator because the animators of one batch may belong to different graphs; the
    // write pass needs it again after its jobs, for recording and for the first-evaluation flag.
    float delta;
};

// The two passes are registered as a pair around a later point of the same loop. In physics mode
// the state machines step in the fixed update and the pose is written after fixed physics;
// otherwise the pair encloses the legacy animation phase. The choice is made from m_UpdateMode at
// the time of this call.
void Animator::GetPhaseCallbacks(dynamic_array<DirectorPhaseCallback>& callbacks)
{
    const bool physics = m_UpdateMode == kUpdateAnimatePhysics;
    callbacks.push_back(DirectorPhaseCallback{&animatorupdate::StateMachinePass,
                                              physics ? kDirectorPhaseFixedUpdate : kDirectorPhasePreLegacyAnimation});
    callbacks.push_back(DirectorPhaseCallback{&animatorupdate::WritePass, physics ? kDirectorPhaseAfterFixedPhysics
                                                                                 : kDirectorPhasePostLegacyAnimation});
}

// The 15 spare bytes cover alignment. With 16-byte entries, 124 animators need 1984 + 15 = 1999
// bytes and stay on the stack, while 125 need 2015 and go to the heap. JobList's constructor
// relies on this test to keep its entries inside m_Stack.
bool Animator::JobListNeedsHeap(size_t count)
{
    return count * sizeof(JobListEntry) + 15 >= animatorupdate::kStackJobListBytes;
}

float Animator::FrameDelta(const DirectorGraph* graph) const
{
    // Each animator takes its own graph's delta: an unscaled graph's is the unscaled frame delta.
    if (!graph)
        return 0.0f;
    // The times are subtracted in their own type and only the difference is narrowed. Narrowing
    // first would spoil small steps late in a session: near 100000 seconds, neighbouring floats
    // are about 0.008 apart.
    return float(graph->m_FrameData.m_Time - graph->m_FrameData.m_PreviousTime);
}

// An animator whose first evaluation is still pending is not culled even when it is invisible, so
// it gets evaluated at least until the write pass clears m_FirstEval.
bool Animator::IsCulledCompletely() const
{
    return m_CullingMode == kCullCompletely && !m_RenderVisible && m_AvatarMemory && !m_AvatarMemory->m_FirstEval;
}

// Two states count as playback: the explicit mode, and a recording that is walked backwards by a
// negative speed. A speed of exactly 0 while recording is still forward.
bool Animator::IsPlayingBack() const
{
    return m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecording && m_Speed < 0.0f);
}

// Must run before the evaluation jobs, which read the input filled here. While walking back,
// SeekPlayback restores a recorded frame and leaves the remainder in m_RecorderTimeOffset. With
// speed -0.5, a delta of 0.02 and a shown time of 1.0 the seek goes to 0.99; if the frame found is
// stamped 0.98, the step becomes 0.01 instead of 0.02.
void Animator::SetDeltaTime(float delta)
{
    // A negative speed walks back through the recording by the speed's share of the frame, from
    // the time shown (the cursor's frame would drop the distance shown past it every frame).
    if (m_RecorderMode == kRecorderRecording && m_Speed < 0.0f)
        SeekPlayback(m_PlaybackTime + m_Speed * delta);
    else
        m_AvatarInput->m_DeltaTime = delta;
    if (IsPlayingBack())
    {
        // The restored frame steps only by how far the shown time lies past it.
        m_AvatarInput->m_DeltaTime = m_RecorderTimeOffset;
        // The offset is used up here. Kept, it would step the state machines again on the next
        // frame although no new seek took place.
        m_RecorderTimeOffset = 0;
    }
    m_AvatarInput->m_LinearVelocityBlending = m_LinearVelocityBlending;
}

// Evaluates the animator's own controller on the calling thread, outside the graph's usual
// evaluation. The graph is bound again afterwards so that m_Context matches the controller as this
// evaluation left it.
void Animator::UpdateControllerDirect(float delta)
{
    if (!m_OwnedController)
        return;
    m_OwnedController->EvaluateController(delta);
    BindGraph(*m_OwnedController, m_Context);
}

// One call can run either half or both. force lifts the enabled test only: a completely culled
// animator is still skipped in the first half, and an invisible one in the second.
void Animator::UpdateBatch(dynamic_array<DirectorBinding>& bindings, bool stateMachines, bool write, bool force)
{
    using namespace pelvaro::animation;
    // Both lists are filled in step: entries carry the deltas for the main-thread loops,
    // candidates are the plain pointers that the job groups take.
    dynamic_array<AnimatorBatch> entries{kMemTempAlloc};
    dynamic_array<Animator*> candidates{kMemTempAlloc};
    if (stateMachines)
    {
        for (DirectorBinding& binding : bindings)
        {
            // A culled animator is passed over before any work.
            Animator* animator = dynamic_cast<Animator*>(binding.player);
            if (!animator || !binding.root || animator->IsCulledCompletely())
                continue;
            // Set ahead of the enabled test, so a disabled animator also holds its graph's current
            // root playable.
            animator->SetPlayable(binding.root->AsAnimationPlayable());
            if ((animator->GetEnabled() || force) && animator->EnsureReady())
            {
                entries.push_back(AnimatorBatch{animator, animator->FrameDelta(binding.graph)});
                candidates.push_back(animator);
            }
        }
        for (const AnimatorBatch& entry : entries)
        {
            Animator& animator = *entry.animator;
            // A seek restores the avatar memory: no job of the animator may still read it.
            SyncFence(animator.m_JobFence);
            // The delta chosen here may differ from the graph's. During playback it is the offset
            // from the restored frame, which is why the direct update below reads m_DeltaTime back
            // rather than using entry.delta.
            animator.SetDeltaTime(entry.delta);
            // Stays false until this animator's WriteJob has written a pose, so a reader of the
            // flag does not take the pose under evaluation for a finished one.
            animator.m_AvatarMemory->m_SkeletonPoseOutputReady = false;
            if (force || animator.IsPlayingBack())
                animator.UpdateControllerDirect(animator.m_AvatarInput->m_DeltaTime);
        }
        animatorupdate::JobList jobs(candidates.size());
        jobs.Run(&Animator::EvaluateJob, candidates);
        {
            // The guard covers the events and state messages of the whole batch, because a handler
            // of one animator could otherwise destroy another one that is still waiting in
            // candidates.
            const animatorupdate::ForbidImmediateDestruction forbid;
            for (Animator* animator : candidates)
            {
                if (!animator->HasCompleteEvaluationData())
                    continue;
                animator->FireAnimationEvents();
                // Asked again because an event handler may have released the data since the check
                // above.
                if (animator->HasCompleteEvaluationData())
                    animator->SendStateMachineMessages(animatorupdate::kEnterExitUpdateMessages);
            }
        }
        // A loop of its own, so that roots start to move only after the events and state messages
        // of the whole batch have gone out.
        for (Animator* animator : candidates)
        {
            if (!animator->HasCompleteEvaluationData())
                continue;
            animator->ApplyRootMotion();
            for (AnimationPlayable* playable : animator->m_ControllerPlayables)
            {
                AnimatorControllerPlayable& controller = *static_cast<AnimatorControllerPlayable*>(playable);
                if (controller.HasController())
                    controller.AdvanceFirstEvaluation();
            }
        }
    }
    if (!write)
        return;

    entries.clear();
    candidates.clear();
    dynamic_array<Animator*> humans{kMemTempAlloc};
    // The highest layer count among the candidates' valid controllers. It bounds the IK loop
    // below, so an animator with fewer layers has to compare the layer with its own count there.
    uint32_t layerCount = 0;
    for (DirectorBinding& binding : bindings)
    {
        Animator* animator = dynamic_cast<Animator*>(binding.player);
        if (!animator || !animator->m_RenderVisible || !(animator->GetEnabled() || force) || !animator->EnsureReady())
            continue;
        entries.push_back(AnimatorBatch{animator, animator->FrameDelta(binding.graph)});
        candidates.push_back(animator);
        // The playable list is read right below and again in the IK loop, so it is refreshed
        // before either use.
        animator->RefreshControllerPlayables();
        for (AnimationPlayable* playable : animator->m_ControllerPlayables)
        {
            const AnimatorControllerPlayable& controller = *static_cast<AnimatorControllerPlayable*>(playable);
            layerCount = std::max(layerCount, controller.IsValid() ? controller.GetLayerCount() : 0u);
        }
        AvatarWorkspace& workspace = *animator->m_AvatarWorkspace;
        if (animator->IsHumanoid())
        {
            humans.push_back(animator);
            // For the first IK job only: the layer loop clears m_RecomputeHints, so the later IK
            // jobs of this pass keep the hints computed there.
            workspace.m_RecomputeHints = true;
            workspace.m_EvaluateAvatarEnd = true;
        }
        workspace.m_WriteWanted = true;
    }
    // Has to come before the first write job, which reads the flags set here to decide whether it
    // may announce its own changes.
    MarkNestedHierarchies(candidates);
    animatorupdate::JobList jobs(candidates.size());
    if (!humans.empty())
    {
        // Humans are retargeted, solved and written once before any IK message is sent, so
        // OnAnimatorIK handlers find this frame's pose on the transforms. The groups run one after
        // another because each needs the finished output of the one before.
        jobs.Run(&Animator::RetargetJob, humans);
        jobs.Run(&Animator::IKJob, humans);
        jobs.Run(&Animator::WriteJob, humans);
        // Layers go one at a time since a handler's IK goals must be solved and written before the
        // next layer's handler looks at the pose. With two layers and the IK pass enabled on layer
        // 1 only, layer 0 sends nothing and its jobs return at once; layer 1 sends the message,
        // solves again and writes a second time.
        for (uint32_t layer = 0; layer < layerCount; ++layer)
        {
            for (Animator* animator : humans)
            {
                bool ikPass = false;
                for (size_t i = 0; !ikPass && animator->HasCompleteEvaluationData() &&
                                   i < animator->m_ControllerPlayables.size();
                     ++i)
                {
                    const AnimatorControllerPlayable& controller =
                        *static_cast<AnimatorControllerPlayable*>(animator->m_ControllerPlayables[i]);
                    const ControllerConstant* constant = controller.GetConstant();
                    ikPass = controller.IsValid() && constant && layer < constant->m_LayerCount &&
                             constant->m_LayerArray[layer]->m_IKPass;
                }
                AvatarWorkspace* workspace = animator->m_AvatarWorkspace;
                if (ikPass)
                    animator->SendAnimatorIK(int32_t(layer));
                // Script code may have released the records.
                workspace = animator->m_AvatarWorkspace;
                if (!workspace)
                    continue;
                // Both flags follow ikPass, so for an animator without an IK pass on this layer
                // IKJob and WriteJob return early and its transforms stay as last written.
                workspace->m_EvaluateAvatarEnd = ikPass;
                workspace->m_WriteWanted = ikPass;
                workspace->m_RecomputeHints = false;
            }
            jobs.Run(&Animator::IKJob, humans);
            jobs.Run(&Animator::WriteJob, humans);
        }
    }
    // Covers the animators that are not human. A human's earlier WriteJob has cleared
    // m_WriteWanted, so its job here normally returns without writing again.
    jobs.Run(&Animator::WriteJob, candidates);
    const animatorupdate::ForbidImmediateDestruction forbid;
    for (const AnimatorBatch& entry : entries)
    {
        Animator& animator = *entry.animator;
        Kolvi::GameObject* gameObject = animator.GetGameObjectPtr();
        if (!gameObject || !gameObject->IsActive() || !animator.HasCompleteEvaluationData())
            continue;
        const pelvaro::ValueArray& values = *animator.m_AvatarOutput->m_Values;
        // Property values are written on the main thread after the transforms. The completeness
        // check is repeated between the two writes because the first one may end in code that
        // releases the bindings.
        WriteFloatValues(*animator.m_ControllerBindings, values);
        if (!animator.HasCompleteEvaluationData())
            continue;
        WriteObjectReferenceValues(*animator.m_ControllerBindings, values);
        // The property writes above may leave transform changes of their own.
        const bool flushed = animator.m_HierarchyFlushed && animator.m_ControllerBindings->floatTargetCount == 0 &&
                             animator.m_ControllerBindings->objectReferenceTargetCount == 0;
        // The fallback for whatever the write job did not settle: nested hierarchies, changes that
        // a component listens to, and animators with float or object reference targets.
        if (Transform* root = animatorupdate::RootOf(animator))
            if (animator.DeliversHierarchyChanges() && !flushed)
                FlushHierarchyChanges(*root);
        // Recorded before m_FirstEval is cleared, so the avatar memory handed to the recording
        // still shows whether this was a first evaluation.
        animator.AdvancePlayback(entry.delta);
        // A frame without time does not count as the first evaluation. While paused, the flag
        // stays set and keeps the animator from being culled completely.
        if (entry.delta != 0.0f && animator.m_AvatarMemory)
            animator.m_AvatarMemory->m_FirstEval = false;
    }
}

bool Animator::DeliversHierarchyChanges() const
{
    return m_HasTransformHierarchy || m_AvatarConstant;
}

// Runs on the main thread while no write job is active, since it changes flags on animators other
// than the one being visited. For nested roots A, B and C, the walk up from C clears C, B and A,
// leaving all three to the main thread.
void Animator::MarkNestedHierarchies(const dynamic_array<Animator*>& candidates)
{
    // A write job announcing changes walks the whole hierarchy: one that holds another animator's
    // transforms is left to the main thread, and so is the one inside it.
    for (Animator* animator : candidates)
    {
        // Reset in a loop of its own: within a single loop, an outer animator that comes later in
        // the list would get back the flag an inner one had just cleared.
        animator->m_FlushesInWriteJob = true;
        animator->m_HierarchyFlushed = false;
    }
    for (Animator* animator : candidates)
    {
        const Transform* root = animatorupdate::RootOf(*animator);
        // Starts at the parent, so an animator does not count as its own outer one. The walk goes
        // on to the top because several animators may lie above.
        for (const Transform* above = root ? root->GetParent() : nullptr; above; above = above->GetParent())
            if (Animator* outer = above->GetGameObject().QueryComponent<Animator>())
            {
                outer->m_FlushesInWriteJob = false;
                animator->m_FlushesInWriteJob = false;
            }
    }
}

// Runs on a worker and works on this animator's own records. It leaves the root movement in the
// m_Delta and velocity fields and the fired events in m_PendingEvents; the main thread applies
// both afterwards, so no script code is called from here.
void Animator::EvaluateJob(void* userData)
{
    using namespace pelvaro::animation;
    namespace math = pelvaro::math;
    using animatorupdate::Vector;
    Animator& animator = *static_cast<Animator*>(userData);
    // Reset first because the motion block below may be skipped; last frame's movement would
    // otherwise be applied a second time.
    animator.m_DeltaPosition = {0, 0, 0, 0};
    animator.m_Velocity = {0, 0, 0, 0};
    animator.m_AngularVelocity = {0, 0, 0, 0};
    animator.m_DeltaRotation = {0, 0, 0, 1};
    AvatarInput& input = *animator.m_AvatarInput;
    AvatarOutput& output = *animator.m_AvatarOutput;
    AvatarMemory& memory = *animator.m_AvatarMemory;
    const AvatarConstant& constant = *animator.m_AvatarConstant;
    const AnimatorControllerPlayable* owned = animator.m_OwnedController;
    input.m_IKOnFeet = owned && owned->HasController() && owned->GetIKOnFeet();

    // The bound graph is preferred, and the animator's own controller is evaluated as the root
    // only when nothing is bound.
    AnimationPlayable* root = animator.m_BoundPlayable ? animator.m_BoundPlayable : animator.m_OwnedController;
    if (root)
    {
        AnimationNodeOutput frame;
        frame.m_Values = output.m_Values;
        frame.m_ValuesMask = output.m_ValuesMask;
        frame.m_MotionOutput = output.m_MotionOutput;
        frame.m_HumanPose = output.m_HumanPose;
        // Passing null tells the playables that no second human pose is wanted; RetargetJob reads
        // the same input flag to choose its single-pose path.
        frame.m_SecondHumanPose = input.m_SkipSecondHumanPose ? nullptr : output.m_SecondHumanPose;
        AnimationPlayableInput playableInput;
        playableInput.m_AvatarInput = &input;
        const AnimationNodeOutput noPrevious;
        // The order matters: the context must be bound before preparation, and Evaluate runs
        // between the begin and finish calls, which are given the same frame.
        BindGraph(*root, animator.m_Context);
        root->PrepareEvaluation(animator.m_Context, noPrevious);
        BeginGraphEvaluation(animator.m_Context, playableInput, frame);
        root->Evaluate(animator.m_Context, playableInput, frame);
        FinishGraphEvaluation(animator.m_Context, playableInput, frame);
    }
    // Comes after the graph has filled the motion output and before the avatar's placement is read
    // below.
    EvaluateAvatarX(constant, input, memory, *animator.m_AvatarWorkspace, output);

    MotionOutput* motion = output.m_MotionOutput;
    const bool humanoid = animator.IsHumanoid();
    // Root movement needs a source: a human body, a root motion bone, or curves for the root.
    // Without one the deltas keep their zero values and the avatar's place is not advanced here.
    const bool moves = humanoid || constant.m_RootMotionBoneIndex != -1 || animator.HasRootMotionCurves();
    if (motion && moves)
    {
        const math::xform& place = memory.m_AvatarX;
        const math::float4 q = math::normalizeSafe(place.q);
        const math::float4 s = Vector(place.s);
        const float k = humanoid ? constant.m_Human->m_Scale : 1.0f;
        if (humanoid)
            motion->m_TargetX.t = motion->m_TargetX.t * k;
        // Human motion is stored without the avatar's size, so k brings it to scale. With velocity
        // (0, 0, 2), a step of 0.5, a human scale of 1.2, no rotation and unit scale, the delta is
        // (0, 0, 1.2) and the velocity (0, 0, 2.4). Both use the rotation held before
        // ApplyAvatarMotion is called.
        animator.m_DeltaPosition =
            Vector(math::quatMulVec(q, Vector(motion->m_Velocity) * (motion->m_DeltaTime * k) * s));
        animator.m_DeltaRotation = DeltaRotation(*motion);
        animator.m_Velocity = Vector(math::quatMulVec(q, Vector(motion->m_Velocity) * k * s));
        // Angles do not depend on size, so neither k nor the avatar's scale is applied, only the
        // rotation.
        animator.m_AngularVelocity = Vector(math::quatMulVec(q, Vector(motion->m_AngularVelocity)));
        ApplyAvatarMotion(constant, memory, output);
    }
    // Not while the last ones are being fired: a handler's own update must not add to that list.
    if (!(animator.m_Status & kStatusEvents) && animator.m_BoundPlayable)
        animator.m_BoundPlayable->CollectAnimationEvents(animator.m_PendingEvents, 1.0f);
}

// Hands the events collected by EvaluateJob to their clips on the main thread. kStatusEvents is
// set for the whole firing, so an update started from a handler neither fires this list again nor
// collects into m_PendingEvents.
void Animator::FireAnimationEvents()
{
    using namespace pelvaro::animation;
    // A firing under way owns the list: a handler's nested update leaves it alone.
    if (m_Status & kStatusEvents)
        return;
    // Taken out first: what is not fired now must not pile up for a later frame.
    std::vector<AnimationEventRecord> events;
    // The swap comes before the m_FireEvents test, so events collected while firing is switched
    // off are dropped rather than delivered once it is switched on.
    events.swap(m_PendingEvents);
    if (!m_FireEvents || !m_BoundPlayable)
        return;
    m_Status |= kStatusEvents;
    // A handler may release the data or turn the animator off: the firing ends there.
    struct Firing
    {
        Animator* animator;
        // Remembered so that only a change ends the firing: an animator that was already disabled
        // at the start, as in a forced update, still gets its events.
        bool wasEnabled;
        static bool KeepFiring(void* userData)
        {
            const Firing& firing = *static_cast<const Firing*>(userData);
            return firing.animator->HasCompleteEvaluationData() &&
                   !(firing.wasEnabled && !firing.animator->GetEnabled());
        }
    };
    Firing firing{this, GetEnabled()};
    for (const AnimationEventRecord& record : events)
    {
        if (!Firing::KeepFiring(&firing))
            break;
        // An earlier handler may have destroyed the clip, so it is looked up again by ID. The
        // recorded pointer is only compared, not dereferenced, which also rejects a different
        // object found under the same ID.
        auto* clip = dynamic_cast<AnimationClip*>(LookUpLiveObjectLocked(record.m_ClipInstanceID));
        if (!clip || clip != record.m_Clip)
            continue;
        AnimatorClipInfo clipInfo;
        clipInfo.m_ClipInstanceID = record.m_ClipInstanceID;
        clipInfo.m_Weight = record.m_Weight;
        const uint32_t flags = record.m_Speed < 0 ? kFireEventsBackwards : 0u;
        // KeepFiring goes along because one clip may hold several events in the range, and the
        // check must be possible between them as well as between records.
        clip->FireAnimationEvents(*this, &record.m_StateInfo, &clipInfo, flags, record.m_From, record.m_To,
                                  &Firing::KeepFiring, &firing);
    }
    m_Status &= ~kStatusEvents;
}

// Two poses are blended only if the second one was asked for and a valid controller of the
// animator's own has more than one layer; otherwise the single-pose path is enough.
void Animator::RetargetJob(void* userData)
{
    Animator& animator = *static_cast<Animator*>(userData);
    const AnimatorControllerPlayable* owned = animator.m_OwnedController;
    const bool singlePose = animator.m_AvatarInput->m_SkipSecondHumanPose || !owned || !owned->IsValid() ||
                            owned->GetLayerCount() == 1;
    pelvaro::animation::EvaluateAvatarRetarget(*animator.m_AvatarConstant, *animator.m_AvatarInput,
                                               *animator.m_AvatarMemory, *animator.m_AvatarWorkspace,
                                               *animator.m_AvatarOutput, singlePose);
}

// The limbs are solved first and the avatar's end step then works on the solved result. Without
// m_EvaluateAvatarEnd both are skipped and the output keeps the previous pose.
void Animator::IKJob(void* userData)
{
    Animator& animator = *static_cast<Animator*>(userData);
    pelvaro::animation::AvatarWorkspace& workspace = *animator.m_AvatarWorkspace;
    if (!workspace.m_EvaluateAvatarEnd)
        return;
    pelvaro::animation::EvaluateAvatarIK(*animator.m_AvatarConstant, *animator.m_AvatarMemory, workspace,
                                         *animator.m_AvatarOutput, workspace.m_RecomputeHints);
    pelvaro::animation::EvaluateAvatarEnd(*animator.m_AvatarConstant, *animator.m_AvatarMemory, workspace,
                                          *animator.m_AvatarOutput);
}

// Runs on a worker, at most once per request: UpdateBatch raises m_WriteWanted and the job takes
// it back. An animator with a transform hierarchy writes into its bones' transforms; a flattened
// one builds the skeleton pose in memory and writes just the exposed transforms.
void Animator::WriteJob(void* userData)
{
    using namespace pelvaro::animation;
    Animator& animator = *static_cast<Animator*>(userData);
    AvatarWorkspace& workspace = *animator.m_AvatarWorkspace;
    if (!workspace.m_WriteWanted)
        return;
    workspace.m_WriteWanted = false;
    const AvatarOutput& output = *animator.m_AvatarOutput;
    if (animator.m_HasTransformHierarchy)
    {
        if (animator.IsHumanoid() && output.m_SkeletonPose && animator.m_AvatarBindings)
            WritePoseToAvatarTransforms(*animator.m_AvatarBindings, *output.m_SkeletonPose, 1);
        WriteTransformValues(*animator.m_ControllerBindings, *output.m_Values, animatorupdate::RootOf(animator));
    }
    else if (output.m_AffinePose && animator.m_AvatarBindings)
    {
        // The pose must be built first: the exposed transforms are derived from its model-space
        // matrices.
        animator.PoseFlattenedSkeleton();
        animator.WriteExposedTransforms();
    }
    // Changes no component hears are announced here; the main thread tells the listeners.
    if (animator.m_FlushesInWriteJob && animator.DeliversHierarchyChanges())
        if (Transform* root = animatorupdate::RootOf(animator))
            animator.m_HierarchyFlushed = root->FlushUnheardPendingChanges();
    // From here on the skinned meshes read this frame's pose rather than the default one.
    animator.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

// Fills the flattened skeleton from default pose and animated values, then turns the local
// matrices into global ones in place. Node 0 is left out of the loop because it takes the avatar's
// placement instead of a curve.
void Animator::PoseFlattenedSkeleton()
{
    using namespace pelvaro;
    const animation::AvatarConstant& constant = *m_AvatarConstant;
    skeleton::SkeletonAffinePose& pose = *m_AvatarOutput->m_AffinePose;
    if (constant.m_AvatarSkeleton.IsNull() || !m_AvatarOutput->m_Values)
        return;
    const skeleton::Skeleton& skeleton = *constant.m_AvatarSkeleton;
    const skeleton::SkeletonPose* defaults =
        !constant.m_DefaultPose.IsNull() ? constant.m_DefaultPose.Get() : constant.m_AvatarSkeletonPose.Get();
    const ValueArray& values = *m_AvatarOutput->m_Values;
    const animation::SkeletonTQSMap* map = m_Context.m_NodeValueIndices;
    const uint32_t count = std::min(skeleton.m_Count, pose.m_Count);
    const bool human = constant.IsHuman();
    const int32_t* humanNodes = constant.m_HumanSkeletonReverseIndexArray.Get();
    for (uint32_t n = 1; n < count; ++n)
    {
        // The human bones were placed by the avatar's last step.
        if (human && n < constant.m_HumanSkeletonReverseIndexCount && humanNodes[n] != -1)
            continue;
        // Starts from the default pose so that channels without a value keep it. Position,
        // rotation and scale are looked up separately: with 10 position values, an m_TIndex of 12
        // leaves the default position while a rotation in range is still applied.
        math::xform x = defaults && n < defaults->m_Count ? defaults->m_X[n] : math::xform();
        if (map && n < m_Context.m_NodeValueIndexCount)
        {
            const animation::SkeletonTQSMap& entry = map[n];
            if (entry.m_TIndex < values.m_PositionCount)
                x.t = values.m_PositionValues[entry.m_TIndex];
            if (entry.m_QIndex < values.m_QuaternionCount)
                x.q = values.m_QuaternionValues[entry.m_QIndex];
            if (entry.m_SIndex < values.m_ScaleCount)
                x.s = values.m_ScaleValues[entry.m_SIndex];
        }
        pose.m_X[n] = skeleton::XformToAffine(x);
    }
    if (!human && count > 0)
        pose.m_X[0] = skeleton::XformToAffine(m_AvatarMemory->m_AvatarX);
    // The conversion walks the full skeleton, so it is skipped when the pose holds fewer nodes
    // than that.
    if (count == skeleton.m_Count)
        skeleton::ComputeGlobalAffinePose(skeleton, pose, pose);
}

// Uses the deferred setters because it runs in a write job: the changes stay pending until
// WriteJob or the main thread flushes the hierarchy.
void Animator::WriteExposedTransforms()
{
    using namespace pelvaro;
    const skeleton::SkeletonAffinePose& pose = *m_AvatarOutput->m_AffinePose;
    const animation::AvatarTransformBindings& bindings = *m_AvatarBindings;
    const uint8_t* scaleFlags = m_ControllerBindings ? m_ControllerBindings->exposedScaleFlags : nullptr;
    if (pose.m_Count == 0)
        return;
    for (uint64_t i = 0; i < bindings.exposedCount; ++i)
    {
        const animation::ExposedTransform& exposed = bindings.exposedTransforms[i];
        Transform* transform = exposed.transform;
        // A transform may be gone, or may have no driving node, marked by a negative index. The
        // sign is tested before the cast, which would turn -1 into a huge unsigned number.
        if (!transform || exposed.drivingNode < 0 || uint32_t(exposed.drivingNode) >= pose.m_Count)
            continue;
        // Exposed transforms hang directly under the root, node 0.
        const math::xform local =
            skeleton::AffineToXform(skeleton::ComputeLocalAffine(pose.m_X[0], pose.m_X[uint32_t(exposed.drivingNode)]));
        transform->SetLocalPositionDeferred(Vector3f(local.t.x, local.t.y, local.t.z));
        transform->SetLocalRotationDeferred(NormalizeSafe(Quaternionf(local.q.x, local.q.y, local.q.z, local.q.w)));
        // Scale is written only where the controller's bindings flag it, so a scale set on an
        // exposed transform by other code is not overwritten each frame.
        if (scaleFlags && scaleFlags[i])
            transform->SetLocalScaleDeferred(Vector3f(local.s.x, local.s.y, local.s.z));
    }
}

// Appends the frame just written to the recording. Walking back and pure playback add nothing, as
// they would record what is being replayed. The recorded step includes the speed: at speed 2 a
// delta of 0.02 advances the recording by 0.04.
void Animator::AdvancePlayback(float delta)
{
    if (m_RecorderMode != kRecorderRecording || m_Speed < 0.0f || !GetRuntimeController() || !m_OwnedController ||
        !m_AvatarMemory)
        return;
    m_Playback.RecordFrame(*m_AvatarMemory, m_OwnedController->GetControllerMemory(), m_Speed * delta);
    // What a walk back starts from.
    m_PlaybackTime = std::max(m_Playback.LastTime(), 0.0f);
}

void Animator::BeginRecording(int32_t frameCount)
{
    // Every negative count is reduced to the single value -1.
    m_Playback.SetFrameCapacity(frameCount < 0 ? -1 : frameCount);
    m_RecorderMode = kRecorderRecording;
    m_RecorderTimeOffset = 0;
    m_PlaybackTime = 0;
    if (m_OwnedController)
        m_OwnedController->LeavePlayback();
}

void Animator::SetSpeed(float speed)
{
    // Stored before the test below, because IsPlayingBack reads m_Speed and has to judge the new
    // value.
    m_Speed = speed;
    // Forward again while recording: the state machines step from the frame shown, this frame.
    if (!IsPlayingBack() && m_OwnedController)
        m_OwnedController->LeavePlayback();
}

// Changes the mode only; m_Playback is not touched, so BeginPlayback can show what was recorded.
void Animator::EndRecording()
{
    if (m_RecorderMode == kRecorderRecording)
        m_RecorderMode = kRecorderOff;
}

// Does nothing when the recording is empty, which a start index of -1 stands for. It may be called
// while still recording, in which case the mode switches directly to playback.
void Animator::BeginPlayback()
{
    if (m_Playback.GetStartIndex() == -1)
        return;
    m_RecorderMode = kRecorderPlayback;
    SeekPlayback(GetRecordingFirstTime());
}

void Animator::EndPlayback()
{
    if (m_RecorderMode != kRecorderPlayback)
        return;
    m_RecorderMode = kRecorderOff;
    m_RecorderTimeOffset = 0;
    if (m_OwnedController)
        m_OwnedController->LeavePlayback();
}

void Animator::SetPlaybackTime(float time)
{
    if (m_RecorderMode == kRecorderPlayback)
        SeekPlayback(time);
}

// The first frame is found through the start index, which need not be 0. Without a usable index
// the result is -1.
float Animator::GetRecordingFirstTime() const
{
    const int32_t start = m_Playback.GetStartIndex();
    return start < 0 || size_t(start) >= m_Playback.GetFrames().size() ? -1.0f
                                                                        : m_Playback.GetFrames()[size_t(start)].time;
}

// Restores the avatar and controller memory of the frame found for t and keeps the distance
// between the two for SetDeltaTime. In a recording from 1.0 to 3.0, a request for 5.0 becomes 3.0.
// For 1.05 with a frame stamped 1.0, the offset is 0.05.
void Animator::SeekPlayback(float t)
{
    // A NaN would pass through the clamp unchanged and end up in m_PlaybackTime.
    if (!std::isfinite(t))
        return;
    // Outside the recording there is nothing to show but its ends: stepping the state machines
    // from an end by the distance would run them backwards or past what was recorded.
    if (m_Playback.GetStartIndex() != -1)
        t = std::clamp(t, GetRecordingFirstTime(), GetRecordingLastTime());
    const AvatarPlayback::Frame* frame = m_Playback.Seek(t);
    if (!frame)
    {
        m_RecorderTimeOffset = 0;
        m_PlaybackTime = 0;
        return;
    }
    // A job may still be reading the memory that is overwritten below, so it is waited for before
    // anything is restored.
    SyncFence(m_JobFence);
    if (m_OwnedController)
        m_OwnedController->MakeMemoryRelocatable();
    m_PlaybackTime = t;
    // The avatar memory is a record of its own, as large as any image of it.
    if (m_AvatarMemory && frame->avatarImage && frame->avatarSize == m_AvatarMemory->TransferBlobSize())
        std::memcpy(static_cast<void*>(m_AvatarMemory), frame->avatarImage, frame->avatarSize);
    m_RecorderTimeOffset = t - frame->time;
    // An image of another controller's memory (the controller changed since) is refused there.
    if (m_OwnedController && frame->controllerImage)
        m_OwnedController->RestoreMemory(frame->controllerImage, frame->controllerSize);
}

// Returns whether a behaviour handled one of the masked messages; ApplyRootMotion uses this to
// decide if the built-in movement is still due.
bool Animator::SendStateMachineMessages(uint32_t mask)
{
    // Most controllers have no behaviours: they are passed over without copying the list.
    const auto hasBehaviours = [](AnimationPlayable* playable) {
        return static_cast<AnimatorControllerPlayable*>(playable)->HasStateMachineBehaviours();
    };
    if (std::none_of(m_ControllerPlayables.begin(), m_ControllerPlayables.end(), hasBehaviours))
        return false;
    // A behaviour may change the list: the walk goes over a copy.
    const std::vector<AnimationPlayable*> controllers = m_ControllerPlayables;
    bool handled = false;
    for (AnimationPlayable* playable : controllers)
    {
        // The copy protects the walk but not the playables in it: once a behaviour has released
        // the animator's data, the remaining pointers must not be used.
        if (!HasCompleteEvaluationData())
            break;
        // The call stands on the right of |=, so later controllers still get their messages after
        // an earlier one has reported true.
        handled |= static_cast<AnimatorControllerPlayable*>(playable)->SendStateMessages(mask);
    }
    return handled;
}

// Moves the root by one of three ways: the recorded place, a script receiver, or the built-in
// movement. kStatusRootMotion marks the time in which ApplyBuiltinRootMotion may act, so each way
// out clears it again.
void Animator::ApplyRootMotion()
{
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = animatorupdate::RootOf(*this);
    if (!gameObject || !root)
        return;
    m_Status |= kStatusRootMotion;
    if (IsPlayingBack())
    {
        // The recorded place is the root's: no receiver takes part in a playback.
        if (m_ApplyRootMotion)
        {
            Vector3f position;
            Quaternionf rotation;
            GetAvatarPlace(position, rotation);
            root->SetPositionAndRotation(position, rotation);
        }
        WriteRootValues();
        m_Status &= ~kStatusRootMotion;
        return;
    }
    bool handled = false;
    if (gameObject->GetSupportedMessages() & animatorupdate::kHandlesAnimatorMove)
    {
        MessageData none;
        gameObject->SendMessageAny(kOnAnimatorMove, none);
        // Having a receiver is enough: whatever it does, the built-in movement and the root values
        // are left out, and the script decides where the object goes.
        handled = true;
    }
    {
        const animatorupdate::ForbidImmediateDestruction forbid;
        handled |= SendStateMachineMessages(animatorupdate::kMoveMessages);
    }
    if (!handled)
    {
        if (m_ApplyRootMotion)
            ApplyBuiltinRootMotion();
        WriteRootValues();
    }
    // A receiver may have moved the transform: the avatar follows it.
    if (m_AvatarMemory)
        OnTransformChanged(1 | 2);
    m_Status &= ~kStatusRootMotion;
}

// Can also be reached from an OnAnimatorMove handler, while the status flag is set; at other times
// the call does nothing. A receiver of the built-in message may take over the movement by setting
// record.handled, and the transform is then not written here.
void Animator::ApplyBuiltinRootMotion()
{
    if (!(m_Status & kStatusRootMotion) || IsPlayingBack())
        return;
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = animatorupdate::RootOf(*this);
    if (!gameObject || !root)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetAvatarPlace(position, rotation);
    RootMotionRecord record;
    record.deltaPosition = Vector3f(m_DeltaPosition.x, m_DeltaPosition.y, m_DeltaPosition.z);
    record.rotation = rotation;
    record.gravityWeight =
        m_AvatarOutput && m_AvatarOutput->m_MotionOutput ? m_AvatarOutput->m_MotionOutput->m_GravityWeight : 0.0f;
    record.handled = 0;
    MessageData data;
    data.type = kMessageParameterAnimatorMove;
    // The message carries a pointer to a local record, so a receiver may use it during the send
    // but must not keep it.
    data.value.pointer = &record;
    gameObject->SendMessageAny(kOnAnimatorMoveBuiltin, data);
    if (record.handled)
        return;
    const bool still = m_Velocity.x == 0 && m_Velocity.y == 0 && m_Velocity.z == 0 && m_AngularVelocity.x == 0 &&
                       m_AngularVelocity.y == 0 && m_AngularVelocity.z == 0;
    // Without any velocity, a root driven together with rect transforms keeps its current place,
    // so an idle animator does not overwrite a position set by layout.
    if (still && m_ControllerBindings && m_ControllerBindings->usesRectTransforms)
        return;
    root->SetPositionAndRotation(position, rotation);
}

// Falls back to the origin without rotation until the avatar is initialized. Otherwise it gives
// the place that EvaluateJob has already advanced, so callers set it directly and must not add the
// delta again.
void Animator::GetAvatarPlace(Vector3f& position, Quaternionf& rotation) const
{
    pelvaro::math::float4 q{0, 0, 0, 1};
    pelvaro::math::float4 t{0, 0, 0, 0};
    if (m_AvatarMemory && m_AvatarInitialized)
    {
        q = pelvaro::math::normalizeSafe(m_AvatarMemory->m_AvatarX.q);
        t = m_AvatarMemory->m_AvatarX.t;
    }
    position = Vector3f(t.x, t.y, t.z);
    rotation = Quaternionf(q.x, q.y, q.z, q.w);
}

// Writes animated values bound to the root itself. m_ApplyRootMotion is passed to both calls,
// since it affects which of these values are still to be written once root motion drives the
// transform.
void Animator::WriteRootValues()
{
    Transform* root = animatorupdate::RootOf(*this);
    if (!root || !m_ControllerBindings || !m_AvatarOutput || !m_AvatarOutput->m_Values)
        return;
    if (pelvaro::animation::HasRootValuesToWrite(*m_ControllerBindings, m_ApplyRootMotion))
        pelvaro::animation::WriteRootTransformValues(*m_ControllerBindings, *m_AvatarOutput->m_Values, *root,
                                                     m_ApplyRootMotion);
}

// The game object's receivers are told the layer number, while the behaviours only get the IK
// message mask. kStatusIK is set during both sends and cleared before UpdateBatch schedules the
// layer's IK jobs.
void Animator::SendAnimatorIK(int32_t layer)
{
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return;
    m_Status |= kStatusIK;
    if (gameObject->GetSupportedMessages() & animatorupdate::kHandlesAnimatorIK)
    {
        MessageData data = MessageData::Int(layer);
        gameObject->SendMessageAny(kOnAnimatorIK, data);
    }
    {
        const animatorupdate::ForbidImmediateDestruction forbid;
        SendStateMachineMessages(animatorupdate::kIKMessages);
    }
    m_Status &= ~kStatusIK;
}
