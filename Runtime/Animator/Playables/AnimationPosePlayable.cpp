/*
 * Keeps one node output of its own and plays it back. Bind allocates it to fit the context,
 * RequestCapture marks the next PrepareEvaluation to copy the previous output into it, and
 * Evaluate copies it out each frame. ReleaseEvaluationMemory drops the pose, so a later Bind
 * starts with a new one.
 */
#include "Runtime/Animator/Playables/AnimationPosePlayable.h"

using namespace pelvaro;
using namespace pelvaro::animation;

AnimationPosePlayable::~AnimationPosePlayable()
{
    DestroyAnimationNodeOutput(m_Pose, m_Allocator);
}

void AnimationPosePlayable::Bind(const Context& context)
{
    // A repeated Bind keeps the existing pose, since creating another would lose the captured
    // values and leak the first output.
    if (!m_Bound)
    {
        m_HasMotion = context.m_HasRootMotion || context.m_IsHuman;
        m_IsHuman = context.m_IsHuman;
        m_Pose = CreateAnimationNodeOutput(*context.m_ValuesConstant, m_HasMotion, m_IsHuman, context.m_OnePose,
                                           m_Allocator);
    }
    m_Bound = true;
}

void AnimationPosePlayable::ReleaseEvaluationMemory()
{
    if (m_Bound)
    {
        DestroyAnimationNodeOutput(m_Pose, m_Allocator);
        m_Pose = nullptr;
        m_Bound = false;
    }
    AnimationPlayable::ReleaseEvaluationMemory();
}

void AnimationPosePlayable::Evaluate(const Context& context, const Input& input, Output& output)
{
    if (!m_Pose)
    {
        ClearValueArrayMask(*output.m_ValuesMask);
        return;
    }
    const human::HumanPoseMask mask = input.m_HumanPoseMask ? *input.m_HumanPoseMask : human::FullHumanPoseMask();
    CopyAnimationNodeOutput(*m_Pose, output, m_HasMotion && output.m_MotionOutput, context.m_IsHuman, mask);
}

void AnimationPosePlayable::PrepareEvaluation(const Context& context, const Output& previous)
{
    // Without a pose the request stays pending, so a capture asked for before Bind happens at the
    // first prepare after it.
    if (m_CaptureRequested && m_Pose)
    {
        CopyAnimationNodeOutput(previous, *m_Pose, m_HasMotion && previous.m_MotionOutput, m_IsHuman,
                                human::FullHumanPoseMask());
        // After the animator's frame every value of the previous output is whole (its mask marks
        // the defaulted ones), so the stored pose writes them all.
        SetValueArrayMask(*m_Pose->m_ValuesMask, true);
        m_CaptureRequested = false;
    }
    AnimationPlayable::PrepareEvaluation(context, previous);
}
