#pragma once
// Tests of clips' events: an event that names nothing but its time.
#include "Runtime/Animation/Events/AnimationEvent.h"

namespace animationevents::testing
{
inline AnimationEvent EventAt(float time)
{
    AnimationEvent event;
    event.time = time;
    return event;
}
} // namespace animationevents::testing
