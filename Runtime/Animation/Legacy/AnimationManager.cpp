/*
 * Holds the single manager and drives each legacy animation component's update from the player
 * loop. The hook picks the fixed-step or the frame list by the time manager's flag, and Update
 * calls UpdateAnimation on its members with one shared time. The lists link nodes embedded in the
 * components, so joining one allocates nothing.
 */
#include "Runtime/Animation/Legacy/AnimationManager.h"

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
AnimationManager* g_Manager = nullptr;

int32_t Length(const ListNode<Animation>& head)
{
    int32_t count = 0;
    for (const ListNode<Animation>* node = head.GetNext(); node != &head; node = node->GetNext())
        ++count;
    return count;
}
} // namespace

void AnimationManager::AddToFrameList(Animation& animation)
{
    animation.GetManagerNode().InsertBefore(m_FrameList);
}

void AnimationManager::AddToFixedStepList(Animation& animation)
{
    animation.GetManagerNode().InsertBefore(m_FixedStepList);
}

void AnimationManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    Update(time && time->IsInsideFixedStep(), CurrentAnimationTime());
}

void AnimationManager::Update(bool insideFixedStep, double time)
{
    ListNode<Animation>& list = insideFixedStep ? m_FixedStepList : m_FrameList;
    // The walk runs over a list of its own, each component going back before its update, so
    // one that leaves or joins lists meanwhile is safe and each is updated once.
    ListNode<Animation> pending;
    // A component that joins the list during the walk lands in it and not in pending, so its first
    // update comes with the next call.
    pending.SpliceBefore(list);
    while (pending.IsLinked())
    {
        ListNode<Animation>* node = pending.GetNext();
        // Going back first also takes the node out of pending, which is what ends the loop.
        node->InsertBefore(list);
        node->GetOwner()->UpdateAnimation(time);
    }
}

int32_t AnimationManager::GetFrameListLength() const
{
    return Length(m_FrameList);
}

int32_t AnimationManager::GetFixedStepListLength() const
{
    return Length(m_FixedStepList);
}

void AnimationManager::UpdateHook()
{
    // A hook that runs before creation or after destruction does nothing.
    if (g_Manager)
        g_Manager->Update();
}

AnimationManager* GetAnimationManager()
{
    return g_Manager;
}

void CreateAnimationManager()
{
    if (!g_Manager)
        g_Manager = KV_NEW(AnimationManager, kMemAnimation);
}

void DestroyAnimationManager()
{
    KV_DELETE(g_Manager, kMemAnimation);
    g_Manager = nullptr;
}
