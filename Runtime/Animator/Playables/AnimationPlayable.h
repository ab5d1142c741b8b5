#pragma once
// Playables that also produce animation: the records every evaluation is handed
// (the animator's evaluation context, the caller's input) and the node kind's
// own operations, which bind a node to a context, evaluate it into an
// AnimationNodeOutput and walk its inputs. Binding, release and destruction run
// on the main thread; evaluation on the animator's evaluation job, one thread a
// graph at a time.
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "Runtime/Animator/AnimatorInfo.h"
#include "Runtime/Animator/Director/Playable.h"
#include "Runtime/Animator/Evaluation/Allocator.h"
#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"
#include "Runtime/Animator/Evaluation/SkeletonPoseValues.h"

class AnimationClip;
class Animator;
class Object;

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
    // Each avatar skeleton node's position, rotation and scale value index: where a generic
    // avatar's root-motion chain lives in the values.
    const SkeletonTQSMap* m_NodeValueIndices = nullptr;
    uint32_t m_NodeValueIndexCount = 0;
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

// One clip's step for the animator to fire on the main thread: the events of the clip that the
// window from m_From to m_To passes (seconds in the clip).
struct AnimationEventRecord
{
    AnimationClip* m_Clip = nullptr;
    AnimatorStateInfo m_StateInfo;
    int32_t m_LayerIndex = 0;
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0;
    // The sampling direction times the state's speed; below 0 the window runs backwards.
    float m_Speed = 0;
    float m_From = 0;
    float m_To = 0;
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
    AnimationPlayable* AsAnimationPlayable() override { return this; }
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
    // Every input with a node, at the weight times the input's (weight 0 included).
    virtual void CollectAnimationEvents(std::vector<pelvaro::animation::AnimationEventRecord>& events, float weight);
    // The controller nodes of the graph; other kinds pass to their inputs.
    virtual void CollectControllerPlayables(std::vector<AnimationPlayable*>& controllers);
    virtual void SetAnimator(Animator* animator);
    virtual void DetachAnimator();
    // The objects whose changes the animator must hear of.
    virtual void RegisterDependencies(std::vector<Object*>& dependencies);
    virtual AnimationClip* GetSourceAsset() const { return nullptr; }
    virtual void SetEventFlags(uint32_t) {}
    // The destructor, then the memory goes back to the allocator that made the node.
    virtual void DestroySelf(pelvaro::memory::Allocator& allocator);

    bool IsBound() const { return m_Bound; }
    // Visits every input that holds an animation node, in port order (visit(node, port)). A node
    // the walk is already inside of is not entered again, so a walk around a cycle ends.
    template <class Visit>
    void ForEachAnimationInput(Visit&& visit) const
    {
        if (m_InWalk)
            return;
        m_InWalk = true;
        for (int32_t port = 0; port < GetInputCount(); ++port)
            if (AnimationPlayable* input = GetAnimationInput(port))
                visit(*input, port);
        m_InWalk = false;
    }
    // The input's animation node, or null (an empty port, or a node of another
    // kind).
    AnimationPlayable* GetAnimationInput(int32_t port) const;

protected:
    // The input evaluates into the record, unless the evaluation is already inside it (around a
    // cycle): then it writes nothing and moves nothing.
    static void EvaluateInput(AnimationPlayable& child, const Context& context, const Input& input, Output& output);

    pelvaro::memory::PelvaroAllocator m_Allocator{kMemAnimation};
    bool m_NeedsRebinding = false;
    bool m_Bound = false;

private:
    mutable bool m_InWalk = false;
    bool m_InEvaluation = false;
};

// A node in memory of the allocator, for DestroyTree and DestroySelf to free; null when the
// allocation fails.
template <class Kind, class... Arguments>
Kind* CreateAnimationPlayable(pelvaro::memory::Allocator& allocator, Arguments&&... arguments)
{
    void* block = allocator.Allocate(sizeof(Kind), alignof(Kind));
    return block ? new (block) Kind(std::forward<Arguments>(arguments)...) : nullptr;
}
// Destroys the node and every node below it, each once however many parents hold it (a cycle
// ends), inputs before the nodes that hold them. Every node must come from the allocator.
void DestroyTree(AnimationPlayable* root, pelvaro::memory::Allocator& allocator);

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
