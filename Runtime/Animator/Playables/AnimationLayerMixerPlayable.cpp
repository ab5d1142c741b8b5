/*
 * Blends the inputs of an animation graph node as layers, in port order, each over the result of
 * those below it. A single input is evaluated straight into the caller's output and masked. With
 * several, each layer is evaluated into a record, masked, and blended into the output by its
 * weight. The records are either kept between frames, made in Bind, or one temporary record reused
 * by the layers in turn. When records are kept, layer 0's values also serve as the default values
 * for the inputs.
 */
#include "Runtime/Animator/Playables/AnimationLayerMixerPlayable.h"

#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/Human.h"
#include "Runtime/Animator/Evaluation/MotionOutput.h"
#include "Runtime/Animator/Evaluation/ValueArrayBlend.h"

using namespace pelvaro;
using namespace pelvaro::animation;

namespace
{
// Bits of the human pose mask that Evaluate clears when the avatar's human lacks that hand.
constexpr int32_t kLeftHandMaskBit = 57;
constexpr int32_t kRightHandMaskBit = 58;
} // namespace

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    DestroyLayerOutputs();
}

// Keeps one settings entry for each port, which Evaluate relies on when it indexes by layer.
bool AnimationLayerMixerPlayable::SetInput(Playable* child, int32_t port)
{
    const bool connected = AnimationPlayable::SetInput(child, port);
    if (connected)
        m_LayerSettings.resize(size_t(GetInputCount()));
    return connected;
}

// Null for a layer out of range. The pointer goes into the vector, so connecting another input may
// invalidate it.
AnimationLayerSettings* AnimationLayerMixerPlayable::GetLayerSettings(int32_t layer)
{
    return layer >= 0 && size_t(layer) < m_LayerSettings.size() ? &m_LayerSettings[size_t(layer)] : nullptr;
}

void AnimationLayerMixerPlayable::DestroyLayerOutputs()
{
    for (Output* layer : m_LayerOutputs)
        DestroyAnimationNodeOutput(layer, m_Allocator);
    m_LayerOutputs.clear();
}

void AnimationLayerMixerPlayable::Bind(const Context& context)
{
    // Records are rebuilt only when their number no longer matches the inputs; otherwise they are
    // reused, with their values reset to the defaults below.
    if (m_KeepLayerOutputs && !m_Bound)
    {
        if (m_LayerOutputs.size() != size_t(GetInputCount()))
        {
            DestroyLayerOutputs();
            const bool motion = context.m_HasRootMotion || context.m_IsHuman;
            for (int32_t layer = 0; layer < GetInputCount(); ++layer)
                m_LayerOutputs.push_back(CreateAnimationNodeOutput(*context.m_ValuesConstant, motion, context.m_IsHuman,
                                                                   context.m_OnePose, m_Allocator));
        }
        for (Output* layer : m_LayerOutputs)
            if (layer && layer->m_Values)
                ValueArrayCopy(*context.m_DefaultValues, *layer->m_Values);
    }
    m_Bound = true;
}

void AnimationLayerMixerPlayable::ReleaseEvaluationMemory()
{
    if (m_Bound)
    {
        DestroyLayerOutputs();
        m_Bound = false;
    }
    AnimationPlayable::ReleaseEvaluationMemory();
}

void AnimationLayerMixerPlayable::EvaluateLayer(int32_t layer, const Context& context, const Input& input,
                                                Output& output)
{
    const AnimationLayerSettings& settings = m_LayerSettings[size_t(layer)];
    Input layerInput;
    layerInput.m_AvatarInput = input.m_AvatarInput;
    layerInput.m_Additive = settings.m_Additive;
    layerInput.m_HumanPoseMask = settings.m_HumanMask ? &*settings.m_HumanMask : input.m_HumanPoseMask;
    // Layer 0 itself therefore starts from its values of the last evaluation, and higher layers
    // see those it has just written. The caller's additive flag and default values are not passed
    // on.
    const bool kept = m_KeepLayerOutputs && !m_LayerOutputs.empty() && m_LayerOutputs[0];
    layerInput.m_DefaultValues = kept ? m_LayerOutputs[0]->m_Values : nullptr;
    if (AnimationPlayable* child = GetAnimationInput(layer))
        EvaluateInput(*child, context, layerInput, output);
}

void AnimationLayerMixerPlayable::Evaluate(const Context& context, const Input& input, Output& output)
{
    const bool motion = (context.m_HasRootMotion || context.m_IsHuman) && output.m_MotionOutput;
    const human::HumanPoseMask callerMask = input.m_HumanPoseMask ? *input.m_HumanPoseMask : human::FullHumanPoseMask();
    const bool kept = m_KeepLayerOutputs && m_LayerOutputs.size() == m_LayerSettings.size();

    // The weight of a lone layer is not read: it counts in full.
    if (GetInputCount() == 1)
    {
        EvaluateLayer(0, context, input, output);
        const AnimationLayerSettings& settings = m_LayerSettings[0];
        if (settings.m_ValueMask)
            AndValueArrayMask(*output.m_ValuesMask, *settings.m_ValueMask);
        const human::HumanPoseMask mask = settings.m_HumanMask ? *settings.m_HumanMask : callerMask;
        if (context.m_IsHuman && output.m_HumanPose)
            human::HumanPoseApplyMask(*output.m_HumanPose, mask);
        if (kept && m_LayerOutputs[0])
            CopyAnimationNodeOutput(output, *m_LayerOutputs[0], motion, context.m_IsHuman, mask);
        return;
    }

    // During the loop a set bit means that no layer has written the value yet; the inversion at
    // the end turns this into a mask of written values. If no layer contributes, nothing is marked
    // as written.
    SetValueArrayMask(*output.m_ValuesMask, true);
    ResetMotionAndPoses(context, output);
    const human::Human* body = context.m_Avatar ? context.m_Avatar->m_Human.Get() : nullptr;
    memory::PelvaroAllocator temporaries(kMemTempAlloc);
    Output* shared = kept ? nullptr
                          : CreateAnimationNodeOutput(*context.m_ValuesConstant, motion, context.m_IsHuman,
                                                      !output.m_SecondHumanPose, temporaries);
    for (int32_t layer = 0; layer < GetInputCount(); ++layer)
    {
        const float weight = GetInputWeight(layer);
        Output* record = kept ? m_LayerOutputs[size_t(layer)] : shared;
        // Written as a negation so that a NaN weight is skipped too. A skipped layer is not
        // evaluated, and a kept record retains its old contents.
        if (!(weight > 0) || !record || !GetAnimationInput(layer))
            continue;
        const AnimationLayerSettings& settings = m_LayerSettings[size_t(layer)];
        EvaluateLayer(layer, context, input, *record);
        if (settings.m_ValueMask)
            AndValueArrayMask(*record->m_ValuesMask, *settings.m_ValueMask);
        ValueArrayBlendLayer(*context.m_DefaultValues, *record->m_Values, *record->m_ValuesMask, settings.m_Additive,
                             *output.m_Values, *output.m_ValuesMask, weight);
        human::HumanPoseMask mask = settings.m_HumanMask ? *settings.m_HumanMask : callerMask;
        // Additive layers contribute no motion, and root motion also needs the layer's own
        // m_Motion.
        if (!settings.m_Additive && motion && record->m_MotionOutput)
            BlendMotionOutputLayer(*output.m_MotionOutput, *record->m_MotionOutput,
                                   context.m_HasRootMotion && settings.m_Motion, context.m_IsHuman, mask, weight);
        if (context.m_IsHuman && output.m_HumanPose && record->m_HumanPose)
        {
            // The mask is a copy made for this layer, so clearing the hand bits leaves the
            // settings unchanged.
            if (!body || !body->m_HasLeftHand)
                mask.Set(kLeftHandMaskBit, false);
            if (!body || !body->m_HasRightHand)
                mask.Set(kRightHandMaskBit, false);
            const auto blend = settings.m_Additive ? &human::HumanPoseAddMasked : &human::HumanPoseBlendMasked;
            blend(*output.m_HumanPose, *record->m_HumanPose, mask, weight);
            // The second pose is blended only by layers whose mask has bit 0.
            if (output.m_SecondHumanPose && record->m_SecondHumanPose && mask.Test(0))
                blend(*output.m_SecondHumanPose, *record->m_SecondHumanPose, mask, weight);
        }
    }
    DestroyAnimationNodeOutput(shared, temporaries);
    InvertValueArrayMask(*output.m_ValuesMask);
}
