#pragma once
// The solvers that bend, stretch and turn one limb (top, mid, end skeleton nodes: upper leg,
// lower leg, foot or upper arm, lower arm, hand) of a humanoid skeleton pose. Each writes the
// local pose and keeps the global pose up to date for the nodes it touches. No allocation; the
// animator's retarget and IK jobs, one animator a job.
#include "Runtime/Animator/Evaluation/Human.h"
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

// The bone's twist muscle scaled by the factor, its swing kept; the child keeps its orientation
// and takes up the twist given away. The scratch pose holds relative rotations meanwhile. Both
// bones must be in the human (their nodes are not checked).
void SolveBoneTwist(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch, int32_t bone,
                    int32_t childBone, float factor);
// The twists of the forearms, upper arms, lower legs and upper legs by the human's factors, each
// handed to the bone below; the human must have all twelve limb bones.
void SolveHumanTwists(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch);
// Moves the end bone's twist to the mid bone (at most passes times, until the end's twist is
// below the threshold in degrees or stops shrinking), the end keeping its orientation.
void TransferEndTwist(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch, int32_t midBone,
                      int32_t endBone, int32_t passes, float thresholdDegrees);
// Goal 0 to 3 (left foot, right foot, left hand, right hand): the end bone's global rotation
// becomes the target, then its twist goes to the bone above it (one pass, 0.05 degrees). Other
// goals change nothing.
void SetGoalEndRotation(const Human& human, const math::float4& target, int32_t goal, skeleton::SkeletonPose& local,
                        skeleton::SkeletonPose& global, skeleton::SkeletonPose& scratch);
// The end bone's twist about its bone axis in degrees (the muscle frame's x), as the hand-over
// measures it.
float EndTwistDegrees(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& local, int32_t node);

// The approximations the solvers use, shared with their tests: acos, and (1 - w)^4 through the
// base-2 logarithm and power.
float ApproximateArcCosine(float x);
float ApproximateFourthPowerOfComplement(float w);
} // namespace pelvaro::human
