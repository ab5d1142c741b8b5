/*
 * Starts and ends the animation module and supplies the animator poses its skin-matrix routine
 * reads. The start makes the binding cache, then the module, connects the routine and the pose
 * source, and publishes the module last; the cleanup undoes these steps in exactly the reverse
 * order. The pose source copies an animator's affine skeleton pose into matrices kept in a block
 * of its own, and that block is the temporary the caller hands back. Binding bones goes through
 * whichever source is installed, which may be a test's.
 */
#include "Runtime/Animator/AnimationModule.h"

#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Animation/Skinning/SkinMatricesFromPose.h"
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animator/AnimatedPoseSource.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"

namespace
{
PelvaroAnimation* g_Module = nullptr;
}

namespace animationmodule
{
// The animators' own poses: each animator's skeleton pose (this frame's once written, else its
// default pose at its place) as world matrices.
class AnimatorPoseSource final : public IAnimatedPoseSource
{
public:
    const AnimatedGlobalPose* Acquire(const Animator& animator, void*& temporary) override
    {
        temporary = nullptr;
        // The const is cast away because asking for the pose may first build the animator's avatar
        // data.
        Animator& source = const_cast<Animator&>(animator);
        bool made = false;
        const pelvaro::skeleton::SkeletonAffinePose* affine = source.GetSkeletonAffinePose(made);
        // An empty pose counts as none, but one made for this call still has to be freed before
        // leaving.
        if (!affine || affine->m_Count == 0)
        {
            if (made)
                source.FreeSkeletonAffinePose(affine);
            return nullptr;
        }
        // The matrices are a copy, so the result does not depend on the animator's own pose after
        // this call, and a made pose can be freed before returning.
        Held* held = KV_NEW(Held, kMemAnimation);
        held->matrices.resize(affine->m_Count);
        for (uint32_t i = 0; i < affine->m_Count; ++i)
        {
            const pelvaro::skeleton::AffineX& x = affine->m_X[i];
            Matrix4x4f& m = held->matrices[i];
            // The three columns carry rotation and scale with a fourth row of 0; the translation
            // and the closing 1 follow after the loop.
            for (int column = 0; column < 3; ++column)
            {
                m.Get(0, column) = x.m_Column[column].x;
                m.Get(1, column) = x.m_Column[column].y;
                m.Get(2, column) = x.m_Column[column].z;
                m.Get(3, column) = 0;
            }
            m.Get(0, 3) = x.m_Translation.x;
            m.Get(1, 3) = x.m_Translation.y;
            m.Get(2, 3) = x.m_Translation.z;
            m.Get(3, 3) = 1;
        }
        if (made)
            source.FreeSkeletonAffinePose(affine);
        // Points into the vector's storage, so the matrices must not be resized from here on.
        held->pose = {held->matrices.data(), int32_t(held->matrices.size())};
        temporary = held;
        return &held->pose;
    }
    // Accepts only a temporary from this class's Acquire, since it is cast back without a check.
    void Release(void* temporary) override { KV_DELETE(static_cast<Held*>(temporary), kMemAnimation); }
    bool BindSkeletonIndices(const Animator& animator, const uint32_t* hashes, int32_t count, uint16_t* out) override
    {
        Animator& source = const_cast<Animator&>(animator);
        // Bones of a kept hierarchy are ordinary transforms.
        if (source.GetHasTransformHierarchy())
            return false;
        const pelvaro::animation::AvatarConstant* constant = source.GetAvatarConstant();
        if (!constant || constant->m_AvatarSkeleton.IsNull())
            return false;
        // No bones bind trivially; a negative count fails.
        if (count <= 0)
            return count == 0;
        const pelvaro::skeleton::Skeleton& skeleton = *constant->m_AvatarSkeleton;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t node = pelvaro::skeleton::FindSkeletonNode(skeleton, hashes[i]);
            // Stored before the check, so a missing bone leaves its mark: a node of -1 becomes
            // 0xFFFF. Entries after it are left untouched, because the first miss ends the loop.
            out[i] = uint16_t(node);
            if (node >= 0)
                continue;
            // The avatar is fetched only for the message, where its name and instance ID point the
            // user to the asset.
            const Avatar* avatar = source.GetAvatar();
            const std::string message =
                "The input bones do not match the skeleton of the Avatar(" +
                std::string(avatar ? avatar->GetName() : "NULL") +
                ").\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is valid for the "
                "attached SkinnedMeshRenderer.";
            LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, avatar ? avatar->GetInstanceID() : 0);
            return false;
        }
        return true;
    }

private:
    struct Held
    {
        std::vector<Matrix4x4f> matrices;
        AnimatedGlobalPose pose;
    };
};

// Lives as long as the program and is not owned by the module; the cleanup only compares its
// address.
AnimatorPoseSource g_AnimatorPoses;
} // namespace animationmodule

void PelvaroAnimation::RegisterBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding)
{
    // Without the cache the registration is dropped silently, so bindings have to be registered
    // between the module's start and its end.
    if (PropertyBindingCache* cache = GetPropertyBindingCache())
        cache->RegisterBinding(classID, bindingKind, binding);
}

bool PelvaroAnimation::BindSkeletonIndices(Animator& animator, const uint32_t* hashes, int32_t count, uint16_t* out)
{
    IAnimatedPoseSource* source = GetAnimatedPoseSource();
    return source && source->BindSkeletonIndices(animator, hashes, count, out);
}

JobFence& PelvaroAnimation::GetAnimatorPoseFence(Animator& animator)
{
    return animator.GetJobFence();
}

void InitializeAnimationModule()
{
    CreatePropertyBindingCache();
    // A second start keeps the existing module object and only sets its routine again.
    if (!g_Module)
        g_Module = KV_NEW(PelvaroAnimation, kMemAnimation);
    g_Module->SetSkinMatrixRoutine(&ComputeSkinMatricesFromPose);
    // A source installed earlier wins over the animators' own.
    if (!GetAnimatedPoseSource())
        SetAnimatedPoseSource(&animationmodule::g_AnimatorPoses);
    // Published last, so whoever finds the module also finds its routine and a pose source.
    SetIAnimation(g_Module);
}

void CleanupAnimationModule()
{
    SetIAnimation(nullptr);
    // Removes only the source the start installed; one set by someone else stays.
    if (GetAnimatedPoseSource() == &animationmodule::g_AnimatorPoses)
        SetAnimatedPoseSource(nullptr);
    if (g_Module)
        g_Module->SetSkinMatrixRoutine(nullptr);
    KV_DELETE(g_Module, kMemAnimation);
    g_Module = nullptr;
    // Freed after the module, which forwards registrations to it.
    DestroyPropertyBindingCache();
}

void RegisterAnimationModule(RuntimeModuleCallbacks& callbacks)
{
    callbacks.initialize.Register(&InitializeAnimationModule);
    callbacks.cleanup.Register(&CleanupAnimationModule);
}
