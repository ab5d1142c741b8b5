#pragma once
// Where a clip playable's normalized time falls in its clip (looping, cycle offset, playing
// backwards) and what the clip's humanoid curves give there: the motion, root and goal
// transforms, at a time or at the clip's start and stop, and the human pose of sampled curve
// values. Curves are found through the clip's index array, in the humanoid curve table's order;
// an entry of -1, or one naming no curve the clip has, reads as absent. Any thread holding the
// memory.
#include <cstdint>
#include <span>

#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/ClipSampling.h"
#include "Runtime/Animator/Evaluation/MotionOutput.h"

namespace pelvaro::animation
{
struct ClipTime
{
    // Seconds in the clip.
    float time = 0;
    float duration = 0;
    // The normalized time as played: clamped to [0, 1] without loop, its fraction with.
    float normalizedTime = 0;
    // Whole cycles of the normalized time and cycle offset, with their sign.
    int32_t cycles = 0;
};

// negative: the sign of the playable's current normalized time; speed: only its sign counts (-0
// plays backwards).
ClipTime ComputeClipTime(bool loop, bool negative, float normalizedTime, float start, float stop, float cycleOffset,
                         float speed);

// What the clip playable gives a clip step: its normalized times, speed and own cycle offset.
struct ClipEvaluationInput
{
    float normalizedTime = 0;
    float previousNormalizedTime = 0;
    float speed = 1;
    float cycleOffset = 0;
};

xform SampleMotionX(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
xform SampleRootX(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
// Goal 0 the left foot, 1 the right foot, 2 the left hand, 3 the right hand.
xform SampleGoalX(const ClipMuscleConstant& constant, ClipMemory& memory, int32_t goal, float time);
xform MotionStartX(const ClipMuscleConstant& constant);
xform MotionStopX(const ClipMuscleConstant& constant);
xform RootStartX(const ClipMuscleConstant& constant);
xform RootStopX(const ClipMuscleConstant& constant);
bool HasMotionCurves(const ClipMuscleConstant& constant);
bool HasRootCurves(const ClipMuscleConstant& constant);

// The root, goals, muscles, finger motions and translation offsets from the curve values (as a
// full evaluation lays them out) or from the curves' start values; the pose's other parts stay.
void HumanPoseFromCurveValues(const ClipMuscleConstant& constant, const ClipOutput& values, human::HumanPose& pose);
void HumanPoseFromStartValues(const ClipMuscleConstant& constant, human::HumanPose& pose);
// What an additive evaluation subtracts: each curve's reference pose value, its start value where
// the clip keeps no reference pose for it.
void HumanPoseFromReferenceValues(const ClipMuscleConstant& constant, human::HumanPose& pose);

// A humanoid clip's first step: the motion, root and foot transforms at the previous normalized
// time, into the output's previous motion, previous root and foot transforms.
void SampleHumanClipTransforms(const ClipMuscleConstant& constant, const ClipEvaluationInput& input,
                               MotionOutput& output, ClipMemory& memory);
// A clip without a humanoid: the root motion from the previous to the current normalized time,
// from its motion curves, else from its root curves turned to their heading (with the clip's
// orientation offset, level and kept or blended parts). The output's delta time, velocities and
// current, start and stop motion transforms; no motion for a clip without such curves, none
// over no time.
void ComputeGenericRootMotion(const ClipMuscleConstant& constant, const ClipEvaluationInput& input,
                              MotionOutput& output, ClipMemory& memory);

// The steps root motion shares between generic and humanoid clips.
// The turn about the vertical axis left of a rotation once the shortest arc that carries the
// vertical axis where the rotation takes it is taken away.
float4 HeadingRotation(const float4& q);
// The clip's orientation offset, level and kept parts moved onto the start and the others, then
// the others' loop-blended parts taken from the start.
void ApplyRootOptions(const ClipMuscleConstant& constant, xform& start, std::span<xform* const> moved);
// The step from the previous to the current motion transform: across the loop boundaries crossed
// when looping (start and stop exchanged when they are crossed against the speed), none over no
// time, else the previous one's inverse times the current one.
xform ClipStepDelta(const ClipMuscleConstant& constant, const ClipEvaluationInput& input, int64_t cyclesCrossed,
                    const xform& current, const xform& previous, xform start, xform stop);
// The delta's rotation through its tangent form; from root curves only its turn about the
// vertical and what the loop blends leave.
xform ReduceClipDelta(const ClipMuscleConstant& constant, xform delta, bool fromRoot);
// The seconds a step took at the input's speed; 0 at speed 0.
float ClipStepDeltaTime(const ClipMuscleConstant& constant, const ClipEvaluationInput& input);
} // namespace pelvaro::animation
