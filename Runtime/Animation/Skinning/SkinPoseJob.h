#pragma once
// What a skinned mesh without bone transforms hands the skin-matrix routine: the animator whose
// pose it follows, one pose node a bone, the node skinning is relative to, the mesh's shared data
// (whose bind poses apply; null for world matrices) and where the matrices go. Filled by the
// skinned mesh renderer, read by ComputeSkinMatricesFromPose on the calling thread or in a job.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

class Animator;
class SharedMeshData;

struct SkeletonPoseJobData
{
    Animator* animator = nullptr;
    const uint16_t* skeletonIndices = nullptr;
    int32_t rootSkeletonIndex = 0;
    int32_t boneCount = 0;
    // A counted reference the routine releases (and clears); null when world matrices are wanted.
    SharedMeshData* meshData = nullptr;
    // 1: each bone's world matrix as it stands; 0: root inverse x bone pose x bind pose.
    uint8_t mode = 0;
    Matrix4x4f* output = nullptr;
};
