#pragma once
// The body model's helpers on a human constant: the body transform (centre of mass and body
// rotation) of a global skeleton pose, the mass point of a bone, the hint position of a goal, the
// hand-over of the muscles of absent optional bones and the muscles of a human pose turned into
// bone rotations. The constant has passed validation; nothing here checks it again.
#include "Runtime/Animator/Evaluation/Human.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"

namespace pelvaro::human
{
using skeleton::SkeletonPose;

float4 HumanBoneMassPoint(const Human& human, const SkeletonPose& globalPose, int32_t bone);
float4 HumanComputeBodyRotation(const Human& human, const SkeletonPose& globalPose);
xform HumanComputeBodyX(const Human& human, const SkeletonPose& globalPose);
float4 HumanGoalHintPosition(const Human& human, const SkeletonPose& globalPose, int32_t goal);
void HumanMoveMusclesOfAbsentBones(const Human& human, HumanPose& pose);
void HumanBoneMusclesToRotation(const Human& human, const float* muscles, SkeletonPose& localPose, int32_t bone);
void HandPoseMusclesToBones(const Hand& hand, const skeleton::Skeleton& skeleton, const HandPose& handPose,
                            SkeletonPose& localPose);
void HumanPoseMusclesToBones(const Human& human, const HumanPose& pose, SkeletonPose& localPose);
} // namespace pelvaro::human
