#pragma once
// The avatar's steps after the controller: the feet pivot and this evaluation's body transform,
// the root motion applied to the avatar, the human pose retargeted to the human skeleton with
// the feet held, the IK goals solved, and the human skeleton written into the avatar's pose.
// All but ApplyAvatarMotion do nothing without a human. One animator's records a job.
#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"

namespace pelvaro::animation
{
void EvaluateAvatarX(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                     AvatarWorkspace& workspace, AvatarOutput& output);
void ApplyAvatarMotion(const AvatarConstant& constant, AvatarMemory& memory, const AvatarOutput& output);
void EvaluateAvatarRetarget(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                            AvatarWorkspace& workspace, AvatarOutput& output, bool singlePose);
// Goal 0 the left foot (with the memory's left foot), 1 the right; other goals are refused.
void StabilizeFootGoal(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                       const AvatarWorkspace& workspace, AvatarOutput& output, int32_t goal);
void EvaluateAvatarIK(const AvatarConstant& constant, AvatarMemory& memory, AvatarWorkspace& workspace,
                      AvatarOutput& output, bool hints);
void EvaluateAvatarEnd(const AvatarConstant& constant, const AvatarMemory& memory, AvatarWorkspace& workspace,
                       AvatarOutput& output);
} // namespace pelvaro::animation
