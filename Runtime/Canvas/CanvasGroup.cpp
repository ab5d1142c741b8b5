/*
 * Sends one valueless broadcast down a game object's branch when its group's alpha, parent
 * override or place in the hierarchy changes, and multiplies group alphas up a transform chain.
 * Setters, hierarchy messages and loading all meet in NotifyChanged. ComputeGroupAlpha caches
 * nothing: each call walks the parents again and reads the groups as they are then.
 */
#include "Runtime/Canvas/CanvasGroup.h"

#include <algorithm>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

void CanvasGroup::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformParentChanged, &HandleHierarchyChanged, kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnTransformChildrenChanged, &HandleHierarchyChanged, kMessageParameterNone);
}

void CanvasGroup::HandleHierarchyChanged(Object& receiver, int32_t, MessageData&)
{
    static_cast<CanvasGroup&>(receiver).NotifyChanged();
}

void CanvasGroup::NotifyChanged()
{
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActive())
        return;
    if (Transform* transform = gameObject->QueryTransform())
    {
        MessageData none;
        transform->BroadcastMessage(kOnCanvasGroupChanged, none);
    }
}

void CanvasGroup::SetAlpha(float alpha)
{
    // NaN equals nothing, so it passes this test, is stored as 0 and announced.
    if (alpha == m_Alpha)
        return;
    // NaN is kept out of every product below.
    m_Alpha = alpha >= 0.0f ? std::min(alpha, 1.0f) : 0.0f;
    NotifyChanged();
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    if (value == m_IgnoreParentGroups)
        return;
    m_IgnoreParentGroups = value;
    NotifyChanged();
}

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Silent only when bits 1 and 4 are both set: 5 and 7 skip the broadcast, 1 or 4 alone does
    // not.
    if ((mode & 5) != 5)
        NotifyChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Transfer writes the field directly, past SetAlpha's clamp, so the range is restored here,
    // without a broadcast.
    m_Alpha = m_Alpha >= 0.0f ? std::min(m_Alpha, 1.0f) : 0.0f;
}

template <class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(CanvasGroup)

float ComputeGroupAlpha(Transform* from, Transform* stop, float outer)
{
    float product = 1.0f;
    for (Transform* at = from; at && at != stop; at = at->GetParent())
    {
        Kolvi::GameObject* gameObject = at->GetGameObjectPtr();
        auto* group = gameObject ? gameObject->QueryComponent<CanvasGroup>() : nullptr;
        // A disabled group neither fades nor ends the walk, even if it ignores its parents.
        if (!group || !group->GetEnabled())
            continue;
        product *= group->GetAlpha();
        // Its own alpha is already in the product. With 0.5 here, 0.8 above and outer 0.5 the
        // result is 0.5; without the flag it is 0.2.
        if (group->GetIgnoreParentGroups())
            return product;
    }
    return product * outer;
}
