#pragma once
// A human pose turned into the character's skeleton pose (root, goals, muscles, the hips by the
// body frame, translation offsets), and the IK pass over it: look-at for spine, chest, neck, head
// and eyes, position goals with stretch and hint, then goal rotations. In place on the given
// poses; the animator's retarget and IK jobs, one animator a job.
#include "Runtime/Animator/Evaluation/Human.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"

namespace pelvaro::human
{
// Local and global poses of the human's skeleton from the pose (and the muscles of the second
// pose when given) under the base transform; work receives the retargeted copy of the pose.
void RetargetHumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second,
                                 const math::xform& base, HumanPose& work, skeleton::SkeletonPose& local,
                                 skeleton::SkeletonPose& global);
// The seven translation offsets, each moving a bone relative to its parent bone's muscle frame;
// pairs with an absent bone are skipped. Leaves the global pose relative to the parents it used:
// callers recompute it.
void ApplyTranslationDoF(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local,
                         skeleton::SkeletonPose& global);
// The world rotation that turns the bone at position so the look line from origin (along -axis
// in frame) meets the target, its axis part scaled per component by weight.
math::float4 ComputeLookAtRotation(const math::float4& position, const math::float4& origin, const math::float4& frame,
                                   const math::float4& axis, const math::float4& target, const math::float4& weight);
// The IK pass; the human must have its twelve limb bones and the hips.
void SolveHumanIK(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local,
                  skeleton::SkeletonPose& global, skeleton::SkeletonPose& scratch);
} // namespace pelvaro::human
