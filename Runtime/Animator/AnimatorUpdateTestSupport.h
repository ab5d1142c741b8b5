#pragma once
// Test support of the animator update: clips moving transforms, and one frame of the player
// loop as far as animators see it (the clocks at 60 Hz, then the director's frame phases).
#include <initializer_list>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Testing/FakeClock.h"

namespace animatortest
{
using namespace pelvaro;

// A clip over the seconds that moves the transform of each path linearly from (0, 0, 0) to its
// end (three floats a path; the scale instead with that attribute). The writer fills a clip made
// as a level's objects are: reset and otherwise empty.
inline void WritePositionClip(AnimationClip& clip, std::initializer_list<const char*> paths,
                              const std::vector<float>& ends, float seconds,
                              int32_t attribute = int32_t(kBindTransformPosition))
{
    for (const char* path : paths)
    {
        GenericBinding binding;
        binding.path = hierarchytest::PathID(path);
        binding.attribute = attribute;
        binding.classID = kClassID_Transform;
        clip.m_ClipBindingConstant.genericBindings.push_back(binding);
    }
    animationwriter::ClipCurves curves;
    curves.denseCurveCount = uint32_t(ends.size());
    curves.denseFrameCount = 2;
    curves.denseSampleRate = 1 / seconds;
    curves.denseSamples.assign(ends.size(), 0.0f);
    curves.denseSamples.insert(curves.denseSamples.end(), ends.begin(), ends.end());
    clip.m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, clip.m_Allocator);
    clip.m_MuscleClip->m_StopTime = seconds;
    clip.m_MuscleClipSize = uint32_t(clip.m_Allocator.GetReservedBytes());
}

inline AnimationClip& CreatePositionClip(std::initializer_list<const char*> paths, const std::vector<float>& ends,
                                         float seconds, int32_t attribute = int32_t(kBindTransformPosition))
{
    AnimationClip& clip = *CreateObject<AnimationClip>(kMemAnimation);
    WritePositionClip(clip, paths, ends, seconds, attribute);
    return clip;
}

// The arm clip moves "Arm" from (0, 0, 0) at 0 s to (1, 2, 3) at 1 s, linearly.
inline constexpr float kArmEnd[3] = {1, 2, 3};

inline AnimationClip& CreateArmClip()
{
    return CreatePositionClip({"Arm"}, {kArmEnd[0], kArmEnd[1], kArmEnd[2]}, 1);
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
