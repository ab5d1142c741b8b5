#pragma once
// Test support: the animation module as the components that register property bindings see it.
// It records every registration and knows no skeleton (binding one fails, no pose job).
#include <cstdint>
#include <vector>

#include "Runtime/Animator/IAnimation.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

class RecordingAnimationModule final : public IAnimation
{
public:
    struct Registration
    {
        int32_t classID;
        int32_t kind;
        IAnimationBinding* binding;
    };

    void RegisterBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override
    {
        registrations.push_back({classID, bindingKind, binding});
    }
    bool BindSkeletonIndices(Animator&, const uint32_t*, int32_t, uint16_t*) override { return false; }
    JobFence& GetAnimatorPoseFence(Animator&) override { return m_Fence; }
    JobFunction GetSkeletonPoseJob() const override { return nullptr; }

    std::vector<Registration> registrations;

private:
    JobFence m_Fence;
};

// Installs the module for a scope, before the class start-ups that look for it run.
struct ScopedAnimationModule
{
    explicit ScopedAnimationModule(IAnimation& animation) { SetIAnimation(&animation); }
    ~ScopedAnimationModule() { SetIAnimation(nullptr); }
    ScopedAnimationModule(const ScopedAnimationModule&) = delete;
    ScopedAnimationModule& operator=(const ScopedAnimationModule&) = delete;
};
