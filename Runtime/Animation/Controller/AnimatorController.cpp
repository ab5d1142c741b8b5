/*
 * Loads an animator controller, decides whether its constant may be played and manages the
 * bindings built from it and its clips. Transfer fills the fields and voids the earlier verdict;
 * AwakeFromLoad and later requests go through GetControllerConstant, which checks again only when
 * its cached answer no longer fits. Bindings come from one of two allocators, and the one used is
 * kept beside them for their destruction. Clip messages drop the bindings, and the next request
 * builds them again.
 */
#include "Runtime/Animation/Controller/AnimatorController.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "Runtime/Animation/Constant/ConstantTransfer.h"
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"
#include "Runtime/Animation/Controller/ControllerConstantValidation.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

KV_IMPLEMENT_OBJECT_TRANSFER(AnimatorController)

namespace
{
template <class TransferFunction>
constexpr bool kIsControllerTextKind =
    std::is_same_v<TransferFunction, JsonWriteTransfer> || std::is_same_v<TransferFunction, JsonReadTransfer>;

// Assigning a fresh array gives the memory back, where clearing could keep the capacity; the label
// carries over.
template <class T>
void FreeStorage(dynamic_array<T>& array)
{
    array = dynamic_array<T>(array.get_memory_label());
}

// Null when every state's behaviour range lies inside the index list, else the fault's name.
const char* ValidateBehaviourRanges(const StateMachineBehaviourVectorDescription& description)
{
    const uint64_t indexCount = description.m_StateMachineBehaviourIndices.size();
    // The sum is taken in 64 bits: a start of 4294967295 with a count of 2 would wrap to 1 in 32
    // bits and pass. A range may end exactly at the index count, so start 3 with count 2 fits 5
    // indices.
    for (const StateRangeEntry& entry : description.m_StateMachineBehaviourRanges.entries)
        if (uint64_t(entry.second.m_StartIndex) + entry.second.m_Count > indexCount)
            return "m_StateMachineBehaviourRanges";
    return nullptr;
}
} // namespace

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.SetVersion(kVersion);
    // A read may put other data into the same constant.
    if constexpr (TransferFunction::kIsReading)
        m_ControllerChecked = false;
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

// The allocators are members and still exist while this body runs, so the bindings can be returned
// to theirs.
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

const pelvaro::animation::ControllerConstant* AnimatorController::GetControllerConstant() const
{
    // The clip count is part of the key because the check bounds clip indices by it. Replacing a
    // clip without changing the count keeps the answer, as the check is given only the number of
    // clips.
    if (!m_ControllerChecked || m_CheckedController != m_Controller || m_CheckedClipCount != m_AnimationClips.size())
        CheckController();
    return m_ControllerRefused ? nullptr : m_Controller;
}

// The state machines and blend trees index the constant's records, the clip list and the
// parameter values without checks of their own.
void AnimatorController::CheckController() const
{
    // The key is stored before the outcome is known, so a refusal is cached like a pass and the
    // error is not logged again on each request.
    m_ControllerChecked = true;
    m_CheckedController = m_Controller;
    m_CheckedClipCount = m_AnimationClips.size();
    const char* fault = nullptr;
    // Having no constant is not a fault: nothing is logged, and GetControllerConstant returns the
    // null pointer itself.
    if (m_Controller)
    {
        // Capped rather than cut to 32 bits, which could turn a huge count into a small one.
        const uint32_t clipCount = uint32_t(std::min<size_t>(m_CheckedClipCount, UINT32_MAX));
        fault = pelvaro::animation::ValidateControllerConstant(*m_Controller, clipCount);
        if (!fault)
            fault = ValidateBehaviourRanges(m_StateMachineBehaviourVectorDescription);
    }
    m_ControllerRefused = fault != nullptr;
    if (fault)
        KV_LOG_ERROR_OBJECT(
            FormatString("Animator controller '%s' is invalid (%s) and is not played.", GetName(), fault),
            GetInstanceID());
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode)
{
    const pelvaro::animation::ControllerConstant* constant = GetControllerConstant();
    if (!constant)
    {
        // Nothing built for an earlier read stays bound to a constant now refused.
        DestroyBindings();
        m_RebuildBindings = false;
        m_DependencyList.Clear();
        return;
    }
    if (m_Bindings)
        return;
    UpdateClipDependencies();
    m_Bindings = pelvaro::animation::BuildControllerAnimationSetBindings(constant, GetAnimationClips(), m_Allocator);
    m_BindingsAllocator = &m_Allocator;
    m_RebuildBindings = false;
}

// Builds only after a clip change has set the flag; before a successful load the result is null.
// If the constant is refused, the flag stays set and the result is null as well.
pelvaro::animation::AnimationSetBindings* AnimatorController::GetAnimationSetBindings()
{
    const pelvaro::animation::ControllerConstant* constant = GetControllerConstant();
    if (m_RebuildBindings && !m_Bindings && constant)
    {
        m_Bindings =
            pelvaro::animation::BuildControllerAnimationSetBindings(constant, GetAnimationClips(), m_HeapAllocator);
        // Must change together with m_Bindings, or DestroyBindings would return them to the wrong
        // allocator.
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

// Can be called repeatedly: the cleared pointer makes a second call do nothing. Pointers handed
// out by GetAnimationSetBindings end here.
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
    // The flag is set only if there was something to drop, so a message before the first load does
    // not cause a build. A second message before the rebuild finds no bindings and leaves the flag
    // set.
    if (controller.m_Bindings)
    {
        controller.DestroyBindings();
        controller.m_RebuildBindings = true;
    }
    // Sent after the drop, so a user that asks for bindings while handling the message gets new
    // ones, not those of the changed clip.
    controller.m_UserList.SendMessage(kOnDidModifyAnimatorController);
}

void AnimatorController::Cleanup()
{
    // Has to come before m_Allocator.Release(), since bindings made at load lie in that chain.
    DestroyBindings();
    m_RebuildBindings = false;
    m_Controller = nullptr;
    // Without this, a later constant placed at the same address with the same clip count could be
    // given the old verdict.
    m_ControllerChecked = false;
    m_TOS.Clear();
    m_Allocator.Release();
    FreeStorage(m_AnimationClips);
    FreeStorage(m_StateMachineBehaviours);
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.entries.clear();
    FreeStorage(m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices);
    Super::Cleanup();
}

// Only AnimatorController passes an initialise callback here; it is what connects the clip
// messages to OnClipChanged.
void RegisterAnimatorControllerClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<RuntimeAnimatorController>(registry);
    RegisterClassCallbacksOf<AnimatorController>(registry, &AnimatorController::InitializeClass);
    RegisterAnimatorOverrideControllerClass(registry);
}
