#pragma once
// Bone matrices of a skinned mesh from its animator's animated global pose: world matrices (mode
// 1), or relative to the root node with the bind poses applied (mode 0). Runs on the caller's
// thread or as a job after the animator's; writes only the job's output, then releases the
// job's mesh data reference.
#include "Runtime/Animation/Skinning/SkinPoseJob.h"

// userData is a SkeletonPoseJobData.
void ComputeSkinMatricesFromPose(void* userData);
