#include "Runtime/Animator/Playables/AnimationClipPlayable.h"

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Constant/ClipValidation.h"
#include "Runtime/Animator/Evaluation/ClipSampling.h"
#include "Runtime/Animator/Evaluation/ClipTime.h"
#include "Runtime/Animator/Evaluation/ClipValues.h"
#include "Runtime/Animator/Evaluation/MotionOutput.h"
#include "Runtime/Animator/Evaluation/ValueArrayBlend.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

using namespace pelvaro;
using namespace pelvaro::animation;

AnimationClipPlayable::AnimationClipPlayable(AnimationClip* clip) : m_Clip(clip) {}

AnimationClipPlayable::~AnimationClipPlayable()
{
    DestroyClipMemory(m_ClipMemory, m_Allocator);
}

void AnimationClipPlayable::PrepareFrame(const FrameData& frame)
{
    if (GetPlayState() == 0 || frame.m_FrameID == m_LastFrameID)
        return;
    const double delta = frame.m_Time - frame.m_PreviousTime;
    m_PreviousTime = m_Time;
    m_Time = float(m_Time + m_Speed * delta);
    m_LastFrameID = frame.m_FrameID;
    m_EventFlags = kEventOrdinaryFrame;
    if (m_FirstMoveState == kMovedThisFrame)
        m_FirstMoveState = kMovedEarlier;
    else if (m_FirstMoveState == kNotMoved && delta != 0)
    {
        m_EventFlags = kEventFirstMove;
        m_FirstMoveState = kMovedThisFrame;
    }
}

void AnimationClipPlayable::SetTime(double time)
{
    m_PreviousTime = m_Time;
    m_Time = float(time);
}

bool AnimationClipPlayable::CurveDataSound(const ClipMuscleConstant& constant)
{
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
    if (m_Bound)
        return;
    AnimationClip* clip = m_Clip;
    const ClipMuscleConstant* constant = clip ? clip->GetMuscleClip() : nullptr;
    if (constant && context.m_ClipCount > 0)
    {
        for (uint32_t i = 0; i < context.m_ClipCount; ++i)
        {
            const AnimationSetClip& entry = context.m_Clips[i];
            if (entry.m_Clip != constant)
                continue;
            // A damaged clip is bound without memory: the kernels index by what its
            // data claim.
            if (CurveDataSound(*constant) && constant->m_Clip.Get())
            {
                m_Constant = constant;
                m_Bindings = &entry.m_Bindings;
                const uint32_t curves = context.m_ConstantClip ? entry.m_UsedCurveCount : GetClipCurveCount(*constant);
                m_ClipMemory = CreateClipMemory(*constant->m_Clip, curves, m_Allocator);
            }
            break;
        }
    }
    m_Bound = true;
}

void AnimationClipPlayable::ReleaseEvaluationMemory()
{
    if (m_Bound)
    {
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

void AnimationClipPlayable::EvaluateWithoutClip(const Context& context, const Input& input, Output& output) const
{
    if (m_UsesContextDefaults)
        ClearValueArrayMask(*output.m_ValuesMask);
    else
    {
        SetValueArrayMask(*output.m_ValuesMask, true);
        const ValueArray* defaults = input.m_DefaultValues ? input.m_DefaultValues : context.m_DefaultValues;
        ValueArrayCopyMasked(*defaults, *output.m_Values, *output.m_ValuesMask);
    }
    ResetMotionAndPoses(context, output);
}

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
    const float normalized = length != 0 ? m_Time / length : 0.0f;
    const float cycleOffset = constant.m_CycleOffset + m_ExtraCycleOffset;
    const ClipTime clipTime =
        ComputeClipTime(constant.m_LoopTime, normalized + cycleOffset < 0, normalized, constant.m_StartTime,
                        constant.m_StopTime, cycleOffset, m_SamplingDirection);

    memory::PelvaroAllocator temporaries(kMemTempAlloc);
    ClipOutput* sampled = CreateClipOutput(clip, temporaries);
    if (!sampled)
    {
        EvaluateWithoutClip(context, input, output);
        return;
    }
    EvaluateClip(clip, clipTime.time, *m_ClipMemory, *sampled);

    const bool useContext = m_UsesContextDefaults || !input.m_DefaultValues;
    const ValueArray& base = useContext ? *context.m_DefaultValues : *input.m_DefaultValues;
    ClipOutputToValueArray(base, *sampled, *m_Bindings, context.m_IntegerTableStride, *output.m_Values,
                           *output.m_ValuesMask, m_UsesContextDefaults ? 0 : 1);
    DestroyClipOutput(sampled, temporaries);

    const bool loopBlend = constant.m_LoopTime && constant.m_LoopBlend;
    if (!input.m_Additive && !loopBlend)
        return;
    const ValueArrayConstant& values = *context.m_ValuesConstant;
    ValueArray* start = CreateValueArray(values, temporaries);
    ValueArray* stop = CreateValueArray(values, temporaries);
    ValueArray* reference = CreateValueArray(values, temporaries);
    if (start && stop && reference)
    {
        ValueArraysFromClipDeltas(constant, *m_Bindings, *output.m_ValuesMask, *start, *stop, *reference);
        if (input.m_Additive)
            ValueArraySubtractReference(*reference, *output.m_Values, *output.m_ValuesMask);
        if (loopBlend)
            ValueArrayAddWeightedDifference(*start, *stop, *output.m_Values, *output.m_ValuesMask,
                                            clipTime.normalizedTime);
    }
    DestroyValueArray(start, temporaries);
    DestroyValueArray(stop, temporaries);
    DestroyValueArray(reference, temporaries);
}
