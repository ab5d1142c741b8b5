#pragma once
// The legacy animation's two update lists: components that advance with the frame and those
// that animate physics and advance with every fixed step. A component is in at most one. Main
// thread only.
#include "Runtime/Core/GameObjects/IntrusiveList.h"

class Animation;

class AnimationManager
{
public:
    AnimationManager() = default;
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    // At the end of the list.
    void AddToFrameList(Animation& animation);
    void AddToFixedStepList(Animation& animation);
    // Updates every component of the list the time manager's fixed-step flag picks, each once,
    // at the current time; components may leave or join lists meanwhile.
    void Update();
    void Update(bool insideFixedStep, double time);
    int32_t GetFrameListLength() const;
    int32_t GetFixedStepListLength() const;

    // The player-loop hooks' entry.
    static void UpdateHook();

private:
    ListNode<Animation> m_FrameList;
    ListNode<Animation> m_FixedStepList;
};

// Null outside the Animation class's lifetime.
AnimationManager* GetAnimationManager();
void CreateAnimationManager();
void DestroyAnimationManager();
