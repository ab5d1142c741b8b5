#pragma once
// Test support of the animator update: a clip over one transform, and one frame of the player
// loop as far as animators see it (the clocks at 60 Hz, then the director's frame phases).
#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Testing/FakeClock.h"

namespace animatortest
{
using namespace pelvaro;

// The arm clip moves "Arm" from (0, 0, 0) at 0 s to (1, 2, 3) at 1 s, linearly.
inline constexpr float kArmEnd[3] = {1, 2, 3};

inline AnimationClip& CreateArmClip()
{
    AnimationClip& clip = *CreateObject<AnimationClip>(kMemAnimation);
    GenericBinding binding;
    binding.path = hierarchytest::PathID("Arm");
    binding.attribute = int32_t(kBindTransformPosition);
    binding.classID = kClassID_Transform;
    clip.m_ClipBindingConstant.genericBindings.push_back(binding);
    animationwriter::ClipCurves curves;
    curves.denseCurveCount = 3;
    curves.denseFrameCount = 2;
    curves.denseSampleRate = 1;
    curves.denseSamples = {0, 0, 0, kArmEnd[0], kArmEnd[1], kArmEnd[2]};
    clip.m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, clip.m_Allocator);
    clip.m_MuscleClipSize = uint32_t(clip.m_Allocator.GetReservedBytes());
    return clip;
}

// One 60 Hz frame: the clocks, then the frame's director phases.
inline void StepAnimatorFrame(FakeClock& clock, TimeManager& time)
{
    clock.Advance(1.0 / 60);
    time.Update();
    DirectorManager& manager = GetDirectorManager();
    manager.AdvanceFrameClocks();
    for (int32_t phase : {kDirectorPhaseUpdate, kDirectorPhasePreLegacyAnimation, kDirectorPhasePostLegacyAnimation})
        manager.RunPhase(phase);
}
} // namespace animatortest
