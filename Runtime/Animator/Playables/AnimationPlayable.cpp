#include "Runtime/Animator/Playables/AnimationPlayable.h"

#include "Runtime/Animator/Evaluation/MotionOutput.h"

bool AnimationPlayable::SetInput(Playable* child, int32_t port)
{
    const bool connected = Playable::SetInput(child, port);
    m_NeedsRebinding = true;
    return connected;
}

AnimationPlayable* AnimationPlayable::GetAnimationInput(int32_t port) const
{
    return dynamic_cast<AnimationPlayable*>(GetInput(port));
}

void AnimationPlayable::CollectClips(std::vector<AnimationClip*>& clips)
{
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* input = GetAnimationInput(port))
            input->CollectClips(clips);
}

void AnimationPlayable::PrepareEvaluation(const Context& context, const Output& previous)
{
    m_NeedsRebinding = false;
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* input = GetAnimationInput(port))
            input->PrepareEvaluation(context, previous);
}

void AnimationPlayable::ReleaseEvaluationMemory()
{
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* input = GetAnimationInput(port))
            input->ReleaseEvaluationMemory();
}

bool AnimationPlayable::NeedsRebinding() const
{
    if (m_NeedsRebinding)
        return true;
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (const AnimationPlayable* input = GetAnimationInput(port); input && input->NeedsRebinding())
            return true;
    return false;
}

void BindGraph(AnimationPlayable& node, const AnimationPlayable::Context& context)
{
    node.Bind(context);
    for (int32_t port = 0; port < node.GetInputCount(); ++port)
        if (AnimationPlayable* input = node.GetAnimationInput(port))
            BindGraph(*input, context);
}

void UnbindGraph(AnimationPlayable& node)
{
    for (int32_t port = 0; port < node.GetInputCount(); ++port)
        if (AnimationPlayable* input = node.GetAnimationInput(port))
            UnbindGraph(*input);
    node.ReleaseEvaluationMemory();
}

void BeginGraphEvaluation(const AnimationPlayable::Context& context, const AnimationPlayable::Input&,
                          AnimationPlayable::Output& output)
{
    pelvaro::ClearValueArrayMask(*output.m_ValuesMask);
    ResetMotionAndPoses(context, output);
}

void ResetMotionAndPoses(const AnimationPlayable::Context& context, AnimationPlayable::Output& output)
{
    if ((context.m_HasRootMotion || context.m_IsHuman) && output.m_MotionOutput)
        pelvaro::animation::ResetMotionOutput(*output.m_MotionOutput);
    if (context.m_IsHuman)
    {
        if (output.m_HumanPose)
            pelvaro::human::HumanPoseReset(*output.m_HumanPose);
        if (output.m_SecondHumanPose)
            pelvaro::human::HumanPoseReset(*output.m_SecondHumanPose);
    }
}

void FinishGraphEvaluation(const AnimationPlayable::Context& context, const AnimationPlayable::Input&,
                           AnimationPlayable::Output& output)
{
    // From here on the mask marks the values no node wrote.
    pelvaro::InvertValueArrayMask(*output.m_ValuesMask);
    pelvaro::ValueArrayCopyMasked(*context.m_DefaultValues, *output.m_Values, *output.m_ValuesMask);
}
