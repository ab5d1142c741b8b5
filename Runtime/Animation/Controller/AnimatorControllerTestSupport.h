#pragma once
// Test support of the controllers: clips and controllers made in code through the content
// writer, as live objects.
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"

namespace pelvaro::animation::fixtures
{
inline constexpr uint32_t kAnimatorFloatID = 0xC1;

// A clip whose one dense curve (the samples, one frame a second) drives the animator float
// kAnimatorFloatID.
inline AnimationClip& CreateAnimatorFloatClip(std::vector<float> samples = {0.0f})
{
    AnimationClip& clip = *CreateObject<AnimationClip>(kMemAnimation);
    GenericBinding binding;
    binding.classID = kClassID_Animator;
    binding.attribute = kAnimatorFloatID;
    clip.m_ClipBindingConstant.genericBindings.push_back(binding);
    animationwriter::ClipCurves curves;
    curves.denseCurveCount = 1;
    curves.denseFrameCount = int32_t(samples.size());
    curves.denseSampleRate = 1;
    curves.denseSamples = std::move(samples);
    clip.m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, clip.m_Allocator);
    clip.m_MuscleClipSize = uint32_t(clip.m_Allocator.GetReservedBytes());
    return clip;
}

// A one-layer controller with a state for each clip (name 0xA0 + its place), not woken.
inline AnimatorController& CreateControllerPlaying(const std::vector<PPtr<AnimationClip>>& clips)
{
    AnimatorController& controller = *CreateObject<AnimatorController>(kMemAnimation);
    animationwriter::ControllerDescription description;
    description.layers.resize(1);
    description.stateMachines.resize(1);
    for (uint32_t i = 0; i < clips.size(); ++i)
    {
        animationwriter::StateDescription state;
        state.nameID = 0xA0 + i;
        state.clips = {i};
        description.stateMachines[0].push_back(state);
    }
    controller.m_Controller = animationwriter::CreateControllerConstant(description, controller.m_Allocator);
    controller.m_AnimationClips.assign(clips.begin(), clips.end());
    return controller;
}
} // namespace pelvaro::animation::fixtures
