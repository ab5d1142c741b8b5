#pragma once
// The animation module object (main thread): made by the module's start before the class
// initialisers run, so the components that own animated properties find it there and register
// their bindings with the property binding cache, which it makes and frees with itself.
// Skeleton indices bind through the animated pose source, which the start sets to the animators'
// own (their avatar skeletons and poses) unless one is installed; an animator's pose fence is its
// job fence; the skeleton pose job is the skin-matrix routine, installed by the start and removed
// at the end.
#include "Runtime/Animator/IAnimation.h"

struct RuntimeModuleCallbacks;

class PelvaroAnimation final : public IAnimation
{
public:
    void RegisterBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override;
    bool BindSkeletonIndices(Animator& animator, const uint32_t* hashes, int32_t count, uint16_t* out) override;
    JobFence& GetAnimatorPoseFence(Animator& animator) override;
    JobFunction GetSkeletonPoseJob() const override { return m_SkinMatrixRoutine; }
    void SetSkinMatrixRoutine(JobFunction routine) { m_SkinMatrixRoutine = routine; }

private:
    JobFunction m_SkinMatrixRoutine = nullptr;
};

// The module's start (the cache, then the module as the engine's IAnimation) and end.
void InitializeAnimationModule();
void CleanupAnimationModule();
// Adds both to the engine's runtime-module lists.
void RegisterAnimationModule(RuntimeModuleCallbacks& callbacks);
