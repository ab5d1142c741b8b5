#pragma once
// Where an animator's evaluated global pose comes from: one affine matrix a skeleton node, in
// world space. The animation module installs the animators' own (an optimized animator's
// flattened skeleton, posed by its write job); without a source acquiring answers null and
// skeleton indices do not bind. Tests install a source with a fixed pose. Read on the
// skin-matrix jobs' worker threads; installed on the main thread while no job runs.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

class Animator;

struct AnimatedGlobalPose
{
    const Matrix4x4f* nodes = nullptr;
    int32_t nodeCount = 0;
};

class IAnimatedPoseSource
{
public:
    virtual ~IAnimatedPoseSource() = default;
    // The animator's pose, or null when it has nothing evaluated; temporary is what Release gets.
    virtual const AnimatedGlobalPose* Acquire(const Animator& animator, void*& temporary) = 0;
    virtual void Release(void* temporary) = 0;
    // Each bone hash's node index in the animator's skeleton; false when any is missing.
    virtual bool BindSkeletonIndices(const Animator& animator, const uint32_t* hashes, int32_t count,
                                     uint16_t* out) = 0;
};

// Null uninstalls.
void SetAnimatedPoseSource(IAnimatedPoseSource* source);
IAnimatedPoseSource* GetAnimatedPoseSource();

// Null (temporary null) without a pose.
const AnimatedGlobalPose* AcquireAnimatedGlobalPose(const Animator* animator, void*& temporary);
void ReleaseAnimatedGlobalPose(void* temporary);
