/*
 * Averages the inputs of a node by weight, choosing its path from the number of active inputs. A
 * lone input of full weight writes the caller's record itself, and no active input leaves a reset
 * record. Otherwise the children take turns in one temporary record, and their values, motion and
 * poses are summed into the output. The sums are completed only after the last child, since that
 * step needs the whole weight. A second part lays out a state mixer and its frame record in a
 * single allocation.
 */
#include "Runtime/Animator/Playables/AnimationMixerPlayable.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Animator/Evaluation/MotionOutput.h"
#include "Runtime/Animator/Evaluation/ValueArrayBlend.h"
#include "Runtime/Animator/Playables/StateClipFrame.h"

using namespace pelvaro;
using namespace pelvaro::animation;

// The block holds the mixer, padding, the frame and then the leaves. Since the mixer sits at the
// start of the block, freeing the mixer's address frees everything behind it.
AnimationMixerPlayable* AnimationMixerPlayable::CreateStateMixer(memory::Allocator& allocator, uint32_t leafCount)
{
    // The leaves start right behind the frame, so the frame's size must be a multiple of their
    // alignment.
    static_assert(sizeof(StateClipFrame) % alignof(StateClipLeafFrame) == 0);
    // The mixer's destruction gives the whole block back without destroying the frame.
    static_assert(std::is_trivially_destructible_v<StateClipFrame> &&
                  std::is_trivially_destructible_v<StateClipLeafFrame>);
    // Rounds the mixer's size up to the frame's alignment: a size of 100 with an alignment of 8
    // would give (100 + 7) / 8 * 8 = 104.
    constexpr size_t kFrameOffset =
        (sizeof(AnimationMixerPlayable) + alignof(StateClipFrame) - 1) / alignof(StateClipFrame) * alignof(StateClipFrame);
    void* block = allocator.Allocate(kFrameOffset + sizeof(StateClipFrame) + leafCount * sizeof(StateClipLeafFrame),
                                     std::max(alignof(AnimationMixerPlayable), alignof(StateClipFrame)));
    if (!block)
        return nullptr;
    auto* mixer = new (block) AnimationMixerPlayable();
    auto* frame = new (static_cast<char*>(block) + kFrameOffset) StateClipFrame();
    frame->m_LeafCount = leafCount;
    frame->m_Leaves = reinterpret_cast<StateClipLeafFrame*>(frame + 1);
    for (uint32_t l = 0; l < leafCount; ++l)
        new (&frame->m_Leaves[l]) StateClipLeafFrame();
    mixer->m_StateFrame = frame;
    return mixer;
}

void AnimationMixerPlayable::Evaluate(const Context& context, const Input& input, Output& output)
{
    // Motion is blended only if the context calls for it and the caller's record has room for it.
    const bool motion = (context.m_HasRootMotion || context.m_IsHuman) && output.m_MotionOutput;
    const human::HumanPoseMask mask = input.m_HumanPoseMask ? *input.m_HumanPoseMask : human::FullHumanPoseMask();
    int32_t activeCount = 0;
    int32_t onlyPort = -1;
    // Empty ports, inputs of another kind and weights that are zero, negative or not a number do
    // not count. The accumulation loop below must skip the same ports.
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (GetAnimationInput(port) && GetInputWeight(port) > 0)
        {
            ++activeCount;
            onlyPort = port;
        }

    // The comparison is exact: a lone input of 0.5 has to take the long path, or the defaults
    // would not get their half.
    if (activeCount == 1 && GetInputWeight(onlyPort) == 1.0f)
    {
        EvaluateInput(*GetAnimationInput(onlyPort), context, input, output);
        return;
    }
    // Accumulation starts with no value marked as written. The direct path returns before this, so
    // there the child alone decides what the mask holds.
    ClearValueArrayMask(*output.m_ValuesMask);
    const auto forEachPose = [&](auto&& apply)
    {
        if (!context.m_IsHuman)
            return;
        if (output.m_HumanPose)
            apply(*output.m_HumanPose, 0);
        if (output.m_SecondHumanPose)
            apply(*output.m_SecondHumanPose, 1);
    };
    if (activeCount == 0)
    {
        // The mask stays clear, so the graph's end or a parent mixer sees that this node wrote
        // nothing.
        ResetMotionAndPoses(context, output);
        return;
    }

    // The sums need a start made for accumulation, not the reset state used when no input is
    // active.
    if (motion)
        ClearMotionOutputForAccumulation(*output.m_MotionOutput);
    forEachPose([](human::HumanPose& pose, int) { human::HumanPoseClearForAccumulation(pose); });
    memory::PelvaroAllocator temporaries(kMemTempAlloc);
    ValueArrayWeight* weights = CreateValueArrayWeight(*context.m_ValuesConstant, temporaries);
    // The temporary record follows the caller's, with motion and poses asked for only where the
    // output has them.
    Output* each = CreateAnimationNodeOutput(*context.m_ValuesConstant, motion, context.m_IsHuman && output.m_HumanPose,
                                             !output.m_SecondHumanPose, temporaries);
    if (weights && each)
    {
        float total = 0;
        for (int32_t port = 0; port < GetInputCount(); ++port)
        {
            AnimationPlayable* child = GetAnimationInput(port);
            const float weight = GetInputWeight(port);
            if (!child || !(weight > 0))
                continue;
            total += weight;
            // The record is not cleared between children. A child that writes nothing must
            // therefore clear the mask, as EvaluateInput does around a cycle, or the previous
            // child's values would count twice.
            EvaluateInput(*child, context, input, *each);
            ValueArrayAccumulate(*output.m_Values, *weights, *output.m_ValuesMask, *each->m_Values, *each->m_ValuesMask,
                                 weight);
            if (motion && each->m_MotionOutput)
                AccumulateMotionOutput(*output.m_MotionOutput, *each->m_MotionOutput, context.m_HasRootMotion,
                                       context.m_IsHuman, mask, weight);
            forEachPose(
                [&](human::HumanPose& pose, int which)
                {
                    const human::HumanPose* source = which == 0 ? each->m_HumanPose : each->m_SecondHumanPose;
                    if (source)
                        human::HumanPoseAccumulateWeighted(pose, *source, weight);
                });
        }
        // Values are completed from their own weights, because a child may write only some of
        // them. With one input of 0.5, a value of 0.5 and a default of 10 give 0.25 + 5 = 5.25.
        // Motion and poses use the common total instead.
        ValueArrayComplete(*output.m_Values, *output.m_ValuesMask, *weights, context.m_DefaultValues);
        if (motion)
            CompleteMotionOutput(*output.m_MotionOutput, context.m_HasRootMotion, context.m_IsHuman, mask, total);
        forEachPose([&](human::HumanPose& pose, int) { human::HumanPoseFinishAccumulation(pose, total); });
    }
    DestroyAnimationNodeOutput(each, temporaries);
    DestroyValueArrayWeight(weights, temporaries);
}
