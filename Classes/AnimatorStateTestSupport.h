#pragma once
// The state an animator plays on its first layer, read through the script twin a view or a
// trigger holds, for the table runs that watch a view's animator.
#include <cstring>
#include <string>

#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"

struct PlayedAnimatorState
{
    enum Kind
    {
        kNoAnimator,
        kNoController,
        kPlaying,
    };
    Kind kind = kNoAnimator;
    const ::Animator* animator = nullptr;
    AnimatorStateInfo info;

    bool Is(const char* state) const
    {
        return kind == kPlaying && info.m_Name == ::Animator::StringToHash(state, std::strlen(state));
    }
    // The played state's name as its controller stores it.
    std::string Name() const
    {
        const RuntimeAnimatorController* played = animator ? animator->GetRuntimeController() : nullptr;
        return played ? played->StringFromID(uint32_t(info.m_Name)) : std::string("?");
    }
};

inline PlayedAnimatorState PlayedStateOf(scripting::ScriptingObjectPtr twin)
{
    PlayedAnimatorState played;
    played.animator = static_cast<const ::Animator*>(static_cast<Object*>(scripting::ScriptingObjectToObject(twin)));
    if (!played.animator)
        return played;
    const AnimatorControllerPlayable* controller = played.animator->GetOwnedControllerPlayable();
    played.kind = controller && controller->GetCurrentStateInfo(0, played.info) ? PlayedAnimatorState::kPlaying
                                                                                 : PlayedAnimatorState::kNoController;
    return played;
}
