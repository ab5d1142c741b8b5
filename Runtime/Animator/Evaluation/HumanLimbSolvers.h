#pragma once
// The solvers that bend, stretch and turn one limb (top, mid, end skeleton nodes: upper leg,
// lower leg, foot or upper arm, lower arm, hand) of a humanoid skeleton pose. Each writes the
// local pose and keeps the global pose up to date for the nodes it touches. No allocation; the
// animator's retarget and IK jobs, one animator a job.
#include "Runtime/Animator/Evaluation/Skeleton.h"

namespace pelvaro::human
{
// How far a limb must be bent (a part of its length) before a hint turns it.
inline constexpr float kLimbHintThreshold = 0.05f;

// Lengthens both segments (their local translations) by up to the amount when the target lies
// beyond 1 - amount of the limb's length; amount 0 or less changes nothing.
void StretchLimb(const skeleton::Skeleton& skeleton, int32_t top, int32_t mid, int32_t end,
                 const math::float4& target, float amount, skeleton::SkeletonPose& local,
                 skeleton::SkeletonPose& global);
// Two-bone IK: relaxes the mid joint, bends it so the end lies at the goal's distance from top
// (as far as the segments reach), aims top at the goal, blended by the weight (clamped to
// [0, 1]) from the kept rotations.
void SolveLimbIK(const skeleton::Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const math::float4& goal,
                 skeleton::SkeletonPose& local, skeleton::SkeletonPose& global, float weight);
// Turns top about the top-to-end axis so mid points towards the hint; nothing for a limb bent
// by no more than threshold of its length or a hint on the axis.
void SolveLimbHint(const skeleton::Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const math::float4& hint,
                   skeleton::SkeletonPose& local, skeleton::SkeletonPose& global, float weight,
                   float threshold = kLimbHintThreshold);

// The approximations the solvers use, shared with their tests: acos, and (1 - w)^4 through the
// base-2 logarithm and power.
float ApproximateArcCosine(float x);
float ApproximateFourthPowerOfComplement(float w);
} // namespace pelvaro::human
