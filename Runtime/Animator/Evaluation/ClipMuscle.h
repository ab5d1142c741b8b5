#pragma once
// A humanoid clip at one time: the human pose its curves give, re-based on its motion transform
// and loop-blended, and the root motion from the previous time (across loop boundaries), the
// target-matching transform and the feet's speeds, with the clip's root options and mirroring.
// Reads the previous motion and root transforms the clip playable's first step sampled
// (SampleHumanClipTransforms); allocates nothing. Animation job threads, each call on its own
// output and clip memory.
#include <cstdint>

#include "Runtime/Animator/Evaluation/ClipTime.h"

namespace pelvaro::animation
{
struct ClipMuscleInput : ClipEvaluationInput
{
    // What the target transform describes: 0 the motion, 1 the root, 2 + g goal g (0-5).
    int32_t targetIndex = 0;
    // Normalized; exactly 1 takes the clip's stop without sampling.
    float targetTime = 0;
    bool mirror = false;
};

// values: the clip's curves sampled at the current time (one float a curve). Overwrites the
// pose's root, goal transforms, muscles, finger muscles and translation offsets; its goal
// weights, hints, look-at and hand grabs stay.
void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const ClipOutput& values,
                        MotionOutput& output, human::HumanPose& pose, ClipMemory& memory);
} // namespace pelvaro::animation
