#pragma once
// Playables that also produce animation: the records every evaluation is handed
// (the animator's evaluation context, the caller's input) and the node kind's
// own operations, which bind a node to a context, evaluate it into an
// AnimationNodeOutput and walk its inputs. Binding, release and destruction run
// on the main thread; evaluation on the animator's evaluation job, one thread a
// graph at a time.
#include <cstdint>
#include <vector>

#include "Runtime/Animator/Director/Playable.h"
#include "Runtime/Animator/Evaluation/Allocator.h"
#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"

class AnimationClip;

namespace pelvaro::animation
{
// What the animator hands every evaluation of its graph.
struct AnimationEvaluationContext
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    const ValueArray* m_DefaultValues = nullptr;
    const AvatarConstant* m_Avatar = nullptr;
    // The clip binding table: each clip with its used curves and its bindings to
    // the values.
    const AnimationSetClip* m_Clips = nullptr;
    uint32_t m_ClipCount = 0;
    // Clips sample only the curves their entry uses.
    bool m_ConstantClip = false;
    int32_t m_GravityWeightIndex = -1;
    bool m_HasRootMotion = false;
    bool m_IsHuman = false;
    bool m_OnePose = false;
    // The bytes between the entries of a clip's integer table.
    uint32_t m_IntegerTableStride = sizeof(int32_t);
};

// Built by the caller for every evaluation.
struct AnimationPlayableInput
{
    const AvatarInput* m_AvatarInput = nullptr;
    bool m_Additive = false;
    const human::HumanPoseMask* m_HumanPoseMask = nullptr;
    // The values to start from; none takes the context's defaults.
    const ValueArray* m_DefaultValues = nullptr;
};
} // namespace pelvaro::animation

class AnimationPlayable : public Playable
{
public:
    using Context = pelvaro::animation::AnimationEvaluationContext;
    using Input = pelvaro::animation::AnimationPlayableInput;
    using Output = pelvaro::animation::AnimationNodeOutput;

    AnimationPlayable() : Playable(nullptr) {}

    // Evaluation reads the animator's records, which only its own job may touch.
    bool CanRunOnWorkerThread() const override { return false; }
    // The base, then the node needs rebinding.
    bool SetInput(Playable* child, int32_t port) override;

    virtual void Bind(const Context&) { m_Bound = true; }
    virtual void Evaluate(const Context& context, const Input& input, Output& output) = 0;
    // Every input's clips, in port order.
    virtual void CollectClips(std::vector<AnimationClip*>& clips);
    // Clears the rebinding request, then every input's.
    virtual void PrepareEvaluation(const Context& context, const Output& previous);
    virtual void ReleaseEvaluationMemory();
    // Own request or any input's.
    virtual bool NeedsRebinding() const;
    virtual AnimationClip* GetSourceAsset() const { return nullptr; }
    virtual void SetEventFlags(uint32_t) {}

    bool IsBound() const { return m_Bound; }
    // The input's animation node, or null (an empty port, or a node of another
    // kind).
    AnimationPlayable* GetAnimationInput(int32_t port) const;

protected:
    pelvaro::memory::PelvaroAllocator m_Allocator{kMemAnimation};
    bool m_NeedsRebinding = false;
    bool m_Bound = false;
};

// With root motion or a human the output's motion is reset; with a human its poses too.
void ResetMotionAndPoses(const AnimationPlayable::Context& context, AnimationPlayable::Output& output);
// Bind on the node, then on its inputs, parents first.
void BindGraph(AnimationPlayable& node, const AnimationPlayable::Context& context);
// Every input's evaluation memory first, then the node's.
void UnbindGraph(AnimationPlayable& node);
// What the animator does around the evaluation of its graph's root: the output
// starts with no value written and no motion; at the end the values nobody
// wrote take the defaults.
void BeginGraphEvaluation(const AnimationPlayable::Context& context, const AnimationPlayable::Input& input,
                          AnimationPlayable::Output& output);
void FinishGraphEvaluation(const AnimationPlayable::Context& context, const AnimationPlayable::Input& input,
                           AnimationPlayable::Output& output);
