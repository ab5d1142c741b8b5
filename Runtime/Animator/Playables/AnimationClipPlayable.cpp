/*
 * Plays one animation clip as a node that advances its own time, reports the span of events it
 * passed and writes the sampled pose. Bind looks the clip up in the evaluation context and creates
 * the sampling memory, and Evaluate samples with it until ReleaseEvaluationMemory drops it.
 * PrepareFrame and SetTime keep the previous and the current time in seconds, which both Evaluate
 * and CollectAnimationEvents turn into clip time through ClipTimeAt. Evaluate falls back to
 * default values and a reset motion when nothing usable is bound.
 */
#include "Runtime/Animator/Playables/AnimationClipPlayable.h"

#include <algorithm>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Constant/ClipValidation.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/ClipMuscle.h"
#include "Runtime/Animator/Evaluation/ClipSampling.h"
#include "Runtime/Animator/Evaluation/ClipTime.h"
#include "Runtime/Animator/Evaluation/ClipValues.h"
#include "Runtime/Animator/Evaluation/MotionOutput.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Evaluation/SkeletonPoseValues.h"
#include "Runtime/Animator/Evaluation/ValueArrayBlend.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

using namespace pelvaro;
using namespace pelvaro::animation;

AnimationClipPlayable::AnimationClipPlayable(AnimationClip* clip) : m_Clip(clip) {}

AnimationClipPlayable::~AnimationClipPlayable()
{
    // The sampling memory is owned here and came from m_Allocator in Bind, so it goes back to the
    // same allocator. m_Constant and m_Bindings are borrowed and are not freed.
    DestroyClipMemory(m_ClipMemory, m_Allocator);
}

void AnimationClipPlayable::PrepareFrame(const FrameData& frame)
{
    // The frame ID keeps a second call within one frame from advancing the time twice. A node
    // whose play state is 0 returns before the ID is recorded, so its time stands still.
    if (GetPlayState() == 0 || frame.m_FrameID == m_LastFrameID)
        return;
    const double delta = frame.m_Time - frame.m_PreviousTime;
    m_PreviousTime = m_Time;
    // The step is scaled by the node's speed: at time 1.0 with speed 2, a frame of 0.02 s gives
    // 1.04, and a negative speed runs the time backwards.
    m_Time = float(m_Time + m_Speed * delta);
    m_LastFrameID = frame.m_FrameID;
    BeginEventFrame(delta != 0);
}

void AnimationClipPlayable::SetTime(double time)
{
    // The old time becomes the previous one, so the jump is seen as a step from there to the new
    // time. The frame ID is left alone: a later PrepareFrame still advances, starting from the
    // time set here.
    m_PreviousTime = m_Time;
    m_Time = float(time);
}

bool AnimationClipPlayable::CurveDataSound(const ClipMuscleConstant& constant)
{
    // The verdict is kept for the last constant checked, by address, so binding the same clip
    // again neither validates its curves nor logs the error a second time.
    if (m_CheckedConstant == &constant)
        return m_CheckedSound;
    m_CheckedConstant = &constant;
    m_CheckedSound = ValidateClipCurveData(constant) == nullptr;
    if (!m_CheckedSound)
    {
        const AnimationClip* clip = m_Clip;
        KV_LOG_ERROR(
            FormatString("AnimationClip '%s' has invalid curve data and is not played.", clip ? clip->GetName() : "")
                .c_str());
    }
    return m_CheckedSound;
}

void AnimationClipPlayable::Bind(const Context& context)
{
    // Binding happens once and holds until ReleaseEvaluationMemory; a call in between changes
    // nothing, even with a different context.
    if (m_Bound)
        return;
    AnimationClip* clip = m_Clip;
    const ClipMuscleConstant* constant = clip ? clip->GetMuscleClip() : nullptr;
    if (constant && context.m_ClipCount > 0)
    {
        for (uint32_t i = 0; i < context.m_ClipCount; ++i)
        {
            const AnimationSetClip& entry = context.m_Clips[i];
            // Entries are matched by the address of the muscle constant, so the context must have
            // been built from the same clip data that the asset returns now.
            if (entry.m_Clip != constant)
                continue;
            // A damaged clip is bound without memory: the kernels index by what its
            // data claim.
            if (CurveDataSound(*constant) && constant->m_Clip.Get())
            {
                m_Constant = constant;
                // This points into the context's clip entry instead of copying it, so the entry
                // has to stay in place for as long as the node is bound.
                m_Bindings = &entry.m_Bindings;
                // The memory is sized by the entry's used curves when the context has a constant
                // clip, otherwise by all the curves the clip counts.
                const uint32_t curves = context.m_ConstantClip ? entry.m_UsedCurveCount : GetClipCurveCount(*constant);
                m_ClipMemory = CreateClipMemory(*constant->m_Clip, curves, m_Allocator);
            }
            break;
        }
    }
    // Set even when no clip, entry or sound data was found, so the search is not repeated;
    // Evaluate recognises that state by the null constant or memory.
    m_Bound = true;
}

void AnimationClipPlayable::ReleaseEvaluationMemory()
{
    if (m_Bound)
    {
        // The borrowed pointers are cleared together with the memory, since the context they point
        // into may be replaced before the next Bind.
        DestroyClipMemory(m_ClipMemory, m_Allocator);
        m_ClipMemory = nullptr;
        m_Constant = nullptr;
        m_Bindings = nullptr;
        m_Bound = false;
    }
    AnimationPlayable::ReleaseEvaluationMemory();
}

AnimationClip* AnimationClipPlayable::GetSourceAsset() const
{
    return m_Clip;
}

void AnimationClipPlayable::CollectClips(std::vector<AnimationClip*>& clips)
{
    if (AnimationClip* clip = m_Clip)
        clips.push_back(clip);
}

ClipTime AnimationClipPlayable::ClipTimeAt(const ClipMuscleConstant& constant, bool loop, float normalized) const
{
    // The clip's own cycle offset and the node's extra one are added up. The sum only decides here
    // whether the position is negative (-0.25 with an offset of 0.1 is -0.15, so it is); the
    // normalised time itself is passed on without it.
    const float cycleOffset = constant.m_CycleOffset + ExtraCycleOffset();
    return ComputeClipTime(loop, normalized + cycleOffset < 0, normalized, constant.m_StartTime, constant.m_StopTime,
                           cycleOffset, m_SamplingDirection);
}

void AnimationClipPlayable::CollectAnimationEvents(std::vector<AnimationEventRecord>& events, float weight)
{
    AnimationClip* clip = m_Clip;
    const ClipMuscleConstant* constant = clip ? clip->GetMuscleClip() : nullptr;
    const ClipEventFrame& frame = Events();
    // Without a move there is no span to report, and a clip without events needs no record.
    if (frame.m_FirstMoveState == kNotMoved || !constant || clip->m_Events.empty())
        return;
    // A clip with no weight is skipped unless this is its first move or a move by loop. The
    // negated comparison also treats a NaN weight as none.
    if (!(weight > 0) && (frame.m_Flags & (kEventFirstMove | kEventMoveByLoop)) == 0)
        return;
    const float length = constant->m_StopTime - constant->m_StartTime;
    // A clip of zero length yields 0 instead of dividing by zero.
    const auto normalize = [length](float seconds) { return length != 0 ? seconds / length : 0.0f; };

    AnimationEventRecord record;
    record.m_Clip = clip;
    record.m_StateInfo = StateInfo();
    record.m_LayerIndex = LayerIndex();
    record.m_ClipInstanceID = clip->GetInstanceID();
    record.m_Weight = weight;
    record.m_Speed = m_SamplingDirection * record.m_StateInfo.m_Speed;
    record.m_From = ClipTimeAt(*constant, constant->m_LoopTime, normalize(PreviousTime())).time;
    record.m_To = ClipTimeAt(*constant, constant->m_LoopTime, normalize(Time())).time;
    if (frame.m_Flags & kEventFirstMove)
    {
        // The first step starts just outside the clip, so an event on its edge fires.
        if (record.m_From == 0 || record.m_To == 0)
            record.m_From = -0.000001f;
        else if (record.m_From == 1.0f || record.m_To == 1.0f)
            record.m_From = 1.00000095f;
    }
    else if ((frame.m_Flags & kEventMoveByLoop) && constant->m_LoopTime)
    {
        // The span's end is taken from the loop point instead of the current time. A loop time of
        // 0 after at least one cycle counts as the clip's end: for a clip from 0 to 2 s with an
        // offset of -0.25 clip lengths, the end is 0 + 2 - 0.5 = 1.5.
        const ClipTime loop = ClipTimeAt(*constant, true, m_Loop.m_NormalizedTime);
        float end = loop.time;
        if (loop.cycles != 0 && end == 0)
            end += length;
        end += m_Loop.m_OffsetInSeconds ? m_Loop.m_Offset : m_Loop.m_Offset * length;
        // An end past the stop time leaves the record as it was. Otherwise the start is lowered if
        // needed so that it never lies after the end: with an end of 1.5, a start of 1.8 becomes
        // 1.5.
        if (end <= constant->m_StopTime)
        {
            record.m_To = end;
            record.m_From = std::min(record.m_From, end);
        }
    }
    events.push_back(record);
}

void AnimationClipPlayable::EvaluateWithoutClip(const Context& context, const Input& input, Output& output) const
{
    // With the context's defaults in use, an empty mask says that this node wrote nothing.
    // Otherwise the whole mask is set first, because the copy that follows writes only masked
    // values.
    if (UsesContextDefaults())
        ClearValueArrayMask(*output.m_ValuesMask);
    else
    {
        SetValueArrayMask(*output.m_ValuesMask, true);
        const ValueArray* defaults = input.m_DefaultValues ? input.m_DefaultValues : context.m_DefaultValues;
        ValueArrayCopyMasked(*defaults, *output.m_Values, *output.m_ValuesMask);
    }
    ResetMotionAndPoses(context, output);
}

namespace
{
// A generic avatar's root motion taken out of the values of its root-motion chain: the chain's
// last node keeps its place in the world while the root moves by the motion, so the motion is
// not applied twice.
void WriteRootMotionIntoValues(const AnimationEvaluationContext& context, const xform& motion, ValueArray& values,
                               memory::Allocator& temporaries)
{
    const AvatarConstant& avatar = *context.m_Avatar;
    const skeleton::Skeleton* chain = avatar.m_RootMotionSkeleton.Get();
    // The avatar's default pose is preferred, with its skeleton pose as the substitute; the chain
    // needs one of them for nodes the values do not cover.
    const skeleton::SkeletonPose* defaults = avatar.m_DefaultPose.IsNull() ? avatar.m_AvatarSkeletonPose.Get()
                                                                           : avatar.m_DefaultPose.Get();
    if (!chain || chain->m_Count == 0 || !defaults)
        return;
    // The index array is used only if it covers the whole chain, as it is read by chain node.
    const int32_t* nodeMap =
        avatar.m_RootMotionSkeletonIndexCount >= chain->m_Count ? avatar.m_RootMotionSkeletonIndexArray.Get() : nullptr;
    skeleton::SkeletonPose* local = skeleton::CreateSkeletonPose(*chain, temporaries);
    skeleton::SkeletonPose* global = skeleton::CreateSkeletonPose(*chain, temporaries);
    if (local && global)
    {
        const int32_t last = int32_t(chain->m_Count) - 1;
        SkeletonPoseFromValuesChain(*chain, *defaults, values, context.m_NodeValueIndices,
                                    context.m_NodeValueIndexCount, nodeMap, *local, last, -1);
        skeleton::ComputeGlobalPose(*chain, *local, *global);
        // Only the root is replaced, so the last node's global transform is still the one from
        // before the motion. With no rotation, a last node at x 5 directly below a root moved to x
        // 2 gets a local x of 3 and stays at 5.
        global->m_X[0] = motion;
        const int32_t parent = chain->m_Node[last].m_ParentId;
        // Nodes between the root and the last one are moved along with the new root, stopping at
        // the parent so that the last node takes up the whole difference. A parent that is the
        // root itself already has its new transform.
        if (avatar.m_RootMotionBoneIndex > 0 && parent > 0 && parent < last)
            skeleton::ComputeChainGlobalPose(*chain, *local, *global, parent, 1);
        skeleton::ComputeChainLocalPose(*chain, *global, *local, last, 0);
        // The motion is delivered through the motion output, so the root's values are written back
        // as identity.
        local->m_X[0] = xform();
        ValuesFromSkeletonPoseChain(*chain, *local, context.m_NodeValueIndices, context.m_NodeValueIndexCount, nodeMap,
                                    values, last, -1);
    }
    skeleton::DestroySkeletonPose(global, temporaries);
    skeleton::DestroySkeletonPose(local, temporaries);
}

bool HasRootMotionNode(const AnimationEvaluationContext& context)
{
    // Only -1 means no node; index 0 counts as one.
    return context.m_Avatar && context.m_Avatar->m_RootMotionBoneIndex != -1;
}

// The animated gravity weight when a node wrote it; else whether the clip keeps its height in the
// pose (humanoids and root-motion nodes), else full gravity.
float GravityWeight(const AnimationEvaluationContext& context, const ClipMuscleConstant& constant,
                    const ValueArray& values, const ValueArrayMask& written)
{
    const int32_t index = context.m_GravityWeightIndex;
    // The index is checked against both arrays, since the mask and the values are each read with
    // it.
    if (index >= 0 && uint32_t(index) < values.m_FloatCount && uint32_t(index) < written.m_FloatCount &&
        written.m_FloatValues[index])
        return values.m_FloatValues[index];
    if (context.m_IsHuman || HasRootMotionNode(context))
        return constant.m_LoopBlendPositionY ? 1.0f : 0.0f;
    return 1.0f;
}
} // namespace

void AnimationClipPlayable::Evaluate(const Context& context, const Input& input, Output& output)
{
    if (!m_Constant || !m_ClipMemory)
    {
        EvaluateWithoutClip(context, input, output);
        return;
    }
    const ClipMuscleConstant& constant = *m_Constant;
    const Clip& clip = *constant.m_Clip;

    const float length = constant.m_StopTime - constant.m_StartTime;
    ClipMuscleInput muscle;
    muscle.normalizedTime = length != 0 ? Time() / length : 0.0f;
    muscle.previousNormalizedTime = length != 0 ? PreviousTime() / length : 0.0f;
    muscle.speed = m_SamplingDirection;
    muscle.cycleOffset = ExtraCycleOffset();
    muscle.mirror = Mirror();
    if (input.m_AvatarInput)
    {
        // The target index is kept within 0 to 5, so 7 becomes 5 and -1 becomes 0. Without avatar
        // input the target fields keep their defaults.
        muscle.targetIndex = std::clamp(input.m_AvatarInput->m_TargetIndex, 0, 5);
        muscle.targetTime = input.m_AvatarInput->m_TargetTime;
    }
    const ClipTime clipTime = ClipTimeAt(constant, constant.m_LoopTime, muscle.normalizedTime);

    // A null motion switches off all the root motion, human pose and gravity work below; a human
    // clip also needs a human pose to write to.
    MotionOutput* motion = (context.m_HasRootMotion || context.m_IsHuman) ? output.m_MotionOutput : nullptr;
    const bool human = context.m_IsHuman && motion && output.m_HumanPose;
    if (human)
        SampleHumanClipTransforms(constant, muscle, *motion, *m_ClipMemory);
    else if (motion && context.m_HasRootMotion)
        ComputeGenericRootMotion(constant, muscle, *motion, *m_ClipMemory);

    memory::PelvaroAllocator temporaries(kMemTempAlloc);
    ClipOutput* sampled = CreateClipOutput(clip, temporaries);
    // The motion may already have been written above; the fallback resets it along with the poses.
    if (!sampled)
    {
        EvaluateWithoutClip(context, input, output);
        return;
    }
    EvaluateClip(clip, clipTime.time, *m_ClipMemory, *sampled);

    const bool useContext = UsesContextDefaults() || !input.m_DefaultValues;
    const ValueArray& base = useContext ? *context.m_DefaultValues : *input.m_DefaultValues;
    ClipOutputToValueArray(base, *sampled, *m_Bindings, context.m_IntegerTableStride, *output.m_Values,
                           *output.m_ValuesMask, UsesContextDefaults() ? 0 : 1);

    const bool loopBlend = constant.m_LoopTime && constant.m_LoopBlend;
    ValueArray* start = nullptr;
    ValueArray* stop = nullptr;
    ValueArray* reference = nullptr;
    // An additive clip needs the reference values and a loop blend needs start and stop. All three
    // are filled in one call, so if one cannot be created both corrections are skipped.
    if (input.m_Additive || loopBlend)
    {
        const ValueArrayConstant& values = *context.m_ValuesConstant;
        start = CreateValueArray(values, temporaries);
        stop = CreateValueArray(values, temporaries);
        reference = CreateValueArray(values, temporaries);
        if (start && stop && reference)
            ValueArraysFromClipDeltas(constant, *m_Bindings, *output.m_ValuesMask, *start, *stop, *reference);
    }

    if (motion)
    {
        if (human)
        {
            EvaluateClipMuscle(constant, muscle, *sampled, *motion, *output.m_HumanPose, *m_ClipMemory);
            // An additive pose is the difference from the clip's reference pose, mirrored first if
            // the clip is. The goals and the root motion are reset so that the layer adds neither.
            if (input.m_Additive)
            {
                human::HumanPose referencePose;
                HumanPoseFromReferenceValues(constant, referencePose);
                if (constant.m_Mirror)
                    human::HumanPoseMirror(referencePose);
                human::HumanPoseSubtract(*output.m_HumanPose, *output.m_HumanPose, referencePose);
                for (human::HumanGoal& goal : output.m_HumanPose->m_GoalArray)
                    goal.m_X = xform();
                ResetMotionOutput(*motion);
            }
            // Copied after the subtraction, so both outputs hold the same pose.
            if (output.m_SecondHumanPose)
                human::HumanPoseCopy(*output.m_SecondHumanPose, *output.m_HumanPose, false);
        }
        else if (HasRootMotionNode(context))
        {
            if (input.m_Additive)
                ResetMotionOutput(*motion);
            else
            {
                WriteRootMotionIntoValues(context, motion->m_MotionX, *output.m_Values, temporaries);
                if (start && stop)
                {
                    // The start and stop values get the same treatment with their own motions, so
                    // that the loop blend below compares values from which root motion has been
                    // taken out alike.
                    WriteRootMotionIntoValues(context, motion->m_MotionStartX, *start, temporaries);
                    WriteRootMotionIntoValues(context, motion->m_MotionStopX, *stop, temporaries);
                }
            }
        }
        // Read after the curves are in the values, and after any reset of the motion, which would
        // otherwise discard it.
        motion->m_GravityWeight = GravityWeight(context, constant, *output.m_Values, *output.m_ValuesMask);
        // Blended as displacements; the graph's frame turns them back into velocities.
        if (!input.m_AvatarInput || !input.m_AvatarInput->m_LinearVelocityBlending)
        {
            motion->m_Velocity = motion->m_Velocity * motion->m_DeltaTime;
            motion->m_AngularVelocity = motion->m_AngularVelocity * motion->m_DeltaTime;
        }
    }
    DestroyClipOutput(sampled, temporaries);

    if (start && stop && reference)
    {
        if (input.m_Additive)
            ValueArraySubtractReference(*reference, *output.m_Values, *output.m_ValuesMask);
        // The difference between the clip's ends is weighted by the normalised time, so it counts
        // nothing at 0, half at 0.5 and nearly in full just before the loop, which closes the seam
        // gradually.
        if (loopBlend)
            ValueArrayAddWeightedDifference(*start, *stop, *output.m_Values, *output.m_ValuesMask,
                                            clipTime.normalizedTime);
    }
    DestroyValueArray(start, temporaries);
    DestroyValueArray(stop, temporaries);
    DestroyValueArray(reference, temporaries);
}
