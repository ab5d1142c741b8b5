#include "Runtime/Animation/Controller/AnimatorController.h"

#include <type_traits>

#include "Runtime/Animation/Constant/ConstantTransfer.h"
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

KV_IMPLEMENT_OBJECT_TRANSFER(AnimatorController)

namespace
{
template <class TransferFunction>
constexpr bool kIsControllerTextKind =
    std::is_same_v<TransferFunction, JsonWriteTransfer> || std::is_same_v<TransferFunction, JsonReadTransfer>;

template <class T>
void FreeStorage(dynamic_array<T>& array)
{
    array = dynamic_array<T>(array.get_memory_label());
}
} // namespace

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.SetVersion(kVersion);
    // The constant and its names are blobs of the binary forms; the text forms leave them out.
    if constexpr (!kIsControllerTextKind<TransferFunction>)
    {
        pelvaro::animation::TransferConstant(transfer, m_Allocator, m_Controller, "m_Controller", m_ControllerSize,
                                             "m_ControllerSize");
        transfer.Transfer(m_TOS, "m_TOS");
    }
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    transfer.Align();
}

AnimatorController::~AnimatorController()
{
    DestroyBindings();
}

void AnimatorController::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMotion, &OnClipChanged, kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnDidDeleteMotion, &OnClipChanged, kMessageParameterNone);
    pelvaro::animation::RegisterControllerConstantRenames(GetRenameRegistry());
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode)
{
    if (m_Bindings || !m_Controller)
        return;
    UpdateClipDependencies();
    m_Bindings = pelvaro::animation::BuildControllerAnimationSetBindings(m_Controller, GetAnimationClips(), m_Allocator);
    m_BindingsAllocator = &m_Allocator;
    m_RebuildBindings = false;
}

pelvaro::animation::AnimationSetBindings* AnimatorController::GetAnimationSetBindings()
{
    if (m_RebuildBindings && !m_Bindings && m_Controller)
    {
        m_Bindings =
            pelvaro::animation::BuildControllerAnimationSetBindings(m_Controller, GetAnimationClips(), m_HeapAllocator);
        m_BindingsAllocator = &m_HeapAllocator;
        m_RebuildBindings = false;
    }
    return m_Bindings;
}

dynamic_array<PPtr<AnimationClip>> AnimatorController::CopyAnimationClips() const
{
    dynamic_array<PPtr<AnimationClip>> copy(m_AnimationClips.get_memory_label());
    copy.assign(m_AnimationClips.begin(), m_AnimationClips.end());
    return copy;
}

void AnimatorController::DestroyBindings()
{
    if (m_Bindings)
        pelvaro::animation::DestroyAnimationSetBindings(m_Bindings, *m_BindingsAllocator);
    m_Bindings = nullptr;
    m_BindingsAllocator = nullptr;
}

// The bindings hold the clip's constant and curve maps: they go now and are built again when
// next asked for.
void AnimatorController::OnClipChanged(Object& receiver, int32_t, MessageData&)
{
    auto& controller = static_cast<AnimatorController&>(receiver);
    if (controller.m_Bindings)
    {
        controller.DestroyBindings();
        controller.m_RebuildBindings = true;
    }
    controller.m_UserList.SendMessage(kOnDidModifyAnimatorController);
}

void AnimatorController::Cleanup()
{
    DestroyBindings();
    m_RebuildBindings = false;
    m_Controller = nullptr;
    m_TOS.Clear();
    m_Allocator.Release();
    FreeStorage(m_AnimationClips);
    FreeStorage(m_StateMachineBehaviours);
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.entries.clear();
    FreeStorage(m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices);
    Super::Cleanup();
}

void RegisterAnimatorControllerClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<RuntimeAnimatorController>(registry);
    RegisterClassCallbacksOf<AnimatorController>(registry, &AnimatorController::InitializeClass);
    RegisterAnimatorOverrideControllerClass(registry);
}
