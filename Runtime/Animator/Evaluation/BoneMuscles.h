#pragma once
// Conversions between a bone's muscle values (a twist and two swings, -1 and 1 the ends of the
// bone's range) and its local rotation, through the node's axes. One node at a time; no
// allocation, no failure.
#include "Runtime/Animator/Evaluation/Skeleton.h"

namespace pelvaro::skeleton
{
// The clamped half angles that muscle values of types 0 to 2 turn into (limits, wrap, clamp).
float4 MuscleHalfAngles(const Axes& axes, const float4& muscles);
// Writes the node's local rotation in the pose from the muscle vector (w ignored).
void BoneMusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node);
// The muscle vector of the node's local rotation (w 0).
float4 BoneRotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
// Gives rotation the bone axis direction of reference, keeping its own twist; without axes the
// rotation stays and the fallback is returned.
float4 AlignBoneAxisSwing(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node,
                          const float4& fallback);
} // namespace pelvaro::skeleton
