#pragma once
// Fires one animation event on the game object of the component playing it (main thread): every
// script there with a method of the event's function name is called, in component order, with
// no argument or the one its parameter type asks for. Immediate destruction is forbidden during
// each call; a method returning an enumerator runs it as a coroutine. A method whose parameters
// cannot be filled logs why and is not called; no such method at all is silence.
#include "Runtime/Animation/Events/AnimationEvent.h"

namespace Kolvi
{
class Component;
}

// False, calling nothing, when the component's game object is not active.
bool FireAnimationEvent(AnimationEvent& event, Kolvi::Component& component, ScriptingObjectPtr stateSender,
                        const AnimatorStateInfo* animatorStateInfo, const AnimatorClipInfo* animatorClipInfo);
