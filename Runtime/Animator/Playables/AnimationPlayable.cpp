/*
 * Supplies the default behaviour of animation nodes, most of which passes a call on to the inputs,
 * and the free functions that run a whole graph. A graph is bound from the root down, evaluated
 * between a begin and a finish step, and released from the inputs up. The begin step, the nodes
 * and the finish step share the output's value mask, which tells written values from unwritten
 * ones. Two flags in each node, one for walks and one for evaluation, stop a call that comes back
 * to the same node around a cycle.
 */
#include "Runtime/Animator/Playables/AnimationPlayable.h"

#include <unordered_set>

#include "Runtime/Animator/Evaluation/MotionOutput.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

// The request is raised even when the base refuses the connection, which costs at most a needless
// rebind.
bool AnimationPlayable::SetInput(Playable* child, int32_t port)
{
    const bool connected = Playable::SetInput(child, port);
    m_NeedsRebinding = true;
    return connected;
}

AnimationPlayable* AnimationPlayable::GetAnimationInput(int32_t port) const
{
    Playable* input = GetInput(port);
    return input ? input->AsAnimationPlayable() : nullptr;
}

// The walk guard stops only re-entry, so a node held by two parents is visited once from each. The
// same holds for the other walks below.
void AnimationPlayable::CollectClips(std::vector<AnimationClip*>& clips)
{
    ForEachAnimationInput([&](AnimationPlayable& input, int32_t) { input.CollectClips(clips); });
}

void AnimationPlayable::PrepareEvaluation(const Context& context, const Output& previous)
{
    m_NeedsRebinding = false;
    ForEachAnimationInput([&](AnimationPlayable& input, int32_t) { input.PrepareEvaluation(context, previous); });
}

void AnimationPlayable::ReleaseEvaluationMemory()
{
    ForEachAnimationInput([&](AnimationPlayable& input, int32_t) { input.ReleaseEvaluationMemory(); });
}

// Weights multiply on the way down: an input of 0.25 below an input of 0.5 gets 0.125 of the
// root's weight. They are used as set, without being scaled to a sum of 1.
void AnimationPlayable::CollectAnimationEvents(std::vector<pelvaro::animation::AnimationEventRecord>& events,
                                               float weight)
{
    ForEachAnimationInput([&](AnimationPlayable& input, int32_t port) {
        input.CollectAnimationEvents(events, weight * GetInputWeight(port));
    });
}

void AnimationPlayable::CollectControllerPlayables(std::vector<AnimationPlayable*>& controllers)
{
    ForEachAnimationInput([&](AnimationPlayable& input, int32_t) { input.CollectControllerPlayables(controllers); });
}

void AnimationPlayable::SetAnimator(Animator* animator)
{
    ForEachAnimationInput([&](AnimationPlayable& input, int32_t) { input.SetAnimator(animator); });
}

void AnimationPlayable::DetachAnimator()
{
    ForEachAnimationInput([&](AnimationPlayable& input, int32_t) { input.DetachAnimator(); });
}

void AnimationPlayable::RegisterDependencies(std::vector<Object*>& dependencies)
{
    ForEachAnimationInput([&](AnimationPlayable& input, int32_t) { input.RegisterDependencies(dependencies); });
}

// The destructor is virtual, so the whole derived node is destroyed. The node's address must be
// the one the allocator returned, and nothing may use the node after this call.
void AnimationPlayable::DestroySelf(pelvaro::memory::Allocator& allocator)
{
    this->~AnimationPlayable();
    allocator.Deallocate(this);
}

namespace
{
// Inputs first, each node once: a node shared by two parents or met again around a cycle would
// otherwise be freed twice.
void CollectTreeOnce(AnimationPlayable& node, std::unordered_set<AnimationPlayable*>& seen,
                     std::vector<AnimationPlayable*>& order)
{
    // The node is marked before its inputs are visited, and this is what ends a cycle.
    if (!seen.insert(&node).second)
        return;
    for (int32_t port = 0; port < node.GetInputCount(); ++port)
        if (AnimationPlayable* input = node.GetAnimationInput(port))
            CollectTreeOnce(*input, seen, order);
    order.push_back(&node);
}
} // namespace

// A null root is ignored. The walk follows animation inputs only, so playables of another kind are
// left alone.
void DestroyTree(AnimationPlayable* root, pelvaro::memory::Allocator& allocator)
{
    if (!root)
        return;
    std::unordered_set<AnimationPlayable*> seen;
    std::vector<AnimationPlayable*> order;
    CollectTreeOnce(*root, seen, order);
    // A node's ports are read while the walk runs; the destruction comes after, so no node reads a
    // freed input.
    for (AnimationPlayable* node : order)
        node->DestroySelf(allocator);
}

void AnimationPlayable::EvaluateInput(AnimationPlayable& child, const Context& context, const Input& input,
                                      Output& output)
{
    // The evaluation came back to a node still at work. The caller may go on to accumulate this
    // record, so it must hold no written value and no motion left from an earlier use.
    if (child.m_InEvaluation)
    {
        pelvaro::ClearValueArrayMask(*output.m_ValuesMask);
        ResetMotionAndPoses(context, output);
        return;
    }
    // The flag covers only the nested call, so a node shared by two parents is still evaluated
    // once for each of them.
    child.m_InEvaluation = true;
    child.Evaluate(context, input, output);
    child.m_InEvaluation = false;
}

// Once one request is found the remaining inputs are no longer asked. Around a cycle the repeated
// node answers with its own flag alone.
bool AnimationPlayable::NeedsRebinding() const
{
    bool needs = m_NeedsRebinding;
    ForEachAnimationInput([&](const AnimationPlayable& input, int32_t) { needs = needs || input.NeedsRebinding(); });
    return needs;
}

// Bind runs before the walk guard is reached, so a shared node, or one met again around a cycle,
// is bound more than once.
void BindGraph(AnimationPlayable& node, const AnimationPlayable::Context& context)
{
    node.Bind(context);
    node.ForEachAnimationInput([&](AnimationPlayable& input, int32_t) { BindGraph(input, context); });
}

// The default release also passes to the inputs, so a lower node can be released several times and
// has to accept that.
void UnbindGraph(AnimationPlayable& node)
{
    node.ForEachAnimationInput([&](AnimationPlayable& input, int32_t) { UnbindGraph(input); });
    node.ReleaseEvaluationMemory();
}

// Only the mask is cleared. The values keep the last frame's numbers until a node or the finish
// step overwrites them.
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

// Must run once after each evaluation: a second call would invert the mask back and put the
// defaults over the values the nodes wrote.
void FinishGraphEvaluation(const AnimationPlayable::Context& context, const AnimationPlayable::Input& input,
                           AnimationPlayable::Output& output)
{
    // From here on the mask marks the values no node wrote.
    pelvaro::InvertValueArrayMask(*output.m_ValuesMask);
    pelvaro::ValueArrayCopyMasked(*context.m_DefaultValues, *output.m_Values, *output.m_ValuesMask);
    if (!(context.m_HasRootMotion || context.m_IsHuman) || !output.m_MotionOutput)
        return;
    // The clips handed their motion on as displacements; the frame's are velocities over its time.
    pelvaro::animation::MotionOutput& motion = *output.m_MotionOutput;
    // Without an avatar input the time is 0, and the velocities below become 0 as well.
    motion.m_DeltaTime = input.m_AvatarInput ? input.m_AvatarInput->m_DeltaTime : 0.0f;
    // With linear velocity blending the motion is left as the nodes gave it, with only its time
    // filled in.
    if (input.m_AvatarInput && input.m_AvatarInput->m_LinearVelocityBlending)
        return;
    // A displacement of 0.1 over 0.02 s becomes 0.1 * 50 = 5 a second. The test for 0 avoids a
    // division by zero in a frame without time.
    const float perSecond = motion.m_DeltaTime != 0 ? 1.0f / motion.m_DeltaTime : 0.0f;
    motion.m_Velocity = motion.m_Velocity * perSecond;
    motion.m_AngularVelocity = motion.m_AngularVelocity * perSecond;
}
