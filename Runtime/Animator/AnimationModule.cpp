#include "Runtime/Animator/AnimationModule.h"

#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Animation/Skinning/SkinMatricesFromPose.h"
#include "Runtime/Animator/AnimatedPoseSource.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"

namespace
{
PelvaroAnimation* g_Module = nullptr;
}

void PelvaroAnimation::RegisterBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding)
{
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
    return m_PoseFences[&animator];
}

void InitializeAnimationModule()
{
    CreatePropertyBindingCache();
    if (!g_Module)
        g_Module = KV_NEW(PelvaroAnimation, kMemAnimation);
    g_Module->SetSkinMatrixRoutine(&ComputeSkinMatricesFromPose);
    SetIAnimation(g_Module);
}

void CleanupAnimationModule()
{
    SetIAnimation(nullptr);
    if (g_Module)
        g_Module->SetSkinMatrixRoutine(nullptr);
    KV_DELETE(g_Module, kMemAnimation);
    g_Module = nullptr;
    DestroyPropertyBindingCache();
}

void RegisterAnimationModule(RuntimeModuleCallbacks& callbacks)
{
    callbacks.initialize.Register(&InitializeAnimationModule);
    callbacks.cleanup.Register(&CleanupAnimationModule);
}
