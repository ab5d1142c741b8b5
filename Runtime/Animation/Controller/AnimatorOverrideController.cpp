/*
 * Answers in place of the controller it refers to, looking that controller up on each request, and
 * swaps some of its clips. The merged bindings are a cache: a message from the controller or from
 * a clip frees them and is passed on to this object's users, and the next request builds them
 * again. AwakeFromLoad makes the link through which the controller's messages arrive.
 */
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"

KV_IMPLEMENT_OBJECT_TRANSFER(AnimatorOverrideController)

template <class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // Runs in the body, while the allocator that the bindings came from still exists.
    ClearAnimationSetBindings();
}

void AnimatorOverrideController::InitializeClass()
{
    // All three messages share a handler, since each of them makes the merged bindings stale.
    RegisterMessageHandler(kClassID, kOnDidModifyAnimatorController, &OnControllerOrClipChanged,
                           kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnDidModifyMotion, &OnControllerOrClipChanged, kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnDidDeleteMotion, &OnControllerOrClipChanged, kMessageParameterNone);
}

RuntimeAnimatorController* AnimatorOverrideController::GetLiveController() const
{
    RuntimeAnimatorController* controller = m_Controller.Dereference();
    const AnimatorOverrideController* link = this;
    for (int32_t depth = 0; controller; ++depth)
    {
        // Depth 0 is the direct reference, so this object and at most seven overrides below it can
        // lead to a controller. The limit also ends a chain that loops: an override naming itself
        // gets here and gives null.
        if (depth == kMaxOverrideDepth)
            return nullptr;
        link = dynamic_cast<const AnimatorOverrideController*>(controller);
        // Gives the direct reference, not the end of the chain, so overrides in between still
        // apply their own pairs.
        if (!link)
            return m_Controller.Dereference();
        controller = link->m_Controller.Dereference();
    }
    return nullptr;
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode)
{
    if (RuntimeAnimatorController* controller = GetLiveController())
        controller->GetUserList().AddNode(m_ControllerUserNode);
    m_UserList.SendMessage(kOnDidModifyAnimatorController);
    // A user may have asked for the bindings while handling the message, and then they are already
    // built.
    if (!m_Bindings)
        RebuildAnimationSetBindings();
}

void AnimatorOverrideController::Cleanup()
{
    m_ControllerUserNode.Unlink();
    Super::Cleanup();
}

const pelvaro::animation::ControllerConstant* AnimatorOverrideController::GetControllerConstant() const
{
    RuntimeAnimatorController* controller = GetLiveController();
    return controller ? controller->GetControllerConstant() : nullptr;
}

pelvaro::animation::AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    if (!m_Bindings)
        RebuildAnimationSetBindings();
    return m_Bindings;
}

// Appends to clips, so callers pass an empty list; without a live controller it stays empty. With
// clips A, B and pairs A to C, A to D the result is C, B.
void AnimatorOverrideController::ApplyOverrides(dynamic_array<PPtr<AnimationClip>>& clips, bool liveOverridesOnly) const
{
    RuntimeAnimatorController* controller = GetLiveController();
    if (!controller)
        return;
    const dynamic_array<PPtr<AnimationClip>>& original = controller->GetAnimationClips();
    clips.reserve(original.size());
    for (const PPtr<AnimationClip>& clip : original)
    {
        PPtr<AnimationClip> played = clip;
        for (const AnimationClipOverride& pair : m_Clips)
            if (pair.m_OriginalClip == clip)
            {
                if (!liveOverridesOnly || pair.m_OverrideClip.Dereference())
                    played = pair.m_OverrideClip;
                // The first pair naming the clip settles it, even when its override is not live
                // and the original stays; later pairs are not tried.
                break;
            }
        clips.push_back(played);
    }
}

const dynamic_array<PPtr<AnimationClip>>& AnimatorOverrideController::GetAnimationClips() const
{
    // The returned reference is to this member, so the next call changes what an earlier caller
    // still holds.
    m_EffectiveClips = dynamic_array<PPtr<AnimationClip>>(kMemDynamicArray);
    ApplyOverrides(m_EffectiveClips, true);
    return m_EffectiveClips;
}

dynamic_array<PPtr<AnimationClip>> AnimatorOverrideController::CopyAnimationClips() const
{
    dynamic_array<PPtr<AnimationClip>> clips(kMemDynamicArray);
    ApplyOverrides(clips, false);
    return clips;
}

std::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    RuntimeAnimatorController* controller = GetLiveController();
    return controller ? controller->StringFromID(id) : std::string();
}

const dynamic_array<BehaviourReference>* AnimatorOverrideController::GetBehaviours() const
{
    RuntimeAnimatorController* controller = GetLiveController();
    return controller ? controller->GetBehaviours() : nullptr;
}

const StateMachineBehaviourVectorDescription*
AnimatorOverrideController::GetStateMachineBehaviourVectorDescription() const
{
    RuntimeAnimatorController* controller = GetLiveController();
    return controller ? controller->GetStateMachineBehaviourVectorDescription() : nullptr;
}

void AnimatorOverrideController::RebuildAnimationSetBindings()
{
    ClearAnimationSetBindings();
    RuntimeAnimatorController* controller = GetLiveController();
    const pelvaro::animation::ControllerConstant* constant = controller ? controller->GetControllerConstant() : nullptr;
    if (!constant)
    {
        // GetAnimationSetBindings comes through here too, so a request made while there is no
        // constant also empties the pairs.
        m_Clips = dynamic_array<AnimationClipOverride>(kMemDynamicArray);
        return;
    }
    // The links bring later clip changes to OnControllerOrClipChanged.
    UpdateClipDependencies();
    m_Bindings = pelvaro::animation::BuildControllerAnimationSetBindings(constant, GetAnimationClips(), m_Allocator);
}

void AnimatorOverrideController::ClearAnimationSetBindings()
{
    pelvaro::animation::DestroyAnimationSetBindings(m_Bindings, m_Allocator);
    // Null is what tells the getter to build again.
    m_Bindings = nullptr;
}

void AnimatorOverrideController::OnControllerOrClipChanged(Object& receiver, int32_t, MessageData&)
{
    auto& controller = static_cast<AnimatorOverrideController&>(receiver);
    // Freed before the users are told, so one that asks from its handler gets a new set and not
    // the stale one.
    controller.ClearAnimationSetBindings();
    controller.m_UserList.SendMessage(kOnDidModifyAnimatorController);
}

void RegisterAnimatorOverrideControllerClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<AnimatorOverrideController>(registry, &AnimatorOverrideController::InitializeClass);
}
