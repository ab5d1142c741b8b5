#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"

KV_IMPLEMENT_OBJECT_TRANSFER(RuntimeAnimatorController)

template <class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void RuntimeAnimatorController::UpdateClipDependencies()
{
    const dynamic_array<PPtr<AnimationClip>> clips = CopyAnimationClips();
    m_DependencyList.Clear();
    m_DependencyList.Reserve(int32_t(clips.size()));
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference.Dereference())
            clip->AddUser(m_DependencyList);
}

void RuntimeAnimatorController::Cleanup()
{
    m_UserList.SendMessage(kOnDidModifyAnimatorController);
    m_DependencyList.Clear();
    m_UserList.Clear();
    Super::Cleanup();
}
