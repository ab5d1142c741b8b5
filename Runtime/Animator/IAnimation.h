#pragma once
// The animation module as the components that own animated properties or follow a skeleton see
// it, reached through GetIAnimation() (null in a build without the module).
#include <cstdint>

#include "Runtime/Core/Jobs/JobQueue.h"

class Animator;
class IAnimationBinding;

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // The binding serves the class and its subclasses under the binding kind.
    virtual void RegisterBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) = 0;
    // Each hash's index in the animator's skeleton into out; false (logging that the input bones
    // do not match the skeleton) when any is missing.
    virtual bool BindSkeletonIndices(Animator& animator, const uint32_t* hashes, int32_t count, uint16_t* out) = 0;
    // The animator's evaluation fence; callers that read its pose replace it by their own.
    virtual JobFence& GetAnimatorPoseFence(Animator& animator) = 0;
    // The job that reads a skeleton pose into its SkeletonPoseJobData; null without one.
    virtual JobFunction GetSkeletonPoseJob() const = 0;
};
